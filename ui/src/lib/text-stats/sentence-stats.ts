// The basic measures of a plain text: sentences, word tokens, syllables, quoted speech and the
// spread of sentence lengths. Pure functions shared by the Draft tab's writing aids and the
// manuscript review.

/** Rounds half up, toward positive infinity (-14.5 gives -14, 2.5 gives 3). */
export const roundHalfUp = (value: number): number => Math.round(value) + 0; // + 0 turns -0 into 0
/** Rounds to one decimal, half up. */
export const roundOneDecimal = (value: number): number => Math.round(value * 10) / 10 + 0;

/**
 * The sentences of a text: cut at every run of white space that follows ".", "!" or "?". A line
 * break alone ends nothing, nor does a mark followed by a closing quote.
 */
export function splitSentences(text: string | null | undefined): string[] {
  if (!text) return [];
  return text
    .split(/(?<=[.!?])\s+/u)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
}

/**
 * The lower-case word tokens of a text. Dashes separate words; a straight apostrophe and an inner
 * hyphen stay inside a word ("don't", "well-known"), a curly apostrophe splits it.
 */
export function tokenizeWords(text: string | null | undefined): string[] {
  if (!text) return [];
  return text
    .toLowerCase()
    .replace(/[\u2014\u2013]/gu, " ")
    .replace(/[^\p{L}\p{N}'-]+/gu, " ")
    .split(/\s+/u)
    .map((piece) => piece.replace(/^['-]+|['-]+$/gu, ""))
    .filter((piece) => piece !== "");
}

/** The number of white-space separated pieces, punctuation attached. */
export function countWhitespaceWords(text: string | null | undefined): number {
  if (!text) return 0;
  return text.split(/\s+/u).filter((piece) => piece !== "").length;
}

/** The syllables of one word by the vowel-group rule. */
export function countSyllables(word: string): number {
  const letters = word.toLowerCase().replace(/[^a-z]/g, "");
  if (letters === "") return 0;
  if (letters.length <= 3) return 1;
  let count = letters.match(/[aeiouy]+/g)?.length ?? 0;
  if (letters.endsWith("e") && !letters.endsWith("le") && count > 1) count -= 1;
  return Math.max(1, count);
}

/** The tokens of a text and the sum of their syllables. */
export function countWordsAndSyllables(text: string | null | undefined): { words: number; syllables: number } {
  const tokens = tokenizeWords(text);
  return { words: tokens.length, syllables: tokens.reduce((sum, token) => sum + countSyllables(token), 0) };
}

/** The double-quoted spans of a text, quote marks included; curly and straight quotes pair. */
export function extractQuotedSpans(text: string | null | undefined): string[] {
  if (!text) return [];
  const straight = text.replace(/[\u201C\u201D]/gu, '"').replace(/[\u2018\u2019]/gu, "'");
  return straight.match(/"[^"]*"/gu) ?? [];
}

export type VarianceLabel = "monotone" | "moderate" | "varied";

export interface SentenceStats {
  total: number;
  averageLength: number;
  shortest: number;
  longest: number;
  /** The population standard deviation of the sentence lengths, one decimal. */
  variance: number;
  varianceLabel: VarianceLabel;
  buckets: { veryShort: number; short: number; medium: number; long: number; veryLong: number };
}

/** A chapter as the per-chapter measures take it. */
export interface ChapterText {
  content: string | null | undefined;
}

/** The spread of sentence lengths (in white-space words) of a chapter. */
export function computeSentenceStats(chapter: ChapterText): SentenceStats {
  const buckets = { veryShort: 0, short: 0, medium: 0, long: 0, veryLong: 0 };
  const lengths = splitSentences(chapter.content).map(countWhitespaceWords);
  if (lengths.length === 0) {
    return { total: 0, averageLength: 0, shortest: 0, longest: 0, variance: 0, varianceLabel: "moderate", buckets };
  }
  let sum = 0;
  let shortest = Infinity;
  let longest = 0;
  for (const length of lengths) {
    sum += length;
    shortest = Math.min(shortest, length);
    longest = Math.max(longest, length);
    if (length <= 5) buckets.veryShort += 1;
    else if (length <= 10) buckets.short += 1;
    else if (length <= 20) buckets.medium += 1;
    else if (length <= 35) buckets.long += 1;
    else buckets.veryLong += 1;
  }
  const mean = sum / lengths.length;
  const deviation =
    lengths.length === 1 ? 0 : Math.sqrt(lengths.reduce((acc, length) => acc + (length - mean) ** 2, 0) / lengths.length);
  let varianceLabel: VarianceLabel = "moderate";
  if (lengths.length > 1) {
    if (deviation < 4) varianceLabel = "monotone";
    else if (deviation >= 8) varianceLabel = "varied";
  }
  return {
    total: lengths.length,
    averageLength: roundOneDecimal(mean),
    shortest,
    longest,
    variance: roundOneDecimal(deviation),
    varianceLabel,
    buckets,
  };
}
