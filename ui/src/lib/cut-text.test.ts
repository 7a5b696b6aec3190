import { describe, expect, test } from "vitest";
import { cutToUnits } from "./cut-text";

const dragon = "\u{1F409}"; // two UTF-16 units

describe("cutToUnits", () => {
  const cases: Array<{ name: string; text: string; limit: number; expected: string }> = [
    { name: "shorter text stays", text: "abc", limit: 5, expected: "abc" },
    { name: "text at the limit stays", text: "abcde", limit: 5, expected: "abcde" },
    { name: "longer text is cut to the limit", text: "abcdefg", limit: 5, expected: "abcde" },
    { name: "a pair wholly inside stays", text: `abc${dragon}xyz`, limit: 5, expected: `abc${dragon}` },
    { name: "a pair across the limit is dropped whole", text: `abcd${dragon}`, limit: 5, expected: "abcd" },
    { name: "a pair right after the limit is not touched", text: `abcde${dragon}`, limit: 5, expected: "abcde" },
    { name: "accents of one unit count once", text: "éééééé", limit: 5, expected: "ééééé" },
  ];
  test.each(cases)("$name", ({ text, limit, expected }) => {
    expect(cutToUnits(text, limit)).toBe(expected);
  });

  test("6000 units pasted keep 5000, and a pair on the boundary never leaves half a character", () => {
    expect(cutToUnits("x".repeat(6000), 5000)).toHaveLength(5000);
    const cut = cutToUnits("x".repeat(4999) + dragon.repeat(100), 5000);
    expect(cut).toHaveLength(4999);
    expect(() => encodeURIComponent(cut)).not.toThrow();
  });
});
