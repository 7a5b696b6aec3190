import { modifierLabel } from "./modifier-label";

export interface ShortcutEntry {
  keys: string;
  action: string;
}

export interface ShortcutSection {
  name: string;
  entries: ShortcutEntry[];
}

/** The sections of the shortcuts list for a modifier label. */
export function buildShortcutSections(label: string): ShortcutSection[] {
  const keys = (part: string) => `${label} + ${part}`;
  return [
    {
      name: "Global",
      entries: [
        { keys: keys("N"), action: "New project" },
        { keys: keys(","), action: "Open settings" },
        { keys: keys("?"), action: "Show shortcuts" },
        { keys: keys("Shift + Q"), action: "Quick Capture (jot down an idea)" },
      ],
    },
    {
      name: "Project Editor Tabs",
      entries: [
        ["1", "Idea"],
        ["2", "Outline"],
        ["3", "Characters"],
        ["4", "World"],
        ["5", "Draft"],
        ["6", "Chat"],
        ["7", "Compass"],
        ["8", "Consistency"],
        ["9", "Timeline"],
        ["0", "Exports"],
      ].map(([part, action]) => ({ keys: keys(part), action })),
    },
    {
      name: "Draft Tab",
      entries: [
        { keys: keys("Shift + F"), action: "Toggle focus mode" },
        { keys: "Esc", action: "Exit focus mode" },
      ],
    },
  ];
}

/** The fixed list of every shortcut, as the shortcuts dialog shows it. */
export const shortcutSections: readonly ShortcutSection[] = buildShortcutSections(modifierLabel);
