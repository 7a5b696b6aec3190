import { describe, expect, test } from "vitest";
import type { Chapter } from "../../core/records/chapters";
import { node } from "../../test/memory-binder";
import { findMatchedScene, isSceneAdded, pickerActs } from "./matched-scene";

const outline = {
  acts: [
    { title: "Act One", scenes: [{ id: "s1", title: "The Storm" }, { id: "s2", title: "" }, { id: "s3", title: "Harbour Lights" }] },
    { title: "Act Two", chapters: [{ id: "s4", title: "storm" }, { id: "s5", title: "Escape" }] },
  ],
};

// PART > [C1, C2, C3, Folder > C4], and a top-level C5.
const binder: Chapter[] = [
  node("part", { nodeType: "PART", sortOrder: 0 }),
  node("c1", { title: "Alpha", parentId: "part", sortOrder: 0 }),
  node("c2", { title: "Beta", parentId: "part", sortOrder: 1 }),
  node("c3", { title: "Gamma", parentId: "part", sortOrder: 2 }),
  node("folder", { nodeType: "FOLDER", parentId: "part", sortOrder: 3 }),
  node("c4", { title: "Delta", parentId: "folder", sortOrder: 0 }),
  node("c5", { title: "Epsilon", sortOrder: 1 }),
];
const withNode = (changes: Partial<Chapter> & { id: string }) => binder.map((n) => (n.id === changes.id ? { ...n, ...changes } : n));

describe("findMatchedScene", () => {
  test.each<[string, Partial<Chapter> & { id: string }, string | null]>([
    ["a linked node finds its own scene though another title matches better", { id: "c1", title: "Storm", outlineSceneId: "s5" }, "s5"],
    ["a link to a scene that is gone falls back to the title", { id: "c1", title: "Escape", outlineSceneId: "gone" }, "s5"],
    ["the same title, case and spaces ignored, before a partial match", { id: "c1", title: "  STORM " }, "s4"],
    ["a title inside the scene's title", { id: "c1", title: "harbour" }, "s3"],
    ["the scene's title inside the node's", { id: "c1", title: "Daring Escape at dawn" }, "s5"],
    ["no title match: the scene at the node's place among the text nodes", { id: "c3" }, "s3"],
    ["the place counts text nodes in reading order, not containers", { id: "c4" }, "s4"],
    ["an untitled node matches no title, only its place", { id: "c2", title: "  " }, "s2"],
    ["past the last scene: none", { id: "c5", title: "Zeta" }, "s5"],
  ])("%s", (_name, changes, expected) => {
    const nodes = withNode(changes);
    const open = nodes.find((n) => n.id === changes.id)!;
    expect(findMatchedScene(outline, open, nodes)?.id ?? null).toBe(expected);
  });

  test("an untitled scene matches no node by title", () => {
    const untitled = { acts: [{ title: "A", scenes: [{ id: "empty", title: "" }, { id: "named", title: "Beta" }] }] };
    const nodes = [node("x", { title: "Somewhere" }), node("y", { title: "Nowhere", sortOrder: 1 }), node("z", { title: "Beta", sortOrder: 2 })];
    expect(findMatchedScene(untitled, nodes[1], nodes)?.id).toBe("named");
  });

  test("carries the act's title; none without a node or without scenes", () => {
    const open = binder[1];
    expect(findMatchedScene(outline, { ...open, title: "escape" }, binder)).toMatchObject({ id: "s5", actTitle: "Act Two" });
    expect(findMatchedScene(outline, null, binder)).toBeNull();
    expect(findMatchedScene({ acts: [{ title: "A", scenes: [] }] }, open, binder)).toBeNull();
    expect(findMatchedScene(null, open, binder)).toBeNull();
  });
});

describe("the outline scene picker", () => {
  test("lists acts with scenes, by title or number, and only scenes that have a title", () => {
    const acts = pickerActs({ acts: [{ title: "", scenes: [{ title: "A" }, { title: " " }] }, { title: "Empty", scenes: [] }, { id: "act_3", title: "Third", chapters: [{ id: "s", title: "B" }] }] });
    expect(acts).toEqual([
      { id: null, heading: "Act 1", title: "", scenes: [{ id: null, title: "A" }] },
      { id: "act_3", heading: "Third", title: "Third", scenes: [{ id: "s", title: "B" }] },
    ]);
  });

  test.each([
    ["a scene with id counts as added only through a link", { id: "s1", title: "Alpha" }, [node("a", { title: "Alpha" })], false],
    ["a linked node adds it", { id: "s1", title: "Other" }, [node("a", { outlineSceneId: "s1" })], true],
    ["a scene without id is added by a node of the same title", { id: null, title: " alpha" }, [node("a", { title: "Alpha " })], true],
    ["a scene without id and no such node", { id: null, title: "Beta" }, [node("a", { title: "Alpha" })], false],
  ])("%s", (_name, scene, nodes, added) => {
    expect(isSceneAdded(scene, nodes)).toBe(added);
  });
});
