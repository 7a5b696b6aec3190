import { describe, expect, test } from "vitest";
import { arcPoints, hasArcData } from "./emotional-arc";
import { sceneIntensity } from "../../../lib/outline/emotions";
import { addAct, addScene, moveScene, outlineForSave, outlineFromTemplate, readOutline, sameJson, TEMPLATES, type Outline } from "./outline-model";

describe("readOutline", () => {
  test.each([
    ["no outline", null],
    ["text", "acts"],
    ["an object without acts", { scenes: [] }],
  ])("%s leaves the tab's outline as it is", (_name, stored) => {
    expect(readOutline(stored)).toBeNull();
  });

  test.each([
    ["acts that are no list", { acts: null }, { acts: [] }],
    [
      "scenes under chapters (the Draft tab's key) are shown, and saved under scenes",
      { acts: [{ id: "act_1", title: "One", description: "D", chapters: [{ id: "scene_1", title: "S" }] }] },
      { acts: [{ id: "act_1", title: "One", description: "D", scenes: [{ id: "scene_1", title: "S" }] }] },
    ],
    [
      "scenes wins over chapters",
      { acts: [{ title: "One", scenes: [{ title: "new" }], chapters: [{ title: "old" }] }] },
      { acts: [{ title: "One", description: "", scenes: [{ title: "new" }] }] },
    ],
    [
      "every act key is kept: the id the binder links to, and keys the tab does not know",
      { acts: [{ id: "act_9", title: "One", mood: "grim", scenes: [] }] },
      { acts: [{ id: "act_9", title: "One", description: "", mood: "grim", scenes: [] }] },
    ],
    [
      "a missing or empty title reads Untitled Act; scenes that are no object are left out",
      { acts: [{ title: "", description: 4, scenes: [1, { title: "S" }] }, { description: "x" }] },
      {
        acts: [
          { title: "Untitled Act", description: "", scenes: [{ title: "S" }] },
          { title: "Untitled Act", description: "x", scenes: [] },
        ],
      },
    ],
  ])("%s", (_name, stored, expected) => {
    const outline = readOutline(stored)!;
    expect(outline).toEqual(expected);
    const saved = outlineForSave(outline);
    expect(Object.keys(saved)).toEqual(["acts"]);
    for (const act of saved.acts) expect(act).not.toHaveProperty("chapters");
  });

  test("reading a saved outline gives the same outline back (ids survive a save)", () => {
    const outline = readOutline({ acts: [{ id: "act_1", title: "A", chapters: [{ id: "scene_1", title: "S", emotionalIntensity: 7 }] }] })!;
    const stored = JSON.parse(JSON.stringify(outlineForSave(outline)));
    expect(readOutline(stored)).toEqual(outline);
  });
});

describe("edits", () => {
  const base: Outline = { acts: [{ title: "A", description: "", scenes: [{ title: "one" }, { title: "two" }, { title: "three" }] }] };

  test("the four templates: labels, act counts, empty scene lists", () => {
    expect(TEMPLATES.map((t) => [t.key, t.label, t.acts.length])).toEqual([
      ["three_act", "Three-Act Structure", 3],
      ["heros_journey", "Hero's Journey", 3],
      ["save_the_cat", "Save the Cat", 4],
      ["five_act", "Freytag's Pyramid", 5],
    ]);
    expect(outlineFromTemplate(TEMPLATES[0]).acts[0]).toEqual({
      title: "Act 1: Setup",
      description: "Introduce the world, characters, and inciting incident.",
      scenes: [],
    });
  });

  test("Add Act numbers from the acts there are; Add Scene takes the trimmed text and nothing when blank", () => {
    expect(addAct(base).acts[1]).toEqual({ title: "Act 2", description: "", scenes: [] });
    expect(addScene(base, 0, "  four ")!.acts[0].scenes.at(-1)).toEqual({ title: "four" });
    expect(addScene(base, 0, "   ")).toBeNull();
  });

  test("a dropped scene moves to the target's place; the same scene objects stay", () => {
    const moved = moveScene(base, 0, 0, 2);
    expect(moved.acts[0].scenes.map((s) => s.title)).toEqual(["two", "three", "one"]);
    expect(moved.acts[0].scenes[2]).toBe(base.acts[0].scenes[0]);
    expect(base.acts[0].scenes.map((s) => s.title)).toEqual(["one", "two", "three"]);
  });

  test.each([
    [undefined, 5],
    [7, 7],
    [12, 10],
    [0, 1],
    [6.6, 7],
    ["8", 5],
    [Number.NaN, 5],
  ])("intensity %s shows as %s", (value, shown) => {
    expect(sceneIntensity({ emotionalIntensity: value as number })).toBe(shown);
  });

  test("sameJson ignores key order and missing-versus-undefined keys", () => {
    expect(sameJson({ a: 1, b: [{ c: 2, d: "x" }] }, { b: [{ d: "x", c: 2 }], a: 1 })).toBe(true);
    expect(sameJson({ a: 1, b: undefined }, { a: 1 })).toBe(true);
    expect(sameJson({ a: [1, 2] }, { a: [2, 1] })).toBe(false);
    expect(sameJson({ a: 1 }, { a: 1, b: 2 })).toBe(false);
  });
});

describe("the emotional arc", () => {
  test("one point per scene across acts, calm at 5 when unset, long titles cut on the axis", () => {
    const points = arcPoints({
      acts: [
        { title: "A", description: "", scenes: [{ title: "A very long scene title indeed", emotionalTarget: "dread", emotionalIntensity: 9 }] },
        { title: "B", description: "", scenes: [{ title: "Short", emotionalTarget: "sorrow" }] },
      ],
    });
    expect(points).toEqual([
      { number: 1, title: "A very long scene title indeed", axisLabel: "A very long scene ti...", intensity: 9, emotion: "dread" },
      { number: 2, title: "Short", axisLabel: "Short", intensity: 5, emotion: "calm" },
    ]);
    expect(hasArcData(points)).toBe(true);
    expect(hasArcData(points.slice(1))).toBe(false);
    expect(hasArcData([])).toBe(false);
  });
});
