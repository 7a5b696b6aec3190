/** The platform's name for the command modifier for a user agent: "⌘" on a Mac, else "Ctrl". */
export function modifierLabelFor(userAgent: string, platform: string): string {
  return userAgent.includes("Macintosh") || platform.startsWith("Mac") ? "⌘" : "Ctrl";
}

/** The command modifier's name in every shortcut text the interface shows; fixed at page load. */
export const modifierLabel: string =
  typeof navigator === "undefined" ? "Ctrl" : modifierLabelFor(navigator.userAgent ?? "", navigator.platform ?? "");
