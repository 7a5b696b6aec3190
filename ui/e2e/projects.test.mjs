// The projects core answers through the test host: projects with the trash, series membership,
// quick ideas and statistics, with their records in declared order and their refusal texts.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useHost } from "./harness.mjs";

const host = useHost();

test("projects, quick ideas and statistics answer through the test host", async () => {
  const made = await host.call("create_project", { input: { title: "A", style: { tone: "x", genre: "y" } } });
  assert.equal(made.status, 200);
  assert.match(
    made.text,
    /^\{"id":"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}","title":"A","idea":null,"style":\{"genre":"y","tone":"x"\},"outline":null,"provider":"ollama","ollamaModel":null,"milestones":\{\},"author":null,"publisher":null,"frontMatter":null,"acknowledgements":null,"deletedAt":null,"selectedCharacterId":null,"consistencyDismissals":\[\],"seriesId":null,"createdAt":"[^"]+Z","updatedAt":"[^"]+Z"\}$/,
  );
  const { id } = JSON.parse(made.text);

  const updated = await host.call("update_project", { id, input: { author: "", milestones: "{\"first_export\":\"t\"}" } });
  assert.equal(updated.status, 200);
  assert.match(updated.text, /"milestones":\{"first_export":"t"\},"author":"",/);
  const refused = await host.call("update_project", { id, input: { milestones: "{" } });
  assert.equal(refused.status, 400);
  assert.match(refused.text, /^milestones is not valid JSON text: /);

  assert.deepEqual(await host.call("delete_project", { id }), { status: 200, text: "null" });
  assert.deepEqual(await host.call("list_projects"), { status: 200, text: "[]" });
  assert.match((await host.call("get_project", { id })).text, /"deletedAt":"[^"]+Z"/);
  assert.match((await host.call("restore_project", { id })).text, /"deletedAt":null,/);
  assert.equal(JSON.parse((await host.call("list_projects")).text).length, 1);
  assert.deepEqual(await host.call("restore_project", { id: "nope" }), { status: 400, text: "Query returned no rows" });

  assert.deepEqual(await host.call("leave_series", { projectId: id }), {
    status: 400,
    text: "Project is not part of a series",
  });
  assert.deepEqual(await host.call("list_projects_in_series", { seriesId: id }), { status: 200, text: "[]" });

  const idea = await host.call("create_quick_idea", { input: { content: "x" } });
  assert.match(
    idea.text,
    /^\{"id":"[0-9a-f-]{36}","projectId":null,"content":"x","ideaType":"general","triaged":false,"createdAt":"[^"]+Z"\}$/,
  );
  assert.deepEqual(await host.call("create_quick_idea", { input: {} }), {
    status: 400,
    text: "invalid args `input` for command `create_quick_idea`: missing field `content`",
  });

  assert.deepEqual(await host.call("get_project_stats", { projectId: "nope" }), {
    status: 200,
    text: '{"totalWords":0,"chapterCount":0,"chaptersWithContent":0,"characterCount":0,"worldbuildingCount":0,"consistencyCount":0,"sceneCount":0,"relationshipCount":0,"timelineEventCount":0,"exportCount":0,"unresolvedNotes":0,"snapshotCount":0}',
  });
});
