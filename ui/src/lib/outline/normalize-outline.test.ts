import { describe, expect, test } from "vitest";
import { normalizeOutline } from "./normalize-outline";

const ACT_ID = /^act_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const SCENE_ID = /^scene_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("normalizeOutline", () => {
  test.each([
    ["no outline", null],
    ["an outline that is no object", "acts"],
    ["an outline without acts", { premise: "x" }],
    ["acts that are no list", { acts: { title: "A" } }],
  ])("%s gives no acts and no change", (_name, value) => {
    const { outline, changed } = normalizeOutline(value);
    expect(outline.acts).toEqual([]);
    expect(changed).toBe(false);
  });

  test("an outline written by the Outline tab gets ids and its scenes under chapters", () => {
    const stored = {
      acts: [{ title: "Act 1", description: "Start", scenes: [{ title: "Storm", summary: "Rain" }, { title: "Calm" }] }],
      premise: "kept",
    };
    const { outline, changed } = normalizeOutline(stored);
    expect(changed).toBe(true);
    expect(outline.premise).toBe("kept");
    const [act] = outline.acts;
    expect(act.id).toMatch(ACT_ID);
    expect(act).not.toHaveProperty("scenes");
    expect(act.chapters.map((s) => s.title)).toEqual(["Storm", "Calm"]);
    expect(act.chapters[0]).toMatchObject({ summary: "Rain" });
    for (const scene of act.chapters) expect(scene.id).toMatch(SCENE_ID);
    expect(new Set(act.chapters.map((s) => s.id)).size).toBe(2);
    // The stored value is not touched.
    expect(stored.acts[0]).not.toHaveProperty("id");
  });

  const anySceneId = expect.stringMatching(SCENE_ID);
  test.each([
    [
      "ids already there are kept, and so is every other key",
      { acts: [{ id: "act_1", title: "A", mood: "dark", chapters: [{ id: "scene_1", title: "S", extra: 1 }] }] },
      { id: "act_1", title: "A", mood: "dark", chapters: [{ id: "scene_1", title: "S", extra: 1 }] },
      false,
    ],
    [
      "a scene without id",
      { acts: [{ id: "act_1", chapters: [{ id: "scene_1" }, { title: "new" }] }] },
      { id: "act_1", chapters: [{ id: "scene_1" }, { id: anySceneId, title: "new" }] },
      true,
    ],
    [
      "a scene id that is no text",
      { acts: [{ id: "act_1", chapters: [{ id: 7, title: "S" }] }] },
      { id: "act_1", chapters: [{ id: anySceneId, title: "S" }] },
      true,
    ],
    [
      "both lists: chapters wins and scenes goes",
      { acts: [{ id: "act_1", chapters: [{ id: "scene_1" }], scenes: [{ id: "scene_2" }] }] },
      { id: "act_1", chapters: [{ id: "scene_1" }] },
      true,
    ],
    [
      "an act that is no object is dropped",
      { acts: [{ id: "act_1", chapters: [] }, 3] },
      { id: "act_1", chapters: [] },
      true,
    ],
    ["an act without any list", { acts: [{ id: "act_1", title: "Empty" }] }, { id: "act_1", title: "Empty", chapters: [] }, false],
  ])("%s", (_name, stored, expected, expectChanged) => {
    const { outline, changed } = normalizeOutline(stored);
    expect(changed).toBe(expectChanged);
    expect(outline.acts).toEqual([expected]);
  });

  test("keeps the ids it finds and is unchanged on a second pass", () => {
    const first = normalizeOutline({ acts: [{ title: "A", scenes: [{ title: "S" }] }, { title: "B", chapters: [{ id: "scene_b" }] }] });
    const second = normalizeOutline(first.outline);
    expect(second.changed).toBe(false);
    expect(second.outline).toEqual(first.outline);
    expect(first.outline.acts[1].chapters[0].id).toBe("scene_b");
  });
});
