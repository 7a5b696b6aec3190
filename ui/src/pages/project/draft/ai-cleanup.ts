// The clean-up and checks every AI text passes before the writer sees it: dashes turned into the
// punctuation the house style wants, the style sheet's banned phrases counted, and the placeholders
// the model leaves for walk-on characters it was told not to name. Pure functions; the tab shows the
// notices they describe.

/** Any dash punctuation, the hyphen-minus included, or the minus sign. */
const DASH = "[\\p{Pd}\\u2212]";
/** Dashes that stay as they are (hyphen-minus, hyphen, non-breaking hyphen). */
const KEPT_DASHES = new Set(["-", "\u2010", "\u2011"]);

export interface PlaceholderItem {
  /** The role as first written (trimmed). */
  role: string;
  /** How many times the placeholder occurs. */
  count: number;
  /** The first full placeholder text found. */
  match: string;
}

export interface BannedPhraseHit {
  phrase: string;
  count: number;
}

export interface CleanedAiText {
  text: string;
  dashes: number;
  nonBreakingHyphens: number;
  banned: BannedPhraseHit[];
  placeholders: PlaceholderItem[];
}

/** The dash clean-up alone, with its two counts. */
export function cleanDashes(input: string): { text: string; dashes: number; nonBreakingHyphens: number } {
  let dashes = 0;
  let nonBreakingHyphens = 0;
  let text = input.replace(new RegExp(`${DASH}(["\u201D\u2019'])`, "gu"), (_all, quote: string) => {
    dashes += 1;
    return `...${quote}`;
  });
  text = text.replace(new RegExp(`(["\u201C\u2018'])${DASH}`, "gu"), (_all, quote: string) => {
    dashes += 1;
    return `${quote}...`;
  });
  text = text.replace(new RegExp(`\\s*(${DASH})\\s*`, "gu"), (all, dash: string) => {
    if (KEPT_DASHES.has(dash)) return all;
    dashes += 1;
    return ", ";
  });
  text = text.replace(/\u2011/g, () => {
    nonBreakingHyphens += 1;
    return "-";
  });
  text = text
    .replace(/ {2,}/g, " ")
    .replace(/,(?:\s*,)+/g, ",")
    .replace(/\s+,/g, ",");
  return { text, dashes, nonBreakingHyphens };
}

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

/** The notice of the dash clean-up, or null when nothing was cleaned. */
export function dashNotice(dashes: number, nonBreakingHyphens: number, label: string): string | null {
  const parts: string[] = [];
  if (dashes > 0) parts.push(plural(dashes, "em/en dash", "em/en dashes"));
  if (nonBreakingHyphens > 0) parts.push(plural(nonBreakingHyphens, "non-breaking hyphen", "non-breaking hyphens"));
  return parts.length === 0 ? null : `Cleaned ${parts.join(" and ")} from ${label} output`;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The don'ts of a style sheet: trimmed, non-blank, each once ignoring case. */
export function bannedPhrases(style: unknown): string[] {
  const guidelines = isRecord(style) && isRecord(style.guidelines) ? style.guidelines : null;
  const donts = guidelines && Array.isArray(guidelines.donts) ? guidelines.donts : [];
  const seen = new Set<string>();
  const out: string[] = [];
  for (const entry of donts) {
    if (typeof entry !== "string") continue;
    const phrase = entry.trim();
    const key = phrase.toLowerCase();
    if (phrase === "" || seen.has(key)) continue;
    seen.add(key);
    out.push(phrase);
  }
  return out;
}

export const escapeRegExp = (text: string): string => text.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");

/** How often each phrase occurs (non-overlapping, case ignored); only the phrases that occur. */
export function findBannedPhrases(text: string, phrases: readonly string[]): BannedPhraseHit[] {
  const hits: BannedPhraseHit[] = [];
  for (const phrase of phrases) {
    const count = text.match(new RegExp(escapeRegExp(phrase), "giu"))?.length ?? 0;
    if (count > 0) hits.push({ phrase, count });
  }
  return hits;
}

/** The warning about banned phrases, or null when none occurs. */
export function bannedNotice(hits: readonly BannedPhraseHit[]): string | null {
  if (hits.length === 0) return null;
  const list = hits.map((hit) => `"${hit.phrase}"${hit.count > 1 ? ` (${hit.count} occurrences)` : ""}`).join(", ");
  return `Banned phrase${hits.length === 1 ? "" : "s"} in AI output: ${list}`;
}

/** The walk-on placeholders of a text, grouped by role ignoring case, in order of first appearance. */
export function findPlaceholders(text: string): PlaceholderItem[] {
  const byRole = new Map<string, PlaceholderItem>();
  for (const found of text.matchAll(/\[NEW_CHARACTER:([^\]]*)\]/giu)) {
    const role = found[1].trim();
    if (role === "") continue;
    const key = role.toLowerCase();
    const item = byRole.get(key);
    if (item) item.count += 1;
    else byRole.set(key, { role, count: 1, match: found[0] });
  }
  return [...byRole.values()];
}

/**
 * Every placeholder of `role` replaced by `name`. The role is matched literally (white space around
 * it and the case of the whole placeholder aside) and the name is inserted as typed.
 */
export function replacePlaceholder(text: string, role: string, name: string): string {
  const pattern = new RegExp(`\\[NEW_CHARACTER:\\s*${escapeRegExp(role.trim())}\\s*\\]`, "giu");
  return text.replace(pattern, () => name);
}

/** The full clean-up and checks of one AI text; only the dashes change the text. */
export function cleanAiText(raw: string, style: unknown): CleanedAiText {
  const { text, dashes, nonBreakingHyphens } = cleanDashes(raw);
  return {
    text,
    dashes,
    nonBreakingHyphens,
    banned: findBannedPhrases(text, bannedPhrases(style)),
    placeholders: findPlaceholders(text),
  };
}
