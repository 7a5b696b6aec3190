import { describe, expect, test } from "vitest";
import { buildVoiceProfile, displayValue, readSuggestions, suggestionMessages, voiceSample } from "./idea-ai";

const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i}`).join(" ");

describe("voice sample", () => {
  test.each([
    [199, 199],
    [200, 200],
    [5000, 3000],
  ])("a draft of %i words gives a sample of %i", (total, sampled) => {
    const { words: count, sample } = voiceSample([{ content: words(total) }]);
    expect(count).toBe(total);
    expect(sample.split(" ")).toHaveLength(sampled);
  });

  test("blank and absent contents are left out; pieces are joined by single spaces", () => {
    const { words: count, sample } = voiceSample([{ content: "one\n\ntwo" }, { content: null }, { content: "   " }, { content: "three" }]);
    expect(count).toBe(3);
    expect(sample).toBe("one two three");
  });
});

describe("voice profile", () => {
  test("the computed keys win over the model's", () => {
    const now = new Date("2026-05-01T10:00:00.000Z");
    const profile = buildVoiceProfile({ analyzedAt: "yesterday", sampleWordCount: "lots", writingPrompt: "Write" }, 250, now);
    expect(profile).toEqual({ writingPrompt: "Write", analyzedAt: "2026-05-01T10:00:00.000Z", sampleWordCount: 250 });
  });

  test.each([null, "text", [1, 2]])("an answer %j that is no object still gives a profile", (answer) => {
    expect(buildVoiceProfile(answer, 10, new Date(0))).toEqual({ analyzedAt: "1970-01-01T00:00:00.000Z", sampleWordCount: 10 });
  });

  test.each([
    ["moderate", "Moderate"],
    ["very dark tone", "Very Dark Tone"],
    [12.5, "12.5"],
    [true, "True"],
    [null, "—"],
    [undefined, "—"],
    [{ a: 1 }, '{"a":1}'],
  ])("%j shows as %j", (value, text) => {
    expect(displayValue(value)).toBe(text);
  });
});

describe("suggestions", () => {
  test.each([
    [null, null],
    [{}, null],
    [{ suggestions: "no" }, null],
    [{ suggestions: [] }, []],
    [
      { suggestions: [{ title: "A", hook: "h", description: "d" }, { title: "B" }, { description: 5 }, null, { description: "only" }] },
      [
        { title: "A", hook: "h", description: "d" },
        { title: "", hook: "", description: "only" },
      ],
    ],
  ])("%j offers %j", (answer, offered) => {
    expect(readSuggestions(answer)).toEqual(offered);
  });

  test("the request carries the working idea and style", () => {
    const [system, user] = suggestionMessages({ title: "T", idea: "", style: { genre: "Noir" } });
    expect(system.content).toMatch(/^You are a creative writing assistant/);
    expect(user.content).toContain("Here is the current story context:\nStory Title: T\nGenre: Noir\n\nBased on this context");
    expect(user.content).not.toContain("Story Idea");
  });
});
