// The workspace's twelve tabs in strip order, their hotkeys, and the rule that picks the first tab.

export const TAB_VALUES = [
  "idea",
  "outline",
  "characters",
  "worldbuilding",
  "draft",
  "chat",
  "compass",
  "consistency",
  "review",
  "timeline",
  "exports",
  "sessions",
] as const;

export type TabValue = (typeof TAB_VALUES)[number];

export const TAB_LABELS: Readonly<Record<TabValue, string>> = {
  idea: "Idea",
  outline: "Outline",
  characters: "Characters",
  worldbuilding: "World",
  draft: "Draft",
  chat: "Chat",
  compass: "Compass",
  consistency: "Consistency",
  review: "Review",
  timeline: "Timeline",
  exports: "Exports",
  sessions: "Sessions",
};

export function isTabValue(value: unknown): value is TabValue {
  return typeof value === "string" && (TAB_VALUES as readonly string[]).includes(value);
}

/**
 * The tab hotkeys: the tabs in strip order without Review take "ctrl+1" to "ctrl+9" and then
 * "ctrl+0"; what is left over (Sessions) has no key.
 */
export function tabHotkeys(): Array<[combination: string, tab: TabValue]> {
  const keyed = TAB_VALUES.filter((tab) => tab !== "review");
  const digits = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "0"];
  return digits.map((digit, index) => [`ctrl+${digit}`, keyed[index]]);
}

/** The tab shown first: the address's `tab` when it names a tab, else Draft. */
export function initialTab(tabParam: string | null): TabValue {
  return isTabValue(tabParam) ? tabParam : "draft";
}

/** Yes when an outline value has at least one act. */
export function outlineHasActs(outline: unknown): boolean {
  if (!outline || typeof outline !== "object") return false;
  const acts = (outline as { acts?: unknown }).acts;
  return Array.isArray(acts) && acts.length > 0;
}

/** A new book opens on the Idea tab: no chapters, no characters and no outline acts. */
export function isEmptyProject(chapterCount: number, characterCount: number, outline: unknown): boolean {
  return chapterCount === 0 && characterCount === 0 && !outlineHasActs(outline);
}

/** The counts handed over by an import, or null when the text is absent or not a JSON object. */
export function parseWelcomeStats(text: string | null): Record<string, unknown> | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return value && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

/** "3 chapters", or "1 chapter" when the count is one. */
export function statBadgeText(key: string, count: unknown): string {
  const name = count === 1 && key.endsWith("s") ? key.slice(0, -1) : key;
  return `${String(count)} ${name}`;
}
