// Scene notes through the command table: defaults, the open-first newest-first list, merging
// updates that never unpin, the resolved flag and the refusals.
#include "models/scene_note.h"

#include <gtest/gtest.h>

#include "manuscript_fixtures.h"

namespace tallowind::testing {
namespace {

using nlohmann::json;

// create sends create_scene_note with the given input and fails the test unless the reply is JSON.
// id["S1"] and id["S2"] are used as chapter ids.
class SceneNotes : public ManuscriptDb {
 protected:
  json create(const json& input) {
    const bridge::Reply r = call("create_scene_note", {{"input", input}});
    EXPECT_EQ(r.kind, bridge::Reply::Kind::json) << r.body;
    return json::parse(r.body);
  }
};

TEST_F(SceneNotes, CreateFillsDefaults) {
  const bridge::Reply r = call("create_scene_note", {{"input", {{"projectId", "p1"}, {"content", "check the date"}}}});
  const auto note = nlohmann::ordered_json::parse(r.body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : note.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "projectId", "chapterId", "content", "noteType", "resolved",
                                            "createdAt", "updatedAt"}));
  EXPECT_EQ(note["chapterId"], nullptr);
  EXPECT_EQ(note["noteType"], "todo");
  EXPECT_EQ(note["resolved"], false);
  EXPECT_EQ(note["createdAt"], note["updatedAt"]);
}

// Created times are rewritten after insert so the order does not rest on clock resolution. The
// resolved note is newest yet comes last. The two open notes sharing a created time come out
// newest insert first. p2's note is excluded.
TEST_F(SceneNotes, ListIsOpenFirstThenNewestFirst) {
  const json early = create({{"projectId", "p1"}, {"content", "open early"}});
  const json done = create({{"projectId", "p1"}, {"content", "resolved"}, {"chapterId", id["S1"]}});
  const json late = create({{"projectId", "p1"}, {"content", "open late"}, {"noteType", "idea"}});
  const json same = create({{"projectId", "p1"}, {"content", "open late too"}});
  create({{"projectId", "p2"}, {"content", "other book"}});
  call("update_scene_note", {{"id", done["id"]}, {"input", {{"resolved", true}}}});
  exec("UPDATE scene_notes SET created_at = '2026-01-01T00:00:00.000Z' WHERE content = 'open early'");
  exec("UPDATE scene_notes SET created_at = '2026-01-03T00:00:00.000Z' WHERE content LIKE 'open late%'");
  exec("UPDATE scene_notes SET created_at = '2026-01-09T00:00:00.000Z' WHERE content = 'resolved'");
  std::vector<std::string> order;
  for (const json& n : json::parse(call("list_scene_notes", {{"projectId", "p1"}}).body)) order.push_back(n["content"]);
  EXPECT_EQ(order, (std::vector<std::string>{"open late too", "open late", "open early", "resolved"}));
}

// A null chapterId in an update is treated as not given, so a pin is never cleared; only a new
// chapter id replaces it.
TEST_F(SceneNotes, UpdateMergesAndNeverUnpins) {
  const json note = create({{"projectId", "p1"}, {"content", "c"}, {"chapterId", id["S1"]}, {"noteType", "question"}});
  // tick runs before the change so the new updatedAt can compare greater than the old one.
  tick();
  json got = json::parse(call("update_scene_note", {{"id", note["id"]}, {"input", {{"resolved", true}}}}).body);
  EXPECT_EQ(got["content"], "c");
  EXPECT_EQ(got["noteType"], "question");
  EXPECT_EQ(got["chapterId"], id["S1"]);
  EXPECT_EQ(got["resolved"], true);
  EXPECT_GT(got["updatedAt"], note["updatedAt"]);

  got = json::parse(call("update_scene_note", {{"id", note["id"]}, {"input", {{"chapterId", nullptr}}}}).body);
  EXPECT_EQ(got["chapterId"], id["S1"]);
  got = json::parse(call("update_scene_note", {{"id", note["id"]}, {"input", {{"chapterId", id["S2"]}}}}).body);
  EXPECT_EQ(got["chapterId"], id["S2"]);
}

// Two toggles take resolved from false to true and back, each stamping a later updatedAt than the
// one before.
TEST_F(SceneNotes, ToggleFlipsTheFlagWithANewTimeEachTime) {
  const json note = create({{"projectId", "p1"}, {"content", "c"}});
  std::string last = note["updatedAt"];
  for (bool expected : {true, false}) {
    tick();
    const json got = json::parse(call("toggle_scene_note_resolved", {{"id", note["id"]}}).body);
    EXPECT_EQ(got["resolved"], expected);
    EXPECT_GT(got["updatedAt"].get<std::string>(), last);
    last = got["updatedAt"];
  }
}

// An unknown noteType fails the table's check on both create and update. An unknown project and an
// empty chapterId each fail the foreign key. Unknown ids give the no-rows text. Delete answers
// null both times, and afterwards the list is empty.
TEST_F(SceneNotes, RefusalsAndDeletes) {
  const json note = create({{"projectId", "p1"}, {"content", "c"}});
  const std::string check = "CHECK constraint failed";
  EXPECT_EQ(call("create_scene_note", {{"input", {{"projectId", "p1"}, {"content", "c"}, {"noteType", "chore"}}}})
                .body.rfind(check, 0),
            0u);
  EXPECT_EQ(call("update_scene_note", {{"id", note["id"]}, {"input", {{"noteType", "chore"}}}}).body.rfind(check, 0),
            0u);
  EXPECT_EQ(call("create_scene_note", {{"input", {{"projectId", "p9"}, {"content", "c"}}}}).body,
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(call("create_scene_note", {{"input", {{"projectId", "p1"}, {"content", "c"}, {"chapterId", ""}}}}).body,
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(call("update_scene_note", {{"id", "nope"}, {"input", json::object()}}).body, "Query returned no rows");
  EXPECT_EQ(call("toggle_scene_note_resolved", {{"id", "nope"}}).body, "Query returned no rows");
  EXPECT_EQ(call("delete_scene_note", {{"id", note["id"]}}).body, "null");
  EXPECT_EQ(call("delete_scene_note", {{"id", note["id"]}}).body, "null");
  EXPECT_EQ(call("list_scene_notes", {{"projectId", "p1"}}).body, "[]");
}

}  // namespace
}  // namespace tallowind::testing
