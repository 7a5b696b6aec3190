import { describe, expect, it } from "vitest";
import type { Chapter } from "../../../lib/binder-tree";
import {
  addChildTypes,
  deleteQuestion,
  moveTargets,
  placementParentId,
  reorderAfterDrop,
  splitText,
  typeChangeHidesProse,
  typeChangePlan,
  visibleNotes,
} from "./binder-ops";

let order = 0;
function node(id: string, nodeType: string, parentId: string | null = null, extra: Partial<Chapter> = {}): Chapter {
  return {
    id,
    projectId: "p",
    title: id,
    content: null,
    sceneRef: null,
    sortOrder: order++,
    nodeType,
    parentId,
    collapsed: false,
    outlineActId: null,
    outlineSceneId: null,
    createdAt: "",
    updatedAt: "",
    ...extra,
  };
}

// F (folder) > P (part) > C (chapter) > S1, S2 (scenes); T (top chapter) > S3.
const book = [
  node("F", "FOLDER"),
  node("P", "PART", "F"),
  node("C", "CHAPTER", "P", { content: "Some prose" }),
  node("S1", "SCENE", "C", { content: "abc" }),
  node("S2", "SCENE", "C"),
  node("T", "CHAPTER"),
  node("S3", "SCENE", "T"),
  node("Q", "PART"),
];
const find = (id: string) => book.find((n) => n.id === id)!;

describe("placementParentId", () => {
  it.each([
    ["nothing open: top level", null, "CHAPTER", null],
    ["a scene while a scene is open: same chapter", "S1", "SCENE", "C"],
    ["a chapter while a scene in a chapter in a part is open: the part", "S1", "CHAPTER", "P"],
    ["a scene while a chapter in a part is open climbs to the folder", "C", "SCENE", "F"],
    ["a scene while a top-level chapter is open: top level", "T", "SCENE", null],
    ["a chapter while a part is open: inside it", "P", "CHAPTER", "P"],
    ["a part while a part is open climbs to the folder", "P", "PART", "F"],
  ])("%s", (_name, openId, type, expected) => {
    expect(placementParentId(book, openId ? find(openId) : null, type)).toBe(expected);
  });
});

describe("addChildTypes", () => {
  it.each([
    ["FOLDER", ["CHAPTER", "SCENE", "FOLDER"]],
    ["PART", ["CHAPTER", "FOLDER"]],
    ["CHAPTER", ["SCENE"]],
    ["SCENE", []],
  ])("%s offers %j", (type, expected) => {
    expect(addChildTypes(type)).toEqual(expected);
  });
});

describe("typeChangePlan", () => {
  it.each([
    ["a chapter with scenes into a part goes to the folder with its scenes", "C", "PART", "F", ["S1", "S2"]],
    ["a top-level chapter with a scene into a part: both to the top", "T", "PART", null, ["S3"]],
    ["a chapter into a folder keeps its parent's holder and its scenes", "C", "FOLDER", "P", []],
    ["a chapter into a scene: nearest chapter holder is none under a part", "C", "SCENE", "F", ["S1", "S2"]],
  ])("%s", (_name, id, type, parentId, moved) => {
    expect(typeChangePlan(book, id, type)).toEqual({ parentId, movedChildIds: moved });
  });

  it.each([
    ["chapter with prose into a part asks", "C", "PART", true],
    ["chapter with prose into a scene does not", "C", "SCENE", false],
    ["empty scene into a folder does not", "S2", "FOLDER", false],
  ])("%s", (_name, id, type, asks) => {
    expect(typeChangeHidesProse(find(id), type)).toBe(asks);
  });
});

describe("moveTargets", () => {
  it("lists parts and folders that may hold the node, sorted, the current parent marked", () => {
    expect(moveTargets(book, "C").map((t) => [t.node.id, t.current])).toEqual([
      ["F", false],
      ["P", true],
      ["Q", false],
    ]);
  });
  it("never offers the node itself or its descendants", () => {
    expect(moveTargets(book, "F").map((t) => t.node.id)).toEqual(["Q"]);
    expect(moveTargets(book, "P").map((t) => t.node.id)).toEqual(["F"]);
  });
  it("offers a scene the chapters and folders that may hold it, and a scene at the top level its way back", () => {
    expect(moveTargets(book, "S1").map((t) => [t.node.id, t.current])).toEqual([
      ["C", true],
      ["F", false],
      ["T", false],
    ]);
    const loose = [...book, node("L", "SCENE")];
    expect(moveTargets(loose, "L").map((t) => t.node.id)).toEqual(["C", "F", "T"]);
  });
});

describe("reorderAfterDrop", () => {
  const siblings = [node("a", "CHAPTER"), node("b", "CHAPTER"), node("c", "CHAPTER"), node("x", "SCENE", "a")];
  it.each([
    ["first onto third", "a", "c", ["b", "c", "a"]],
    ["third onto first", "c", "a", ["c", "a", "b"]],
    ["second onto third", "b", "c", ["a", "c", "b"]],
  ])("%s", (_name, dragged, target, ids) => {
    expect(reorderAfterDrop(siblings, dragged, target)).toEqual({ parentId: null, chapterIds: ids });
  });
  it.each([
    ["on itself", "a", "a"],
    ["on another parent's child", "b", "x"],
    ["on a missing row", "a", "zz"],
  ])("does nothing %s", (_name, dragged, target) => {
    expect(reorderAfterDrop(siblings, dragged, target)).toBeNull();
  });
});

describe("deleteQuestion", () => {
  it.each([
    ["an empty leaf", "S2", 'Delete "S2"? This cannot be undone.'],
    ["a leaf with prose", "S1", 'Delete "S1"? It contains 3 characters of prose that will be lost. This cannot be undone.'],
    [
      "a part counts everything below it",
      "P",
      'Delete "P"? It contains 3 items and 13 characters of prose that will be lost. This cannot be undone.',
    ],
    ["a part with no prose below", "Q", 'Delete "Q"? This cannot be undone.'],
  ])("%s", (_name, id, text) => {
    expect(deleteQuestion(book, find(id))).toBe(text);
  });
  it("names an untitled node and an empty container's children", () => {
    const nodes = [node("z", "FOLDER", null, { title: "  " }), node("y", "SCENE", "z")];
    expect(deleteQuestion(nodes, nodes[0])).toBe('Delete "this item"? It contains 1 item that will be lost. This cannot be undone.');
  });
});

describe("splitText", () => {
  it.each([
    ["caret at the start", "One two", 0, null],
    ["caret at the end", "One two", 7, null],
    ["no caret", "One two", null, null],
    ["trims at the seam", "One.  \n\nTwo", 5, { first: "One.", second: "Two" }],
  ])("%s", (_name, text, caret, expected) => {
    expect(splitText(text, caret)).toEqual(expected);
  });
});

describe("visibleNotes", () => {
  const notes = [{ chapterId: null }, { chapterId: "A" }, { chapterId: "B" }];
  it("shows the open node's and the unattached notes, or all with none open", () => {
    expect(visibleNotes(notes, "A")).toEqual([{ chapterId: null }, { chapterId: "A" }]);
    expect(visibleNotes(notes, null)).toHaveLength(3);
  });
});
