// The interface text size: automatic (the root's class "ui-auto") or a fixed pixel size on the root.

export const UI_FONT_SIZE_AUTO = 0;
export const UI_FONT_SIZE_MIN = 10;
export const UI_FONT_SIZE_MAX = 24;

export function isAutoUiFontSize(size: number | null | undefined): boolean {
  return !size;
}

/** Sets the automatic size (0 or no value) or a fixed size in pixels; does not clamp. */
export function applyUiFontSize(size?: number | null): void {
  const root = document.documentElement;
  if (isAutoUiFontSize(size)) {
    root.classList.add("ui-auto");
    root.style.removeProperty("font-size");
  } else {
    root.classList.remove("ui-auto");
    root.style.fontSize = `${size}px`;
  }
}

/** The root element's computed font size in pixels, unrounded; 16 when it cannot be read or is 0. */
export function rootFontSize(): number {
  const size = parseFloat(getComputedStyle(document.documentElement).fontSize);
  return Number.isFinite(size) && size > 0 ? size : 16;
}

/** The root element's computed font size rounded to whole pixels. */
export function currentUiFontSize(): number {
  return Math.round(rootFontSize());
}
