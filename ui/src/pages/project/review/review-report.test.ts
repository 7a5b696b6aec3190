import { describe, expect, it } from "vitest";
import { GOLDEN_CHARACTERS, GOLDEN_NODES } from "./golden-fixture";
import {
  analysedChapters,
  buildReviewReport,
  characterDisplayName,
  countCharacterMentions,
  findCrutchWords,
  findDictionaryCliches,
  findRepeatedPhrases,
} from "./review-report";
import type { ReviewCharacter } from "./review-types";

const chapters = (...texts: string[]) => analysedChapters(texts.map((content, i) => ({ id: `n${i}`, title: `Ch ${i}`, content })));
const times = (word: string, n: number) => Array(n).fill(word).join(" ");

describe("buildReviewReport on the golden manuscript", () => {
  const report = buildReviewReport(GOLDEN_NODES, GOLDEN_CHARACTERS);

  it("analyses every node with text, untitled ones included, and skips blank ones", () => {
    expect(report.generatedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(report.chapterCount).toBe(3);
    expect(report.totalWords).toBe(52);
    expect(report.perChapter.map((c) => [c.chapterId, c.chapterTitle, c.wordCount])).toEqual([
      ["n1", "Arrival", 20],
      ["n2", "(untitled)", 15],
      ["n4", "Storm", 17],
    ]);
    expect(report.perChapter[0].showVsTell).toMatchObject({ score: -50, label: "heavily telling" });
  });

  it("finds the crutches, phrases, clichés and where each character appears", () => {
    const { rollup: _rollup, ...project } = report.project;
    expect(project).toEqual({
      characterScreentime: [
        { characterId: "c2", characterName: "Will Turner", chaptersAppeared: 2, totalMentions: 2, approxWordsInScene: 35 },
        // Full name and first name both count: "Anna Bell" twice, "Anna" once more; the alias
        // "anna" is the first name again and counts once.
        { characterId: "c1", characterName: "Anna Bell", chaptersAppeared: 1, totalMentions: 3, approxWordsInScene: 20 },
        // "Zoë said": a name ending in an accented letter is a whole word.
        { characterId: "c3", characterName: "Zoë", chaptersAppeared: 1, totalMentions: 1, approxWordsInScene: 15 },
      ],
      presenceMatrix: {
        characters: [
          { id: "c1", name: "Anna Bell" },
          { id: "c2", name: "Will Turner" },
          { id: "c3", name: "Zoë" },
        ],
        chapters: [
          { id: "n1", title: "Arrival" },
          { id: "n2", title: "(untitled)" },
          { id: "n4", title: "Storm" },
        ],
        rows: [
          [3, 0, 0],
          [1, 1, 0],
          [0, 1, 0],
        ],
      },
      coOccurrence: [
        { characterAId: "c1", characterAName: "Anna Bell", characterBId: "c2", characterBName: "Will Turner", sharedChapters: 1 },
        { characterAId: "c2", characterAName: "Will Turner", characterBId: "c3", characterBName: "Zoë", sharedChapters: 1 },
      ],
      // 29 content words: names, stop words, dialogue tags and short words are not counted.
      crutches: [{ word: "harbour", count: 7, per1000: 241.4, chaptersAppeared: 3, domainSpecific: true }],
      phrases: {
        bigrams: [{ phrase: "the harbour", count: 4, chaptersAppeared: 3 }],
        trigrams: [{ phrase: "the old man", count: 3, chaptersAppeared: 1 }],
      },
      cliches: {
        total: 2,
        distinct: 1,
        topFindings: [
          {
            cliche: "heart skipped a beat",
            count: 2,
            sample: "Anna Bell reached the harbour. Her heart skipped a beat when Will waved. Anna waved back. The h...",
          },
        ],
      },
      sensesTotal: { sight: 1, sound: 1, smell: 1, taste: 0, touch: 0, total: 3 },
    });
  });

  it("averages the chapters' rounded values, each chapter weighing the same", () => {
    // Reading ease 83.3, 94.6, 88.1; grade 2.9, 1.3, 2; sentence length 5, 5, 4.3.
    expect(report.project.rollup).toEqual({
      avgReadabilityFleschReadingEase: 88.7,
      avgReadabilityGradeLevel: 2.1,
      avgPassivePct: 0,
      avgDialoguePct: 0,
      avgSentenceLength: 4.8,
    });
  });
});

it("a project without text gives an empty report", () => {
  const report = buildReviewReport([{ id: "n1", title: "Only", content: "  " }], GOLDEN_CHARACTERS);
  expect(report).toMatchObject({ chapterCount: 0, totalWords: 0, perChapter: [] });
  expect(report.project).toEqual({
    characterScreentime: [],
    presenceMatrix: { characters: [], chapters: [], rows: [] },
    coOccurrence: [],
    crutches: [],
    phrases: { bigrams: [], trigrams: [] },
    cliches: { total: 0, distinct: 0, topFindings: [] },
    sensesTotal: { sight: 0, sound: 0, smell: 0, taste: 0, touch: 0, total: 0 },
    rollup: { avgReadabilityFleschReadingEase: 0, avgReadabilityGradeLevel: 0, avgPassivePct: 0, avgDialoguePct: 0, avgSentenceLength: 0 },
  });
});

describe("characterDisplayName", () => {
  it.each<[string, unknown, string]>([
    ["template form", { coreInfo: { fullName: "  Mara Quill " } }, "Mara Quill"],
    ["template form without a name stays empty", { coreInfo: { aliases: "Q" } }, ""],
    ["flat form", { name: " Old Tom" }, "Old Tom"],
    ["a number as name", { name: 7 }, "7"],
    ["null payload", null, ""],
    ["a text payload", "Mara", ""],
    ["coreInfo that is not an object", { coreInfo: "Mara" }, ""],
  ])("%s", (_name, payload, expected) => {
    expect(characterDisplayName({ id: "c", payload })).toBe(expected);
  });
});

describe("findCrutchWords", () => {
  it("ranks a setting word used 20 times (weight 8) below a common word used 9 times", () => {
    const text = `${times("ravenhold", 20)} ${times("door", 9)} ${times("lantern", 4)}`;
    const found = findCrutchWords(chapters(text), [], 20);
    expect(found.map((c) => [c.word, c.count, c.domainSpecific])).toEqual([
      ["door", 9, false],
      ["ravenhold", 20, true],
    ]);
    expect(found[1].per1000).toBe(606.1); // 20 of 33 content words
  });

  it("never counts names, aliases, short words or dialogue tags", () => {
    const cast: ReviewCharacter[] = [
      { id: "a", payload: { coreInfo: { fullName: "Mara Quill", aliases: "The Crow,\nBird-Girl" } } },
      { id: "b", payload: { name: "'Tobias'" } },
      // Aliases count even without a name.
      { id: "c", payload: { coreInfo: { fullName: "", aliases: "Shade" } } },
    ];
    const text = ["mara", "quill", "crow", "bird-girl", "tobias", "shade", "ox", "whispered", "said"].map((w) => times(w, 6)).join(" ");
    expect(findCrutchWords(chapters(text), cast, 20)).toEqual([]);
  });

  it("breaks equal weights by chapters, then by first occurrence", () => {
    const found = findCrutchWords(
      chapters(`${times("door", 5)} ${times("lamp", 5)} ${times("table", 5)} window`, `${times("window", 4)} lamp`),
      [],
      20,
    );
    expect(found.map((c) => [c.word, c.count, c.chaptersAppeared])).toEqual([
      ["lamp", 6, 2],
      ["window", 5, 2],
      ["door", 5, 1],
      ["table", 5, 1],
    ]);
  });
});

describe("findRepeatedPhrases", () => {
  it("skips phrases of stop words only and keeps those with one content word", () => {
    const text = "of the night. ".repeat(2) + "of the in the dark ".repeat(4);
    const { bigrams, trigrams } = findRepeatedPhrases(chapters(text));
    expect(bigrams.map((b) => b.phrase)).not.toContain("of the");
    expect(bigrams.map((b) => b.phrase)).toContain("the dark");
    expect(trigrams.map((t) => t.phrase)).toContain("in the dark");
  });

  it("never joins the end of one chapter to the start of the next", () => {
    const { bigrams } = findRepeatedPhrases(chapters(...Array.from({ length: 9 }, (_, i) => (i % 2 === 0 ? "salt" : "wind"))));
    expect(bigrams.map((b) => b.phrase)).toEqual([]);
  });
});

describe("findDictionaryCliches", () => {
  it("matches in any letter case and reports the entry in lower case", () => {
    const found = findDictionaryCliches(chapters("Her Heart Skipped A Beat."));
    expect(found.topFindings.map((f) => f.cliche)).toEqual(["heart skipped a beat"]);
  });

  it("prefers the longest entry at a place and needs a word boundary after it", () => {
    const found = findDictionaryCliches(chapters("She let out a breath she didn't know she'd been holding. Trust meat."));
    expect(found.topFindings.map((f) => f.cliche)).toEqual(["let out a breath she didn't know she'd been holding"]);
    expect(found.total).toBe(1);
  });

  it("does not match an entry written with a curly apostrophe", () => {
    expect(findDictionaryCliches(chapters("Rome wasn\u2019t built in a day.")).total).toBe(0);
  });

  it("cuts samples at 40 characters and marks only the cut ends", () => {
    const before = "x".repeat(50);
    const found = findDictionaryCliches(chapters(`${before} without warning\n\nthe end`, "Just then"));
    expect(found.topFindings).toEqual([
      { cliche: "just then", count: 1, sample: "Just then" },
      { cliche: "without warning", count: 1, sample: `...${"x".repeat(39)} without warning the end` },
    ]);
  });
});

describe("countCharacterMentions", () => {
  const count = (payload: unknown, text: string) =>
    countCharacterMentions(chapters(text), [{ id: "c", payload }]).get("n0")?.get("c") ?? 0;

  it.each<[string, unknown, string, number]>([
    ["full name also counts as the first name", { name: "Anna Bell" }, "Anna Bell came.", 2],
    ["first name inside a longer word is not a mention", { name: "Anna Bell" }, "Annabel came.", 0],
    ["names ending in an accented letter", { coreInfo: { fullName: "Zoë" } }, "Zoë said it. ZOË!", 2],
    ["names starting with an accented letter", { coreInfo: { fullName: "Émile" } }, "Émile left; xÉmile did not.", 1],
    ["an alias", { coreInfo: { fullName: "Mara", aliases: "the Crow" } }, "The crow flew.", 1],
    ["case variants of a name count once", { coreInfo: { fullName: "Mara", aliases: "MARA, mara" } }, "Mara.", 1],
    ["regular-expression characters in a name", { name: "J.R. (Jr)" }, "J.R. (Jr) came; JxR did not.", 2],
    ["a null payload is an empty profile", null, "null", 0],
  ])("%s", (_name, payload, text, expected) => {
    expect(count(payload, text)).toBe(expected);
  });
});
