import { describe, expect, it } from "vitest";
import { TWO_CHAPTER_READING, twoChapterBinder } from "../test/project-fixtures";
import {
  binderOrder,
  buildBinderTree,
  canContain,
  canMoveNode,
  type Chapter,
  descendantCount,
  flattenBinderTree,
  readingOrder,
  subtreeWordCount,
  withNode,
} from "./binder-tree";

function node(id: string, nodeType: string, parentId: string | null, sortOrder: number, extra: Partial<Chapter> = {}) {
  return {
    id,
    projectId: "p",
    title: id,
    content: null,
    sceneRef: null,
    sortOrder,
    nodeType,
    parentId,
    collapsed: false,
    outlineActId: null,
    outlineSceneId: null,
    createdAt: "",
    updatedAt: "",
    ...extra,
  } satisfies Chapter;
}

const ids = (list: { node: Chapter }[] | Chapter[]) => list.map((e) => ("node" in e ? e.node.id : e.id));

// part > folder > chapter > (scene b, scene a by sort order); a second top-level chapter.
const book = [
  node("sceneA", "SCENE", "ch", 1, { content: "three more words" }),
  node("ch", "CHAPTER", "folder", 0, { content: "one two" }),
  node("part", "PART", null, 0),
  node("sceneB", "SCENE", "ch", 0, { content: "   " }),
  node("folder", "FOLDER", "part", 0),
  node("epilogue", "CHAPTER", null, 1),
];

describe("buildBinderTree", () => {
  it("builds depth first with siblings in sort order", () => {
    const flat = flattenBinderTree(buildBinderTree(book));
    expect(flat.map((e) => [e.node.id, e.depth])).toEqual([
      ["part", 0],
      ["folder", 1],
      ["ch", 2],
      ["sceneB", 3],
      ["sceneA", 3],
      ["epilogue", 0],
    ]);
  });

  it("puts orphans and parent cycles after the real top level, each once", () => {
    const nodes = [
      node("x", "FOLDER", "y", 0),
      node("y", "FOLDER", "x", 1),
      node("lost", "CHAPTER", "gone", 0),
      node("top", "CHAPTER", "", 5),
    ];
    const flat = flattenBinderTree(buildBinderTree(nodes));
    expect(flat.map((e) => e.node.id)).toEqual(["top", "x", "y", "lost"]);
    expect(new Set(ids(flat)).size).toBe(4);
  });
});

describe("flattenBinderTree", () => {
  it("hides the children of a collapsed node unless told to ignore folding", () => {
    const folded = book.map((n) => (n.id === "ch" ? { ...n, collapsed: true } : n));
    const tree = buildBinderTree(folded);
    const shown = flattenBinderTree(tree);
    expect(ids(shown)).toEqual(["part", "folder", "ch", "epilogue"]);
    expect(shown.find((e) => e.node.id === "ch")?.hasChildren).toBe(true);
    expect(ids(flattenBinderTree(tree, false))).toContain("sceneA");
  });
});

describe("readingOrder", () => {
  it("keeps chapters and scenes in manuscript order", () => {
    expect(ids(readingOrder(buildBinderTree(book)))).toEqual(["ch", "sceneB", "sceneA", "epilogue"]);
  });
});

describe("binderOrder and readingOrder over the list as the core orders it", () => {
  const titles = (list: Chapter[]) => list.map((n) => n.title);
  it.each([
    {
      name: "the scenes of two chapters, their sort orders mixed in the list",
      nodes: twoChapterBinder(),
      binder: TWO_CHAPTER_READING,
      reading: TWO_CHAPTER_READING,
    },
    {
      name: "parts holding chapters",
      nodes: [
        node("Part One", "PART", null, 0),
        node("Arrival", "CHAPTER", "Part One", 0),
        node("Harbour", "CHAPTER", "Part Two", 0),
        node("Departure", "CHAPTER", "Part One", 1),
        node("Part Two", "PART", null, 1),
      ],
      binder: ["Part One", "Arrival", "Departure", "Part Two", "Harbour"],
      reading: ["Arrival", "Departure", "Harbour"],
    },
    {
      name: "a scene whose chapter is missing, after the rest",
      nodes: [node("Opening", "CHAPTER", null, 0), node("Stray", "SCENE", "gone", 0), node("Close", "CHAPTER", null, 1)],
      binder: ["Opening", "Close", "Stray"],
      reading: ["Opening", "Close", "Stray"],
    },
  ])("$name", ({ nodes, binder, reading }) => {
    expect(titles(binderOrder(nodes))).toEqual(binder);
    expect(titles(readingOrder(buildBinderTree(nodes)))).toEqual(reading);
  });
});

describe("containment and moves", () => {
  it.each([
    ["SCENE to the top level", "sceneA", null, true],
    ["chapter into a folder", "epilogue", "folder", true],
    ["chapter into a part", "epilogue", "part", true],
    ["chapter into a chapter", "epilogue", "ch", false],
    ["part into a part", "part", "part", false],
    ["anything into a scene", "epilogue", "sceneA", false],
    ["folder into its own descendant", "folder", "ch", false],
    ["missing parent", "epilogue", "nowhere", false],
  ] as const)("%s", (_name, id, parent, allowed) => {
    expect(canMoveNode(id, parent, book)).toBe(allowed);
  });

  it("knows no parent type outside the four", () => {
    expect(canContain("SCENE", "NOTE")).toBe(false);
  });
});

describe("counts", () => {
  it("counts the words of a subtree, skipping blank text", () => {
    expect(subtreeWordCount("part", book)).toBe(5);
    expect(subtreeWordCount("nowhere", book)).toBe(0);
  });

  it("counts descendants once even in a cycle", () => {
    expect(descendantCount("part", book)).toBe(4);
    const cycle = [node("x", "FOLDER", "y", 0), node("y", "FOLDER", "x", 0)];
    expect(descendantCount("x", cycle)).toBe(1);
  });
});

describe("withNode", () => {
  // The list as `list_chapters` orders it: by sort order, older nodes first among equal ones.
  const listed = [node("a", "PART", null, 0), node("b", "CHAPTER", "a", 0), node("c", "CHAPTER", "a", 1), node("d", "CHAPTER", "a", 1)];
  it.each([
    ["a new node after every node of its sort order", node("e", "CHAPTER", "a", 1), ["a", "b", "c", "d", "e"]],
    ["a new node before the higher sort orders", node("e", "CHAPTER", null, 0), ["a", "b", "e", "c", "d"]],
    ["a new node first below every sort order", node("e", "CHAPTER", null, -1), ["e", "a", "b", "c", "d"]],
    ["a renamed node where it stands", node("c", "CHAPTER", "a", 1, { title: "renamed" }), ["a", "b", "c", "d"]],
    ["a node whose sort order changed, moved", node("b", "CHAPTER", "a", 2), ["a", "c", "d", "b"]],
  ])("puts in %s", (_case, put, ids) => {
    const next = withNode(listed, put);
    expect(next.map((n) => n.id)).toEqual(ids);
    expect(next.find((n) => n.id === put.id)).toBe(put);
    // The other nodes stay the same objects and the list given is not changed.
    for (const n of next) if (n.id !== put.id) expect(n).toBe(listed.find((old) => old.id === n.id));
    expect(listed.map((n) => n.id)).toEqual(["a", "b", "c", "d"]);
  });

  it("keeps the tree that a fresh list would give", () => {
    const put = node("e", "SCENE", "c", 0);
    expect(flattenBinderTree(buildBinderTree(withNode(listed, put))).map((entry) => entry.node.id)).toEqual(["a", "b", "c", "e", "d"]);
  });
});
