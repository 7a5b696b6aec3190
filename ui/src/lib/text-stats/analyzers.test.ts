import { describe, expect, it } from "vitest";
import {
  addSenseCounts,
  analyzeDialogue,
  analyzePassiveVoice,
  analyzePointOfView,
  analyzeReadability,
  analyzeSenses,
  analyzeShowVsTell,
  showTellLabel,
} from "./analyzers";

describe("an empty text", () => {
  it("gives the neutral result of every measure", () => {
    const empty = { content: "" };
    expect(analyzeReadability(empty)).toEqual({ fleschReadingEase: 0, fleschKincaidGradeLevel: 0, audience: "—" });
    expect(analyzePassiveVoice(empty)).toEqual({ passiveSentences: 0, totalSentences: 0, passivePct: 0, samples: [] });
    expect(analyzeDialogue(empty)).toEqual({ dialogueWords: 0, dialoguePct: 0 });
    expect(analyzePointOfView(empty)).toMatchObject({ dominant: "mixed", isMixed: true });
    expect(analyzeSenses(empty).total).toBe(0);
    expect(analyzeShowVsTell(empty)).toMatchObject({ score: 0, label: "balanced" });
  });
});

describe("analyzeReadability", () => {
  it("scores a simple text and picks the audience from the grade", () => {
    // 4 words, 1 sentence, 4 syllables: ASL 4, ASW 1.
    const result = analyzeReadability({ content: "The cat sat down." });
    expect(result.fleschReadingEase).toBe(118.2);
    expect(result.fleschKincaidGradeLevel).toBe(-2.2);
    expect(result.audience).toBe("Easy (elementary)");
  });
});

describe("analyzePassiveVoice", () => {
  it.each([
    ["be-form then a four-letter -en word", "The door is open.", 1],
    ["it's is no be-form", "It's broken.", 0],
    ["a be-form at the sentence end is never tested", "Broken it was.", 0],
    ["participle within three pieces", "The cake was very quickly eaten.", 1],
    ["participle four pieces away is missed", "The cake was very very quickly eaten.", 0],
    ["irregular participle", "The letter was sent.", 1],
  ])("%s", (_name, text, passive) => {
    expect(analyzePassiveVoice({ content: text }).passiveSentences).toBe(passive);
  });

  it("keeps at most five samples in text order", () => {
    const text = Array.from({ length: 7 }, (_, i) => `Door ${i} was opened.`).join(" ");
    const result = analyzePassiveVoice({ content: text });
    expect(result.passiveSentences).toBe(7);
    expect(result.samples).toEqual(["Door 0 was opened.", "Door 1 was opened.", "Door 2 was opened.", "Door 3 was opened.", "Door 4 was opened."]);
    expect(result.passivePct).toBe(100);
  });
});

describe("analyzeDialogue", () => {
  it.each([
    ["quoted words over all words", "\u201CGo now\u201D he said.", 2, 50],
    ["unpaired quote adds nothing", "\"Go now he said.", 0, 0],
  ])("%s", (_name, text, words, pct) => {
    expect(analyzeDialogue({ content: text })).toEqual({ dialogueWords: words, dialoguePct: pct });
  });
});

describe("analyzePointOfView", () => {
  it.each([
    ["one of each is mixed", "It was cold. I ran.", "mixed", true],
    ["first person dominates at 70 %", "I me my we us our ours he she it", "first", false],
    ["third person", "He saw her and they left.", "third", false],
    ["no pronouns", "Rain fell.", "mixed", true],
  ])("%s", (_name, text, dominant, isMixed) => {
    expect(analyzePointOfView({ content: text })).toMatchObject({ dominant, isMixed });
  });
});

describe("analyzeSenses", () => {
  it("counts each token for the first list that holds it", () => {
    const counts = analyzeSenses({ content: "sweet smoke, loud thunder; she saw the sour tongue and cold skin" });
    expect(counts).toEqual({ sight: 1, sound: 2, smell: 2, taste: 2, touch: 2, total: 9 });
    expect(addSenseCounts(counts, counts).total).toBe(18);
  });
});

describe("analyzeShowVsTell", () => {
  it("counts felt as both telling and action", () => {
    const result = analyzeShowVsTell({ content: "She felt fear." });
    expect(result).toMatchObject({ tellingVerbCount: 1, actionVerbCount: 1, abstractNounCount: 1, beVerbCount: 0 });
    expect(result.score).toBe(-25);
    expect(result.label).toBe("leans telling");
  });

  it.each([
    [-50, "heavily telling"],
    [-49, "leans telling"],
    [-15, "leans telling"],
    [-14, "balanced"],
    [14, "balanced"],
    [15, "leans showing"],
    [49, "leans showing"],
    [50, "heavily showing"],
  ])("score %s is %s", (score, label) => {
    expect(showTellLabel(score)).toBe(label);
  });
});
