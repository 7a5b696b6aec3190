import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ShowVsTellResult } from "../../../lib/text-stats/analyzers";
import type { ChapterReview, ReviewNode, ReviewReport } from "./review-types";

type Step = string | Error;
type Call = { messages: { role: string; content: string }[]; options: Record<string, unknown> };

// A scripted model: each request takes the next answer of the queue its system prompt selects.
const queues: { detector: Step[]; judge: Step[] } = { detector: [], judge: [] };
const calls: Call[] = [];
async function scriptedChat(messages: Call["messages"], options: Call["options"]): Promise<string> {
  calls.push({ messages, options });
  const queue = messages[0].content.includes("show-vs-tell") ? queues.judge : queues.detector;
  const step = queue.shift() ?? "";
  if (step instanceof Error) throw step;
  return step;
}
vi.mock("../../../ai", async (original) => ({
  ...(await original<typeof import("../../../ai")>()),
  runChat: (m: Call["messages"], o: Call["options"]) => scriptedChat(m, o),
}));
const {
  augmentReviewWithAi,
  detectAiCliches,
  isOnlyInsideDialogue,
  judgeShowVsTell,
  mergeAiResults,
  rerunChapterAi,
  salvageClicheFindings,
  salvageTellingFindings,
} = await import("./ai-passes");

const findings = (list: unknown[]) => JSON.stringify({ findings: list });
const chapter = (content: string) => ({ id: "ch", title: "One", content, index: 0, wordCount: 3 });
const svt = (score: number, label = "leans telling"): ShowVsTellResult => ({
  beVerbCount: 0,
  tellingVerbCount: 0,
  actionVerbCount: 0,
  abstractNounCount: 0,
  score,
  label,
});

beforeEach(() => {
  queues.detector = [];
  queues.judge = [];
  calls.length = 0;
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("detectAiCliches", () => {
  it("asks again at 0.5 and then with the short prompt; three empty answers fail the chapter", async () => {
    queues.detector = ["", "  \n", ""];
    const result = await detectAiCliches(chapter("Prose."));
    expect(result).toEqual({
      chapterId: "ch",
      findings: [],
      failed: true,
      errorMessage: "Model returned empty response after retry (length: 0). Cloud model declined the request.",
    });
    expect(calls.map((c) => c.options)).toEqual([
      { maxTokens: 1500, jsonFormat: true, timeoutMs: 90000, temperature: 0.3 },
      { maxTokens: 1500, jsonFormat: true, timeoutMs: 90000, temperature: 0.5 },
      { maxTokens: 1500, jsonFormat: true, timeoutMs: 90000, temperature: 0.5 },
    ]);
    expect(calls[0].messages[1].content).toBe("Find clichés in this chapter prose. Return JSON only.\n\n---\n\nProse.");
    expect(calls[2].messages).toEqual([
      { role: "system", content: 'Find clichés in the prose below. JSON only: { "findings": [ { "phrase": "...", "sample": "..." } ] }' },
      { role: "user", content: "Prose." },
    ]);
  });

  it("stops asking at the first answer with text", async () => {
    queues.detector = ["", findings([{ phrase: "cold as the grave", sample: "" }])];
    const result = await detectAiCliches(chapter("It was cold as the grave."));
    expect(calls).toHaveLength(2);
    expect(result).toEqual({ chapterId: "ch", findings: [{ phrase: "cold as the grave" }], failed: false });
  });

  it("makes no request for a chapter of only whitespace", async () => {
    expect(await detectAiCliches(chapter(" \n "))).toEqual({ chapterId: "ch", findings: [], failed: false });
    expect(calls).toHaveLength(0);
  });

  it("salvages the complete findings of a cut-off answer", async () => {
    const cut = '{"findings":[{"phrase":"a","sample":"x"},{ "phrase" : "b \\"q\\"" , "sample":"y"},{"phrase":"c","sample":"z"},{"phrase":"d","sam';
    queues.detector = [cut];
    const result = await detectAiCliches(chapter("Text."));
    expect(result).toEqual({
      chapterId: "ch",
      findings: [
        { phrase: "a", sample: "x" },
        { phrase: 'b "q"', sample: "y" },
        { phrase: "c", sample: "z" },
      ],
      failed: false,
      errorMessage: "Response truncated; salvaged 3 complete findings via regex.",
      rawResponseSample: cut,
    });
  });

  it("fails with the parse error when nothing can be salvaged", async () => {
    queues.detector = ["I found none, sorry. " + "x".repeat(600)];
    const result = await detectAiCliches(chapter("Text."));
    expect(result.failed).toBe(true);
    expect(result.errorMessage).toMatch(/^Parse error: /);
    expect(result.rawResponseSample).toHaveLength(500);
    expect(console.error).toHaveBeenCalledWith("AI cliché parse failed for chapter ch:", expect.anything());
  });

  it.each([
    ['{"results":[]}', "Response parsed but missing 'findings' array. Keys: results"],
    ['{"findings":"none"}', "Response parsed but missing 'findings' array. Keys: findings"],
    ["{}", "Response parsed but missing 'findings' array. Keys: (none)"],
  ])("an answer without a findings list (%s) is no failure", async (answer, message) => {
    queues.detector = [answer];
    expect(await detectAiCliches(chapter("Text."))).toEqual({
      chapterId: "ch",
      findings: [],
      failed: false,
      errorMessage: message,
      rawResponseSample: answer,
    });
  });

  it("drops phrases found only inside speech and keeps at most seven", async () => {
    const text = '"Her heart skipped a beat," she said. Dawn came like a thief. "Like a thief," he said.';
    const many = Array.from({ length: 9 }, (_, i) => ({ phrase: `phrase ${i}`, sample: "s" }));
    queues.detector = [findings([{ phrase: "her heart skipped a beat" }, { phrase: "like a thief" }, { phrase: "  " }, { nope: 1 }, ...many])];
    const result = await detectAiCliches(chapter(text));
    expect(result.findings.map((f) => f.phrase)).toEqual(["like a thief", "phrase 0", "phrase 1", "phrase 2", "phrase 3", "phrase 4", "phrase 5"]);
  });

  it("lets a failing request through", async () => {
    queues.detector = [new Error("Connection failed: refused")];
    await expect(detectAiCliches(chapter("Text."))).rejects.toThrow("Connection failed: refused");
  });
});

describe("judgeShowVsTell", () => {
  it.each([
    [-15, false],
    [-16, true],
    [0, false],
  ])("score %i judged: %s", async (score, judged) => {
    queues.judge = [findings([])];
    const result = await judgeShowVsTell(chapter("She was sad."), svt(score));
    expect(result === undefined).toBe(!judged);
  });

  it("sends the heuristic's verdict, retries an empty answer, and keeps excerpts of ten characters or more", async () => {
    const long = Array.from({ length: 7 }, (_, i) => ({ excerpt: `She was very sad ${i}.`, note: "States it." }));
    queues.judge = ["", findings([{ excerpt: "Too short", note: "x" }, { excerpt: "He was angry.", note: 4 }, ...long])];
    const result = await judgeShowVsTell(chapter("She was sad."), svt(-40));
    expect(calls[0].messages[1].content).toBe(
      "Heuristic flagged this chapter as leans telling (score: -40).\n\nCHAPTER PROSE:\nShe was sad.\n\nIdentify specific telling passages. Return JSON only.",
    );
    expect(calls.map((c) => [c.options.temperature, c.options.maxTokens])).toEqual([
      [0.3, 2000],
      [0.5, 2000],
    ]);
    expect(result?.findings).toHaveLength(5);
    expect(result?.findings[0]).toEqual({ excerpt: "He was angry.", note: "" });
  });

  it("fails after two empty answers", async () => {
    queues.judge = ["", ""];
    expect(await judgeShowVsTell(chapter("She was sad."), svt(-60))).toEqual({
      chapterId: "ch",
      findings: [],
      failed: true,
      errorMessage: "Model returned empty response after retry. Cloud model declined the request.",
    });
  });
});

describe("salvage", () => {
  it.each([
    ["strict objects", '[{"phrase":"one","sample":""},{"phrase":"","sample":"x"}', [{ phrase: "one" }]],
    ["loose form at the end of the text", '{"findings":[\n{"phrase": "two words", "sample": "cut off here"', [{ phrase: "two words", sample: "cut off here" }]],
    ["nothing", "no json at all", []],
  ])("clichés: %s", (_name, answer, expected) => {
    expect(salvageClicheFindings(answer)).toEqual(expected);
  });

  it("telling findings keep empty notes and drop short excerpts", () => {
    expect(salvageTellingFindings('[{"excerpt":"She was furious.","note":""},{"excerpt":"Short","note":"n"},{"excerpt":"Cut o')).toEqual([
      { excerpt: "She was furious.", note: "" },
    ]);
  });
});

describe("isOnlyInsideDialogue", () => {
  it.each([
    ["only in speech", "heart skipped", 'He said, "My heart skipped." Then left.', true],
    ["curly quotes count", "heart skipped", "He said, \u201CMy heart skipped.\u201D", true],
    ["once in narration, once in speech", "heart skipped", 'Her heart skipped. "My heart skipped," she said.', false],
    ["paraphrased, not in the text", "heart skipped", "Her pulse jumped.", false],
    ["ignores case", "HEART skipped", '"heart Skipped"', true],
    ["empty phrase", "", '"x"', false],
  ])("%s", (_name, phrase, text, expected) => {
    expect(isOnlyInsideDialogue(phrase, text)).toBe(expected);
  });
});

const entry = (id: string, score: number, extra: Partial<ChapterReview> = {}): ChapterReview => ({
  chapterId: id,
  chapterTitle: `Title ${id}`,
  wordCount: 10,
  readability: { fleschReadingEase: 70, fleschKincaidGradeLevel: 7, audience: "Young adult / accessible" },
  passive: { passiveSentences: 0, totalSentences: 1, passivePct: 0, samples: [] },
  dialogue: { dialogueWords: 0, dialoguePct: 0 },
  sentenceStats: { total: 1, averageLength: 10, shortest: 10, longest: 10, variance: 0, varianceLabel: "moderate", buckets: { veryShort: 0, short: 1, medium: 0, long: 0, veryLong: 0 } },
  pov: { firstPerson: 0, secondPerson: 0, thirdPerson: 1, dominant: "third", isMixed: false },
  senses: { sight: 0, sound: 0, smell: 0, taste: 0, touch: 0, total: 0 },
  showVsTell: svt(score, score < -15 ? "leans telling" : "balanced"),
  ...extra,
});
const reportOf = (...perChapter: ChapterReview[]): ReviewReport => ({
  generatedAt: "2026-01-01T00:00:00.000Z",
  totalWords: 10 * perChapter.length,
  chapterCount: perChapter.length,
  perChapter,
  project: {} as ReviewReport["project"],
});
const nodes = (...ids: string[]): ReviewNode[] => ids.map((id) => ({ id, title: id, content: `Text of ${id}.` }));

describe("augmentReviewWithAi", () => {
  it("runs the judge only on telling chapters and removes phrases the dictionary already holds", async () => {
    queues.detector = [findings([{ phrase: "Heart Skipped A Beat " }, { phrase: "salt-bitten dawn" }]), findings([])];
    queues.judge = [findings([{ excerpt: "Text of a was sad.", note: "Tells." }])];
    const stale = { chapterId: "b", findings: [], failed: true };
    const report = reportOf(entry("a", -16), entry("b", 0, { aiShowVsTell: stale }));
    const result = await augmentReviewWithAi(report, nodes("a", "b"));
    expect(result.aiAugmented).toBe(true);
    expect(result.aiFailedChapters).toBe(0);
    expect(result.perChapter[0].aiCliches?.findings).toEqual([{ phrase: "salt-bitten dawn" }]);
    expect(result.perChapter[0].aiShowVsTell?.findings).toHaveLength(1);
    expect(result.perChapter[1].aiCliches).toEqual({ chapterId: "b", findings: [], failed: false });
    expect(result.perChapter[1]).not.toHaveProperty("aiShowVsTell");
  });

  it("keeps a chapter emptied since the review unchanged and does not count it as failed", async () => {
    const earlier = { chapterId: "a", findings: [{ phrase: "old" }], failed: false };
    const report = reportOf(entry("a", 0, { aiCliches: earlier }), entry("b", 0));
    queues.detector = ["", "", ""];
    const result = await augmentReviewWithAi(report, [{ id: "a", title: "a", content: "" }, ...nodes("b")]);
    expect(result.perChapter[0].aiCliches).toBe(earlier);
    expect(result.perChapter[1].aiCliches?.failed).toBe(true);
    expect(result.aiFailedChapters).toBe(1);
  });

  it("stops between chapters when aborted: chapters 1 to 3 new, 4 and 5 unchanged", async () => {
    const controller = new AbortController();
    const progress: [number, number, string][] = [];
    queues.detector = Array.from({ length: 5 }, () => findings([{ phrase: "fresh find" }]));
    const report = reportOf(...["1", "2", "3", "4", "5"].map((id) => entry(id, 0)));
    const result = await augmentReviewWithAi(report, nodes("1", "2", "3", "4", "5"), (i, total, title) => {
      progress.push([i, total, title]);
      if (i === 2) controller.abort();
    }, controller.signal);
    expect(progress).toEqual([
      [0, 5, "Title 1"],
      [1, 5, "Title 2"],
      [2, 5, "Title 3"],
    ]);
    expect(result.perChapter.map((c) => c.aiCliches !== undefined)).toEqual([true, true, true, false, false]);
    expect(result.perChapter[3]).toBe(report.perChapter[3]);
  });

  it("a request failing mid-run fails the whole run with its error and hands back no findings", async () => {
    const refused = new Error("Connection failed: refused");
    queues.detector = [findings([{ phrase: "first find" }]), refused];
    const report = reportOf(entry("1", 0), entry("2", 0), entry("3", 0));
    const before = structuredClone(report);
    await expect(augmentReviewWithAi(report, nodes("1", "2", "3"))).rejects.toBe(refused);
    expect(report).toEqual(before);
  });
});

describe("rerunChapterAi and mergeAiResults", () => {
  it("replaces one chapter's results and recounts the failures over the whole report", async () => {
    const failed = { chapterId: "a", findings: [], failed: true };
    const report = { ...reportOf(entry("a", 0, { aiCliches: failed }), entry("b", 0, { aiCliches: failed })), aiAugmented: true, aiFailedChapters: 2 };
    queues.detector = [findings([])];
    const result = await rerunChapterAi(report, "b", nodes("a", "b"));
    expect(result.perChapter[1].aiCliches?.failed).toBe(false);
    expect(result.aiFailedChapters).toBe(1);
    expect(await rerunChapterAi(report, "gone", nodes("a", "b"))).toBe(report);
  });

  it("lays a chapter's results onto the latest report without undoing another chapter's", () => {
    const found = (id: string, phrase: string) => ({ chapterId: id, findings: [{ phrase }], failed: false });
    const start = reportOf(entry("a", 0), entry("b", 0));
    const afterA = { ...start, perChapter: [entry("a", 0, { aiCliches: found("a", "from a") }), entry("b", 0)] };
    const afterB = { ...start, perChapter: [entry("a", 0), entry("b", 0, { aiCliches: { chapterId: "b", findings: [], failed: true } })] };
    const latest = mergeAiResults(afterA, afterB, "b");
    expect(latest.perChapter[0].aiCliches?.findings).toEqual([{ phrase: "from a" }]);
    expect(latest.perChapter[1].aiCliches?.failed).toBe(true);
    expect(latest.aiFailedChapters).toBe(1);
  });
});
