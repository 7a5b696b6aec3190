import { describe, expect, it } from "vitest";

import {
  analysisCharacterProfile,
  analysisMessages,
  basicAnalysis,
  buildManuscriptExcerpts,
  normalizeAnalysis,
} from "./import-analysis";

const chapter = (title: string, n: number) => ({ title, content: Array.from({ length: n }, (_, i) => `w${i}`).join(" ") });

describe("buildManuscriptExcerpts", () => {
  it("sends up to 150 words of each of two chapters and marks the cut", () => {
    const text = buildManuscriptExcerpts({ chapters: [chapter("One", 400), chapter("Two", 20)] });
    const [first, second] = text.split("\n\n");
    expect(first.split("\n")[0]).toBe("--- One ---");
    expect(first.split("\n")[1].split(" ")).toHaveLength(150);
    expect(first.endsWith("\n[...]")).toBe(true);
    expect(second).toBe(`--- Two ---\n${chapter("Two", 20).content}`);
  });

  it("shares the budget over forty chapters", () => {
    const chapters = Array.from({ length: 40 }, (_, i) => chapter(`C${i}`, 200));
    const blocks = buildManuscriptExcerpts({ chapters }).split("\n\n");
    expect(blocks).toHaveLength(40);
    for (const block of blocks) expect(block.split("\n")[1].split(" ")).toHaveLength(75);
  });
});

describe("analysisMessages", () => {
  it("states the word and chapter counts and asks for JSON only", () => {
    const [system, user] = analysisMessages({ fileName: "a.md", wordCount: 1234, chapters: [chapter("One", 3)] });
    expect(system.content).toContain("You are a literary analyst.");
    expect(user.content.startsWith("Analyze this manuscript (1234 words total, 1 chapters)")).toBe(true);
    expect(user.content).toContain("## Manuscript Excerpts:\n--- One ---\nw0 w1 w2\n\n## Required JSON Schema:\n{");
    expect(user.content).toContain('"pov": "string — point of view (first, third-limited, third-omniscient, second)"');
    expect(user.content.endsWith("\n\nRespond ONLY with valid JSON.")).toBe(true);
  });
});

describe("normalizeAnalysis", () => {
  it.each([
    ["null answer", null, { title: "Untitled Import", genre: "", themes: [], outline: [] }],
    ["falsy values", { title: "", idea: 0, themes: "x", outline: {} }, { title: "Untitled Import", idea: "", themes: [], outline: [] }],
    [
      "acts and chapters",
      { outline: [{ chapters: [{ scenes: "no" }, { title: "C", summary: "S", scenes: ["a"] }] }, "junk"] },
      {
        outline: [
          {
            title: "Untitled Act",
            description: "",
            chapters: [
              { title: "Untitled Chapter", summary: "", scenes: [] },
              { title: "C", summary: "S", scenes: ["a"] },
            ],
          },
        ],
      },
    ],
    [
      "kinds outside the lists",
      {
        worldbuilding: [{ type: "PLACE", name: "x" }, { type: "LOCATION", name: "Mill" }],
        consistency: [{ category: "rule" }, { category: "RULE", title: "t" }],
        relationships: [{ type: "Friends" }, { type: "FRIENDSHIP", character1: "A" }],
      },
      {
        worldbuilding: [{ type: "LOCATION", name: "Mill" }],
        consistency: [{ category: "RULE", title: "t" }],
        relationships: [{ type: "FRIENDSHIP", character1: "A" }],
      },
    ],
  ])("%s", (_name, answer, expected) => {
    expect(normalizeAnalysis(answer)).toMatchObject(expected);
  });
});

describe("basicAnalysis", () => {
  it.each([
    ["my_great-novel.DOCX", "my great novel"],
    ["draft.md", "draft"],
    ["notes.txt.txt", "notes.txt"],
    ["__.txt", "Imported Manuscript"],
  ])("%s", (fileName, title) => {
    const analysis = basicAnalysis({ fileName });
    expect(analysis.title).toBe(title);
    expect(analysis.characters).toEqual([]);
    expect(analysis.idea).toBe("");
  });
});

describe("analysisCharacterProfile", () => {
  it("places the model's values in the profile", () => {
    const p = analysisCharacterProfile({ name: "Maren", aliases: "Mare", role: "protagonist", arc: "grows", personality: null });
    expect(p.coreInfo.fullName).toBe("Maren");
    expect(p.coreInfo.aliases).toBe("Mare");
    expect(p.narrative.logline).toBe("protagonist");
    expect(p.arc.startingPoint).toBe("grows");
    expect(p.psychological.coreTemperament).toBe("");
  });
});
