import { describe, expect, it } from "vitest";
import fixture from "../../../tests/fixtures/word-count.json";
import { countWords, totalWordCount } from "./word-count";

describe("countWords", () => {
  it.each(fixture.cases.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    const expected = "interface" in c && typeof c.interface === "number" ? c.interface : c.words;
    expect(countWords(c.text)).toBe(expected);
  });

  it("counts absent text as 0", () => {
    expect(countWords(undefined)).toBe(0);
    expect(countWords(null)).toBe(0);
  });
});

describe("totalWordCount", () => {
  it("sums every node and remembers the total per list object", () => {
    const nodes = [{ content: "one two" }, { content: null }, {}, { content: "三" }];
    expect(totalWordCount(nodes)).toBe(3);
    // Lists are never changed in place; a changed node arrives as a new list.
    const edited = [...nodes, { content: "four" }];
    expect(totalWordCount(edited)).toBe(4);
    expect(totalWordCount(nodes)).toBe(3);
  });
});
