import { describe, expect, test } from "vitest";
import { generationMessages, normalizeConsistencyCategory, normalizeWorldType, outlineBatchFromAnswer, textFrom } from "./outline-generation";

describe("world element types", () => {
  test.each([
    ["LOCATION", "LOCATION"],
    ["faction", "FACTION"],
    ["magic system", "MAGIC_SYSTEM"],
    ["Magic-System", "MAGIC_SYSTEM"],
    ["magic", "MAGIC_SYSTEM"],
    ["MagicSystem", "MAGIC_SYSTEM"],
    ["history", "HISTORY"],
    ["Culture", "CULTURE"],
    ["tech", "TECHNOLOGY"],
    ["place", "LOCATION"],
    ["Organization", "FACTION"],
    ["group", "FACTION"],
    ["creature", "LOCATION"],
    ["", "LOCATION"],
    [null, "LOCATION"],
    [7, "LOCATION"],
    ["constructor", "LOCATION"],
  ])("%j becomes %s", (value, expected) => {
    expect(normalizeWorldType(value)).toBe(expected);
  });
});

describe("consistency categories", () => {
  test.each([
    ["character", "CHARACTER"],
    ["Location", "LOCATION"],
    ["EVENT", "EVENT"],
    ["rule", "RULE"],
    ["item", "ITEM"],
    ["custom", "CUSTOM"],
    ["world", "LOCATION"],
    ["place", "LOCATION"],
    ["person", "CHARACTER"],
    ["object", "ITEM"],
    ["prop", "ITEM"],
    ["technology", "ITEM"],
    ["law", "RULE"],
    ["constraint", "RULE"],
    ["plot", "EVENT"],
    ["timeline fact", "RULE"],
    ["", "RULE"],
    [undefined, "RULE"],
    ["__proto__", "RULE"],
  ])("%j becomes %s", (value, expected) => {
    expect(normalizeConsistencyCategory(value)).toBe(expected);
  });
});

describe("a model's value as text", () => {
  test.each([
    ["text", "brave", "brave"],
    ["a number", 3, "3"],
    ["a list", ["sword", " ", 2, "stealth"], "sword, 2, stealth"],
    ["an object", { a: 1 }, null],
    ["null", null, null],
    ["not a number", Number.NaN, null],
  ])("%s", (_name, value, expected) => {
    expect(textFrom(value)).toBe(expected);
  });
});

describe("the answer checked before anything is stored", () => {
  test.each([
    ["no acts key", { characters: [] }],
    ["acts not a list", { acts: { title: "One" } }],
    ["acts with no object", { acts: ["Act one", null] }],
    ["an empty list of acts", { acts: [] }],
    ["a list at the top", [{ title: "One" }]],
  ])("%s is refused", (_name, answer) => {
    expect(() => outlineBatchFromAnswer(JSON.stringify(answer))).toThrow("Invalid outline format: missing acts array");
  });

  test("text that is no JSON throws the parser's error", () => {
    expect(() => outlineBatchFromAnswer("Sure! Here is your outline")).toThrow(SyntaxError);
  });

  test("acts without scenes get an empty list, model ids are dropped and odd intensities read as numbers", () => {
    const batch = outlineBatchFromAnswer(
      JSON.stringify({
        acts: [
          { title: "Setup", id: "act_model" },
          "stray",
          {
            title: "Storm",
            chapters: [{ id: "x", title: "Gale", emotionalIntensity: "high" }, 4, { title: "Wreck", emotionalIntensity: 14, mood: "grey" }],
          },
        ],
      }),
    );
    expect(batch.outline).toEqual({
      acts: [
        { title: "Setup", scenes: [] },
        {
          title: "Storm",
          scenes: [
            { title: "Gale", emotionalIntensity: 5 },
            { title: "Wreck", emotionalIntensity: 10, mood: "grey" },
          ],
        },
      ],
    });
  });

  test("characters, world elements and rules keep what the core can store, in their order", () => {
    const batch = outlineBatchFromAnswer(
      JSON.stringify({
        acts: [{ title: "One", scenes: [] }],
        characters: [
          { name: "Mara", role: "protagonist", skills: ["rowing", "knots"], age: 40, arc: { from: "fear" } },
          { name: "  ", role: "minor" },
          { role: "antagonist" },
          "Tom",
          { name: "Tom", personality: 7 },
        ],
        worldElements: [{ name: "Lighthouse", type: "place" }, { type: "FACTION" }, { name: "Guild", type: "organization", description: "Keepers" }],
        consistencyItems: [
          { category: "law", title: "Lamp", content: "Lit at dusk" },
          { category: "RULE", title: "No content" },
          { title: "", content: "No title" },
          { category: "person", title: "Mara", content: "Left-handed" },
        ],
      }),
    );
    expect(batch.characters).toEqual([
      { name: "Mara", role: "protagonist", personality: null, motivations: null, background: null, arc: null, skills: "rowing, knots", weaknesses: null },
      { name: "Tom", role: null, personality: "7", motivations: null, background: null, arc: null, skills: null, weaknesses: null },
    ]);
    expect(batch.worldElements).toEqual([
      { name: "Lighthouse", type: "LOCATION", description: "" },
      { name: "Guild", type: "FACTION", description: "Keepers" },
    ]);
    expect(batch.consistencyItems).toEqual([
      { category: "RULE", title: "Lamp", content: "Lit at dusk" },
      { category: "CHARACTER", title: "Mara", content: "Left-handed" },
    ]);
  });

  test("missing lists give empty ones", () => {
    const batch = outlineBatchFromAnswer('{"acts":[{"title":"One"}],"characters":"none"}');
    expect([batch.characters, batch.worldElements, batch.consistencyItems]).toEqual([[], [], []]);
  });
});

test("the generation prompt: the system line, the story context first, the structure, then the requirements", () => {
  const [system, user] = generationMessages("Story Title: Tides\nStory Idea: A keeper's last winter.");
  expect(system.role).toBe("system");
  expect(system.content).toMatch(/^You are an expert story architect\. .*Respond with valid JSON only\./);
  const text = user.content;
  expect(text.startsWith("Story Title: Tides\nStory Idea: A keeper's last winter.\n\nGenerate a comprehensive story outline as JSON with this exact structure:\n{")).toBe(true);
  const example = JSON.parse(text.slice(text.indexOf("{"), text.indexOf("\n\nRequirements:"))) as Record<string, unknown[]>;
  expect(Object.keys(example)).toEqual(["acts", "characters", "worldElements", "consistencyItems"]);
  expect(example.acts[0]).toMatchObject({ scenes: [{ emotionalTarget: "tension|hope|dread|joy|calm|grief|wonder|anger", emotionalIntensity: 7 }] });
  expect(text.indexOf("Requirements:")).toBeGreaterThan(text.indexOf('"consistencyItems"'));
  for (const line of ["Create 3-4 acts with 3-5 scenes each", "emotionalIntensity should be 1-10", "Use the story title and idea to shape every element"]) {
    expect(text).toContain(line);
  }
});
