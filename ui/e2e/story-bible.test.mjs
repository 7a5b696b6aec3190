// The story bible's forty commands answer through the test host, as the page calls them: a series of
// two books sharing a character, a world item and a rule, with the per-book records beside them.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useHost } from "./harness.mjs";

// The two books are written straight into the database file.
const host = useHost({}, async (started) =>
  started.sql("INSERT INTO projects (id, title, series_id) VALUES ('one', 'Book one', 'S'), ('two', 'Book two', 'S');"),
);
const called = new Set();

async function ok(command, args) {
  called.add(command);
  const { status, text } = await host.call(command, args);
  assert.equal(status, 200, `${command}: ${text}`);
  return JSON.parse(text);
}

async function refused(command, args) {
  called.add(command);
  const { status, text } = await host.call(command, args);
  assert.equal(status, 400, `${command}: ${text}`);
  return text;
}

test("every story bible command answers, and the series shares what it should", async () => {
  const anna = await ok("create_character", { input: { projectId: "one", payload: { coreInfo: { fullName: "Anna" } } } });
  assert.equal(anna.seriesId, "S");
  assert.deepEqual(Object.keys(anna), ["id", "projectId", "payload", "seriesId", "sortOrder", "groupName", "createdAt", "updatedAt"]);
  const bo = await ok("create_character", { input: { projectId: "one", payload: { name: "Bo" } } });
  assert.equal((await ok("list_characters", { projectId: "two" })).length, 2);
  assert.equal((await ok("get_character", { id: anna.id })).payload.coreInfo.fullName, "Anna");
  assert.deepEqual((await ok("update_character", { id: bo.id, payload: { name: "Beau" } })).payload, { name: "Beau" });
  assert.equal(await ok("reorder_characters", { orderedIds: [bo.id, anna.id] }), null);
  assert.equal((await ok("set_character_group", { id: anna.id, groupName: "  Heroes " })).groupName, "Heroes");

  const link = await ok("create_relationship", {
    input: { projectId: "one", characterId1: bo.id, characterId2: anna.id, type: "MENTOR_STUDENT" },
  });
  assert.ok(link.characterId1 < link.characterId2);
  assert.match(
    await refused("create_relationship", {
      input: { projectId: "two", characterId1: anna.id, characterId2: bo.id, type: "FAMILY" },
    }),
    /^UNIQUE constraint failed/,
  );
  assert.deepEqual(await ok("list_relationships", { projectId: "two" }), []);
  assert.equal((await ok("list_character_relationships", { characterId: anna.id })).length, 1);
  assert.equal((await ok("update_relationship", { id: link.id, input: { description: "" } })).description, "");

  const place = await ok("create_worldbuilding_item", { input: { projectId: "two", type: "LOCATION", name: "Ravenhold" } });
  assert.deepEqual(place.data, {});
  assert.equal((await ok("list_worldbuilding_items", { projectId: "one" }))[0].name, "Ravenhold");
  assert.deepEqual(await ok("list_worldbuilding_items_by_type", { projectId: "one", itemType: "LOCATION" }), []);
  assert.equal((await ok("get_worldbuilding_item", { id: place.id })).seriesId, "S");
  const renamed = await ok("update_worldbuilding_item", { id: place.id, input: { data: { climate: "wet" } } });
  assert.deepEqual([renamed.name, renamed.data], ["Ravenhold", { climate: "wet" }]);

  const event = await ok("create_timeline_event", { input: { projectId: "one", title: "Dawn", linkedCharacterId: bo.id } });
  assert.deepEqual([event.mode, event.sortOrder], ["STORY", 0]);
  assert.equal((await ok("list_timeline_events", { projectId: "one" })).length, 1);
  assert.deepEqual(await ok("list_timeline_events_by_mode", { projectId: "one", mode: "HISTORICAL" }), []);
  assert.equal((await ok("update_timeline_event", { id: event.id, input: { title: "Dusk" } })).linkedCharacterId, bo.id);
  assert.equal((await ok("get_timeline_event", { id: event.id })).title, "Dusk");

  const rule = await ok("create_consistency_item", {
    input: { projectId: "one", category: "CHARACTER", title: "Eyes", content: "Violet" },
  });
  assert.equal((await ok("list_consistency_items", { projectId: "two" }))[0].id, rule.id);
  assert.deepEqual(await ok("list_consistency_items_by_category", { projectId: "two", category: "CHARACTER" }), []);
  assert.equal((await ok("update_consistency_item", { id: rule.id, input: { reference: "Ch 1" } })).reference, "Ch 1");
  assert.equal((await ok("get_consistency_item", { id: rule.id })).content, "Violet");
  assert.deepEqual(await ok("update_consistency_dismissals", { projectId: "one", add: ["c", " b ", "a", "a", "  "] }), [
    "a",
    "b",
    "c",
  ]);
  assert.deepEqual(await ok("update_consistency_dismissals", { projectId: "one", remove: ["b"] }), ["a", "c"]);
  assert.deepEqual(await ok("get_consistency_dismissals", { projectId: "one" }), ["a", "c"]);

  assert.equal(await ok("get_story_compass", { projectId: "one" }), null);
  const compass = await ok("upsert_story_compass", {
    input: { projectId: "one", theme: "Power", characterGoals: { Zed: "z", anna: "a", Bob: "b" } },
  });
  assert.deepEqual(Object.keys(compass.characterGoals), ["Bob", "Zed", "anna"]);
  assert.equal((await ok("get_story_compass", { projectId: "one" })).theme, "Power");
  const themes = [];
  for (const name of ["A", "B", "C"]) themes.push(await ok("create_theme", { input: { projectId: "one", name } }));
  assert.equal((await ok("update_theme", { id: themes[0].id, input: { color: "#ef4444" } })).color, "#ef4444");
  assert.equal(await ok("reorder_themes", { projectId: "one", themeIds: [themes[2].id, themes[0].id, themes[1].id] }), null);
  assert.deepEqual(
    (await ok("list_themes", { projectId: "one" })).map((t) => `${t.name}${t.sortOrder}`),
    ["C0", "A1", "B2"],
  );

  for (const [command, args] of [
    ["delete_theme", { id: themes[0].id }],
    ["delete_story_compass", { projectId: "one" }],
    ["delete_consistency_item", { id: rule.id }],
    ["delete_timeline_event", { id: event.id }],
    ["delete_worldbuilding_item", { id: place.id }],
    ["delete_relationship", { id: link.id }],
    ["delete_character", { id: bo.id }],
  ]) {
    assert.equal(await ok(command, args), null);
  }
  assert.equal(await refused("get_character", { id: bo.id }), "Query returned no rows");
  assert.equal(called.size, 40);
});
