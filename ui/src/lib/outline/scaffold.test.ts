import { afterEach, describe, expect, test, vi } from "vitest";
import type { Chapter } from "../../core/records/chapters";
import { memoryBinder, node, type MemoryBinder } from "../../test/memory-binder";
import { addSceneFromOutline, SCAFFOLD_QUESTION, scaffoldFromOutline, scaffoldNotice, type ScaffoldCounts } from "./scaffold";

afterEach(() => vi.restoreAllMocks());

const counts = (c: Partial<ScaffoldCounts>): ScaffoldCounts => ({ actsCreated: 0, chaptersCreated: 0, moved: 0, inPlace: 0, ...c });

describe("scaffoldNotice", () => {
  test.each([
    ["no outline", { kind: "noOutline" as const }, { kind: "error", text: "No outline found — create one in the Outline tab first" }],
    ["no acts", { kind: "noActs" as const }, { kind: "error", text: "Outline has no acts — generate or add acts in the Outline tab first" }],
    ["a failure", { kind: "failed" as const }, { kind: "error", text: "Failed to scaffold from outline" }],
    ["declined", { kind: "declined" as const }, null],
    ["everything new", { kind: "done" as const, counts: counts({ actsCreated: 2, chaptersCreated: 5, moved: 1 }) }, { kind: "success", text: "Imported 2 acts, 5 chapters, 1 moved into place" }],
    ["one of each", { kind: "done" as const, counts: counts({ actsCreated: 1, chaptersCreated: 1, inPlace: 3 }) }, { kind: "success", text: "Imported 1 act, 1 chapter" }],
    ["only moves", { kind: "done" as const, counts: counts({ moved: 2, inPlace: 1 }) }, { kind: "success", text: "Imported 2 moved into place" }],
    ["all in place", { kind: "done" as const, counts: counts({ inPlace: 2 }) }, { kind: "info", text: "Binder already matches the outline (2 scenes in place)." }],
    ["one in place", { kind: "done" as const, counts: counts({ inPlace: 1 }) }, { kind: "info", text: "Binder already matches the outline (1 scene in place)." }],
    ["nothing at all", { kind: "done" as const, counts: counts({}) }, { kind: "info", text: "Nothing to import — the outline is empty." }],
  ])("%s", (_name, outcome, notice) => {
    expect(scaffoldNotice(outcome)).toEqual(notice);
  });
});

const run = (binder: MemoryBinder, confirm: (q: string) => boolean = () => true) =>
  scaffoldFromOutline({ outline: binder.project.outline, nodes: binder.nodes, io: binder.io, confirm });

describe("scaffoldFromOutline", () => {
  test.each([
    ["no outline", null, "noOutline"],
    ["an outline without acts", { acts: [] }, "noActs"],
    ["acts that are no list", { acts: "three" }, "noActs"],
  ])("%s: %s writes nothing", async (_name, outline, kind) => {
    const binder = memoryBinder([], outline);
    expect(await run(binder)).toEqual({ kind });
    expect(binder.writes).toEqual([]);
  });

  test("an empty binder gets a linked part per act and a linked chapter per scene; a second run finds them all", async () => {
    const binder = memoryBinder([], {
      acts: [
        { title: " Act 1: Setup ", scenes: [{ title: " Storm " }, { title: "" }] },
        { title: "", scenes: [{ title: "Harbour" }] },
      ],
    });
    const confirm = vi.fn(() => true);
    const first = await run(binder, confirm);
    expect(confirm).not.toHaveBeenCalled();
    expect(first).toEqual({ kind: "done", counts: counts({ actsCreated: 2, chaptersCreated: 3 }) });

    // The outline was given its ids first, and every node is linked through them.
    const saved = binder.project.outline as { acts: Array<{ id: string; chapters: Array<{ id: string }> }> };
    expect(binder.writes[0].command).toBe("saveOutline");
    const parts = binder.nodes.filter((n) => n.nodeType === "PART");
    expect(parts.map((p) => [p.title, p.outlineActId])).toEqual([
      ["Act 1: Setup", saved.acts[0].id],
      ["Untitled Act", saved.acts[1].id],
    ]);
    const chapters = binder.nodes.filter((n) => n.nodeType === "CHAPTER");
    expect(chapters.map((c) => [c.title, c.parentId, c.outlineSceneId])).toEqual([
      ["Storm", parts[0].id, saved.acts[0].chapters[0].id],
      ["Untitled Scene", parts[0].id, saved.acts[0].chapters[1].id],
      ["Harbour", parts[1].id, saved.acts[1].chapters[0].id],
    ]);

    const writes = binder.writes.length;
    const second = await run(binder, confirm);
    expect(confirm).toHaveBeenCalledWith(SCAFFOLD_QUESTION);
    expect(second).toEqual({ kind: "done", counts: counts({ inPlace: 3 }) });
    expect(binder.writes.length).toBe(writes);
  });

  test("a part renamed after linking is still found by its act id; a linked chapter under the wrong part moves", async () => {
    const outline = { acts: [{ id: "act_1", title: "Act One", chapters: [{ id: "scene_a", title: "Storm" }] }] };
    const binder = memoryBinder(
      [
        node("p", { nodeType: "PART", title: "Renamed by hand", outlineActId: "act_1" }),
        node("other", { nodeType: "PART", title: "Act One" }),
        node("c", { title: "Tempest", parentId: "other", outlineSceneId: "scene_a" }),
      ],
      outline,
    );
    expect(await run(binder)).toEqual({ kind: "done", counts: counts({ moved: 1 }) });
    expect(binder.writes).toEqual([{ command: "update", id: "c", input: { parentId: "p" } }]);
  });

  test("an unlinked part and chapter of the same titles are linked, case and spaces ignored, and the chapter moved", async () => {
    const outline = { acts: [{ id: "act_1", title: "Act One", chapters: [{ id: "scene_a", title: "Storm" }, { id: "scene_b", title: "Storm" }] }] };
    const binder = memoryBinder(
      [node("p", { nodeType: "PART", title: " act one " }), node("f", { nodeType: "FOLDER" }), node("c", { title: "STORM ", parentId: "f" })],
      outline,
    );
    const outcome = await run(binder);
    // The second scene of the same title gets a chapter of its own: the first one is linked by now.
    expect(outcome).toEqual({ kind: "done", counts: counts({ moved: 1, chaptersCreated: 1 }) });
    expect(binder.writes.slice(0, 2)).toEqual([
      { command: "update", id: "p", input: { outlineActId: "act_1" } },
      { command: "update", id: "c", input: { outlineSceneId: "scene_a", parentId: "p" } },
    ]);
    expect(binder.nodes.filter((n) => n.outlineSceneId === "scene_b")).toHaveLength(1);
  });

  test("declining keeps the binder, but the outline's new ids stay saved", async () => {
    const binder = memoryBinder([node("c", { title: "Storm" })], { acts: [{ title: "A", scenes: [{ title: "Storm" }] }] });
    expect(await run(binder, () => false)).toEqual({ kind: "declined" });
    expect(binder.writes.map((w) => w.command)).toEqual(["saveOutline"]);
    expect(binder.nodes).toHaveLength(1);
  });

  test("a failed command stops the run and leaves what was done", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const binder = memoryBinder([], { acts: [{ id: "act_1", title: "A", chapters: [{ id: "s1", title: "One" }, { id: "s2", title: "Two" }] }] });
    binder.failOn = { command: "create", nth: 3 };
    expect(await run(binder)).toEqual({ kind: "failed" });
    expect(binder.nodes.map((n) => n.title)).toEqual(["A", "One"]);
    expect(error).toHaveBeenCalledWith("Failed to scaffold from outline:", "database is locked");
  });
});

describe("addSceneFromOutline", () => {
  test.each<[string, Chapter[], { id?: string; title: string }, { id?: string; title: string }, Partial<Chapter>, number]>([
    ["into the part linked to the act", [node("p", { nodeType: "PART", title: "X", outlineActId: "act_1" })], { id: "act_1", title: "A" }, { id: "s1", title: "Storm" }, { parentId: "p", outlineSceneId: "s1" }, 1],
    ["a new linked part when there is none", [], { id: "act_1", title: " A " }, { id: "s1", title: "Storm" }, { parentId: "new-1", outlineSceneId: "s1" }, 2],
    ["an act and scene without ids: no links", [], { title: "" }, { title: "Storm" }, { parentId: "new-1", outlineSceneId: null }, 2],
  ])("%s", async (_name, nodes, act, scene, expected, writes) => {
    const binder = memoryBinder(nodes, null);
    const chapter = await addSceneFromOutline(binder.io, binder.nodes, act, scene);
    expect(chapter).toMatchObject({ title: "Storm", nodeType: "CHAPTER", ...expected });
    expect(binder.writes).toHaveLength(writes);
    const part = binder.nodes.find((n) => n.id === chapter?.parentId);
    expect(part?.outlineActId ?? null).toBe(act.id ?? null);
    if (!nodes.length) expect(part?.title).toBe(act.title.trim() || "Untitled Act");
  });
});
