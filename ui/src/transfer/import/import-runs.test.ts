import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Character, CharacterRelationship } from "../../core/records/characters";
import { fakeCore, Failure, type FakeCore } from "../../test/fake-core";
import { chapterRecord, projectRecord } from "../../test/project-fixtures";
import type { Chapter } from "../../lib/binder-tree";
import { backupText, buildProjectBackup } from "../export/project-backup";
import { normalizeAnalysis } from "./import-analysis";
import type { ChapterPiece } from "./manuscript-split";
import type { ScrivenerItem, ScrivenerProject } from "./scrivener-mapping";

let core: FakeCore;
vi.mock("../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { importBackup, importManuscript, importScrivenerProject, orderedPair } = await import("./import-runs");
const { readBackupText, normalizeBackup } = await import("./backup-reader");

type Args = Record<string, unknown>;
type Input = Record<string, unknown>;

/** A core that keeps what the runs create, numbering ids per command ("create_chapter" → ch1, ch2, ...). */
function memoryCore(failAt?: { command: string; when?: (input: Input) => boolean; text: string }) {
  const counters = new Map<string, number>();
  const made = (prefix: string) => {
    const n = (counters.get(prefix) ?? 0) + 1;
    counters.set(prefix, n);
    return `${prefix}${n}`;
  };
  const create = (command: string, prefix: string) => (args: Args) => {
    const input = args.input as Input;
    if (failAt && failAt.command === command && (failAt.when?.(input) ?? true)) return new Failure(failAt.text);
    return { id: made(prefix), ...input };
  };
  return fakeCore({
    create_project: create("create_project", "p"),
    update_project: (args: Args) => ({ id: args.id }),
    delete_project: () => null,
    restore_project: (args: Args) => ({ id: args.id }),
    create_chapter: create("create_chapter", "ch"),
    create_character: create("create_character", "c"),
    create_worldbuilding_item: create("create_worldbuilding_item", "w"),
    create_consistency_item: create("create_consistency_item", "k"),
    create_relationship: create("create_relationship", "r"),
    create_timeline_event: create("create_timeline_event", "t"),
    upsert_story_compass: create("upsert_story_compass", "s"),
  });
}

const inputs = (command: string) => core.calls.filter((c) => c.command === command).map((c) => c.args.input as Input);
const commands = () => core.calls.map((c) => c.command);

const item = (uuid: string, title: string, fields: Partial<ScrivenerItem> = {}): ScrivenerItem => ({
  uuid,
  title,
  itemType: "Text",
  content: null,
  synopsis: null,
  children: [],
  sortOrder: 0,
  ...fields,
});

describe("orderedPair", () => {
  it.each([
    ["smaller id first", "b", "a", ["a", "b"]],
    ["already in order", "a", "b", ["a", "b"]],
    ["the same character twice", "a", "a", null],
    ["one not found", "a", undefined, null],
  ])("%s", (_name, first, second, expected) => {
    expect(orderedPair(first, second)).toEqual(expected);
  });
});

describe("Scrivener import", () => {
  const scrivener: ScrivenerProject = {
    title: "Harbour",
    frontMatter: "For M.",
    items: [
      item("f1", "The Storm", {
        itemType: "Folder",
        children: [item("s1", "Landfall", { content: "Rain." }), item("s2", "Lamp", { content: "Light." })],
      }),
      item("", "Low Tide", { content: "Ebb." }),
      item("", "Coda"),
    ],
    characters: [
      {
        name: "Maren",
        synopsis: "Keeper",
        role: null,
        goal: null,
        physicalDescription: null,
        personality: null,
        occupation: null,
        habits: null,
        background: null,
        internalConflicts: null,
        externalConflicts: null,
        notes: null,
        age: "34",
        location: null,
      },
    ],
    places: [],
  };

  beforeEach(() => {
    core = memoryCore();
  });

  it("writes the front matter before the outline and the chapters, and counts in run order", async () => {
    const statuses: string[] = [];
    const result = await importScrivenerProject(scrivener, (s) => statuses.push(s));
    // The new book is made in the trash and waits there until the run's last step brings it out.
    expect(commands().slice(0, 3)).toEqual(["create_project", "update_project", "update_project"]);
    expect(inputs("create_project")).toEqual([{ title: "Harbour", trashed: true }]);
    expect(commands()).not.toContain("delete_project");
    expect(commands().at(-1)).toBe("restore_project");
    expect(core.calls.at(-1)?.args).toEqual({ id: "p1" });
    expect(core.calls[1].args).toEqual({ id: "p1", input: { frontMatter: "For M." } });
    expect(Object.keys(core.calls[2].args.input as Input)).toEqual(["outline"]);
    // Items without an id still land under the right parent: the plan keys nodes by position.
    expect(inputs("create_chapter")).toEqual([
      { projectId: "p1", title: "The Storm", sortOrder: 0, nodeType: "CHAPTER" },
      { projectId: "p1", title: "Landfall", content: "Rain.", sortOrder: 1, nodeType: "SCENE", parentId: "ch1" },
      { projectId: "p1", title: "Lamp", content: "Light.", sortOrder: 2, nodeType: "SCENE", parentId: "ch1" },
      { projectId: "p1", title: "Low Tide", content: "Ebb.", sortOrder: 3, nodeType: "CHAPTER" },
      { projectId: "p1", title: "Coda", sortOrder: 4, nodeType: "CHAPTER" },
    ]);
    expect(result).toEqual({ projectId: "p1", counts: { acts: 2, scenes: 2, chapters: 3, characters: 1 } });
    expect(Object.keys(result.counts)).toEqual(["acts", "scenes", "chapters", "characters"]);
    expect(statuses).toEqual(["Creating project...", "Building outline...", "Creating chapters...", "Importing characters..."]);
    expect((inputs("create_character")[0].payload as { coreInfo: { age: string } }).coreInfo.age).toBe("34");
  });

  it("a failed step trashes the new project and fails with the core's text", async () => {
    core = memoryCore({ command: "create_character", text: "database is locked" });
    await expect(importScrivenerProject(scrivener, () => {})).rejects.toBe("database is locked");
    expect(commands().at(-1)).toBe("delete_project");
    expect(core.calls.at(-1)?.args).toEqual({ id: "p1" });
    expect(commands()).not.toContain("restore_project");
  });

  it("a failed create_project trashes nothing; a failed trash still reports the import's failure", async () => {
    core = memoryCore({ command: "create_project", text: "disk full" });
    await expect(importScrivenerProject(scrivener, () => {})).rejects.toBe("disk full");
    expect(commands()).toEqual(["create_project"]);

    core = memoryCore({ command: "create_chapter", text: "no such table: chapters" });
    core.answers.set("delete_project", () => new Failure("poisoned lock: another task failed inside"));
    await expect(importScrivenerProject(scrivener, () => {})).rejects.toBe("no such table: chapters");
    expect(commands().at(-1)).toBe("delete_project");
  });
});

describe("manuscript import", () => {
  const chapters: ChapterPiece[] = [
    { title: "Part One", content: "", kind: "part" },
    { title: "Chapter 1", content: "First.\n\n* * *\n\nSecond.", kind: "chapter" },
  ];
  const analysis = normalizeAnalysis({
    title: "Book",
    genre: "Mystery",
    themes: ["loss"],
    outline: [{ title: "Act", chapters: [{ title: "C" }] }],
    characters: [{ name: "Ann", role: "lead" }, { name: "Bob" }, { role: "nameless" }],
    relationships: [
      { character1: "bob", character2: "ANN", type: "FAMILY", description: "" },
      { character1: "Ann", character2: "Ann", type: "RIVALRY" },
      { character1: "Ann", character2: "Zed", type: "FRIENDSHIP" },
    ],
    worldbuilding: [{ type: "LOCATION", name: "Mill", description: "old" }],
    consistency: [{ category: "RULE", title: "T", content: "C" }],
    timeline: [{ title: "Dawn", eventDate: 1142 }],
  });

  beforeEach(() => {
    core = memoryCore();
  });

  it("creates the project from the analysis, the planned binder and the story bible", async () => {
    const result = await importManuscript(chapters, analysis, () => {});
    expect(inputs("create_project")).toEqual([{ title: "Book", idea: "", style: { genre: "Mystery", themes: ["loss"] }, trashed: true }]);
    expect(inputs("update_project")).toEqual([
      { outline: { acts: [{ title: "Act", description: "", chapters: [{ title: "C", summary: "", scenes: [] }] }] } },
    ]);
    expect(inputs("create_chapter").map((c) => [c.nodeType, c.title, c.parentId ?? null, c.sortOrder])).toEqual([
      ["PART", "Part One", null, 0],
      ["CHAPTER", "Chapter 1", "ch1", 0],
      ["SCENE", "Scene 1", "ch2", 0],
      ["SCENE", "Scene 2", "ch2", 1],
    ]);
    // Names are matched without regard to case; a pair of one character, or one unknown, is skipped.
    expect(inputs("create_relationship")).toEqual([{ projectId: "p1", characterId1: "c1", characterId2: "c2", type: "FAMILY" }]);
    expect(inputs("create_worldbuilding_item")).toEqual([{ projectId: "p1", type: "LOCATION", name: "Mill", data: { description: "old" } }]);
    expect(inputs("create_timeline_event")).toEqual([{ projectId: "p1", title: "Dawn", mode: "STORY", sortOrder: 0, eventDate: "1142" }]);
    expect(result.counts).toEqual({
      parts: 1,
      chapters: 1,
      scenes: 2,
      characters: 3,
      relationships: 1,
      worldbuilding: 1,
      consistency: 1,
      timeline: 1,
    });
  });

  it("a world entry without a name fails at that entry and the project goes to the trash", async () => {
    core = memoryCore({
      command: "create_worldbuilding_item",
      when: (input) => input.name === undefined,
      text: "invalid args `input` for command `create_worldbuilding_item`: missing field `name`",
    });
    const nameless = normalizeAnalysis({ ...analysis, worldbuilding: [{ type: "FACTION", description: "x" }] });
    await expect(importManuscript(chapters, nameless, () => {})).rejects.toMatch(/missing field `name`/);
    expect(commands().at(-1)).toBe("delete_project");
    expect(inputs("create_consistency_item")).toEqual([]);
  });

  it("a refused relationship is skipped without failing the import", async () => {
    core = memoryCore({ command: "create_relationship", text: "CHECK constraint failed" });
    const result = await importManuscript(chapters, analysis, () => {});
    expect(result.counts.relationships).toBeUndefined();
    expect(commands()).not.toContain("delete_project");
    expect(commands().at(-1)).toBe("restore_project");
  });

  it("a basic import creates only the project and its binder", async () => {
    await importManuscript(chapters, normalizeAnalysis({ title: "my first novel" }), () => {});
    expect([...new Set(commands())]).toEqual(["create_project", "create_chapter", "restore_project"]);
    expect(inputs("create_project")).toEqual([{ title: "my first novel", idea: "", style: {}, trashed: true }]);
  });
});

describe("backup import", () => {
  beforeEach(() => {
    core = memoryCore();
  });

  it("links relationships by names when the file's ids are missing, and leaves out empty values", async () => {
    const backup = normalizeBackup({
      project: { title: "B", idea: "" },
      characters: [{ payload: { coreInfo: { fullName: "Ann" } } }, { payload: { coreInfo: { fullName: "Bob" } } }, { payload: {} }],
      relationships: [
        { character1: "ann", character2: "Bob", type: "friendship", dynamics: "warm" },
        { character1: "Ann", character2: "ann", type: "RIVALRY" },
        { character1: "Unnamed", character2: "Ann", type: "FAMILY" },
      ],
      timeline: [{ title: "Dawn", description: "" }],
      compass: { theme: "", centralConflict: "War", worldRules: [], characterGoals: { Ann: "home" } },
    });
    const result = await importBackup(backup, () => {});
    expect(inputs("create_project")).toEqual([{ title: "B", style: null, trashed: true }]);
    expect(inputs("create_relationship")).toEqual([
      { projectId: "p1", characterId1: "c1", characterId2: "c2", type: "FRIENDSHIP", dynamics: "warm" },
    ]);
    expect(inputs("create_timeline_event")).toEqual([{ projectId: "p1", title: "Dawn", mode: "STORY", sortOrder: 0 }]);
    expect(inputs("upsert_story_compass")).toEqual([{ projectId: "p1", centralConflict: "War", characterGoals: { Ann: "home" } }]);
    expect(result.counts).toEqual({ characters: 3, relationships: 1, timeline: 1, compass: 1 });
  });

  it("creates parents first, puts an orphan at the top level and reports each step", async () => {
    const statuses: string[] = [];
    const backup = normalizeBackup({
      project: { title: "B", outline: { acts: [] } },
      chapters: [
        { id: "kid", title: "Kid", nodeType: "SCENE", parentId: "mum" },
        { id: "mum", title: "Mum" },
        { id: "lost", title: "Lost", parentId: "gone" },
      ],
      worldbuilding: [{ name: "Mill", type: "place" }],
      consistency: [{ category: "rule", title: "T", content: "C", reference: "p. 3" }],
      compass: { theme: "Hope" },
    });
    const result = await importBackup(backup, (s) => statuses.push(s));
    expect(commands()).not.toContain("update_project");
    expect(inputs("create_chapter").map((c) => [c.title, c.parentId ?? null])).toEqual([
      ["Mum", null],
      ["Lost", null],
      ["Kid", "ch1"],
    ]);
    expect(inputs("create_consistency_item")).toEqual([{ projectId: "p1", category: "RULE", title: "T", content: "C", reference: "p. 3" }]);
    expect(statuses).toEqual([
      "Creating project...",
      "Creating chapters...",
      "Creating worldbuilding entries...",
      "Creating consistency items...",
      "Creating story compass...",
    ]);
    expect(result.counts).toEqual({ chapters: 3, worldbuilding: 1, consistency: 1, compass: 1 });
  });

  it("round trip: a backup written by the exports reads back into the same book", async () => {
    const chapters: Chapter[] = [
      chapterRecord({ id: "sc", title: "Scene", nodeType: "SCENE", parentId: "c1", sortOrder: 0, content: "Rain." }),
      chapterRecord({ id: "c1", title: "One", parentId: "pt", sortOrder: 0, content: "" }),
      chapterRecord({ id: "pt", title: "Part", nodeType: "PART", sortOrder: 0 }),
      chapterRecord({ id: "ep", title: "Epilogue", sortOrder: 1, content: "End." }),
    ];
    const character = (id: string, name: string): Character => ({
      id,
      projectId: "old",
      payload: { coreInfo: { fullName: name } },
      seriesId: null,
      sortOrder: null,
      groupName: null,
      createdAt: "c",
      updatedAt: "u",
    });
    const rel: CharacterRelationship = {
      id: "r",
      projectId: "old",
      characterId1: "zed",
      characterId2: "amy",
      type: "MENTOR_STUDENT",
      description: "teaches",
      dynamics: null,
      history: null,
      createdAt: "c",
      updatedAt: "u",
    };
    const written = buildProjectBackup({
      project: projectRecord({
        id: "old",
        title: "Book",
        idea: "An idea",
        style: { genre: "Noir" },
        outline: { acts: [{ id: "a", title: "A", scenes: [] }] },
        author: "A. Writer",
        publisher: "",
        frontMatter: "For Kit.",
        acknowledgements: "Thanks, all.",
      }),
      chapters,
      characters: [character("zed", "Zed"), character("amy", "Amy")],
      consistency: [],
      worldbuilding: [],
      relationships: [rel],
      timeline: [],
      compass: null,
    });
    await importBackup(readBackupText(backupText(written)), () => {});

    expect(inputs("create_project")).toEqual([{ title: "Book", idea: "An idea", style: { genre: "Noir" }, trashed: true }]);
    // The book's details come back too; an empty one is left out.
    expect(inputs("update_project")).toEqual([
      { outline: { acts: [{ id: "a", title: "A", scenes: [] }] }, author: "A. Writer", frontMatter: "For Kit.", acknowledgements: "Thanks, all." },
    ]);
    // The tree comes back whole: each node under the node that held it before.
    const made = inputs("create_chapter");
    const titleOf = new Map(made.map((c, i) => [`ch${i + 1}`, c.title]));
    expect(made.map((c) => [c.title, c.nodeType, c.parentId ? titleOf.get(c.parentId as string) : null, c.content ?? null]).sort()).toEqual(
      [
        ["Part", "PART", null, null],
        ["One", "CHAPTER", "Part", null],
        ["Scene", "SCENE", "One", "Rain."],
        ["Epilogue", "CHAPTER", null, "End."],
      ].sort(),
    );
    expect(inputs("create_character").map((c) => c.payload)).toEqual(written.characters.map((c) => c.payload));
    // Zed (c1) and Amy (c2) linked again through the file's ids, smaller new id first.
    expect(inputs("create_relationship")).toEqual([
      { projectId: "p1", characterId1: "c1", characterId2: "c2", type: "MENTOR_STUDENT", description: "teaches" },
    ]);
  });
});
