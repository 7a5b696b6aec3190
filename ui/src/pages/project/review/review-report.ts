// The deterministic manuscript review: per-chapter measures, the words and phrases the writer leans
// on, dictionary clichés, and where each character appears. Pure functions of the binder nodes and
// the characters, run in one synchronous pass.
import { wholeWordSource } from "../../../lib/character-template";
import {
  addSenseCounts,
  analyzeDialogue,
  analyzePassiveVoice,
  analyzePointOfView,
  analyzeReadability,
  analyzeSenses,
  analyzeShowVsTell,
  type SenseCounts,
} from "../../../lib/text-stats/analyzers";
import {
  computeSentenceStats,
  countWhitespaceWords,
  roundHalfUp,
  roundOneDecimal,
  tokenizeWords,
} from "../../../lib/text-stats/sentence-stats";
import { CRUTCH_STOP_WORDS, PHRASE_STOP_WORDS } from "../../../lib/text-stats/word-lists";
import { CLICHE_ENTRIES } from "./cliche-dictionary";
import { COMMON_FICTION_VOCABULARY } from "./fiction-vocabulary";
import type {
  AnalysedChapter,
  ChapterReview,
  CharacterScreentime,
  CoOccurrence,
  CrutchWord,
  DictionaryCliches,
  PresenceMatrix,
  RepeatedPhrase,
  ReviewCharacter,
  ReviewNode,
  ReviewReport,
  ReviewRollup,
} from "./review-types";

export const UNTITLED_CHAPTER = "(untitled)";
const CRUTCH_LIMIT = 20;
const CRUTCH_MIN_COUNT = 5;
const SETTING_WORD_WEIGHT = 0.4;
const PHRASE_LIMIT = 15;
const CLICHE_LIMIT = 25;
const SAMPLE_RADIUS = 40;

type Obj = Record<string, unknown>;
const isObject = (value: unknown): value is Obj => typeof value === "object" && value !== null && !Array.isArray(value);

/** A value as text: texts, numbers and booleans as written, anything else as nothing. */
function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

// A payload that is null or not an object reads as an empty profile: the character has no name and
// no aliases, and takes no part in the review instead of ending it.
function profileOf(character: ReviewCharacter): { structured: boolean; core: Obj; flat: Obj } {
  const payload = isObject(character.payload) ? character.payload : {};
  const structured = "coreInfo" in payload;
  return { structured, core: structured && isObject(payload.coreInfo) ? payload.coreInfo : {}, flat: payload };
}

/** The name the review knows a character by; empty when it has none (never a stand-in). */
export function characterDisplayName(character: ReviewCharacter): string {
  const { structured, core, flat } = profileOf(character);
  return (structured ? asText(core.fullName) : asText(flat.name)).trim();
}

/** The aliases of a profile in the template form, split at commas and line breaks. */
function characterAliases(character: ReviewCharacter): string[] {
  const { structured, core } = profileOf(character);
  if (!structured) return [];
  return asText(core.aliases)
    .split(/[,\r\n]/)
    .map((alias) => alias.trim())
    .filter((alias) => alias !== "");
}

/** Every node with text, in binder order. */
export function analysedChapters(nodes: readonly ReviewNode[]): AnalysedChapter[] {
  const chapters: AnalysedChapter[] = [];
  for (const node of nodes) {
    const content = node.content ?? "";
    if (content.trim() === "") continue;
    chapters.push({
      id: node.id,
      title: node.title === "" ? UNTITLED_CHAPTER : node.title,
      content,
      index: chapters.length,
      wordCount: countWhitespaceWords(content),
    });
  }
  return chapters;
}

const stripNonLetters = (piece: string) => piece.replace(/^[^\p{L}]+|[^\p{L}]+$/gu, "");

function nameExclusions(characters: readonly ReviewCharacter[]): Set<string> {
  const excluded = new Set<string>();
  const add = (text: string) => {
    for (const piece of text.toLowerCase().split(/\s+/)) {
      const stripped = stripNonLetters(piece);
      if (stripped !== "") excluded.add(stripped);
    }
  };
  for (const character of characters) {
    add(characterDisplayName(character));
    for (const alias of characterAliases(character)) add(alias);
  }
  return excluded;
}

/** The content words the writer uses most, names and function words left out. */
export function findCrutchWords(
  chapters: readonly AnalysedChapter[],
  characters: readonly ReviewCharacter[],
  limit = CRUTCH_LIMIT,
): CrutchWord[] {
  const excluded = nameExclusions(characters);
  const counts = new Map<string, { count: number; chapters: Set<number> }>();
  let contentWords = 0;
  for (const chapter of chapters) {
    for (const token of tokenizeWords(chapter.content)) {
      if (token.length < 3 || CRUTCH_STOP_WORDS.has(token) || excluded.has(token)) continue;
      contentWords += 1;
      let entry = counts.get(token);
      if (!entry) {
        entry = { count: 0, chapters: new Set() };
        counts.set(token, entry);
      }
      entry.count += 1;
      entry.chapters.add(chapter.index);
    }
  }
  if (contentWords === 0) return [];
  const candidates: (CrutchWord & { weight: number })[] = [];
  for (const [word, { count, chapters: seen }] of counts) {
    if (count < CRUTCH_MIN_COUNT) continue;
    const domainSpecific = !COMMON_FICTION_VOCABULARY.has(word);
    candidates.push({
      word,
      count,
      per1000: roundOneDecimal((count / contentWords) * 1000),
      chaptersAppeared: seen.size,
      domainSpecific,
      weight: domainSpecific ? count * SETTING_WORD_WEIGHT : count,
    });
  }
  // Array sort is stable: equal entries keep the order in which their words first occurred.
  candidates.sort((a, b) => b.weight - a.weight || b.chaptersAppeared - a.chaptersAppeared);
  return candidates.slice(0, limit).map(({ weight: _weight, ...crutch }) => crutch);
}

function rankPhrases(counts: Map<string, { count: number; chapters: Set<number> }>, minimum: number): RepeatedPhrase[] {
  const found: RepeatedPhrase[] = [];
  for (const [phrase, { count, chapters }] of counts) {
    if (count >= minimum) found.push({ phrase, count, chaptersAppeared: chapters.size });
  }
  found.sort((a, b) => b.count - a.count || b.chaptersAppeared - a.chaptersAppeared);
  return found.slice(0, PHRASE_LIMIT);
}

/** Two- and three-word runs the writer repeats, within chapters. */
export function findRepeatedPhrases(chapters: readonly AnalysedChapter[]): {
  bigrams: RepeatedPhrase[];
  trigrams: RepeatedPhrase[];
} {
  const grams = [new Map<string, { count: number; chapters: Set<number> }>(), new Map<string, { count: number; chapters: Set<number> }>()];
  for (const chapter of chapters) {
    const tokens = tokenizeWords(chapter.content);
    for (const [slot, size] of [
      [0, 2],
      [1, 3],
    ] as const) {
      for (let i = 0; i + size <= tokens.length; i += 1) {
        const run = tokens.slice(i, i + size);
        if (run.some((token) => token.length < 2) || run.every((token) => PHRASE_STOP_WORDS.has(token))) continue;
        const phrase = run.join(" ");
        let entry = grams[slot].get(phrase);
        if (!entry) {
          entry = { count: 0, chapters: new Set() };
          grams[slot].set(phrase, entry);
        }
        entry.count += 1;
        entry.chapters.add(chapter.index);
      }
    }
  }
  return { bigrams: rankPhrases(grams[0], 4), trigrams: rankPhrases(grams[1], 3) };
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

let clichePattern: RegExp | null = null;

/**
 * The whole dictionary as one pattern, longest entries first, so each chapter is scanned once and
 * the longest entry that ends on a word boundary wins at each place. Built on first use. The word
 * boundaries are ASCII ones, which suits the plain-ASCII entries.
 */
function dictionaryPattern(): RegExp {
  if (clichePattern === null) {
    const ordered = CLICHE_ENTRIES.map((entry, order) => ({ entry, order }))
      .sort((a, b) => b.entry.length - a.entry.length || a.order - b.order)
      .map(({ entry }) => escapeRegExp(entry));
    clichePattern = new RegExp(`\\b(?:${ordered.join("|")})\\b`, "gi");
  }
  return clichePattern;
}

/** The text around a match, on one line, with "..." where the chapter goes on. */
export function matchSample(content: string, start: number, end: number): string {
  const from = Math.max(0, start - SAMPLE_RADIUS);
  const to = Math.min(content.length, end + SAMPLE_RADIUS);
  const window = content.slice(from, to).replace(/\s+/g, " ").trim();
  return `${from > 0 ? "..." : ""}${window}${to < content.length ? "..." : ""}`;
}

/** Dictionary clichés across the chapters, most frequent first. */
export function findDictionaryCliches(chapters: readonly AnalysedChapter[]): DictionaryCliches {
  const pattern = dictionaryPattern();
  const found = new Map<string, { count: number; sample: string }>();
  let total = 0;
  for (const chapter of chapters) {
    pattern.lastIndex = 0;
    for (const match of chapter.content.matchAll(pattern)) {
      total += 1;
      const key = match[0].toLowerCase();
      const entry = found.get(key);
      if (entry) entry.count += 1;
      else found.set(key, { count: 1, sample: matchSample(chapter.content, match.index, match.index + match[0].length) });
    }
  }
  const topFindings = [...found]
    .map(([cliche, { count, sample }]) => ({ cliche, count, sample }))
    .sort((a, b) => b.count - a.count || a.cliche.localeCompare(b.cliche))
    .slice(0, CLICHE_LIMIT);
  return { total, distinct: found.size, topFindings };
}

/** Per chapter id, the mentions of each character mentioned there. */
export type MentionCounts = Map<string, Map<string, number>>;

/** The names a character is found by: full name, first name, aliases; case variants once. */
function mentionNames(character: ReviewCharacter): string[] {
  const name = characterDisplayName(character);
  const candidates: string[] = [];
  if (name !== "") {
    candidates.push(name);
    const space = name.indexOf(" ");
    if (space > 0) candidates.push(name.slice(0, space));
  }
  candidates.push(...characterAliases(character));
  const seen = new Set<string>();
  return candidates.filter((candidate) => {
    const key = candidate.toLowerCase();
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/**
 * How often each character is named in each chapter: the sum over its names, so the full name
 * also counts as its first name. Names are whole words in any script ("Zoë said" counts for Zoë).
 */
export function countCharacterMentions(
  chapters: readonly AnalysedChapter[],
  characters: readonly ReviewCharacter[],
): MentionCounts {
  const patterns = characters.map((character) => ({
    id: character.id,
    names: mentionNames(character).map((name) => new RegExp(wholeWordSource([name]), "giu")),
  }));
  const counts: MentionCounts = new Map();
  for (const chapter of chapters) {
    const inChapter = new Map<string, number>();
    for (const { id, names } of patterns) {
      let mentions = 0;
      for (const pattern of names) {
        pattern.lastIndex = 0;
        while (pattern.exec(chapter.content) !== null) mentions += 1;
      }
      if (mentions > 0) inChapter.set(id, (inChapter.get(id) ?? 0) + mentions);
    }
    counts.set(chapter.id, inChapter);
  }
  return counts;
}

const countIn = (mentions: MentionCounts, chapterId: string, characterId: string) =>
  mentions.get(chapterId)?.get(characterId) ?? 0;

const named = (characters: readonly ReviewCharacter[]) =>
  characters
    .map((character) => ({ id: character.id, name: characterDisplayName(character) }))
    .filter((character) => character.name !== "");

/** Per named character: chapters, mentions and the words of those chapters; most present first. */
export function computeScreentime(
  chapters: readonly AnalysedChapter[],
  characters: readonly ReviewCharacter[],
  mentions: MentionCounts,
): CharacterScreentime[] {
  const rows: CharacterScreentime[] = [];
  for (const { id, name } of named(characters)) {
    let chaptersAppeared = 0;
    let totalMentions = 0;
    let approxWordsInScene = 0;
    for (const chapter of chapters) {
      const count = countIn(mentions, chapter.id, id);
      if (count === 0) continue;
      chaptersAppeared += 1;
      totalMentions += count;
      approxWordsInScene += chapter.wordCount;
    }
    if (chaptersAppeared > 0) rows.push({ characterId: id, characterName: name, chaptersAppeared, totalMentions, approxWordsInScene });
  }
  rows.sort((a, b) => b.chaptersAppeared - a.chaptersAppeared || b.totalMentions - a.totalMentions);
  return rows;
}

/** Mentioned characters by every analysed chapter. */
export function computePresenceMatrix(
  chapters: readonly AnalysedChapter[],
  characters: readonly ReviewCharacter[],
  mentions: MentionCounts,
): PresenceMatrix {
  const listed = named(characters).filter(({ id }) => chapters.some((chapter) => countIn(mentions, chapter.id, id) > 0));
  return {
    characters: listed,
    chapters: chapters.map((chapter) => ({ id: chapter.id, title: chapter.title })),
    rows: listed.map(({ id }) => chapters.map((chapter) => countIn(mentions, chapter.id, id))),
  };
}

/** Pairs of named characters that share chapters, most shared first. */
export function computeCoOccurrence(
  chapters: readonly AnalysedChapter[],
  characters: readonly ReviewCharacter[],
  mentions: MentionCounts,
): CoOccurrence[] {
  const list = named(characters);
  const presence = list.map(({ id }) => chapters.map((chapter) => countIn(mentions, chapter.id, id) > 0));
  const pairs: CoOccurrence[] = [];
  for (let a = 0; a < list.length; a += 1) {
    for (let b = a + 1; b < list.length; b += 1) {
      let shared = 0;
      for (let c = 0; c < chapters.length; c += 1) if (presence[a][c] && presence[b][c]) shared += 1;
      if (shared > 0) {
        pairs.push({
          characterAId: list[a].id,
          characterAName: list[a].name,
          characterBId: list[b].id,
          characterBName: list[b].name,
          sharedChapters: shared,
        });
      }
    }
  }
  pairs.sort((x, y) => y.sharedChapters - x.sharedChapters);
  return pairs;
}

const NO_SENSES: SenseCounts = { sight: 0, sound: 0, smell: 0, taste: 0, touch: 0, total: 0 };

function mean(values: number[]): number {
  return values.length === 0 ? 0 : values.reduce((sum, value) => sum + value, 0) / values.length;
}

function rollupOf(perChapter: readonly ChapterReview[]): ReviewRollup {
  return {
    avgReadabilityFleschReadingEase: roundOneDecimal(mean(perChapter.map((c) => c.readability.fleschReadingEase))),
    avgReadabilityGradeLevel: roundOneDecimal(mean(perChapter.map((c) => c.readability.fleschKincaidGradeLevel))),
    avgPassivePct: roundHalfUp(mean(perChapter.map((c) => c.passive.passivePct))),
    avgDialoguePct: roundHalfUp(mean(perChapter.map((c) => c.dialogue.dialoguePct))),
    avgSentenceLength: roundOneDecimal(mean(perChapter.map((c) => c.sentenceStats.averageLength))),
  };
}

/** The measures of one chapter. */
export function reviewChapter(chapter: AnalysedChapter): ChapterReview {
  const text = { content: chapter.content };
  return {
    chapterId: chapter.id,
    chapterTitle: chapter.title,
    wordCount: chapter.wordCount,
    readability: analyzeReadability(text),
    passive: analyzePassiveVoice(text),
    dialogue: analyzeDialogue(text),
    sentenceStats: computeSentenceStats(text),
    pov: analyzePointOfView(text),
    senses: analyzeSenses(text),
    showVsTell: analyzeShowVsTell(text),
  };
}

/** The whole report of a project's binder nodes and characters. */
export function buildReviewReport(nodes: readonly ReviewNode[], characters: readonly ReviewCharacter[]): ReviewReport {
  const chapters = analysedChapters(nodes);
  const mentions = countCharacterMentions(chapters, characters);
  const perChapter = chapters.map(reviewChapter);
  return {
    generatedAt: new Date().toISOString(),
    totalWords: chapters.reduce((sum, chapter) => sum + chapter.wordCount, 0),
    chapterCount: chapters.length,
    perChapter,
    project: {
      characterScreentime: computeScreentime(chapters, characters, mentions),
      presenceMatrix: computePresenceMatrix(chapters, characters, mentions),
      coOccurrence: computeCoOccurrence(chapters, characters, mentions),
      crutches: findCrutchWords(chapters, characters, CRUTCH_LIMIT),
      phrases: findRepeatedPhrases(chapters),
      cliches: findDictionaryCliches(chapters),
      sensesTotal: perChapter.reduce((sum, chapter) => addSenseCounts(sum, chapter.senses), NO_SENSES),
      rollup: rollupOf(perChapter),
    },
  };
}
