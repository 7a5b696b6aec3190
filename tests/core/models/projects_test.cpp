// Projects: the record and its mapping, the update merge, the trash, and series membership.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "db/database.h"
#include "models/project.h"
#include "models/quick_idea.h"
#include "storage_fixtures.h"

namespace tallowind::models {
namespace {

using tallowind::testing::TestDatabase;

// Concatenates project ids in list order, comma-separated, with no leading comma; an empty list
// gives "". The table cases can then check both membership and order against one string such as
// "b,a".
std::string joined(const std::vector<Project>& projects) {
  std::string out;
  for (const Project& p : projects) out += (out.empty() ? "" : ",") + p.id;
  return out;
}

// Builds an UpdateProject with every field at its default and lets the lambda set only the fields
// under test, so each case names just what it changes.
UpdateProject with(const std::function<void(UpdateProject&)>& set) {
  UpdateProject u;
  set(u);
  return u;
}

// Creates a project from a title and a style only, then checks the whole JSON record: field order,
// which fields default to a value and which to null, and how style is written in the answer and in
// the stored column.
TEST(Projects, ANewProjectWithOnlyATitleTakesTheDefaults) {
  TestDatabase db;
  auto made = db.state().call(
      &models::project_create,
      CreateProject{"A", std::nullopt, nlohmann::json{{"tone", "x"}, {"genre", "y"}}, std::nullopt, std::nullopt});
  ASSERT_TRUE(made.ok()) << made.error();
  const nlohmann::ordered_json j = to_json(made.value());
  const std::string id = j["id"];
  // Only the generated id's length is checked, because its content differs on every run.
  EXPECT_EQ(id.size(), 36u);
  // A new record carries one timestamp for both fields.
  EXPECT_EQ(j["createdAt"], j["updatedAt"]);
  // ordered_json keeps insertion order, so collecting the keys checks the serialised field order,
  // not just the set of keys.
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "idea", "style", "outline", "provider", "ollamaModel",
                                            "milestones", "author", "publisher", "frontMatter", "acknowledgements",
                                            "deletedAt", "selectedCharacterId", "consistencyDismissals", "seriesId",
                                            "createdAt", "updatedAt"}));
  // The style comes back compact, with genre before tone, even though tone was written first in
  // the input.
  EXPECT_EQ(j["style"].dump(), R"({"genre":"y","tone":"x"})");
  EXPECT_EQ(j["provider"], "ollama");
  EXPECT_EQ(j["milestones"].dump(), "{}");
  EXPECT_EQ(j["consistencyDismissals"].dump(), "[]");
  for (const char* key : {"idea", "outline", "author", "publisher", "frontMatter", "acknowledgements", "deletedAt",
                          "selectedCharacterId", "seriesId"}) {
    EXPECT_TRUE(j[key].is_null()) << key;
  }
  // The stored column holds the same compact text as the answer.
  EXPECT_EQ(db.one("SELECT style FROM projects WHERE id = '" + id + "'"), R"({"genre":"y","tone":"x"})");

  // An absent provider took the "ollama" default above. An empty provider string is kept as empty,
  // and so is an empty title, so the default applies only when the value is absent.
  auto empty_provider =
      db.state().call(&models::project_create, CreateProject{"", std::nullopt, std::nullopt, "", std::nullopt});
  ASSERT_TRUE(empty_provider.ok()) << empty_provider.error();
  EXPECT_EQ(empty_provider.value().provider, "");
  EXPECT_EQ(empty_provider.value().title, "");
}

// The stored project every merge case starts from: JSON written loosely, a selected character, and
// timestamps in the past so that a moved updatedAt shows.
constexpr const char* kSeed =
    "INSERT INTO projects (id, title, idea, style, outline, provider, milestones, author, selected_character_id, "
    "created_at, updated_at) VALUES ('p', 'T', 'I', '{ \"tone\": \"x\", \"genre\": \"y\" }', NULL, 'ollama', "
    "'{ }', 'Au', 'c0', '2020-01-01T00:00:00.000Z', '2020-01-01T00:00:00.000Z')";

// One row of the update table. A seed that adjusts project p comes first, then the input. The
// expected changes follow, then one stored column to read back. A non-empty error makes it a
// refusal case instead.
struct MergeCase {
  const char* name;
  const char* seed;  // run on project p before the update; may be empty
  UpdateProject input;
  std::map<std::string, std::string> answer;  // JSON key -> its value in the answer as JSON text; others keep theirs
  const char* column;                         // a stored column looked at afterwards
  const char* stored;                         // its text ("NULL" for NULL)
  const char* error = "";                     // a refusal: the answer's error text starts with it, nothing changes
};

// gtest calls this overload to print a failing parameter, so reports show the case name instead of
// the struct's raw bytes.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class ProjectUpdate : public ::testing::TestWithParam<MergeCase> {};

// Each case starts from kSeed, optionally adjusted by its seed, and compares the update's answer
// key by key with a read taken before the update.
TEST_P(ProjectUpdate, MergesGivenFieldsOverTheStoredRow) {
  const MergeCase& c = GetParam();
  TestDatabase db;
  db.sql(kSeed);
  if (*c.seed != '\0') db.sql(c.seed);
  ::testing::internal::CaptureStderr();
  // The read and the update run with standard error captured and the capture thrown away, because
  // corrupt seeded JSON makes the mapping print warnings.
  const nlohmann::ordered_json before = to_json(db.state().call(&models::project_get, "p").value());
  // Whole-row text snapshot; refusal cases compare against it to prove nothing at all was written.
  const std::string row_before = db.one("SELECT * FROM projects");

  auto updated = db.state().call(&models::project_update, "p", c.input);
  ::testing::internal::GetCapturedStderr();
  // For a refusal, rfind at position 0 is a starts-with test on the error text. An unchanged row
  // proves that the other fields in the same input were dropped too.
  if (*c.error != '\0') {
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(updated.error().rfind(c.error, 0), 0u) << updated.error();
    EXPECT_EQ(db.one("SELECT * FROM projects"), row_before);
    return;
  }
  ASSERT_TRUE(updated.ok()) << updated.error();
  const nlohmann::ordered_json after = to_json(updated.value());
  // Every key of the pre-update answer is checked. A key listed in answer must dump to exactly
  // that text, and any other key must dump as it did before.
  for (const auto& [key, value] : before.items()) {
    if (key == "updatedAt") continue;
    const auto it = c.answer.find(key);
    EXPECT_EQ(after[key].dump(), it != c.answer.end() ? it->second : value.dump()) << key;
  }
  // The seed's updatedAt is in 2020, so any update stamps a different time.
  EXPECT_NE(after["updatedAt"], before["updatedAt"]);
  // The stored text can differ from the answer. Given milestones keep their original spacing, and
  // a corrupt outline that was not given survives byte for byte.
  EXPECT_EQ(db.one(std::string("SELECT ") + c.column + " FROM projects WHERE id = 'p'"), c.stored);
}

// Notable rows: an input with no fields still rewrites the seed's loose style and milestones as
// compact text. An empty idea is stored as '', but an empty selected character id becomes NULL.
// Given milestones are stored as sent yet answered compact. Non-JSON milestones refuse the whole
// update. A trashed project keeps its deleted_at through an update.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectUpdate,
    ::testing::Values(
        MergeCase{"empty_input_keeps_every_field_and_rewrites_json_compact",
                  "",
                  {},
                  {},
                  "style || milestones",
                  R"({"genre":"y","tone":"x"}{})"},
        MergeCase{"empty_text_is_stored", "", with([](auto& u) { u.idea = ""; }), {{"idea", R"("")"}}, "idea", ""},
        MergeCase{"given_text_replaces",
                  "",
                  with([](auto& u) { u.author = "New"; }),
                  {{"author", R"("New")"}},
                  "author",
                  "New"},
        MergeCase{"empty_selected_character_clears_it",
                  "",
                  with([](auto& u) { u.selected_character_id = ""; }),
                  {{"selectedCharacterId", "null"}},
                  "selected_character_id",
                  "NULL"},
        MergeCase{"given_selected_character_replaces",
                  "",
                  with([](auto& u) { u.selected_character_id = "c9"; }),
                  {{"selectedCharacterId", R"("c9")"}},
                  "selected_character_id",
                  "c9"},
        MergeCase{"given_style_is_stored_sorted",
                  "",
                  with([](auto& u) { u.style = nlohmann::json::parse(R"({"b": 1, "a": {"d": 2, "c": 3}})"); }),
                  {{"style", R"({"a":{"c":3,"d":2},"b":1})"}},
                  "style",
                  R"({"a":{"c":3,"d":2},"b":1})"},
        MergeCase{"null_stored_outline_stays_null",
                  "",
                  with([](auto& u) { u.title = "T2"; }),
                  {{"title", R"("T2")"}},
                  "quote(outline)",
                  "NULL"},
        MergeCase{"corrupt_stored_outline_survives_an_update_without_it",
                  "UPDATE projects SET outline = '{\"acts\": [' WHERE id = 'p'",
                  with([](auto& u) { u.title = "T2"; }),
                  {{"title", R"("T2")"}},
                  "outline",
                  R"({"acts": [)"},
        MergeCase{"corrupt_stored_outline_is_replaced_when_given",
                  "UPDATE projects SET outline = '{\"acts\": [' WHERE id = 'p'",
                  with([](auto& u) { u.outline = nlohmann::json::parse(R"({"acts":[]})"); }),
                  {{"outline", R"({"acts":[]})"}},
                  "outline",
                  R"({"acts":[]})"},
        MergeCase{"corrupt_stored_milestones_no_longer_blocks_updates",
                  "UPDATE projects SET milestones = 'nope' WHERE id = 'p'",
                  with([](auto& u) { u.idea = "I2"; }),
                  {{"idea", R"("I2")"}},
                  "milestones",
                  "nope"},
        MergeCase{"given_milestones_text_is_stored_as_sent",
                  "UPDATE projects SET milestones = 'nope' WHERE id = 'p'",
                  with([](auto& u) { u.milestones = R"({ "first_1000_words": "t" })"; }),
                  {{"milestones", R"({"first_1000_words":"t"})"}},
                  "milestones",
                  R"({ "first_1000_words": "t" })"},
        MergeCase{"given_milestones_that_is_not_json_is_refused",
                  "",
                  with([](auto& u) {
                    // Title is set alongside the bad milestones so the refusal also proves a valid
                    // field in the same input is not written.
                    u.milestones = "not json";
                    u.title = "ignored";
                  }),
                  {},
                  "milestones",
                  "{ }",
                  "milestones is not valid JSON text: "},
        MergeCase{"a_trashed_project_stays_in_the_trash",
                  "UPDATE projects SET deleted_at = '2021-01-01T00:00:00.000Z' WHERE id = 'p'",
                  with([](auto& u) { u.idea = "I2"; }),
                  {{"idea", R"("I2")"}},
                  "deleted_at",
                  "2021-01-01T00:00:00.000Z"}),
    [](const auto& info) { return std::string(info.param.name); });

// The table starts empty: an unknown id fails with the no-rows error, and no row is inserted on
// the way.
TEST(Projects, UpdateOfAnUnknownProjectWritesNothing) {
  TestDatabase db;
  auto updated = db.state().call(&models::project_update, "nope", with([](auto& u) { u.title = "x"; }));
  ASSERT_FALSE(updated.ok());
  EXPECT_EQ(updated.error(), "Query returned no rows");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM projects"), "0");
}

// Trash and restore, seen through the list and the single read. Projects a and b start live, a the
// older by updated_at.
struct TrashCase {
  const char* name;
  // The operation names handled by the loop are delete, restore, update and get.
  std::vector<std::pair<std::string, std::string>> ops;  // (operation, id), run in order
  const char* error;                                     // the last operation's error text, or empty
  // Expected list order, comma-joined. Trashed projects are left out, and the most recently
  // updated comes first.
  const char* listed;                                    // list_projects ids afterwards
  // Whether project_get on a, after all operations, answers with deleted_at set.
  bool a_in_trash;
};

// Prints only the case name when a parameter is reported.
void PrintTo(const TrashCase& c, std::ostream* os) { *os << c.name; }

class ProjectTrash : public ::testing::TestWithParam<TrashCase> {};

// Project a has the older updated_at, so with nothing done the list reads b,a.
TEST_P(ProjectTrash, ListsAndReadsAfterEachStep) {
  const TrashCase& c = GetParam();
  TestDatabase db;
  db.sql(
      "INSERT INTO projects (id, title, created_at, updated_at) VALUES "
      "('a', 'A', '2020-01-01T00:00:00.000Z', '2020-01-01T00:00:00.000Z'), "
      "('b', 'B', '2020-01-02T00:00:00.000Z', '2020-01-02T00:00:00.000Z')");
  std::string last_error;
  // Only the last operation's error is kept; each step overwrites last_error.
  for (const auto& [op, id] : c.ops) {
    Status st;
    if (op == "delete") {
      st = db.state().call(&models::project_delete, id);
    } else if (op == "restore") {
      auto r = db.state().call(&models::project_restore, id);
      // Restore, update and get return a Result, so their errors are turned into a Status. All
      // four operations then feed the same last_error.
      if (!r) st = fail(r.error());
    } else if (op == "update") {
      auto r = db.state().call(&models::project_update, id, with([](auto& u) { u.idea = "x"; }));
      if (!r) st = fail(r.error());
    } else if (op == "get") {
      auto r = db.state().call(&models::project_get, id);
      if (!r) st = fail(r.error());
    }
    last_error = st ? "" : st.error();
  }
  EXPECT_EQ(last_error, c.error);
  auto listed = db.state().call(&models::project_list);
  ASSERT_TRUE(listed.ok()) << listed.error();
  EXPECT_EQ(joined(listed.value()), c.listed);
  // Reading a must succeed even while it is in the trash, which is how a_in_trash is observed.
  auto a = db.state().call(&models::project_get, "a");
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(a.value().deleted_at.has_value(), c.a_in_trash);
}

// Restore puts a first whether or not it was trashed, so it stamps a new updated_at. Delete of an
// unknown id succeeds quietly. Restore, update and get of an unknown id fail with the no-rows text
// and leave the list as it was.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectTrash,
    ::testing::Values(
        TrashCase{"nothing_done", {}, "", "b,a", false},
        TrashCase{"delete_hides_it_from_the_list_but_not_from_get", {{"delete", "a"}}, "", "b", true},
        TrashCase{"delete_then_restore_puts_it_first", {{"delete", "a"}, {"restore", "a"}}, "", "a,b", false},
        TrashCase{"restore_of_a_live_project_moves_it_first", {{"restore", "a"}}, "", "a,b", false},
        TrashCase{"update_in_the_trash_keeps_it_there", {{"delete", "a"}, {"update", "a"}}, "", "b", true},
        TrashCase{"all_in_the_trash_lists_nothing", {{"delete", "a"}, {"delete", "b"}}, "", "", true},
        TrashCase{"delete_of_an_unknown_id_succeeds", {{"delete", "zz"}}, "", "b,a", false},
        TrashCase{"restore_of_an_unknown_id", {{"restore", "zz"}}, "Query returned no rows", "b,a", false},
        TrashCase{"update_of_an_unknown_id", {{"update", "zz"}}, "Query returned no rows", "b,a", false},
        TrashCase{"get_of_an_unknown_id", {{"get", "zz"}}, "Query returned no rows", "b,a", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The row starts trashed in 2021. Deleting again moves deleted_at to a new time but leaves
// updated_at at its 2020 value, so a delete does not reorder the list.
TEST(Projects, DeleteKeepsUpdatedAtAndADeleteAgainMovesDeletedAt) {
  TestDatabase db;
  db.sql(
      "INSERT INTO projects (id, title, deleted_at, updated_at) VALUES "
      "('a', 'A', '2021-01-01T00:00:00.000Z', '2020-01-01T00:00:00.000Z')");
  ASSERT_TRUE(db.state().call(&models::project_delete, "a").ok());
  auto a = db.state().call(&models::project_get, "a").value();
  EXPECT_NE(a.deleted_at, "2021-01-01T00:00:00.000Z");
  EXPECT_EQ(a.updated_at, "2020-01-01T00:00:00.000Z");
}

// What a row with bad JSON text reads as, and the warning it writes.
struct MappingCase {
  const char* name;
  const char* set;      // SQL assignment on project p
  const char* key;      // the JSON key looked at
  const char* value;    // its value as JSON text
  const char* warning;  // the start of the standard error line, or empty for none
};

// Each case gets a fresh database. Malformed style, outline or milestones read as null with a
// one-line warning. consistency_dismissals falls back to an empty array: silently for NULL, and
// with a warning for text that is not an array of strings. A JSON array is accepted as an outline.
TEST(Projects, BadJsonTextReadsAsNoValueWithAWarning) {
  const MappingCase cases[] = {
      {"corrupt style", "style = '{bad'", "style", "null", "[WARN] Corrupt project style JSON: "},
      {"corrupt outline", "outline = '{bad'", "outline", "null", "[WARN] Corrupt project outline JSON: "},
      {"corrupt milestones", "milestones = '{bad'", "milestones", "null", "[WARN] Corrupt project milestones JSON: "},
      {"dismissals NULL", "consistency_dismissals = NULL", "consistencyDismissals", "[]", ""},
      {"dismissals with a number", "consistency_dismissals = '[\"a\", 1]'", "consistencyDismissals", "[]",
       "[WARN] Corrupt consistency_dismissals JSON: "},
      {"dismissals not an array", "consistency_dismissals = '{}'", "consistencyDismissals", "[]",
       "[WARN] Corrupt consistency_dismissals JSON: "},
      {"dismissals not JSON", "consistency_dismissals = 'x'", "consistencyDismissals", "[]",
       "[WARN] Corrupt consistency_dismissals JSON: "},
      {"dismissals well formed", "consistency_dismissals = '[\"a\",\"b\"]'", "consistencyDismissals", R"(["a","b"])",
       ""},
      {"outline a JSON array", "outline = '[1, 2]'", "outline", "[1,2]", ""},
  };
  for (const MappingCase& c : cases) {
    TestDatabase db;
    db.sql("INSERT INTO projects (id, title) VALUES ('p', 'T')");
    db.sql(std::string("UPDATE projects SET ") + c.set + " WHERE id = 'p'");
    // Row snapshot taken before the read, to show that reading never writes repaired text back.
    const std::string stored = db.one("SELECT * FROM projects");
    ::testing::internal::CaptureStderr();
    auto p = db.state().call(&models::project_get, "p");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(p.ok()) << c.name << ": " << p.error();
    EXPECT_EQ(to_json(p.value())[c.key].dump(), c.value) << c.name;
    if (*c.warning == '\0') {
      EXPECT_EQ(err, "") << c.name;
    } else {
      // The warning must start with the expected prefix, and its only newline must be the last
      // character, making it exactly one line.
      EXPECT_EQ(err.rfind(c.warning, 0), 0u) << c.name << ": " << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << c.name << ": one line";
    }
    EXPECT_EQ(db.one("SELECT * FROM projects"), stored) << c.name << ": nothing written back";
  }
}

// A blob in provider for row b fails the entire list rather than skipping that row. The error
// names the column, its index and the kind found.
TEST(Projects, AColumnOfTheWrongKindFailsTheWholeList) {
  TestDatabase db;
  db.sql("INSERT INTO projects (id, title) VALUES ('a', 'A'), ('b', 'B')");
  db.sql("UPDATE projects SET provider = X'41' WHERE id = 'b'");
  auto listed = db.state().call(&models::project_list);
  ASSERT_FALSE(listed.ok());
  EXPECT_EQ(listed.error(), "wrong type for column provider (index 5): found blob");
}

// Series: A started series S and owns three shared characters, a shared world item and two shared
// consistency items; B is in S with one shared and one private character and a relationship to one of
// A's characters; C is in S but in the trash and shares a world item; D stands alone.
constexpr const char* kSeries = R"sql(
INSERT INTO projects (id, title, series_id, deleted_at, created_at) VALUES
  ('A', 'Book One', 'S', NULL, '2020-01-01T00:00:00.000Z'),
  ('B', 'Book Two', 'S', NULL, '2020-01-02T00:00:00.000Z'),
  ('C', 'Trashed', 'S', '2021-01-01T00:00:00.000Z', '2020-01-03T00:00:00.000Z'),
  ('D', 'Alone', NULL, NULL, '2020-01-04T00:00:00.000Z');
INSERT INTO characters (id, project_id, payload, series_id, sort_order, group_name, updated_at) VALUES
  ('a1', 'A', '{"name":"Ann"}', 'S', 1, 'Leads', '2020-01-01T00:00:00.000Z'),
  ('a2', 'A', '{ "name" : "Abe" }', 'S', 2, NULL, '2020-01-01T00:00:00.000Z'),
  ('a3', 'A', 'not json', 'S', 3, NULL, '2020-01-01T00:00:00.000Z'),
  ('b1', 'B', '{"name":"Bea"}', 'S', 1, NULL, '2020-01-01T00:00:00.000Z'),
  ('b2', 'B', '{"name":"Bo"}', NULL, 2, NULL, '2020-01-01T00:00:00.000Z');
INSERT INTO worldbuilding_items (id, project_id, type, name, data, series_id) VALUES
  ('aw', 'A', 'LOCATION', 'Town', '{"d":1}', 'S'),
  ('cw', 'C', 'MAGIC_SYSTEM', 'Runes', '{}', 'S');
INSERT INTO consistency_items (id, project_id, category, title, content, reference, series_id) VALUES
  ('ac1', 'A', 'RULE', 'No magic', 'none', NULL, 'S'),
  ('ac2', 'A', 'ITEM', 'Sword', 'sharp', 'ch-1', 'S');
INSERT INTO character_relationships (id, project_id, character_id_1, character_id_2, type) VALUES
  ('r1', 'B', 'a1', 'b1', 'FAMILY');
)sql";

// C is in S but trashed, so listing the series gives only A and B.
TEST(Series, ABookThatLeavesGetsPrivateCopiesOfWhatTheOthersShare) {
  TestDatabase db;
  db.sql(kSeries);
  auto in_series = db.state().call(&models::project_list_in_series, "S");
  ASSERT_TRUE(in_series.ok()) << in_series.error();
  EXPECT_EQ(joined(in_series.value()), "A,B");

  // B leaves S: its own shared rows turn private, and it gets private copies of the rows the other
  // books still share.
  auto left = db.state().call(&models::project_leave_series, "B");
  ASSERT_TRUE(left.ok()) << left.error();
  EXPECT_FALSE(left.value().series_id.has_value());
  EXPECT_NE(left.value().updated_at, db.one("SELECT updated_at FROM projects WHERE id = 'A'"));

  // B: its own two characters (b1 now private) and copies of A's three, payload only, new ids.
  EXPECT_EQ(db.rows("SELECT payload, quote(series_id), quote(sort_order), quote(group_name) FROM characters "
                    "WHERE project_id = 'B' AND id NOT IN ('b1', 'b2') ORDER BY payload"),
            (std::vector<std::string>{"not json|NULL|NULL|NULL", R"({ "name" : "Abe" }|NULL|NULL|NULL)",
                                      R"({"name":"Ann"}|NULL|NULL|NULL)"}));
  // The three copies get fresh ids of 36 characters.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM characters WHERE project_id = 'B' AND length(id) = 36"), "3");
  // b1 was shared, so making it private stamps a new updated_at. b2 was already private and keeps
  // the seeded time.
  EXPECT_EQ(db.rows("SELECT id, quote(series_id), updated_at != '2020-01-01T00:00:00.000Z' FROM characters "
                    "WHERE id IN ('b1', 'b2') ORDER BY id"),
            (std::vector<std::string>{"b1|NULL|1", "b2|NULL|0"}));
  // The first book keeps its shared rows and no longer lists B's.
  EXPECT_EQ(db.rows("SELECT id FROM characters WHERE project_id = 'A' OR series_id = 'S' ORDER BY id"),
            (std::vector<std::string>{"a1", "a2", "a3"}));
  // A's characters keep their series and their timestamps; leaving touches only the leaver's rows.
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM characters WHERE project_id = 'A' AND series_id = 'S' "
                   "AND updated_at = '2020-01-01T00:00:00.000Z'"),
            "3");
  // World items from A and from the trashed C; consistency items with their references.
  EXPECT_EQ(db.rows("SELECT type, name, data, quote(series_id) FROM worldbuilding_items WHERE project_id = 'B' "
                    "ORDER BY name"),
            (std::vector<std::string>{"MAGIC_SYSTEM|Runes|{}|NULL", R"(LOCATION|Town|{"d":1}|NULL)"}));
  // Consistency copies keep their reference text. The world items above include C's, so a trashed
  // book still counts as a source for copies.
  EXPECT_EQ(db.rows("SELECT category, title, content, quote(reference), quote(series_id) FROM consistency_items "
                    "WHERE project_id = 'B' ORDER BY title"),
            (std::vector<std::string>{"RULE|No magic|none|NULL|NULL", "ITEM|Sword|sharp|'ch-1'|NULL"}));
  // Untouched: the relationship still names A's character; the other books keep the series.
  EXPECT_EQ(db.one("SELECT character_id_1 || ',' || character_id_2 FROM character_relationships"), "a1,b1");
  // Only B's series_id is cleared; C stays in S even though it is trashed.
  EXPECT_EQ(db.rows("SELECT id, quote(series_id) FROM projects ORDER BY id"),
            (std::vector<std::string>{"A|'S'", "B|NULL", "C|'S'", "D|NULL"}));
  EXPECT_EQ(joined(db.state().call(&models::project_list_in_series, "S").value()), "A");

  // Leaving is final.
  const std::vector<std::string> counts = db.rows(
      "SELECT (SELECT COUNT(*) FROM characters), (SELECT COUNT(*) FROM worldbuilding_items), "
      "(SELECT COUNT(*) FROM consistency_items)");
  // A second leave is refused before copying anything; the unchanged row counts prove no duplicate
  // copies were made.
  auto again = db.state().call(&models::project_leave_series, "B");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "Project is not part of a series");
  EXPECT_EQ(db.rows("SELECT (SELECT COUNT(*) FROM characters), (SELECT COUNT(*) FROM worldbuilding_items), "
                    "(SELECT COUNT(*) FROM consistency_items)"),
            counts);
}

TEST(Series, RefusalsAndEdgeBooks) {
  TestDatabase db;
  db.sql(kSeries);
  // D has no series, and an unknown id fails at the read. An unknown series is an empty list, not
  // an error.
  EXPECT_EQ(db.state().call(&models::project_leave_series, "D").error(), "Project is not part of a series");
  EXPECT_EQ(db.state().call(&models::project_leave_series, "nope").error(), "Query returned no rows");
  auto unknown = db.state().call(&models::project_list_in_series, "nope");
  ASSERT_TRUE(unknown.ok());
  EXPECT_TRUE(unknown.value().empty());

  // A book in the trash can leave: it gets copies of A's and B's shared rows.
  auto trashed = db.state().call(&models::project_leave_series, "C");
  // C stays trashed after leaving. It copies A's three shared characters and B's one, four in all.
  // It ends with two private world items: a copy of A's Town and its own Runes made private.
  ASSERT_TRUE(trashed.ok()) << trashed.error();
  EXPECT_TRUE(trashed.value().deleted_at.has_value());
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM characters WHERE project_id = 'C'"), "4");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM worldbuilding_items WHERE project_id = 'C' AND series_id IS NULL"), "2");

  // The last book of a series: nothing to copy, its shared rows become private.
  db.sql(
      "INSERT INTO projects (id, title, series_id) VALUES ('E', 'Solo', 'E');"
      "INSERT INTO characters (id, project_id, payload, series_id) VALUES ('e1', 'E', '{}', 'E');");
  // E is the only book in series E, so leaving has nothing to copy and only makes e1 private.
  auto solo = db.state().call(&models::project_leave_series, "E");
  ASSERT_TRUE(solo.ok()) << solo.error();
  EXPECT_EQ(db.rows("SELECT id, quote(series_id) FROM characters WHERE project_id = 'E'"),
            (std::vector<std::string>{"e1|NULL"}));
}

// A failure at any step of leaving rolls every change back.
TEST(Series, AFailedLeaveChangesNothing) {
  // Each pair names a step of leaving and a trigger that aborts it. The WHEN clauses target later
  // rows, so the failure strikes after earlier writes of the same leave have already run.
  const std::pair<const char*, const char*> failures[] = {
      {"un-sharing the own characters", "BEFORE UPDATE ON characters"},
      {"the first character copy", "BEFORE INSERT ON characters"},
      {"the second character copy", "BEFORE INSERT ON characters WHEN NEW.payload = '{ \"name\" : \"Abe\" }'"},
      {"a world item copy", "BEFORE INSERT ON worldbuilding_items WHEN NEW.name = 'Runes'"},
      {"the last consistency copy", "BEFORE INSERT ON consistency_items WHEN NEW.reference IS NOT NULL"},
      {"taking the project out", "BEFORE UPDATE OF series_id ON projects"},
  };
  // One UNION over projects, characters, world items and consistency items. Each part is tagged by
  // a letter and padded with NULLs to the projects column count, so the whole state compares as
  // one ordered list of rows.
  const std::string snapshot =
      "SELECT 'p', * FROM projects UNION ALL SELECT 'c', id, project_id, payload, series_id, updated_at, sort_order, "
      "group_name, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM characters UNION ALL "
      "SELECT 'w', id, project_id, type, name, data, series_id, updated_at, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
      "NULL, NULL, NULL, NULL FROM worldbuilding_items UNION ALL SELECT 'k', id, project_id, category, title, "
      "content, reference, series_id, updated_at, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
      "FROM consistency_items ORDER BY 1, 2";
  for (const auto& [name, when] : failures) {
    TestDatabase db;
    db.sql(kSeries);
    const auto before = db.rows(snapshot);
    // RAISE(ABORT, ...) fails the statement that fired the trigger with the text 'forced failure',
    // which the leave is expected to return unchanged.
    db.sql(std::string("CREATE TEMP TRIGGER forced ") + when + " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    auto left = db.state().call(&models::project_leave_series, "B");
    ASSERT_FALSE(left.ok()) << name;
    EXPECT_EQ(left.error(), "forced failure") << name;
    // The trigger is dropped before comparing, so the retry below can succeed.
    db.sql("DROP TRIGGER forced");
    // Equal snapshots mean every earlier write of the leave was undone, not only the failing
    // statement.
    EXPECT_EQ(db.rows(snapshot), before) << name;
    // The connection is usable and the leave succeeds once the failure is gone.
    EXPECT_TRUE(db.state().call(&models::project_leave_series, "B").ok()) << name;
  }
}

}  // namespace
}  // namespace tallowind::models
