import { afterEach, describe, expect, test, vi } from "vitest";
import type { Chapter } from "../../core/records/chapters";
import { memoryBinder, node } from "../../test/memory-binder";
import { planOutlineSync, serialRunner, syncOutlineFromBinder } from "./outline-sync";

const linked = {
  acts: [
    {
      id: "act_1",
      title: "Act One",
      chapters: [
        { id: "scene_a", title: "Storm", summary: "Rain falls" },
        { id: "scene_b", title: "Harbour" },
      ],
    },
    { id: "act_2", title: "Act Two", chapters: [] },
  ],
};

const part = (id: string, actId: string | null, title = id) => node(id, { nodeType: "PART", outlineActId: actId, title });

afterEach(() => vi.restoreAllMocks());

describe("planOutlineSync: titles flow from the binder", () => {
  test.each<[string, Chapter[], { act1: string; sceneA: string }]>([
    ["a renamed linked chapter renames its scene", [node("c", { title: "  Tempest ", outlineSceneId: "scene_a" })], { act1: "Act One", sceneA: "Tempest" }],
    ["a renamed linked part renames its act", [part("p", "act_1", "The Beginning")], { act1: "The Beginning", sceneA: "Storm" }],
    ["a node with an empty title changes nothing", [node("c", { title: "   ", outlineSceneId: "scene_a" })], { act1: "Act One", sceneA: "Storm" }],
    ["a scene link to no scene changes nothing, not even the act", [node("c", { title: "X", outlineSceneId: "gone", outlineActId: "act_1" })], { act1: "Act One", sceneA: "Storm" }],
  ])("%s", (_name, nodes, expected) => {
    const plan = planOutlineSync(nodes, linked)!;
    expect(plan.acts[0].title).toBe(expected.act1);
    expect(plan.acts[0].chapters[0]).toMatchObject({ id: "scene_a", title: expected.sceneA, summary: "Rain falls" });
    expect(plan.outlineChanged).toBe(expected.act1 !== "Act One" || expected.sceneA !== "Storm");
    expect(plan.links).toEqual([]);
  });
});

describe("planOutlineSync: new nodes join their act", () => {
  test("a chapter inside a linked part links to the scene of the same title, case and spaces ignored", () => {
    const plan = planOutlineSync([part("p", "act_1", "Act One"), node("c", { title: " harbour ", parentId: "p" })], linked)!;
    expect(plan.links).toEqual([{ nodeId: "c", sceneId: "scene_b" }]);
    expect(plan.outlineChanged).toBe(false);
    expect(plan.acts[0].chapters).toHaveLength(2);
  });

  test("with no scene of that title, the act gains one and the chapter links to it", () => {
    const plan = planOutlineSync([part("p", "act_2", "Act Two"), node("c", { title: " Lighthouse ", nodeType: "SCENE", parentId: "p" })], linked)!;
    expect(plan.acts[1].chapters).toEqual([{ id: expect.stringMatching(/^scene_/), title: "Lighthouse" }]);
    expect(plan.links).toEqual([{ nodeId: "c", sceneId: plan.acts[1].chapters[0].id }]);
    expect(plan.outlineChanged).toBe(true);
  });

  test.each<[string, Chapter[]]>([
    ["a chapter at the top level", [node("c", { title: "Lighthouse" })]],
    ["a chapter in an unlinked folder", [node("f", { nodeType: "FOLDER" }), node("c", { title: "Lighthouse", parentId: "f" })]],
    ["a chapter in a part linked to an act that is gone", [part("p", "act_9", "Act Nine"), node("c", { title: "Lighthouse", parentId: "p" })]],
    ["a folder inside a linked part", [part("p", "act_1", "Act One"), node("f", { title: "Lighthouse", nodeType: "FOLDER", parentId: "p" })]],
    ["an untitled chapter inside a linked part", [part("p", "act_1", "Act One"), node("c", { title: "  ", parentId: "p" })]],
    ["a chapter that already has a link", [part("p", "act_1", "Act One"), node("c", { title: "New", parentId: "p", outlineSceneId: "elsewhere" })]],
  ])("%s never joins the outline", (_name, nodes) => {
    const plan = planOutlineSync(nodes, linked)!;
    expect(plan.links).toEqual([]);
    expect(plan.acts.map((a) => a.chapters.length)).toEqual([2, 0]);
  });

  test("no binder node removes anything: an empty binder leaves every scene", () => {
    const plan = planOutlineSync([], linked)!;
    expect(plan.acts).toEqual(linked.acts);
    expect(plan.outlineChanged).toBe(false);
  });

  test("an outline without acts needs no sync; the input is never changed", () => {
    expect(planOutlineSync([node("c")], { acts: [] })).toBeNull();
    expect(planOutlineSync([node("c")], null)).toBeNull();
    const stored = structuredClone(linked);
    planOutlineSync([node("c", { title: "Tempest", outlineSceneId: "scene_a" })], stored);
    expect(stored).toEqual(linked);
  });
});

describe("syncOutlineFromBinder", () => {
  test("an outline without ids is saved with ids (only its acts), then the new chapter is linked and the nodes re-listed", async () => {
    const binder = memoryBinder([], { acts: [{ title: "Act 1", scenes: [{ title: "Storm" }] }], premise: "dropped" });
    const projects: unknown[] = [];
    const lists: Chapter[][] = [];
    await syncOutlineFromBinder(binder.io, { onProject: (p) => projects.push(p.outline), onNodes: (n) => lists.push(n) });
    expect(binder.writes).toHaveLength(1);
    const saved = (binder.writes[0] as { outline: { acts: Array<{ id: string; chapters: unknown[] }> } }).outline;
    expect(Object.keys(saved)).toEqual(["acts"]);
    expect(saved.acts[0].id).toMatch(/^act_/);
    expect(saved.acts[0]).not.toHaveProperty("scenes");
    expect(projects).toEqual([saved]);
    expect(lists).toEqual([]); // no link was sent, so no re-list

    // Now a part linked to the act and a chapter of the same title inside it.
    binder.nodes.push(part("p", saved.acts[0].id, "Act 1"), node("c", { title: "storm", parentId: "p" }));
    await syncOutlineFromBinder(binder.io, { onNodes: (n) => lists.push(n) });
    expect(binder.writes.slice(1)).toEqual([{ command: "update", id: "c", input: { outlineSceneId: (saved.acts[0].chapters[0] as { id: string }).id } }]);
    expect(lists).toHaveLength(1);
    expect(lists[0].find((n) => n.id === "c")?.outlineSceneId).toMatch(/^scene_/);
  });

  test.each([
    ["no outline", null],
    ["an outline without acts", { acts: [], premise: "A storm" }],
  ])("a book with %s is left as it is without reading its nodes", async (_name, outline) => {
    const binder = memoryBinder([node("c", { title: "Storm" })], outline);
    const listNodes = vi.spyOn(binder.io, "listNodes");
    const lists: Chapter[][] = [];
    await syncOutlineFromBinder(binder.io, { onNodes: (n) => lists.push(n) });
    expect(listNodes).not.toHaveBeenCalled();
    expect(binder.writes).toEqual([]);
    expect(lists).toEqual([]);
  });

  test("a failure is logged and stops the run where it failed", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const binder = memoryBinder(
      [part("p", "act_1"), node("c1", { title: "One", parentId: "p" }), node("c2", { title: "Two", parentId: "p" })],
      linked,
    );
    binder.failOn = { command: "update", nth: 1 };
    await syncOutlineFromBinder(binder.io);
    expect(binder.writes.map((w) => w.command)).toEqual(["saveOutline"]);
    expect(error).toHaveBeenCalledWith("Failed to sync outline from binder:", "database is locked");
  });

  test("two changes close together run one after the other: no duplicate scene, no link to a lost scene", async () => {
    const start = () => memoryBinder([part("p", "act_2", "Act Two"), node("c", { title: "Lighthouse", parentId: "p" })], linked);

    // Side by side, both runs read the same outline: each appends a scene of its own and links the
    // chapter to it, and whichever save lands last decides which link still names a scene.
    const racing = start();
    await Promise.all([syncOutlineFromBinder(racing.io), syncOutlineFromBinder(racing.io)]);
    expect(racing.writes.filter((w) => w.command === "update")).toHaveLength(2);

    // Through the runner the second run sees the first one's writes.
    const serial = start();
    const sync = serialRunner(() => syncOutlineFromBinder(serial.io));
    await Promise.all([sync(), sync()]);
    const scenes = (serial.project.outline as typeof linked).acts[1].chapters;
    expect(scenes.map((s) => s.title)).toEqual(["Lighthouse"]);
    expect(serial.nodes.find((n) => n.id === "c")?.outlineSceneId).toBe(scenes[0].id);
    expect(serial.writes.filter((w) => w.command === "update")).toHaveLength(1);
  });
});

describe("serialRunner", () => {
  test("calls during a run schedule exactly one more run, which starts after the first ends", async () => {
    const events: string[] = [];
    let release: () => void = () => {};
    let runs = 0;
    const run = serialRunner(async () => {
      runs += 1;
      const n = runs;
      events.push(`start ${n}`);
      if (n === 1) await new Promise<void>((resolve) => (release = resolve));
      events.push(`end ${n}`);
    });
    const first = run();
    const second = run();
    const third = run();
    expect(second).toBe(third);
    release();
    await Promise.all([first, second, third]);
    expect(events).toEqual(["start 1", "end 1", "start 2", "end 2"]);
    await run();
    expect(runs).toBe(3);
  });

  test("a failing run does not stop the next one", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let runs = 0;
    const run = serialRunner(async () => {
      runs += 1;
      if (runs === 1) throw new Error("boom");
    });
    await Promise.all([run(), run()]);
    expect(runs).toBe(2);
  });
});
