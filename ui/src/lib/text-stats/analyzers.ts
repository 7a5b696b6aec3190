// The per-chapter measures of the manuscript review: readability, passive voice, dialogue share,
// point of view, sense balance and showing versus telling. Pure functions of one chapter's text.
import {
  countWhitespaceWords,
  countWordsAndSyllables,
  extractQuotedSpans,
  roundHalfUp,
  roundOneDecimal,
  splitSentences,
  tokenizeWords,
  type ChapterText,
} from "./sentence-stats";
import {
  ABSTRACT_NOUNS,
  ACTION_VERBS,
  FIRST_PERSON,
  IRREGULAR_PARTICIPLES,
  PASSIVE_BE_FORMS,
  SECOND_PERSON,
  SIGHT_WORDS,
  SMELL_WORDS,
  SOUND_WORDS,
  TASTE_WORDS,
  TELL_BE_VERBS,
  TELLING_VERBS,
  THIRD_PERSON,
  TOUCH_WORDS,
} from "./word-lists";

export interface ReadabilityResult {
  fleschReadingEase: number;
  fleschKincaidGradeLevel: number;
  audience: string;
}

const AUDIENCES: ReadonlyArray<[number, string]> = [
  [4, "Easy (elementary)"],
  [7, "Middle grade"],
  [9, "Young adult / accessible"],
  [12, "Adult / standard fiction"],
  [14, "College-level / literary"],
];

export function analyzeReadability(chapter: ChapterText): ReadabilityResult {
  const sentences = splitSentences(chapter.content).length;
  const { words, syllables } = countWordsAndSyllables(chapter.content);
  if (sentences === 0 || words === 0) return { fleschReadingEase: 0, fleschKincaidGradeLevel: 0, audience: "—" };
  const asl = words / sentences;
  const asw = syllables / words;
  const ease = 206.835 - 1.015 * asl - 84.6 * asw;
  const grade = 0.39 * asl + 11.8 * asw - 15.59;
  const audience = AUDIENCES.find(([below]) => grade < below)?.[1] ?? "Dense / academic";
  return { fleschReadingEase: roundOneDecimal(ease), fleschKincaidGradeLevel: roundOneDecimal(grade), audience };
}

export interface PassiveResult {
  passiveSentences: number;
  totalSentences: number;
  passivePct: number;
  samples: string[];
}

function isParticiple(piece: string): boolean {
  const letters = piece.toLowerCase().replace(/[^a-z]/g, "");
  if (IRREGULAR_PARTICIPLES.has(letters)) return true;
  return letters.length >= 4 && (letters.endsWith("ed") || letters.endsWith("en"));
}

function isPassive(sentence: string): boolean {
  const pieces = sentence.split(/\s+/u).filter((piece) => piece !== "");
  for (let i = 0; i < pieces.length - 1; i += 1) {
    const key = pieces[i].toLowerCase().replace(/[^a-z']/g, "");
    if (!PASSIVE_BE_FORMS.has(key)) continue;
    for (let j = i + 1; j <= Math.min(i + 3, pieces.length - 1); j += 1) {
      if (isParticiple(pieces[j])) return true;
    }
  }
  return false;
}

export function analyzePassiveVoice(chapter: ChapterText): PassiveResult {
  const sentences = splitSentences(chapter.content);
  const samples: string[] = [];
  let passive = 0;
  for (const sentence of sentences) {
    if (!isPassive(sentence)) continue;
    passive += 1;
    if (samples.length < 5) samples.push(sentence);
  }
  const total = sentences.length;
  return {
    passiveSentences: passive,
    totalSentences: total,
    passivePct: total === 0 ? 0 : roundHalfUp((passive / total) * 100),
    samples,
  };
}

export interface DialogueResult {
  dialogueWords: number;
  dialoguePct: number;
}

export function analyzeDialogue(chapter: ChapterText): DialogueResult {
  const total = countWhitespaceWords(chapter.content);
  if (total === 0) return { dialogueWords: 0, dialoguePct: 0 };
  const dialogueWords = extractQuotedSpans(chapter.content).reduce((sum, span) => sum + countWhitespaceWords(span), 0);
  return { dialogueWords, dialoguePct: roundHalfUp((dialogueWords / total) * 100) };
}

export interface PovResult {
  firstPerson: number;
  secondPerson: number;
  thirdPerson: number;
  dominant: "first" | "second" | "third" | "mixed";
  isMixed: boolean;
}

export function analyzePointOfView(chapter: ChapterText): PovResult {
  let firstPerson = 0;
  let secondPerson = 0;
  let thirdPerson = 0;
  for (const token of tokenizeWords(chapter.content)) {
    if (FIRST_PERSON.has(token)) firstPerson += 1;
    else if (SECOND_PERSON.has(token)) secondPerson += 1;
    else if (THIRD_PERSON.has(token)) thirdPerson += 1;
  }
  const all = firstPerson + secondPerson + thirdPerson;
  let dominant: PovResult["dominant"] = "mixed";
  if (all > 0) {
    if (firstPerson / all >= 0.7) dominant = "first";
    else if (secondPerson / all >= 0.7) dominant = "second";
    else if (thirdPerson / all >= 0.7) dominant = "third";
  }
  return { firstPerson, secondPerson, thirdPerson, dominant, isMixed: dominant === "mixed" };
}

export interface SenseCounts {
  sight: number;
  sound: number;
  smell: number;
  taste: number;
  touch: number;
  total: number;
}

const SENSES: ReadonlyArray<[Exclude<keyof SenseCounts, "total">, ReadonlySet<string>]> = [
  ["sight", SIGHT_WORDS],
  ["sound", SOUND_WORDS],
  ["smell", SMELL_WORDS],
  ["taste", TASTE_WORDS],
  ["touch", TOUCH_WORDS],
];

export function analyzeSenses(chapter: ChapterText): SenseCounts {
  const counts: SenseCounts = { sight: 0, sound: 0, smell: 0, taste: 0, touch: 0, total: 0 };
  for (const token of tokenizeWords(chapter.content)) {
    const sense = SENSES.find(([, list]) => list.has(token));
    if (!sense) continue;
    counts[sense[0]] += 1;
    counts.total += 1;
  }
  return counts;
}

export function addSenseCounts(a: SenseCounts, b: SenseCounts): SenseCounts {
  return {
    sight: a.sight + b.sight,
    sound: a.sound + b.sound,
    smell: a.smell + b.smell,
    taste: a.taste + b.taste,
    touch: a.touch + b.touch,
    total: a.total + b.total,
  };
}

export interface ShowVsTellResult {
  beVerbCount: number;
  tellingVerbCount: number;
  actionVerbCount: number;
  abstractNounCount: number;
  score: number;
  label: string;
}

export function showTellLabel(score: number): string {
  if (score <= -50) return "heavily telling";
  if (score <= -15) return "leans telling";
  if (score < 15) return "balanced";
  if (score < 50) return "leans showing";
  return "heavily showing";
}

export function analyzeShowVsTell(chapter: ChapterText): ShowVsTellResult {
  let beVerbCount = 0;
  let tellingVerbCount = 0;
  let actionVerbCount = 0;
  let abstractNounCount = 0;
  for (const token of tokenizeWords(chapter.content)) {
    if (TELL_BE_VERBS.has(token)) beVerbCount += 1;
    if (TELLING_VERBS.has(token)) tellingVerbCount += 1;
    if (ACTION_VERBS.has(token)) actionVerbCount += 1;
    if (ABSTRACT_NOUNS.has(token)) abstractNounCount += 1;
  }
  const telling = beVerbCount + tellingVerbCount + abstractNounCount;
  const showing = actionVerbCount;
  const score = roundHalfUp(((showing - telling) / (telling + showing + 1)) * 100);
  return { beVerbCount, tellingVerbCount, actionVerbCount, abstractNounCount, score, label: showTellLabel(score) };
}
