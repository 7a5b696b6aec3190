import { useEffect } from "react";
import { isTextEntry } from "../lib/text-entry";

/** A map from combination texts ("ctrl+shift+q") to actions. */
export type ShortcutMap = Readonly<Record<string, () => void>>;

// These characters need Shift on common layouts; their combinations are written without it.
const SHIFTED_KEYS = new Set(["?", "!", "@", "#"]);

/** The combination text of a key press: modifiers in the order ctrl, shift, alt, then the key. */
export function keyCombination(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">): string {
  const key = event.key.toLowerCase();
  const parts: string[] = [];
  if (event.ctrlKey || event.metaKey) parts.push("ctrl");
  if (event.shiftKey && !SHIFTED_KEYS.has(key)) parts.push("shift");
  if (event.altKey) parts.push("alt");
  // Only single characters are appended; named keys (Escape, Enter, arrows, F-keys) never are.
  if ([...key].length === 1) parts.push(key);
  return parts.join("+");
}

/**
 * Binds key combinations to actions while the calling screen is shown. Inside text fields only
 * "ctrl+s" is handled; every other press there reaches the field as typed.
 */
export function useShortcuts(map: ShortcutMap): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const combination = keyCombination(event);
      if (!Object.hasOwn(map, combination)) return;
      if (isTextEntry(event.target) && combination !== "ctrl+s") return;
      event.preventDefault();
      map[combination]();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [map]);
}
