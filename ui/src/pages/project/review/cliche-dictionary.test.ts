import { describe, expect, it } from "vitest";
import { CLICHE_ENTRIES, CLICHE_SET } from "./cliche-dictionary";
import { COMMON_FICTION_VOCABULARY } from "./fiction-vocabulary";

describe("the cliché dictionary", () => {
  it("holds lower-case ASCII entries of one to ten words that word boundaries can anchor", () => {
    const bad = CLICHE_ENTRIES.filter(
      (entry) =>
        entry !== entry.trim() ||
        entry !== entry.toLowerCase() ||
        !/^[\x20-\x7e]+$/.test(entry) ||
        !/^[a-z0-9].*[a-z0-9]$|^[a-z0-9]$/.test(entry) ||
        /\s{2}/.test(entry) ||
        entry.split(" ").length > 10,
    );
    expect(bad).toEqual([]);
  });

  it("has exactly five single-word entries", () => {
    expect(CLICHE_ENTRIES.filter((entry) => !entry.includes(" ")).sort()).toEqual([
      "goosebumps",
      "gooseflesh",
      "starry-eyed",
      "sun-dappled",
      "sun-kissed",
    ]);
  });

  it("has the held-breath phrase as its longest entry", () => {
    const longest = [...CLICHE_ENTRIES].sort((a, b) => b.length - a.length)[0];
    expect(longest).toBe("let out a breath she didn't know she'd been holding");
  });

  it("holds the phrases a writer expects it to know, gendered variants apart", () => {
    for (const phrase of [
      "at the end of the day",
      "all walks of life",
      "barking up the wrong tree",
      "you snooze you lose",
      "blood ran cold",
      "mouth went dry",
      "piercing blue eyes",
      "turned on his heel",
      "rolling hills",
      "butterflies in her stomach",
      "with deadly precision",
      "the prophecy foretold",
      "resistance is futile",
      "i can explain",
      "just then",
      "the sun dipped below the horizon",
      "godforsaken place",
      "stood his ground",
      "stood her ground",
    ]) {
      expect(CLICHE_SET.has(phrase), phrase).toBe(true);
    }
    expect(CLICHE_SET.size).toBeGreaterThan(850);
  });
});

describe("the common fiction vocabulary", () => {
  it("is single lower-case words", () => {
    expect([...COMMON_FICTION_VOCABULARY].filter((word) => !/^[a-z]+$/.test(word))).toEqual([]);
  });

  it("holds everyday words of every kind a novel uses", () => {
    for (const word of ["looked", "nodded", "shoulder", "window", "forest", "morning", "memory", "stranger", "nothing", "golden", "suddenly", "several"]) {
      expect(COMMON_FICTION_VOCABULARY.has(word), word).toBe(true);
    }
  });
});
