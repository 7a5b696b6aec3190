// Tab and Shift+Tab around a container: a trap keeps them inside a full-window overlay, and an entry
// lets them take the writer into something shown beside the page (a dialog or a tour step that
// waits). Both move by one rule, `tabWithin`.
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

/**
 * Whether a key press is Tab or Shift+Tab. The window's engine names Shift+Tab's key "Unidentified"
 * (the window system calls it a key of its own) and only its code says Tab.
 */
export function isTabKey(event: Pick<KeyboardEvent, "key" | "code">): boolean {
  return event.key === "Tab" || (event.key === "Unidentified" && event.code === "Tab");
}

// The focus moved for a key shows its ring: engines show none for a focus a script moves, even
// in a key's handler, unless asked.
const BY_KEY = { focusVisible: true } as FocusOptions;

/** Whether an element is laid out and seen: neither it nor a container is undisplayed or hidden. */
function laidOut(element: HTMLElement): boolean {
  if (getComputedStyle(element).visibility === "hidden") return false;
  for (let node: HTMLElement | null = element; node; node = node.parentElement) {
    if (node.hidden || getComputedStyle(node).display === "none") return false;
  }
  return true;
}

/** The focusable elements inside a container that are laid out, in document order. */
export function focusableElements(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(laidOut);
}

/**
 * Moves the focus for a Tab (or Shift+Tab) so that it stays inside `root`: from outside to its first
 * (last) element, and from its last (first) element round to the other end. Returns whether it
 * moved the focus itself; otherwise the browser's own step stays inside.
 */
export function tabWithin(root: HTMLElement, event: KeyboardEvent): boolean {
  const items = focusableElements(root);
  const current = document.activeElement;
  const first = items[0];
  const last = items[items.length - 1];
  let target: HTMLElement | undefined;
  if (!first) target = root.contains(current) ? undefined : root;
  else if (!root.contains(current)) target = event.shiftKey ? last : first;
  else if (event.shiftKey && (current === first || current === root)) target = last;
  else if (!event.shiftKey && current === last) target = first;
  else return false;
  event.preventDefault();
  target?.focus(BY_KEY);
  return true;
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

    if (!root.contains(document.activeElement)) (focusableElements(root)[0] ?? root).focus();

    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (isTabKey(event)) tabWithin(root, event);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      if (previous && previous.isConnected) previous.focus();
    };
  }, [container, active]);
}

/**
 * While `active`, Tab or Shift+Tab pressed on the page outside `container` moves the focus to its
 * first or last focusable element, as into any open dialog; `onEntered` runs once the focus is inside, with
 * the element that held it before, or a pointer is pressed on it.
 */
export function useFocusTrapEntry(
  container: RefObject<HTMLElement | null>,
  active: boolean,
  onEntered: (from: Element | null) => void,
): void {
  useEffect(() => {
    if (!active) return undefined;
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      const root = container.current;
      const from = document.activeElement;
      if (!isTabKey(event) || !root || root.contains(from)) return;
      // From the page only: Tab inside another dialog or overlay (focus mode, a dialog the writer
      // opened over this one) stays there.
      if (from?.closest('[role="dialog"], [role="alertdialog"]')) return;
      tabWithin(root, event);
    };
    const onFocusIn = (event: FocusEvent) => {
      const root = container.current;
      if (!root?.contains(event.target as Node)) return;
      const from = event.relatedTarget instanceof Element && !root.contains(event.relatedTarget) ? event.relatedTarget : null;
      onEntered(from);
    };
    const onPointerDown = (event: PointerEvent) => {
      const root = container.current;
      if (!root?.contains(event.target as Node)) return;
      // The press comes before the focus moves: what holds it now is where the writer was.
      const from = document.activeElement;
      onEntered(from && from !== document.body && !root.contains(from) ? from : null);
    };
    document.addEventListener("keydown", onKeyDown, true);
    document.addEventListener("focusin", onFocusIn);
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      document.removeEventListener("keydown", onKeyDown, true);
      document.removeEventListener("focusin", onFocusIn);
      document.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, [container, active, onEntered]);
}
