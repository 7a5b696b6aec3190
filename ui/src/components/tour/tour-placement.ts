// Where a tour popover goes beside its anchor: a 320 x 180 box, 12 pixels away, kept 12 pixels
// inside the window.
import type { TourPlacement } from "./tour-steps";

export const POPOVER_WIDTH = 320;
export const POPOVER_HEIGHT = 180;
export const POPOVER_GAP = 12;

export interface AnchorRect {
  top: number;
  left: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

/** The popover's top-left corner for an anchor rectangle in window coordinates. */
export function placePopover(
  rect: AnchorRect,
  placement: TourPlacement,
  viewport: { width: number; height: number },
): { top: number; left: number } {
  const centreX = rect.left + rect.width / 2;
  const centreY = rect.top + rect.height / 2;
  let top: number;
  let left: number;
  switch (placement) {
    case "top":
      top = rect.top - POPOVER_HEIGHT - POPOVER_GAP;
      left = centreX - POPOVER_WIDTH / 2;
      break;
    case "left":
      top = centreY - POPOVER_HEIGHT / 2;
      left = rect.left - POPOVER_WIDTH - POPOVER_GAP;
      break;
    case "right":
      top = centreY - POPOVER_HEIGHT / 2;
      left = rect.right + POPOVER_GAP;
      break;
    default:
      top = rect.bottom + POPOVER_GAP;
      left = centreX - POPOVER_WIDTH / 2;
  }
  // Clamp; when the window is too small for the range the lower bound wins.
  const clamp = (value: number, high: number) => Math.max(POPOVER_GAP, Math.min(value, high));
  return {
    top: clamp(top, viewport.height - POPOVER_HEIGHT - POPOVER_GAP),
    left: clamp(left, viewport.width - POPOVER_WIDTH - POPOVER_GAP),
  };
}

/** Yes when the whole anchor is inside the window, so no scroll is needed before placing. */
export function isInView(rect: AnchorRect, viewport: { width: number; height: number }): boolean {
  return rect.top >= 0 && rect.left >= 0 && rect.bottom <= viewport.height && rect.right <= viewport.width;
}
