// A focus trap for full-window overlays: Tab and Shift+Tab stay inside until the overlay closes.
import { useEffect, type RefObject } from "react";

const FOCUSABLE = [
  "a[href]",
  "button:not([disabled])",
  "input:not([disabled])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable="true"]',
].join(",");

/** The focusable elements inside a container that are laid out, in document order. */
export function focusableElements(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter((el) => el.offsetParent !== null);
}

/**
 * Keeps Tab and Shift+Tab inside `container` while `active`, moving the focus in when it is
 * outside, and gives the focus back to where it was when the trap ends.
 */
export function useFocusTrap(container: RefObject<HTMLElement | null>, active = true): void {
  useEffect(() => {
    const root = container.current;
    if (!active || !root) return undefined;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;

    if (!root.contains(document.activeElement)) {
      const first = focusableElements(root)[0];
      (first ?? root).focus();
    }

    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Tab") return;
      const items = focusableElements(root);
      if (items.length === 0) {
        event.preventDefault();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const current = document.activeElement;
      if (!root.contains(current)) {
        event.preventDefault();
        first.focus();
      } else if (event.shiftKey && current === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && current === last) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      if (previous && previous.isConnected) previous.focus();
    };
  }, [container, active]);
}

/**
 * While `active`, Tab or Shift+Tab pressed outside `container` moves the focus to its first or
 * last focusable element, as into any open dialog; `onEntered` runs once the focus is inside.
 */
export function useFocusTrapEntry(container: RefObject<HTMLElement | null>, active: boolean, onEntered: () => void): void {
  useEffect(() => {
    if (!active) return undefined;
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      const root = container.current;
      if (event.key !== "Tab" || !root || root.contains(document.activeElement)) return;
      // A dialog's own content is laid out whenever it shows.
      const items = Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE));
      event.preventDefault();
      (event.shiftKey ? items[items.length - 1] : items[0])?.focus();
    };
    const onFocusIn = (event: FocusEvent) => {
      if (container.current?.contains(event.target as Node)) onEntered();
    };
    document.addEventListener("keydown", onKeyDown, true);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("keydown", onKeyDown, true);
      document.removeEventListener("focusin", onFocusIn);
    };
  }, [container, active, onEntered]);
}
