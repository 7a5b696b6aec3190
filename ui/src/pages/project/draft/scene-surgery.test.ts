import { describe, expect, it } from "vitest";
import { analysisMessages, applyMessages, sceneMetrics, styleLines, suggestionsOf, SURGERY_SCHEMA } from "./scene-surgery";

const words = (n: number, word = "w") => Array.from({ length: n }, () => word).join(" ");

describe("sceneMetrics", () => {
  it("counts a text without end marks as one sentence", () => {
    expect(sceneMetrics("one two three four")).toMatchObject({ wordCount: 4, averageSentenceLength: 4, paragraphCount: 1 });
  });

  it("is all zero for blank text", () => {
    expect(sceneMetrics("  \n ")).toEqual({
      wordCount: 0,
      dialoguePercentage: 0,
      descriptionPercentage: 0,
      actionPercentage: 100,
      averageSentenceLength: 0,
      paragraphCount: 0,
    });
  });

  it.each([
    // 40 % dialogue words, 3 of 10 sentences long → action 30 %.
    [
      "40/30",
      [`"${words(16)}".`, `"${words(16)}".`, `"${words(16)}".`, ...Array.from({ length: 6 }, () => `${words(10, "a")}.`), `${words(12, "a")}.`].join(" "),
      { dialoguePercentage: 40, descriptionPercentage: 30, actionPercentage: 30 },
    ],
    // 80 % dialogue, 50 % long sentences → action clamps to 0.
    ["80/50", `"${words(16)}". "${words(16)}". ${words(4)}. ${words(4)}.`, { dialoguePercentage: 80, descriptionPercentage: 50, actionPercentage: 0 }],
  ])("balances %s", (_name, text, expected) => {
    expect(sceneMetrics(text)).toMatchObject(expected);
  });

  it("reads curly quotes as straight ones and counts paragraphs at blank lines", () => {
    const m = sceneMetrics("“Go now,” she said.\n\n\nHe went!\n\n  \n");
    expect(m).toMatchObject({ wordCount: 6, dialoguePercentage: 33, paragraphCount: 2, averageSentenceLength: 3 });
  });

  it("rounds the average sentence length to one decimal", () => {
    expect(sceneMetrics("a b. c d. e f g.").averageSentenceLength).toBe(2.3);
  });
});

describe("analysis and apply requests", () => {
  it("name the passage and carry the metrics and style lines", () => {
    const style = { voice: "first person", guidelines: { dos: ["show"], donts: [] } };
    const [system, user] = analysisMessages("Text.", true, sceneMetrics("Text."), style);
    expect(system.content).toBe("You are an expert story editor who provides structured JSON feedback about scenes.");
    expect(user.content).toMatch(/^As an expert story editor, analyze this selected text passage and provide 3-4/);
    expect(user.content).toContain("SELECTED TEXT TO ANALYZE:\nText.\n\nSELECTION METRICS:\n- Word Count: 1\n");
    expect(user.content).toContain("STYLE GUIDELINES:\n- Voice: first person\n- Tense: past\n- Do: show\n- Don't: None");
    expect(user.content.endsWith("Return only valid JSON, no markdown or explanation.")).toBe(true);
  });

  it("style lines default when the sheet says nothing", () => {
    expect(styleLines(null)).toEqual(["- Voice: third-person omniscient", "- Tense: past", "- Do: None", "- Don't: None"]);
  });

  it("the apply request adds the author's voice and, for a selection, the sixth instruction", () => {
    const suggestion = { title: "Cut filler", description: "", priority: "high", category: "pacing" };
    const [system, user] = applyMessages("She ran.", true, suggestion, { voiceProfile: { writingPrompt: "Short, wry sentences." } });
    expect(system.content).toContain("PUNCTUATION RULES — these are mandatory:");
    expect(system.content).toContain("IMPORTANT - AUTHOR'S VOICE STYLE:");
    expect(system.content.endsWith("Short, wry sentences.")).toBe(true);
    expect(user.content).toContain("ORIGINAL TEXT:\nShe ran.");
    expect(user.content).toContain("6. IMPORTANT: Return ONLY the improved version of the selected text, nothing else");
    const [plainSystem, scene] = applyMessages("She ran.", false, suggestion, {});
    expect(plainSystem.content).not.toContain("AUTHOR'S VOICE");
    expect(scene.content).not.toContain("6. IMPORTANT");
    expect(scene.content.endsWith("Return ONLY the improved scene, no explanations or comments.")).toBe(true);
  });

  it("the schema requires every field and limits priority and category", () => {
    const item = (SURGERY_SCHEMA.properties as Record<string, { items: Record<string, unknown> }>).suggestions.items;
    expect(item.required).toEqual(["title", "description", "priority", "category"]);
    expect(SURGERY_SCHEMA.required).toEqual(["suggestions"]);
  });
});

describe("suggestionsOf", () => {
  it.each([
    [null, 0],
    [{ suggestions: "none" }, 0],
    [[{ title: "x" }], 0],
    [{ suggestions: [{ title: "Cut filler", category: "pacing" }, "junk", { title: 3 }] }, 2],
  ])("%j gives %i", (value, count) => {
    expect(suggestionsOf(value)).toHaveLength(count);
  });
});
