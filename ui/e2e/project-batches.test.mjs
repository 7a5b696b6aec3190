// The two project batches answer through the test host: an outline with its cast, world and rules
// lands in one call, and the book is cloned for a sequel, with and without a shared series.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useHost } from "./harness.mjs";

const host = useHost();

const allFlags = {
  includeOutline: true,
  includeCharacters: true,
  includeWorldbuilding: true,
  includeConsistency: true,
  includeRelationships: true,
  includeTimeline: true,
  includeCompass: true,
  includeStyle: true,
  includeChapters: true,
};

test("populate from an outline and clone for the next book answer through the test host", async () => {
  const { id } = JSON.parse((await host.call("create_project", { input: { title: "Book One", idea: "I" } })).text);

  const populated = await host.call("populate_outline_batch", {
    input: {
      projectId: id,
      outline: { acts: [{ title: "One", scenes: [] }] },
      characters: [{ name: "Nia" }, { name: "Rex", role: "villain" }],
      worldElements: [{ name: "Keep", type: "LOCATION" }],
      consistencyItems: [{ category: "RULE", title: "Magic costs", content: "blood" }],
    },
  });
  assert.deepEqual(populated, {
    status: 200,
    text: '{"characterCount":2,"worldbuildingCount":1,"consistencyCount":1}',
  });
  assert.deepEqual(
    await host.call("populate_outline_batch", {
      input: { projectId: "nope", outline: {}, characters: [], worldElements: [], consistencyItems: [] },
    }),
    { status: 400, text: "Query returned no rows" },
  );

  const copied = await host.call("clone_project_batch", { input: { sourceId: id, title: "Book Two", ...allFlags } });
  assert.equal(copied.status, 200, copied.text);
  assert.match(
    copied.text,
    /^\{"project":\{"id":"[0-9a-f-]{36}","title":"Book Two","idea":"I","style":null,"outline":\{"acts":\[\{"scenes":\[\],"title":"One"\}\]\},.*"seriesId":null,.*\},"characterCount":2,"worldbuildingCount":1,"consistencyCount":1,"relationshipCount":0,"timelineCount":0,"chapterCount":0\}$/,
  );

  const shared = await host.call("clone_project_batch", {
    input: { sourceId: id, title: "Book Three", ...allFlags, sharedWithSeries: true },
  });
  assert.equal(shared.status, 200, shared.text);
  const result = JSON.parse(shared.text);
  assert.equal(result.project.seriesId, id);
  assert.equal(result.characterCount, 0);
  const series = JSON.parse((await host.call("list_projects_in_series", { seriesId: id })).text);
  assert.deepEqual(
    series.map((p) => p.title),
    ["Book One", "Book Three"],
  );

  const refused = await host.call("clone_project_batch", {
    input: { sourceId: id, title: "T", ...allFlags, sharedWithSeries: null },
  });
  assert.equal(refused.status, 400);
  assert.match(refused.text, /^invalid args `input` for command `clone_project_batch`: invalid type: null/);
});
