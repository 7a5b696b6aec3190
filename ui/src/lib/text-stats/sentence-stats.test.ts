import { describe, expect, it } from "vitest";
import {
  computeSentenceStats,
  countSyllables,
  countWhitespaceWords,
  countWordsAndSyllables,
  extractQuotedSpans,
  roundHalfUp,
  roundOneDecimal,
  splitSentences,
  tokenizeWords,
} from "./sentence-stats";

describe("rounding", () => {
  it.each([
    [-14.5, -14],
    [2.5, 3],
    [-0.4, 0],
    [1.49, 1],
  ])("roundHalfUp(%s) is %s", (value, expected) => {
    expect(roundHalfUp(value)).toBe(expected);
  });
  it("rounds one decimal half up", () => {
    expect(roundOneDecimal(3.45)).toBe(3.5);
    expect(roundOneDecimal(-0.04)).toBe(0);
  });
});

describe("splitSentences", () => {
  it.each([
    ["empty", "", []],
    ["no end mark is one sentence", "no mark here\nstill the same", ["no mark here\nstill the same"]],
    ["marks followed by white space", "One. Two!  Three? Four", ["One.", "Two!", "Three?", "Four"]],
    ["closing quote keeps the sentence whole", "He said, \u201CStop.\u201D Then he left.", ["He said, \u201CStop.\u201D Then he left."]],
    ["line break after a mark splits", "Yes.\nNo.", ["Yes.", "No."]],
    ["only white space", "   \n ", []],
  ])("%s", (_name, text, expected) => {
    expect(splitSentences(text)).toEqual(expected);
  });
});

describe("tokenizeWords", () => {
  it.each([
    ["curly apostrophe splits", "don\u2019t", ["don", "t"]],
    ["straight apostrophe stays", "Don't", ["don't"]],
    ["inner hyphen stays", "well-known", ["well-known"]],
    ["em dash separates", "yes\u2014no", ["yes", "no"]],
    ["en dash separates", "1990\u20132000", ["1990", "2000"]],
    ["edge apostrophes and hyphens go", "'tis -so- 'twas'", ["tis", "so", "twas"]],
    ["punctuation runs are spaces", "Hello,world!!  Ünïcode 42", ["hello", "world", "ünïcode", "42"]],
    ["nothing but marks", "... --- ''", []],
  ])("%s", (_name, text, expected) => {
    expect(tokenizeWords(text)).toEqual(expected);
  });
});

describe("counts", () => {
  it.each([
    ["", 0],
    ["  a, b  ", 2],
    ["one\ttwo\nthree", 3],
  ])("countWhitespaceWords(%j) is %s", (text, expected) => {
    expect(countWhitespaceWords(text)).toBe(expected);
  });

  it.each([
    ["1984", 0],
    ["the", 1],
    ["table", 2],
    ["make", 1],
    ["rhythm", 1],
    ["beautiful", 3],
    ["be", 1],
  ])("countSyllables(%s) is %s", (word, expected) => {
    expect(countSyllables(word)).toBe(expected);
  });

  it("sums syllables over the tokens", () => {
    expect(countWordsAndSyllables("The table, 1984.")).toEqual({ words: 3, syllables: 3 });
    expect(countWordsAndSyllables("")).toEqual({ words: 0, syllables: 0 });
  });
});

describe("extractQuotedSpans", () => {
  it.each([
    ["curly and straight pair", "\u201CHi there\" she said", ["\"Hi there\""]],
    ["unpaired last quote yields nothing", "\"One\" and \"two", ["\"One\""]],
    ["spans cross line breaks", "\"a\nb\"", ["\"a\nb\""]],
    ["none", "plain", []],
  ])("%s", (_name, text, expected) => {
    expect(extractQuotedSpans(text)).toEqual(expected);
  });
});

const sentenceOf = (words: number) => `${Array.from({ length: words }, () => "word").join(" ")}.`;

describe("computeSentenceStats", () => {
  it("gives zeros and moderate for an empty text", () => {
    expect(computeSentenceStats({ content: "" })).toEqual({
      total: 0,
      averageLength: 0,
      shortest: 0,
      longest: 0,
      variance: 0,
      varianceLabel: "moderate",
      buckets: { veryShort: 0, short: 0, medium: 0, long: 0, veryLong: 0 },
    });
  });

  it("buckets lengths at their edges and measures the spread", () => {
    const text = [5, 6, 10, 11, 20, 21, 35, 36].map(sentenceOf).join(" ");
    const stats = computeSentenceStats({ content: text });
    expect(stats.buckets).toEqual({ veryShort: 1, short: 2, medium: 2, long: 2, veryLong: 1 });
    expect(stats.shortest).toBe(5);
    expect(stats.longest).toBe(36);
    expect(stats.averageLength).toBe(18);
    expect(stats.variance).toBe(11.5);
    expect(stats.varianceLabel).toBe("varied");
  });

  it.each([
    ["one sentence is moderate with no spread", [30], 0, "moderate"],
    ["spread of exactly 4 is moderate", [6, 14], 4, "moderate"],
    ["spread of exactly 8 is varied", [2, 18], 8, "varied"],
    ["spread below 4 is monotone", [10, 12], 1, "monotone"],
  ])("%s", (_name, lengths, variance, label) => {
    const stats = computeSentenceStats({ content: lengths.map(sentenceOf).join(" ") });
    expect(stats.variance).toBe(variance);
    expect(stats.varianceLabel).toBe(label);
  });
});
