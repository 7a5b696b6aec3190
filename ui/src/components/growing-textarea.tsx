// A text area that grows with its text between a smallest and a largest number of rows; above the
// largest it scrolls. The writer may still drag it taller.
import { useCallback, useLayoutEffect, useRef, type ComponentProps } from "react";
import { Textarea } from "./ui/input";

const FALLBACK_LINE_HEIGHT = 20;

export interface GrowingTextareaProps extends Omit<ComponentProps<"textarea">, "rows"> {
  minRows?: number;
  maxRows?: number;
}

/** The height for content of `contentHeight` pixels, clamped to the row limits (pure, for tests). */
export function growingHeight(
  contentHeight: number,
  box: { lineHeight: number; padding: number; borders: number },
  minRows: number,
  maxRows: number,
): { height: number; scrolls: boolean } {
  const lowest = minRows * box.lineHeight + box.padding + box.borders;
  const highest = maxRows * box.lineHeight + box.padding + box.borders;
  const wanted = contentHeight + box.borders;
  return { height: Math.min(Math.max(wanted, lowest), highest), scrolls: wanted > highest };
}

function boxOf(element: HTMLElement) {
  const style = getComputedStyle(element);
  const px = (value: string) => Number.parseFloat(value) || 0;
  const lineHeight = Number.parseFloat(style.lineHeight);
  return {
    lineHeight: Number.isFinite(lineHeight) && lineHeight > 0 ? lineHeight : FALLBACK_LINE_HEIGHT,
    padding: px(style.paddingTop) + px(style.paddingBottom),
    borders: px(style.borderTopWidth) + px(style.borderBottomWidth),
  };
}

export function GrowingTextarea({ minRows = 1, maxRows = 24, value, className, ...props }: GrowingTextareaProps) {
  const ref = useRef<HTMLTextAreaElement>(null);

  const fit = useCallback(() => {
    const element = ref.current;
    if (!element) return;
    // Measured at the smallest height, so the content height is not the old height.
    element.style.height = "auto";
    const { height, scrolls } = growingHeight(element.scrollHeight, boxOf(element), minRows, maxRows);
    element.style.height = `${height}px`;
    element.style.overflowY = scrolls ? "auto" : "hidden";
  }, [minRows, maxRows]);

  useLayoutEffect(fit, [fit, value]);

  // A new width wraps the text differently.
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      fit();
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [fit]);

  return <Textarea ref={ref} rows={minRows} value={value} className={`min-h-0 ${className ?? ""}`} {...props} />;
}
