// The pure parts of the Draft tab's writing aids: the overused-word and rhythm hints, their stored
// dismissals, the inspector's figures and the typewriter scroll.
import { isStructuredProfile } from "../../../lib/character-template";
import { computeSentenceStats, tokenizeWords, type SentenceStats } from "../../../lib/text-stats/sentence-stats";
import { CRUTCH_STOP_WORDS } from "../../../lib/text-stats/word-lists";
import { countWords } from "../../../lib/word-count";

/** The hints look at a text only from this many words up. */
export const HINT_MIN_WORDS = 500;
/** A word used this often is overused. */
export const CRUTCH_MIN_COUNT = 10;
export const CRUTCH_TOP = 5;
export const RHYTHM_MIN_SENTENCES = 8;
export const RHYTHM_MAX_SPREAD = 3.5;
/** The hints follow the text this long after the last key press. */
export const HINT_DELAY_MS = 3000;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const textOf = (value: unknown) => (typeof value === "string" ? value : "");

const pieces = (text: string) =>
  text
    .toLowerCase()
    .split(/\s+/u)
    .map((piece) => piece.replace(/^[^\p{L}]+|[^\p{L}]+$/gu, ""))
    .filter((piece) => piece !== "");

/** Every word of the characters' names and aliases, lower case: never flagged as overused. */
export function namesToIgnore(payloads: readonly unknown[]): Set<string> {
  const names = new Set<string>();
  for (const payload of payloads) {
    if (!isObject(payload)) continue;
    if (isStructuredProfile(payload)) {
      const core: Record<string, unknown> = isObject(payload.coreInfo) ? payload.coreInfo : {};
      for (const piece of pieces(textOf(core.fullName))) names.add(piece);
      for (const alias of textOf(core.aliases).split(/[,\n]/u)) for (const piece of pieces(alias.trim())) names.add(piece);
    } else {
      for (const piece of pieces(textOf(payload.name))) names.add(piece);
    }
  }
  return names;
}

export interface OverusedWord {
  word: string;
  count: number;
}

/** The top overused words of a text (none below 500 words), most used first, ties in first-seen order. */
export function overusedWords(text: string, ignore: ReadonlySet<string>): OverusedWord[] {
  if (countWords(text) < HINT_MIN_WORDS) return [];
  const counts = new Map<string, number>();
  for (const token of tokenizeWords(text)) {
    if (token.length < 3 || CRUTCH_STOP_WORDS.has(token) || ignore.has(token)) continue;
    counts.set(token, (counts.get(token) ?? 0) + 1);
  }
  return [...counts]
    .filter(([, count]) => count >= CRUTCH_MIN_COUNT)
    .sort((a, b) => b[1] - a[1])
    .slice(0, CRUTCH_TOP)
    .map(([word, count]) => ({ word, count }));
}

/** The sentence statistics when the rhythm is flat enough to mention; null otherwise. */
export function monotoneRhythm(text: string): SentenceStats | null {
  if (countWords(text) < HINT_MIN_WORDS) return null;
  const stats = computeSentenceStats({ content: text });
  return stats.total >= RHYTHM_MIN_SENTENCES && stats.variance < RHYTHM_MAX_SPREAD ? stats : null;
}

/** The stored switches of one hint: the chapters dismissed this session, and the lasting opt-out. */
export interface HintKeys {
  dismissed: string;
  hidden: string;
}

export const crutchKeys = (projectId: string): HintKeys => ({
  dismissed: `tallowind:crutch-gutter-dismissed:${projectId}`,
  hidden: `tallowind:crutch-gutter-hidden:${projectId}`,
});
export const RHYTHM_KEYS: HintKeys = {
  dismissed: "tallowind:rhythm-gutter-dismissed:",
  hidden: "tallowind:rhythm-gutter-hidden:",
};

/** The dismissed node ids and the hidden flag; a storage that fails reads as neither. */
export function readHintState(keys: HintKeys, session: Storage, lasting: Storage): { dismissed: string[]; hidden: boolean } {
  let dismissed: string[] = [];
  let hidden = false;
  try {
    const parsed: unknown = JSON.parse(session.getItem(keys.dismissed) ?? "[]");
    if (Array.isArray(parsed)) dismissed = parsed.filter((id): id is string => typeof id === "string");
  } catch {
    // Unreadable: nothing dismissed.
  }
  try {
    hidden = lasting.getItem(keys.hidden) === "1";
  } catch {
    // Unreadable: not hidden.
  }
  return { dismissed, hidden };
}

/** Stores a dismissal; failures are ignored (the hint then shows again next time). */
export function storeDismissed(keys: HintKeys, session: Storage, dismissed: readonly string[]): void {
  try {
    session.setItem(keys.dismissed, JSON.stringify(dismissed));
  } catch {
    // Ignored.
  }
}

export function storeHidden(keys: HintKeys, lasting: Storage): void {
  try {
    lasting.setItem(keys.hidden, "1");
  } catch {
    // Ignored.
  }
}

/** "~<m> min" at 250 words a minute, at least one minute. */
export const readingTime = (words: number) => `~${Math.max(1, Math.round(words / 250))} min`;

/** The paragraphs of a text: pieces between blank lines. */
export function paragraphCount(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? 0 : trimmed.split(/\n\s*\n/u).length;
}

/** Where the typewriter scroll puts the field so the caret's line sits mid-height. */
export function typewriterScrollTop(text: string, caretEnd: number, scrollHeight: number, clientHeight: number): number {
  const lines = Math.max(1, text.split("\n").length);
  const lineHeight = scrollHeight / lines;
  const caretLine = text.slice(0, caretEnd).split("\n").length - 1;
  return Math.max(0, caretLine * lineHeight - clientHeight / 2);
}
