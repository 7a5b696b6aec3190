// Keyboard use of the interface: button behaviour for clickable cards and badges, and the shared
// keyboard-focus ring.
import type { KeyboardEvent } from "react";

export interface ClickableProps {
  role: "button";
  tabIndex: 0;
  "aria-label"?: string;
  onClick: () => void;
  onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
}

/** Attributes that make a card, badge or other element a keyboard-operable button. */
export function clickableProps(action: () => void, label?: string): ClickableProps {
  const props: ClickableProps = {
    role: "button",
    tabIndex: 0,
    onClick: action,
    onKeyDown: (event) => {
      if (event.target !== event.currentTarget) return;
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        action();
      }
    },
  };
  if (label) props["aria-label"] = label;
  return props;
}

/** The keyboard-focus ring: no outline, a 2 px ring in the ring colour, offset 2 px on the page ground. */
export const focusRingClass =
  "focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background";
