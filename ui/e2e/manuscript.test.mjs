// The manuscript commands answer through the test host: a binder is built, a move inside itself
// and a move into another book are refused, and a snapshot counts its words.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useHost } from "./harness.mjs";

const host = useHost();
const ok = (command, args) => host.ok(command, args);

test("the binder keeps its nodes out of themselves and out of other books", async () => {
  // Projects come from their own subsystem; here two are written straight into the database file.
  host.sql("INSERT INTO projects (id, title) VALUES ('p1', 'One'), ('p2', 'Two')");
  const part = await ok("create_chapter", { input: { projectId: "p1", title: "Part One", nodeType: "PART" } });
  const chapter = await ok("create_chapter", {
    input: { projectId: "p1", title: "Chapter 1", parentId: part.id },
  });
  const scene = await ok("create_chapter", {
    input: { projectId: "p1", title: "Scene", nodeType: "SCENE", parentId: chapter.id },
  });
  const other = await ok("create_chapter", { input: { projectId: "p2", title: "Elsewhere" } });
  assert.equal(chapter.nodeType, "CHAPTER");
  assert.equal(scene.sortOrder, 0);

  assert.deepEqual(await host.call("update_chapter", { id: part.id, input: { parentId: scene.id } }), {
    status: 400,
    text: "cannot move a binder item inside itself",
  });
  assert.deepEqual(await host.call("move_chapter", { id: chapter.id, newParentId: other.id, sortOrder: 0 }), {
    status: 400,
    text: "the parent binder item belongs to another project",
  });
  const nodes = await ok("list_chapters", { projectId: "p1" });
  assert.deepEqual(
    nodes.map((n) => [n.title, n.parentId]),
    [
      ["Part One", null],
      ["Chapter 1", part.id],
      ["Scene", chapter.id],
    ],
  );

  const saved = await ok("update_chapter", { id: chapter.id, input: { content: "Hello世界" } });
  assert.equal(saved.content, "Hello世界");
  const snapshot = await ok("create_chapter_snapshot", {
    input: { chapterId: chapter.id, content: saved.content, label: "Snapshot" },
  });
  assert.equal(snapshot.wordCount, 3);
  const note = await ok("create_scene_note", { input: { projectId: "p1", chapterId: scene.id, content: "?" } });
  assert.equal(note.noteType, "todo");

  assert.equal((await host.call("delete_chapter", { id: part.id })).text, "null");
  assert.deepEqual(await ok("list_chapters", { projectId: "p1" }), []);
  assert.deepEqual(await ok("list_chapter_snapshots", { chapterId: chapter.id }), []);
  const [kept] = await ok("list_scene_notes", { projectId: "p1" });
  assert.equal(kept.chapterId, null);
});
