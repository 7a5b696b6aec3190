import { describe, expect, it } from "vitest";
import fixture from "../../../tests/fixtures/word-count.json";
import { countWords, totalWordCount } from "./word-count";

describe("countWords", () => {
  it.each(fixture.cases.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    const expected = "interface" in c && typeof c.interface === "number" ? c.interface : c.words;
    expect(countWords(c.text)).toBe(expected);
  });

  it("splits at every white space character of the language's own rule, and only there", () => {
    // Every code unit up to U+3100 and two above, sorted by the regular expressions' `\s`.
    const separators: string[] = [];
    const joiners: string[] = [];
    for (let code = 0; code <= 0x3100; code += 1) {
      if (code >= 0xd800 && code <= 0xdfff) continue;
      const char = String.fromCharCode(code);
      (/\s/.test(char) ? separators : joiners).push(char);
    }
    for (const char of ["\ufeff", "\uff01"]) (/\s/.test(char) ? separators : joiners).push(char);
    // Without CJK characters (U+3000 is one) the count takes its one-pass way.
    const plain = separators.filter((c) => c !== "\u3000");
    expect(countWords(plain.map((s, i) => `w${i}${s}`).join(""))).toBe(plain.length);
    expect(countWords(separators.map((s, i) => `w${i}${s}`).join(""))).toBe(separators.length);
    const latinJoiners = joiners.filter((c) => c.charCodeAt(0) < 0x3000);
    expect(countWords(`a${latinJoiners.join("")}b c`)).toBe(2);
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
