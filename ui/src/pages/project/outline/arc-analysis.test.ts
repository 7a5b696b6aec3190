import { describe, expect, test } from "vitest";
import type { Chapter } from "../../../core/records/chapters";
import { applyArc, arcElements, arcMessages, arcScenes, describeScenes, emotionFrom, intensityFrom, nodeForScene } from "./arc-analysis";
import type { Outline } from "./outline-model";

const node = (title: string, content: string | null, outlineSceneId: string | null = null): Chapter => ({
  id: `n-${title}`,
  projectId: "p1",
  title,
  content,
  sceneRef: null,
  sortOrder: 0,
  nodeType: "CHAPTER",
  parentId: null,
  collapsed: false,
  outlineActId: null,
  outlineSceneId,
  createdAt: "",
  updatedAt: "",
});

describe("an intensity from the model", () => {
  test.each([
    [7, 7],
    [6.5, 7],
    [12, 10],
    [0, 1],
    [-3, 1],
    ["8", 8],
    ["high", 5],
    ["7/10", 5],
    ["", 5],
    [null, 5],
    [undefined, 5],
    [Number.POSITIVE_INFINITY, 5],
    [[9], 5],
  ])("%j becomes %d", (value, expected) => {
    expect(intensityFrom(value)).toBe(expected);
  });
});

describe("an emotion from the model", () => {
  test.each([
    ["dread", "dread"],
    [" Wonder ", "wonder"],
    ["fear", "calm"],
    [3, "calm"],
    [undefined, "calm"],
  ])("%j becomes %s", (value, expected) => {
    expect(emotionFrom(value)).toBe(expected);
  });
});

test.each([
  ["an object", { emotions: [] }],
  ["an empty list", []],
  ["a text", "tension"],
  ["null", null],
])("an answer that is %s is refused", (_name, answer) => {
  expect(() => arcElements(answer)).toThrow("Invalid response format");
});

const outline = (): Outline => ({
  acts: [
    { title: "One", description: "", scenes: [{ title: "Gale", id: "scene_1", emotionalTarget: "joy" }, { title: "Harbour" }] },
    { title: "Two", description: "", scenes: [{ title: "Wreck", summary: "All is lost", emotionalTarget: "grief", emotionalIntensity: 9 }] },
  ],
});

describe("the list put onto the scenes", () => {
  test("a short list leaves the remaining scenes as they are; odd values are mended", () => {
    const before = outline();
    const after = applyArc(before, arcScenes(before), [{ emotion: "dread", intensity: 12 }, { emotion: "fear", intensity: "high" }]);
    expect(after.acts.flatMap((act) => act.scenes)).toEqual([
      { title: "Gale", id: "scene_1", emotionalTarget: "dread", emotionalIntensity: 10 },
      { title: "Harbour", emotionalTarget: "calm", emotionalIntensity: 5 },
      { title: "Wreck", summary: "All is lost", emotionalTarget: "grief", emotionalIntensity: 9 },
    ]);
    expect(before).toEqual(outline());
  });

  test("an element that is no object sets calm at 5", () => {
    const before = outline();
    const after = applyArc(before, arcScenes(before), [null]);
    expect(after.acts[0].scenes[0]).toMatchObject({ emotionalTarget: "calm", emotionalIntensity: 5 });
  });

  test("results land on the described scenes wherever they now stand, found by themselves or by id", () => {
    const before = outline();
    const described = arcScenes(before);
    const [gale, harbour] = before.acts[0].scenes;
    // Meanwhile the outline was read again (new objects) and the two scenes swapped places; a new
    // scene that was never described stands first.
    const moved: Outline = {
      acts: [{ ...before.acts[0], scenes: [{ title: "New" }, harbour, { ...gale }] }, before.acts[1]],
    };
    const after = applyArc(moved, described, [{ emotion: "hope", intensity: 2 }, { emotion: "anger", intensity: 8 }, { emotion: "wonder", intensity: 4 }]);
    expect(after.acts[0].scenes.map((s) => [s.title, s.emotionalTarget, s.emotionalIntensity])).toEqual([
      ["New", undefined, undefined],
      ["Harbour", "anger", 8],
      ["Gale", "hope", 2],
    ]);
    expect(after.acts[1].scenes[0]).toMatchObject({ emotionalTarget: "wonder", emotionalIntensity: 4 });
  });
});

describe("which binder node stands for a scene", () => {
  const nodes = [node("Prologue", "x"), node("Chapter 3: The Gale", "wind"), node("gale", "calm sea"), node("Other", "linked", "scene_9")];
  test.each([
    ["the node linked to its id, before any title", { id: "scene_9", title: "Gale" }, "Other"],
    ["the first node whose title contains its title", { title: "The Gale" }, "Chapter 3: The Gale"],
    ["a title that equals, case ignored", { title: "GALE" }, "Chapter 3: The Gale"],
    ["a leading chapter: is taken off the scene's title", { title: "Chapter: prologue" }, "Prologue"],
    ["an untitled scene matches nothing", { title: "  " }, null],
    ["no match", { title: "Harbour" }, null],
  ])("%s", (_name, scene, expected) => {
    expect(nodeForScene(scene, nodes)?.title ?? null).toBe(expected);
  });
});

test("the descriptions: numbered, with the act, the summary and an excerpt of 300 characters", () => {
  const long = "é".repeat(299) + "😀" + "tail";
  const lines = describeScenes(arcScenes(outline()), [node("Wreck", long), node("Harbour", "   ")]);
  expect(lines[0]).toBe('1. "Gale" (Act: One)');
  expect(lines[1]).toBe('2. "Harbour" (Act: One)');
  expect(lines[2]).toBe(`3. "Wreck" (Act: Two) — All is lost\nExcerpt: ${"é".repeat(299)}😀...`);
});

test("the messages ask for exactly one element per scene", () => {
  const [system, user] = arcMessages(arcScenes(outline()), []);
  expect(system.content).toMatch(/^You are a story analyst\./);
  expect(system.content).toContain('Respond ONLY with a JSON array. Each element: {"emotion": "...", "intensity": N}');
  expect(system.content).toContain("The array must have exactly 3 elements, one per scene in order.");
  expect(user.content).toBe('Analyze the emotional arc for these 3 scenes:\n\n1. "Gale" (Act: One)\n2. "Harbour" (Act: One)\n3. "Wreck" (Act: Two) — All is lost');
});
