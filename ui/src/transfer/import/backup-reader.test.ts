import { describe, expect, it } from "vitest";
import {
  BACKUP_DAMAGED,
  BACKUP_NO_TITLE,
  backupChapterOrder,
  normalizeBackup,
  normalizeWorldType,
  readBackupText,
  type BackupChapter,
} from "./backup-reader";

describe("normalizeWorldType", () => {
  it.each([
    ["a kept kind", "FACTION", "FACTION"],
    ["spaces made underscores", "magic system", "MAGIC_SYSTEM"],
    ["hyphens made underscores", "Magic-System", "MAGIC_SYSTEM"],
    ["an alias", "place", "LOCATION"],
    ["organization", "Organization", "FACTION"],
    ["unknown", "Religion", "CULTURE"],
  ])("%s", (_name, type, expected) => {
    expect(normalizeWorldType(type)).toBe(expected);
  });
});

describe("normalizeBackup", () => {
  it("reads backups of other shapes like regular ones", () => {
    const b = normalizeBackup({
      project: { title: "T", outline: { acts: [{ title: "inner" }] }, author: 7, publisher: "Gull Press", frontMatter: "" },
      worldbuilding: { elements: [{ type: "tech", name: "Loom", description: "d" }, { name: "" }] },
      consistencyItems: [{ category: "plot", title: "x" }, { category: "char" }, { category: "World" }, {}],
      characters: [{ name: "Bare", id: 7 }, { id: "c1", payload: { coreInfo: { fullName: "Ann" } } }],
    });
    expect(b.project).toEqual({
      title: "T",
      idea: null,
      style: null,
      outline: { acts: [{ title: "inner" }] },
      // Only the book's details that are texts with something in them.
      book: { publisher: "Gull Press" },
    });
    expect(b.worldbuilding).toEqual([
      { type: "TECHNOLOGY", name: "Loom", data: { description: "d", details: null } },
      { type: "CULTURE", name: "Unnamed", data: { description: "", details: null } },
    ]);
    expect(b.consistency.map((c) => c.category)).toEqual(["EVENT", "CHARACTER", "LOCATION", "CUSTOM"]);
    expect(b.consistency[3]).toEqual({ category: "CUSTOM", title: "", content: "", reference: null });
    expect(b.characters).toEqual([
      { payload: { name: "Bare", id: 7 }, sourceId: null },
      { payload: { coreInfo: { fullName: "Ann" } }, sourceId: "c1" },
    ]);
    expect(b.compass).toBeNull();
  });

  it("prefers the top-level outline to the project's", () => {
    expect(normalizeBackup({ project: { title: "T", outline: { acts: [1] } }, outline: { acts: [2] } }).project.outline).toEqual({
      acts: [2],
    });
  });

  it.each([
    ["sortOrder 0 is kept", { sortOrder: 0, order: 5 }, 0],
    ["order stands in for a missing sortOrder", { order: 5 }, 5],
    ["the position when neither is there", {}, 1],
    ["a sort order that is not a number counts as missing", { sortOrder: "3" }, 1],
  ])("chapter order: %s", (_name, fields, expected) => {
    const b = normalizeBackup({ chapters: [{ title: "first" }, fields] });
    expect(b.chapters[1].sortOrder).toBe(expected);
  });

  it("fills chapters' defaults and keeps only the known node types", () => {
    const [a, b] = normalizeBackup({
      chapters: [
        { id: "x", title: "", nodeType: "PART", parentId: "" },
        { id: 3, content: "text", nodeType: "chapter", parentId: "x" },
      ],
    }).chapters;
    expect(a).toEqual({ title: "Chapter 1", content: null, sortOrder: 0, nodeType: "PART", sourceId: "x", parentSourceId: null });
    expect(b).toEqual({ title: "Chapter 2", content: "text", sortOrder: 1, nodeType: "CHAPTER", sourceId: null, parentSourceId: "x" });
  });

  it("reads relationships, timeline and compass", () => {
    const b = normalizeBackup({
      relationships: [{ type: "mentor student", character1: "Ann", characterId2: "c2", description: "" }, {}],
      timeline: [{ title: "Dawn", sortOrder: 0, mode: "DREAM" }, { mode: "HISTORICAL", eventDate: "1142" }],
      compass: { theme: "Hope", worldRules: ["no magic"], characterGoals: {} },
    });
    expect(b.relationships).toEqual([
      { type: "MENTOR_STUDENT", description: null, dynamics: null, history: null, character1: "Ann", characterId2: "c2" },
      { type: "ACQUAINTANCE", description: null, dynamics: null, history: null },
    ]);
    expect(b.timeline).toEqual([
      { title: "Dawn", description: null, eventDate: null, mode: "STORY", sortOrder: 0 },
      { title: "", description: null, eventDate: "1142", mode: "HISTORICAL", sortOrder: 1 },
    ]);
    expect(b.compass).toEqual({ theme: "Hope", centralConflict: null, worldRules: ["no magic"], characterGoals: {} });
  });

  it("skips list entries that are not objects", () => {
    const b = normalizeBackup({ chapters: [null, 3, "x", { title: "Kept" }], characters: [null], timeline: [[]] });
    expect(b.chapters.map((c) => c.title)).toEqual(["Kept"]);
    expect(b.characters).toEqual([]);
    expect(b.timeline).toEqual([]);
  });
});

describe("readBackupText", () => {
  it.each([
    ["no project", "{}"],
    ["an empty title", '{"project":{"title":""}}'],
    ["a blank title", '{"project":{"title":"   "}}'],
    ["a title that is not text", '{"project":{"title":42}}'],
    ["a list", "[1,2]"],
  ])("refuses %s", (_name, text) => {
    expect(() => readBackupText(text)).toThrow(BACKUP_NO_TITLE);
  });

  it("fails with the parser's own message on broken JSON", () => {
    let message = "";
    try {
      JSON.parse('{"project":');
    } catch (error) {
      message = (error as Error).message;
    }
    expect(() => readBackupText('{"project":')).toThrow(`${BACKUP_DAMAGED} (Details: ${message})`);
  });
});

describe("backupChapterOrder", () => {
  const chapter = (sourceId: string | null, parentSourceId: string | null): BackupChapter => ({
    title: sourceId ?? "none",
    content: null,
    sortOrder: 0,
    nodeType: "CHAPTER",
    sourceId,
    parentSourceId,
  });

  it.each([
    ["a child listed before its parent comes after it", [chapter("child", "parent"), chapter("parent", null)], [1, 0]],
    ["a parent the file lacks counts as top level", [chapter("a", "missing"), chapter("b", null)], [0, 1]],
    [
      "three generations listed youngest first",
      [chapter("c", "b"), chapter("b", "a"), chapter("a", null)],
      [2, 1, 0],
    ],
    ["a cycle takes all that remain in file order", [chapter("x", "y"), chapter("y", "x"), chapter("z", null)], [2, 0, 1]],
    ["chapters without ids keep their order", [chapter(null, null), chapter(null, "x")], [0, 1]],
  ])("%s", (_name, chapters, order) => {
    expect(backupChapterOrder(chapters)).toEqual(order);
  });
});
