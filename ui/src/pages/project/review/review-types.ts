// The stored review report: its keys are written to session storage as they stand here.
import type {
  DialogueResult,
  PassiveResult,
  PovResult,
  ReadabilityResult,
  SenseCounts,
  ShowVsTellResult,
} from "../../../lib/text-stats/analyzers";
import type { SentenceStats } from "../../../lib/text-stats/sentence-stats";

export interface AiClicheFinding {
  phrase: string;
  sample?: string;
}

export interface AiTellingFinding {
  excerpt: string;
  note: string;
}

/** What the model's cliché detector found in one chapter. */
export interface AiClicheResult {
  chapterId: string;
  findings: AiClicheFinding[];
  failed: boolean;
  errorMessage?: string;
  rawResponseSample?: string;
}

/** What the model's show-versus-tell judge found in one chapter. */
export interface AiShowVsTellResult {
  chapterId: string;
  findings: AiTellingFinding[];
  failed: boolean;
  errorMessage?: string;
  rawResponseSample?: string;
}

export interface ChapterReview {
  chapterId: string;
  chapterTitle: string;
  wordCount: number;
  readability: ReadabilityResult;
  passive: PassiveResult;
  dialogue: DialogueResult;
  sentenceStats: SentenceStats;
  pov: PovResult;
  senses: SenseCounts;
  showVsTell: ShowVsTellResult;
  aiCliches?: AiClicheResult;
  aiShowVsTell?: AiShowVsTellResult;
}

export interface CharacterScreentime {
  characterId: string;
  characterName: string;
  chaptersAppeared: number;
  totalMentions: number;
  approxWordsInScene: number;
}

export interface PresenceMatrix {
  characters: { id: string; name: string }[];
  chapters: { id: string; title: string }[];
  rows: number[][];
}

export interface CoOccurrence {
  characterAId: string;
  characterAName: string;
  characterBId: string;
  characterBName: string;
  sharedChapters: number;
}

export interface CrutchWord {
  word: string;
  count: number;
  per1000: number;
  chaptersAppeared: number;
  domainSpecific: boolean;
}

export interface RepeatedPhrase {
  phrase: string;
  count: number;
  chaptersAppeared: number;
}

export interface ClicheFinding {
  cliche: string;
  count: number;
  sample: string;
}

export interface DictionaryCliches {
  total: number;
  distinct: number;
  topFindings: ClicheFinding[];
}

export interface ReviewRollup {
  avgReadabilityFleschReadingEase: number;
  avgReadabilityGradeLevel: number;
  avgPassivePct: number;
  avgDialoguePct: number;
  avgSentenceLength: number;
}

export interface ReviewReport {
  generatedAt: string;
  totalWords: number;
  chapterCount: number;
  perChapter: ChapterReview[];
  project: {
    characterScreentime: CharacterScreentime[];
    presenceMatrix: PresenceMatrix;
    coOccurrence: CoOccurrence[];
    crutches: CrutchWord[];
    phrases: { bigrams: RepeatedPhrase[]; trigrams: RepeatedPhrase[] };
    cliches: DictionaryCliches;
    sensesTotal: SenseCounts;
    rollup: ReviewRollup;
  };
  aiAugmented?: boolean;
  aiFailedChapters?: number;
}

/** A binder node as the review reads it (the fields of `list_chapters` it needs). */
export interface ReviewNode {
  id: string;
  title: string;
  content: string | null;
}

/** A character as the review reads it. */
export interface ReviewCharacter {
  id: string;
  payload: unknown;
}

/** A node with text, as the finders walk it. */
export interface AnalysedChapter {
  id: string;
  title: string;
  content: string;
  /** Position among the analysed chapters, from 0. */
  index: number;
  wordCount: number;
}
