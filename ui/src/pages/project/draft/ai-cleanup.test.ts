import { describe, expect, it } from "vitest";
import { bannedNotice, bannedPhrases, cleanAiText, cleanDashes, dashNotice, findBannedPhrases, findPlaceholders, replacePlaceholder } from "./ai-cleanup";

describe("cleanDashes", () => {
  it.each([
    ["em dash between words with spaces", "a — b", "a, b", 1, 0],
    ["em dash between words without spaces", "a—b", "a, b", 1, 0],
    ["en dash in a range (kept lossy as the house rule says)", "1990–2000", "1990, 2000", 1, 0],
    ["dash before a closing double quote", '"Wait—"', '"Wait..."', 1, 0],
    ["dash before a curly closing quote", "“Wait—”", "“Wait...”", 1, 0],
    ["dash after an opening quote", '"—and then"', '"...and then"', 1, 0],
    ["hyphen inside a word stays", "well-known", "well-known", 0, 0],
    ["spaced hyphen stays with its spaces", "a - b", "a - b", 0, 0],
    ["non-breaking hyphen becomes a hyphen", "e\u2011mail", "e-mail", 0, 1],
    ["minus sign counts as a dash", "5 \u2212 3", "5, 3", 1, 0],
    ["a dash next to a comma leaves one comma", "yes, — no", "yes, no", 1, 0],
    ["double spaces collapse", "a  b", "a b", 0, 0],
    ["white space before a comma goes", "a , b", "a, b", 0, 0],
    ["line breaks away from dashes stay", "one.\n\ntwo", "one.\n\ntwo", 0, 0],
  ])("%s", (_name, input, text, dashes, nonBreakingHyphens) => {
    expect(cleanDashes(input)).toEqual({ text, dashes, nonBreakingHyphens });
  });
});

describe("dashNotice", () => {
  it.each([
    [0, 0, null],
    [1, 0, "Cleaned 1 em/en dash from draft output"],
    [3, 0, "Cleaned 3 em/en dashes from draft output"],
    [0, 1, "Cleaned 1 non-breaking hyphen from draft output"],
    [2, 2, "Cleaned 2 em/en dashes and 2 non-breaking hyphens from draft output"],
  ])("%i dashes, %i hyphens", (dashes, hyphens, notice) => {
    expect(dashNotice(dashes, hyphens, "draft")).toBe(notice);
  });
});

describe("banned phrases", () => {
  it("reads the style sheet's don'ts, trimmed, non-blank and each once ignoring case", () => {
    const style = { guidelines: { donts: ["  suddenly ", "Suddenly", "", "   ", 7, null, "a shiver ran down"] } };
    expect(bannedPhrases(style)).toEqual(["suddenly", "a shiver ran down"]);
  });

  it.each([[null], [{}], [{ guidelines: null }], [{ guidelines: { donts: "suddenly" } }]])("has none for %j", (style) => {
    expect(bannedPhrases(style)).toEqual([]);
  });

  it("counts non-overlapping occurrences ignoring case, and phrases with pattern characters literally", () => {
    const text = "Suddenly, suddenly. aaaa. What (if)? what (IF)?";
    expect(findBannedPhrases(text, ["suddenly", "aa", "what (if)?", "never"])).toEqual([
      { phrase: "suddenly", count: 2 },
      { phrase: "aa", count: 2 },
      { phrase: "what (if)?", count: 2 },
    ]);
  });

  it.each([
    [[], null],
    [[{ phrase: "suddenly", count: 1 }], 'Banned phrase in AI output: "suddenly"'],
    [
      [
        { phrase: "suddenly", count: 3 },
        { phrase: "very", count: 1 },
      ],
      'Banned phrases in AI output: "suddenly" (3 occurrences), "very"',
    ],
  ])("notice for %j", (hits, notice) => {
    expect(bannedNotice(hits)).toBe(notice);
  });
});

describe("placeholders", () => {
  it("groups roles ignoring case and keeps the first spelling and match", () => {
    const text =
      "[NEW_CHARACTER:innkeeper] poured. [NEW_CHARACTER:innkeeper] spoke. [NEW_CHARACTER:innkeeper] left. [new_character:Innkeeper] came back.";
    expect(findPlaceholders(text)).toEqual([{ role: "innkeeper", count: 4, match: "[NEW_CHARACTER:innkeeper]" }]);
  });

  it("trims roles, skips empty ones and keeps odd characters", () => {
    const text = "[NEW_CHARACTER: old man (drunk) ] [NEW_CHARACTER:  ] [NEW_CHARACTER:guard $1] [NEW_CHARACTER:old man (drunk)]";
    expect(findPlaceholders(text)).toEqual([
      { role: "old man (drunk)", count: 2, match: "[NEW_CHARACTER: old man (drunk) ]" },
      { role: "guard $1", count: 1, match: "[NEW_CHARACTER:guard $1]" },
    ]);
  });

  it.each([
    ["role with pattern characters", "[NEW_CHARACTER:old man (drunk)] and [new_character:OLD MAN (DRUNK)]", "old man (drunk)", "Bram", "Bram and Bram"],
    ["name with a replacement pattern stays as typed", "[NEW_CHARACTER:guard] waved.", "guard", "$& $1 $$", "$& $1 $$ waved."],
    ["another role is left alone", "[NEW_CHARACTER:guard] and [NEW_CHARACTER:guardian]", "guard", "Ove", "Ove and [NEW_CHARACTER:guardian]"],
    ["a role like a pattern does not match other text", "[NEW_CHARACTER:a.c] [NEW_CHARACTER:abc]", "a.c", "X", "X [NEW_CHARACTER:abc]"],
    ["spaces around the role", "[NEW_CHARACTER: smith ] hammered", "smith", "Ada", "Ada hammered"],
  ])("replacePlaceholder: %s", (_name, text, role, name, expected) => {
    expect(replacePlaceholder(text, role, name)).toBe(expected);
  });
});

it("cleanAiText changes only the dashes and reports the rest", () => {
  const style = { guidelines: { donts: ["then spoke"] } };
  const result = cleanAiText("He paused — then spoke. [NEW_CHARACTER:innkeeper]", style);
  expect(result).toEqual({
    text: "He paused, then spoke. [NEW_CHARACTER:innkeeper]",
    dashes: 1,
    nonBreakingHyphens: 0,
    banned: [{ phrase: "then spoke", count: 1 }],
    placeholders: [{ role: "innkeeper", count: 1, match: "[NEW_CHARACTER:innkeeper]" }],
  });
});
