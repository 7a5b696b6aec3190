// The model's half of the manuscript review: per chapter, a cliché detector that looks for stock
// phrases the dictionary lacks, and a show-versus-tell judge for chapters the word counts flag as
// telling. Each asks for JSON, asks again when the answer is empty, reads what it can of a cut-off
// answer, and records per chapter whether it failed; one bad answer never stops the others.
import { reportFailure } from "../../../components/call-or-report";
import { parseModelJson, runChat, type ChatMessage } from "../../../ai";
import type { ShowVsTellResult } from "../../../lib/text-stats/analyzers";
import { CLICHE_SET } from "./cliche-dictionary";
import type {
  AiClicheFinding,
  AiClicheResult,
  AiShowVsTellResult,
  AiTellingFinding,
  ChapterReview,
  ReviewNode,
  ReviewReport,
} from "./review-types";

/** A chapter as a pass reads it: the node's current text with the report's place and size. */
export interface AiChapter {
  id: string;
  title: string;
  content: string;
  index: number;
  wordCount: number;
}

export type AiProgress = (chapterIndex: number, totalChapters: number, chapterTitle: string) => void;

const MAX_CLICHES = 7;
const MAX_TELLING = 5;
const MIN_EXCERPT = 10;
const RAW_SAMPLE = 500;
const JUDGE_BELOW = -15;

export const DETECTOR_PROMPT = `You are a fiction editor identifying cliché or stock phrases in prose. You return ONLY valid JSON.

Read a chapter of prose and identify up to 7 distinct cliché or stock phrases — expressions that feel generic, formulaic, or overused in fiction. Narrator examples: "a chill crept up her arms", "the world seemed to hold its breath", "something shifted inside him".

Rules:
- Up to 7 findings. Quality over quantity.
- "sample" is at most 80 characters of the surrounding prose; cut it with three dots (...) where it is shortened.
- Never put a double-quote character inside a "phrase" or "sample" value. When a sample includes quoted dialogue, write the dialogue with single quotes.
- DIALOGUE IS EXCLUDED. A PHRASE THAT STANDS INSIDE DOUBLE QUOTES IN THE PROSE IS CHARACTER SPEECH AND MUST NOT BE FLAGGED.
  Example: She stood frozen, time standing still around her. -> flag "time standing still" (narration).
  Example: "It felt like time standing still," she said. -> do not flag it (speech).
  Example: His heart was in his throat as the door opened. -> flag "heart was in his throat" (narration).
  Example: "My heart was in my throat," he admitted. -> do not flag it (speech).
- Do not flag speech-like, declarative lines that a character says either. Characters can speak in clichés; only the narrator gets graded.
- Be confident — borderline phrases skip.

Return exactly this shape:
{ "findings": [ { "phrase": "the stock phrase as written", "sample": "...the phrase in its sentence..." } ] }
When the chapter has no clichés, return:
{ "findings": [] }`;

export const DETECTOR_FALLBACK_PROMPT = `Find clichés in the prose below. JSON only: { "findings": [ { "phrase": "...", "sample": "..." } ] }`;

export const JUDGE_PROMPT = `You are a fiction editor analyzing show-vs-tell balance in prose. You return ONLY valid JSON, no commentary, no markdown fences.

Your job: read a chapter and identify up to 5 specific passages where the prose TELLS the reader something instead of SHOWING it.

Telling states an emotion, a trait or a piece of backstory in the abstract instead of letting the reader see it through action, sensation or dialogue. For example: "She was furious." or "He was a generous man."

Hard rules:
- Return JSON only, matching the schema below.
- Each finding is a literal quote (10-200 characters) from the prose.
- Legitimate exposition is not telling: a summary of past events, a transition between scenes, a deliberately distant narrative voice.
- Skip dialogue — characters can say anything; this is about the narration.
- For each finding, give a one-sentence note on why it's telling.
- Maximum 5 findings. If the chapter doesn't actually have show-vs-tell problems despite the heuristic flag, return an empty findings array.

Output schema:
{ "findings": [ { "excerpt": "the literal passage from the prose", "note": "one sentence on why it tells" } ] }`;

const DETECTOR_REQUEST = { maxTokens: 1500, jsonFormat: true, timeoutMs: 90000 } as const;
const JUDGE_REQUEST = { maxTokens: 2000, jsonFormat: true, timeoutMs: 90000 } as const;

export const EMPTY_DETECTOR_ANSWER = "Model returned empty response after retry (length: 0). Cloud model declined the request.";
export const EMPTY_JUDGE_ANSWER = "Model returned empty response after retry. Cloud model declined the request.";

const isEmpty = (answer: string) => answer.trim() === "";
const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export const salvagedMessage = (count: number) =>
  `Response truncated; salvaged ${count} complete finding${count === 1 ? "" : "s"} via regex.`;

function missingListMessage(value: unknown): string {
  const keys = isObject(value) ? Object.keys(value) : [];
  return `Response parsed but missing 'findings' array. Keys: ${keys.length > 0 ? keys.join(", ") : "(none)"}`;
}

interface FindingsAnswer<T> {
  findings: T[];
  failed: boolean;
  errorMessage?: string;
  rawResponseSample?: string;
}

/**
 * A pass's answer as its findings: the JSON's `findings` list read by `read`, else the complete
 * findings salvaged from a cut-off answer, else the parse error; a missing list is not a failure.
 */
function readFindings<T>(
  answer: string,
  how: { pass: string; chapterId: string; max: number; salvage: (answer: string) => T[]; read: (list: unknown[]) => T[] },
): FindingsAnswer<T> {
  const rawResponseSample = answer.slice(0, RAW_SAMPLE);
  try {
    let parsed: unknown;
    try {
      parsed = parseModelJson(answer);
    } catch (parseError) {
      const salvaged = how.salvage(answer).slice(0, how.max);
      if (salvaged.length > 0) return { findings: salvaged, failed: false, errorMessage: salvagedMessage(salvaged.length), rawResponseSample };
      reportFailure(parseError, { failure: `AI ${how.pass} parse failed for chapter ${how.chapterId}`, quiet: true });
      return { findings: [], failed: true, errorMessage: `Parse error: ${messageOf(parseError)}`, rawResponseSample };
    }
    if (!isObject(parsed) || !Array.isArray(parsed.findings)) {
      return { findings: [], failed: false, errorMessage: missingListMessage(parsed), rawResponseSample };
    }
    return { findings: how.read(parsed.findings).slice(0, how.max), failed: false };
  } catch (error) {
    reportFailure(error, { failure: `AI ${how.pass} analysis failed for chapter ${how.chapterId}`, quiet: true });
    return { findings: [], failed: true, errorMessage: messageOf(error), rawResponseSample };
  }
}

const unescapeValue = (value: string) => value.replace(/\\"/g, '"').replace(/\\\\/g, "\\").trim();

/** Complete two-member finding objects of a cut-off answer; a looser reading only when none is found. */
function salvagePairs(answer: string, first: string, second: string): [string, string][] {
  const value = String.raw`"((?:[^"\\]|\\.)*)"`;
  const strict = new RegExp(String.raw`\{\s*"${first}"\s*:\s*${value}\s*,\s*"${second}"\s*:\s*${value}\s*\}`, "g");
  const pairs = [...answer.matchAll(strict)].map((m): [string, string] => [unescapeValue(m[1]), unescapeValue(m[2])]);
  if (pairs.length > 0) return pairs;
  const loose = new RegExp(
    String.raw`"${first}"\s*:\s*"([^"\n]+)"\s*,\s*"${second}"\s*:\s*"([\s\S]*?)"(?=\s*\}|,\s*\n|,\s*$|$)`,
    "g",
  );
  return [...answer.matchAll(loose)].map((m): [string, string] => [m[1].trim(), m[2].trim()]);
}

/** The cliché findings that can be read from a cut-off answer. */
export function salvageClicheFindings(answer: string): AiClicheFinding[] {
  return salvagePairs(answer, "phrase", "sample")
    .filter(([phrase]) => phrase !== "")
    .map(([phrase, sample]) => (sample === "" ? { phrase } : { phrase, sample }));
}

/** The telling findings that can be read from a cut-off answer. */
export function salvageTellingFindings(answer: string): AiTellingFinding[] {
  return salvagePairs(answer, "excerpt", "note")
    .filter(([excerpt]) => excerpt.length >= MIN_EXCERPT)
    .map(([excerpt, note]) => ({ excerpt, note }));
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const DOUBLE_QUOTES = /["\u201C\u201D]/g;

/** Whether every occurrence of the phrase (ignoring case) stands inside quoted speech. */
export function isOnlyInsideDialogue(phrase: string, text: string): boolean {
  if (phrase === "" || text === "") return false;
  const occurrences = [...text.matchAll(new RegExp(escapeRegExp(phrase), "gi"))];
  if (occurrences.length === 0) return false;
  return occurrences.every((match) => (text.slice(0, match.index).match(DOUBLE_QUOTES)?.length ?? 0) % 2 === 1);
}

async function askUntilAnswered(attempts: [ChatMessage[], number][], request: object): Promise<string> {
  let answer = "";
  for (const [messages, temperature] of attempts) {
    // A failing request is not caught: the whole pass fails with it.
    answer = await runChat(messages, { ...request, temperature });
    if (!isEmpty(answer)) break;
  }
  return answer;
}

/** Asks the model for the chapter's stock phrases. */
export async function detectAiCliches(chapter: AiChapter): Promise<AiClicheResult> {
  const result = (fields: Omit<AiClicheResult, "chapterId">): AiClicheResult => ({ chapterId: chapter.id, ...fields });
  if (isEmpty(chapter.content)) return result({ findings: [], failed: false });
  const messages: ChatMessage[] = [
    { role: "system", content: DETECTOR_PROMPT },
    { role: "user", content: `Find clichés in this chapter prose. Return JSON only.\n\n---\n\n${chapter.content}` },
  ];
  const fallback: ChatMessage[] = [
    { role: "system", content: DETECTOR_FALLBACK_PROMPT },
    { role: "user", content: chapter.content },
  ];
  const answer = await askUntilAnswered(
    [
      [messages, 0.3],
      [messages, 0.5],
      [fallback, 0.5],
    ],
    DETECTOR_REQUEST,
  );
  if (isEmpty(answer)) return result({ findings: [], failed: true, errorMessage: EMPTY_DETECTOR_ANSWER });
  return result(
    readFindings(answer, {
      pass: "cliché",
      chapterId: chapter.id,
      max: MAX_CLICHES,
      salvage: salvageClicheFindings,
      read: (list) =>
        list
          .map((item): AiClicheFinding => {
            const phrase = isObject(item) && typeof item.phrase === "string" ? item.phrase.trim() : "";
            const sample = isObject(item) && typeof item.sample === "string" ? item.sample.trim() : "";
            return sample === "" ? { phrase } : { phrase, sample };
          })
          .filter((finding) => finding.phrase !== "" && !isOnlyInsideDialogue(finding.phrase, chapter.content)),
    }),
  );
}

/** Asks the model for the chapter's telling passages; none when the chapter is not flagged as telling. */
export async function judgeShowVsTell(chapter: AiChapter, heuristic: ShowVsTellResult): Promise<AiShowVsTellResult | undefined> {
  if (heuristic.score >= JUDGE_BELOW || isEmpty(chapter.content)) return undefined;
  const result = (fields: Omit<AiShowVsTellResult, "chapterId">): AiShowVsTellResult => ({ chapterId: chapter.id, ...fields });
  const messages: ChatMessage[] = [
    { role: "system", content: JUDGE_PROMPT },
    {
      role: "user",
      content:
        `Heuristic flagged this chapter as ${heuristic.label} (score: ${heuristic.score}).\n\nCHAPTER PROSE:\n` +
        `${chapter.content}\n\nIdentify specific telling passages. Return JSON only.`,
    },
  ];
  const answer = await askUntilAnswered(
    [
      [messages, 0.3],
      [messages, 0.5],
    ],
    JUDGE_REQUEST,
  );
  if (isEmpty(answer)) return result({ findings: [], failed: true, errorMessage: EMPTY_JUDGE_ANSWER });
  const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
  return result(
    readFindings(answer, {
      pass: "show-vs-tell",
      chapterId: chapter.id,
      max: MAX_TELLING,
      salvage: salvageTellingFindings,
      read: (list) =>
        list
          .map((item): AiTellingFinding => ({
            excerpt: isObject(item) ? text(item.excerpt) : "",
            note: isObject(item) ? text(item.note) : "",
          }))
          .filter((finding) => finding.excerpt.length >= MIN_EXCERPT),
    }),
  );
}

const aiFailed = (entry: ChapterReview) => entry.aiCliches?.failed === true || entry.aiShowVsTell?.failed === true;

/** Both passes on one chapter; the dictionary's own phrases are dropped from the model's clichés. */
async function reviewWithAi(entry: ChapterReview, chapter: AiChapter): Promise<ChapterReview> {
  const [cliches, telling] = await Promise.all([detectAiCliches(chapter), judgeShowVsTell(chapter, entry.showVsTell)]);
  const aiCliches = {
    ...cliches,
    findings: cliches.findings.filter((finding) => !CLICHE_SET.has(finding.phrase.toLowerCase().trim())),
  };
  const { aiShowVsTell: _previous, ...rest } = entry;
  return telling ? { ...rest, aiCliches, aiShowVsTell: telling } : { ...rest, aiCliches };
}

const chapterOf = (entry: ChapterReview, index: number, content: string): AiChapter => ({
  id: entry.chapterId,
  title: entry.chapterTitle,
  content,
  index,
  wordCount: entry.wordCount,
});

/**
 * Runs both passes over every chapter of the report, one chapter after another, on the nodes' current
 * text. A set abort signal stops before the next chapter. A failing request fails the whole run with
 * its error: the findings of chapters already done are not handed back, so a report never mixes two
 * runs without a sign of it.
 */
export async function augmentReviewWithAi(
  report: ReviewReport,
  nodes: readonly ReviewNode[],
  onProgress?: AiProgress,
  signal?: AbortSignal,
): Promise<ReviewReport> {
  const inReport = new Set(report.perChapter.map((entry) => entry.chapterId));
  const current = new Map(nodes.filter((node) => inReport.has(node.id)).map((node) => [node.id, node]));
  const entries = report.perChapter;
  const done: ChapterReview[] = [];
  let failed = 0;
  for (const [index, entry] of entries.entries()) {
    if (signal?.aborted) break;
    onProgress?.(index, entries.length, entry.chapterTitle);
    const content = current.get(entry.chapterId)?.content ?? "";
    if (content === "") {
      done.push(entry);
      continue;
    }
    const reviewed = await reviewWithAi(entry, chapterOf(entry, index, content));
    if (aiFailed(reviewed)) failed += 1;
    done.push(reviewed);
  }
  return { ...report, perChapter: [...done, ...entries.slice(done.length)], aiAugmented: true, aiFailedChapters: failed };
}

/** Both passes again on one chapter; the failed count is taken over the whole report. */
export async function rerunChapterAi(report: ReviewReport, chapterId: string, nodes: readonly ReviewNode[]): Promise<ReviewReport> {
  const index = report.perChapter.findIndex((entry) => entry.chapterId === chapterId);
  const content = nodes.find((node) => node.id === chapterId)?.content ?? "";
  if (index < 0 || content === "") return report;
  const reviewed = await reviewWithAi(report.perChapter[index], chapterOf(report.perChapter[index], index, content));
  const perChapter = report.perChapter.map((entry, i) => (i === index ? reviewed : entry));
  return { ...report, perChapter, aiAugmented: true, aiFailedChapters: perChapter.filter(aiFailed).length };
}

/**
 * The AI findings of `result` laid onto the latest shown report, matched by chapter id, so work that
 * finishes after another change does not undo it. `onlyChapterId` limits the merge to one chapter.
 */
export function mergeAiResults(latest: ReviewReport | null, result: ReviewReport, onlyChapterId?: string): ReviewReport {
  if (latest === null) return result;
  const fromResult = new Map(result.perChapter.map((entry) => [entry.chapterId, entry]));
  const perChapter = latest.perChapter.map((entry) => {
    if (onlyChapterId !== undefined && entry.chapterId !== onlyChapterId) return entry;
    const source = fromResult.get(entry.chapterId);
    if (!source) return entry;
    const { aiCliches: _c, aiShowVsTell: _t, ...base } = entry;
    return {
      ...base,
      ...(source.aiCliches ? { aiCliches: source.aiCliches } : {}),
      ...(source.aiShowVsTell ? { aiShowVsTell: source.aiShowVsTell } : {}),
    };
  });
  const aiFailedChapters = onlyChapterId === undefined ? (result.aiFailedChapters ?? 0) : perChapter.filter(aiFailed).length;
  return { ...latest, perChapter, aiAugmented: true, aiFailedChapters };
}
