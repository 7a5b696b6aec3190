// The story bible's records through the command table: what a create fills in, how an update merges
// over the stored row, and the refusals the database gives.
#include "story_bible_fixtures.h"

namespace tallowind::testing {
namespace {

// Replaces the placeholders "$P", "$A" and "$B" anywhere in a JSON value.
nlohmann::json fill(nlohmann::json value, const std::map<std::string, std::string>& with) {
  if (value.is_string()) {
    auto it = with.find(value.get<std::string>());
    return it == with.end() ? value : nlohmann::json(it->second);
  }
  if (value.is_structured()) {
    for (auto& item : value) item = fill(item, with);
  }
  return value;
}

// Every key of `expected` has that value in `record`.
void expect_fields(const nlohmann::json& record, const nlohmann::json& expected, const std::string& name) {
  for (const auto& [key, value] : expected.items()) {
    EXPECT_EQ(record.value(key, nlohmann::json("<missing>")), value) << name << ": " << key << " in " << record.dump();
  }
}

class StoryBibleRecords : public StoryBibleTest {
 protected:
  void SetUp() override {
    StoryBibleTest::SetUp();
    project("p");
    // Fixed ids, so that the pair order is known: "c-a" < "c-b".
    sql("INSERT INTO characters (id, project_id, payload) VALUES ('c-a', 'p', '{}'), ('c-b', 'p', '{}')");
  }
};

TEST_F(StoryBibleRecords, CreateFillsItsDefaults) {
  struct Case {
    const char* name;
    const char* command;
    nlohmann::json input;
    nlohmann::json expected;
  };
  // Run in order: the sort orders count the rows made before.
  const Case cases[] = {
      {"character object payload",
       "create_character",
       {{"projectId", "p"}, {"payload", {{"b", 1}, {"a", {3, 1}}}}},
       {{"projectId", "p"},
        {"payload", {{"a", {3, 1}}, {"b", 1}}},
        {"seriesId", nullptr},
        {"sortOrder", nullptr},
        {"groupName", nullptr}}},
      {"character text payload", "create_character", {{"projectId", "p"}, {"payload", "txt"}}, {{"payload", "txt"}}},
      {"character null payload",
       "create_character",
       {{"projectId", "p"}, {"payload", nullptr}},
       {{"payload", nullptr}}},
      {"relationship pair ordered",
       "create_relationship",
       {{"projectId", "p"}, {"characterId1", "c-b"}, {"characterId2", "c-a"}, {"type", "MENTOR_STUDENT"}},
       {{"characterId1", "c-a"},
        {"characterId2", "c-b"},
        {"type", "MENTOR_STUDENT"},
        {"description", nullptr},
        {"dynamics", nullptr},
        {"history", nullptr}}},
      {"world item without data",
       "create_worldbuilding_item",
       {{"projectId", "p"}, {"type", "CULTURE"}, {"name", "x"}},
       {{"data", nlohmann::json::object()}, {"seriesId", nullptr}}},
      {"world item with null data",
       "create_worldbuilding_item",
       {{"projectId", "p"}, {"type", "CULTURE"}, {"name", "y"}, {"data", nullptr}},
       {{"data", nlohmann::json::object()}}},
      {"world item with data",
       "create_worldbuilding_item",
       {{"projectId", "p"}, {"type", "LOCATION"}, {"name", "z"}, {"data", {{"description", "d"}, {"climate", "wet"}}}},
       {{"data", {{"climate", "wet"}, {"description", "d"}}}}},
      {"first event",
       "create_timeline_event",
       {{"projectId", "p"}, {"title", "Dawn"}},
       {{"mode", "STORY"},
        {"sortOrder", 0},
        {"description", nullptr},
        {"eventDate", nullptr},
        {"linkedChapterId", nullptr},
        {"linkedCharacterId", nullptr}}},
      {"next event of another mode",
       "create_timeline_event",
       {{"projectId", "p"}, {"title", "Old war"}, {"mode", "HISTORICAL"}},
       {{"mode", "HISTORICAL"}, {"sortOrder", 1}}},
      {"event with its own sort order",
       "create_timeline_event",
       {{"projectId", "p"}, {"title", "x"}, {"sortOrder", 5}},
       {{"sortOrder", 5}}},
      {"event after it", "create_timeline_event", {{"projectId", "p"}, {"title", "y"}}, {{"sortOrder", 6}}},
      {"event with empty links",
       "create_timeline_event",
       {{"projectId", "p"}, {"title", "z"}, {"linkedChapterId", ""}, {"linkedCharacterId", ""}, {"description", ""}},
       {{"linkedChapterId", nullptr}, {"linkedCharacterId", nullptr}, {"description", ""}}},
      {"event linked to a character",
       "create_timeline_event",
       {{"projectId", "p"}, {"title", "w"}, {"linkedCharacterId", "c-a"}},
       {{"linkedCharacterId", "c-a"}}},
      {"consistency item",
       "create_consistency_item",
       {{"projectId", "p"}, {"category", "RULE"}, {"title", ""}, {"content", ""}},
       {{"title", ""}, {"reference", nullptr}, {"seriesId", nullptr}}},
      {"first theme",
       "create_theme",
       {{"projectId", "p"}, {"name", "Loss"}},
       {{"color", "#6366f1"}, {"sortOrder", 0}, {"description", nullptr}}},
      {"second theme",
       "create_theme",
       {{"projectId", "p"}, {"name", "Hope"}, {"color", "#ef4444"}},
       {{"color", "#ef4444"}, {"sortOrder", 1}}},
      {"compass",
       "upsert_story_compass",
       {{"projectId", "p"}, {"theme", "Power"}},
       {{"theme", "Power"}, {"centralConflict", nullptr}, {"worldRules", nullptr}, {"characterGoals", nullptr}}},
  };
  for (const Case& c : cases) {
    const auto record = ok(c.command, {{"input", c.input}});
    expect_fields(record, c.expected, c.name);
    EXPECT_EQ(record["id"].get<std::string>().size(), 36u) << c.name;
    EXPECT_EQ(record["createdAt"], record["updatedAt"]) << c.name;
  }
  // The answer's keys are the record's, in declared order.
  EXPECT_EQ(call("list_themes", {{"projectId", "p"}}).body.rfind(R"([{"id":")", 0), 0u);
  const auto events = ok("list_timeline_events", {{"projectId", "p"}});
  const auto event = nlohmann::ordered_json::parse(call("get_timeline_event", {{"id", events[0]["id"]}}).body);
  std::vector<std::string> keys;
  for (const auto& [k, v] : event.items()) keys.push_back(k);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "projectId", "title", "description", "eventDate", "mode", "linkedChapterId",
                                      "linkedCharacterId", "sortOrder", "createdAt", "updatedAt"}));
}

TEST_F(StoryBibleRecords, UpdateMergesOverTheStoredRow) {
  struct Case {
    const char* name;
    const char* create;
    nlohmann::json input;
    const char* update;
    nlohmann::json changes;  // the update's arguments besides `id`
    nlohmann::json expected;
  };
  const Case cases[] = {
      {"character payload replaced whole",
       "create_character",
       {{"projectId", "$P"}, {"payload", {{"a", 1}, {"b", 2}}}},
       "update_character",
       {{"payload", {{"c", 3}}}},
       {{"payload", {{"c", 3}}}}},
      {"character payload to a number",
       "create_character",
       {{"projectId", "$P"}, {"payload", {{"a", 1}}}},
       "update_character",
       {{"payload", 5}},
       {{"payload", 5}}},
      {"relationship type only",
       "create_relationship",
       {{"projectId", "$P"},
        {"characterId1", "$A"},
        {"characterId2", "$B"},
        {"type", "FAMILY"},
        {"description", "d"},
        {"dynamics", "y"},
        {"history", "h"}},
       "update_relationship",
       {{"input", {{"type", "RIVALRY"}}}},
       {{"type", "RIVALRY"}, {"description", "d"}, {"dynamics", "y"}, {"history", "h"}}},
      {"relationship null keeps, empty text empties",
       "create_relationship",
       {{"projectId", "$P"},
        {"characterId1", "$A"},
        {"characterId2", "$B"},
        {"type", "FAMILY"},
        {"description", "d"},
        {"dynamics", "y"}},
       "update_relationship",
       {{"input", {{"description", nullptr}, {"dynamics", ""}}}},
       {{"type", "FAMILY"}, {"description", "d"}, {"dynamics", ""}, {"history", nullptr}}},
      {"world item name only",
       "create_worldbuilding_item",
       {{"projectId", "$P"}, {"type", "FACTION"}, {"name", "Old"}, {"data", {{"leader", "Q"}}}},
       "update_worldbuilding_item",
       {{"input", {{"name", "New"}}}},
       {{"type", "FACTION"}, {"name", "New"}, {"data", {{"leader", "Q"}}}}},
      {"world item data replaced whole",
       "create_worldbuilding_item",
       {{"projectId", "$P"}, {"type", "FACTION"}, {"name", "Old"}, {"data", {{"leader", "Q"}}}},
       "update_worldbuilding_item",
       {{"input", {{"data", {{"goals", "G"}}}}}},
       {{"name", "Old"}, {"data", {{"goals", "G"}}}}},
      {"event title only keeps links",
       "create_timeline_event",
       {{"projectId", "$P"},
        {"title", "a"},
        {"description", "d"},
        {"eventDate", "1142"},
        {"linkedCharacterId", "$A"},
        {"mode", "COMBINED"},
        {"sortOrder", 4}},
       "update_timeline_event",
       {{"input", {{"title", "b"}, {"linkedCharacterId", nullptr}}}},
       {{"title", "b"},
        {"description", "d"},
        {"eventDate", "1142"},
        {"linkedCharacterId", "$A"},
        {"mode", "COMBINED"},
        {"sortOrder", 4}}},
      {"event empty texts and an empty link",
       "create_timeline_event",
       {{"projectId", "$P"}, {"title", "a"}, {"description", "d"}, {"linkedCharacterId", "$A"}},
       "update_timeline_event",
       {{"input", {{"description", ""}, {"eventDate", ""}, {"linkedCharacterId", ""}}}},
       {{"title", "a"}, {"description", ""}, {"eventDate", ""}, {"linkedCharacterId", nullptr}}},
      {"consistency title only",
       "create_consistency_item",
       {{"projectId", "$P"}, {"category", "ITEM"}, {"title", "t"}, {"content", "c"}, {"reference", "ch 1"}},
       "update_consistency_item",
       {{"input", {{"title", "u"}, {"reference", nullptr}}}},
       {{"category", "ITEM"}, {"title", "u"}, {"content", "c"}, {"reference", "ch 1"}}},
      {"consistency reference emptied",
       "create_consistency_item",
       {{"projectId", "$P"}, {"category", "ITEM"}, {"title", "t"}, {"content", "c"}, {"reference", "ch 1"}},
       "update_consistency_item",
       {{"input", {{"reference", ""}}}},
       {{"title", "t"}, {"reference", ""}}},
      {"theme name only",
       "create_theme",
       {{"projectId", "$P"}, {"name", "a"}, {"description", "d"}, {"color", "#000"}},
       "update_theme",
       {{"input", {{"name", "b"}, {"description", nullptr}}}},
       {{"name", "b"}, {"description", "d"}, {"color", "#000"}, {"sortOrder", 0}}},
      {"theme sort order",
       "create_theme",
       {{"projectId", "$P"}, {"name", "a"}},
       "update_theme",
       {{"input", {{"sortOrder", -3}}}},
       {{"name", "a"}, {"sortOrder", -3}}},
      {"compass keeps what is not given",
       "upsert_story_compass",
       {{"projectId", "$P"}, {"theme", "T"}, {"worldRules", {"r1", "r2"}}, {"characterGoals", {{"Zed", "z"}}}},
       "upsert_story_compass",
       {{"input", {{"projectId", "$P"}, {"centralConflict", "C"}, {"worldRules", nullptr}}}},
       {{"theme", "T"}, {"centralConflict", "C"}, {"worldRules", {"r1", "r2"}}, {"characterGoals", {{"Zed", "z"}}}}},
      {"compass goals by name in byte order",
       "upsert_story_compass",
       {{"projectId", "$P"}},
       "upsert_story_compass",
       {{"input", {{"projectId", "$P"}, {"characterGoals", {{"Zed", "1"}, {"anna", "2"}, {"Bob", "3"}}}}}},
       {{"theme", nullptr}, {"characterGoals", {{"Bob", "3"}, {"Zed", "1"}, {"anna", "2"}}}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case in a book of its own, with two characters of its own.
    const std::string p = "m" + std::to_string(n++);
    project(p);
    const std::string a = ok("create_character", {{"input", {{"projectId", p}, {"payload", {{"name", "A"}}}}}})["id"];
    const std::string b = ok("create_character", {{"input", {{"projectId", p}, {"payload", {{"name", "B"}}}}}})["id"];
    const std::map<std::string, std::string> with{{"$P", p}, {"$A", a}, {"$B", b}};
    const auto created = ok(c.create, {{"input", fill(c.input, with)}});
    nlohmann::json args = fill(c.changes, with);
    if (std::string(c.update) != "upsert_story_compass") args["id"] = created["id"];
    const auto updated = ok(c.update, args);
    expect_fields(updated, fill(c.expected, with), c.name);
    EXPECT_EQ(updated["id"], created["id"]) << c.name;
    EXPECT_EQ(updated["createdAt"], created["createdAt"]) << c.name;
    EXPECT_GE(updated["updatedAt"].get<std::string>(), created["updatedAt"].get<std::string>()) << c.name;
  }
  EXPECT_EQ(count("story_compass"), "2");  // every later upsert of a book updates its one row
}

TEST_F(StoryBibleRecords, TheDatabaseRefusesAndNothingIsStored) {
  struct Case {
    const char* name;
    const char* command;
    nlohmann::json args;
    const char* error_has;
    const char* table;  // whose row count must not change
  };
  const Case cases[] = {
      {"unknown project",
       "create_character",
       {{"input", {{"projectId", "nope"}, {"payload", {}}}}},
       "FOREIGN KEY constraint failed",
       "characters"},
      {"link with itself",
       "create_relationship",
       {{"input", {{"projectId", "p"}, {"characterId1", "c-a"}, {"characterId2", "c-a"}, {"type", "FAMILY"}}}},
       "CHECK constraint failed",
       "character_relationships"},
      {"unknown relationship type",
       "create_relationship",
       {{"input", {{"projectId", "p"}, {"characterId1", "c-a"}, {"characterId2", "c-b"}, {"type", "ENEMY"}}}},
       "CHECK constraint failed",
       "character_relationships"},
      {"unknown character",
       "create_relationship",
       {{"input", {{"projectId", "p"}, {"characterId1", "c-a"}, {"characterId2", "c-z"}, {"type", "FAMILY"}}}},
       "FOREIGN KEY constraint failed",
       "character_relationships"},
      {"unknown world type",
       "create_worldbuilding_item",
       {{"input", {{"projectId", "p"}, {"type", "PLANET"}, {"name", "x"}}}},
       "CHECK constraint failed",
       "worldbuilding_items"},
      {"unknown mode",
       "create_timeline_event",
       {{"input", {{"projectId", "p"}, {"title", "x"}, {"mode", "NOPE"}}}},
       "CHECK constraint failed",
       "timeline_events"},
      {"unknown chapter link",
       "create_timeline_event",
       {{"input", {{"projectId", "p"}, {"title", "x"}, {"linkedChapterId", "ch"}}}},
       "FOREIGN KEY constraint failed",
       "timeline_events"},
      {"unknown category",
       "create_consistency_item",
       {{"input", {{"projectId", "p"}, {"category", "MOOD"}, {"title", "x"}, {"content", "y"}}}},
       "CHECK constraint failed",
       "consistency_items"},
      {"compass of an unknown project",
       "upsert_story_compass",
       {{"input", {{"projectId", "nope"}}}},
       "FOREIGN KEY constraint failed",
       "story_compass"},
      {"theme of an unknown project",
       "create_theme",
       {{"input", {{"projectId", "nope"}, {"name", "x"}}}},
       "FOREIGN KEY constraint failed",
       "themes"},
      {"get character", "get_character", {{"id", "x"}}, "Query returned no rows", "characters"},
      {"update character", "update_character", {{"id", "x"}, {"payload", {}}}, "Query returned no rows", "characters"},
      {"group of no character",
       "set_character_group",
       {{"id", "x"}, {"groupName", "g"}},
       "Query returned no rows",
       "characters"},
      {"update relationship",
       "update_relationship",
       {{"id", "x"}, {"input", nlohmann::json::object()}},
       "Query returned no rows",
       "character_relationships"},
      {"get world item", "get_worldbuilding_item", {{"id", "x"}}, "Query returned no rows", "worldbuilding_items"},
      {"update world item",
       "update_worldbuilding_item",
       {{"id", "x"}, {"input", {{"name", "n"}}}},
       "Query returned no rows",
       "worldbuilding_items"},
      {"get event", "get_timeline_event", {{"id", "x"}}, "Query returned no rows", "timeline_events"},
      {"update event",
       "update_timeline_event",
       {{"id", "x"}, {"input", nlohmann::json::object()}},
       "Query returned no rows",
       "timeline_events"},
      {"get consistency item", "get_consistency_item", {{"id", "x"}}, "Query returned no rows", "consistency_items"},
      {"update consistency item",
       "update_consistency_item",
       {{"id", "x"}, {"input", nlohmann::json::object()}},
       "Query returned no rows",
       "consistency_items"},
      {"update theme", "update_theme", {{"id", "x"}, {"input", {{"name", "n"}}}}, "Query returned no rows", "themes"},
      {"dismissals of no project",
       "get_consistency_dismissals",
       {{"projectId", "x"}},
       "Query returned no rows",
       "projects"},
      {"record without its required key",
       "create_character",
       {{"input", {{"projectId", "p"}}}},
       "invalid args `input` for command `create_character`: missing field `payload`",
       "characters"},
  };
  for (const Case& c : cases) {
    const std::string before = count(c.table);
    EXPECT_NE(refused(c.command, c.args).find(c.error_has), std::string::npos) << c.name;
    EXPECT_EQ(count(c.table), before) << c.name;
  }
  // Deletes answer null whether or not a row matched.
  for (const char* command : {"delete_character", "delete_relationship", "delete_worldbuilding_item",
                              "delete_timeline_event", "delete_consistency_item", "delete_theme"}) {
    EXPECT_EQ(call(command, {{"id", "x"}}).body, "null") << command;
  }
  EXPECT_EQ(call("delete_story_compass", {{"projectId", "x"}}).body, "null");
  EXPECT_EQ(call("get_story_compass", {{"projectId", "p"}}).body, "null");
}

TEST_F(StoryBibleRecords, EveryCommandAnswersAPoisonedLockWithItsText) {
  const char* const names[] = {"list_characters",
                               "get_character",
                               "create_character",
                               "update_character",
                               "delete_character",
                               "reorder_characters",
                               "set_character_group",
                               "list_relationships",
                               "list_character_relationships",
                               "create_relationship",
                               "update_relationship",
                               "delete_relationship",
                               "list_worldbuilding_items",
                               "list_worldbuilding_items_by_type",
                               "get_worldbuilding_item",
                               "create_worldbuilding_item",
                               "update_worldbuilding_item",
                               "delete_worldbuilding_item",
                               "list_timeline_events",
                               "list_timeline_events_by_mode",
                               "get_timeline_event",
                               "create_timeline_event",
                               "update_timeline_event",
                               "delete_timeline_event",
                               "list_consistency_items",
                               "list_consistency_items_by_category",
                               "get_consistency_item",
                               "create_consistency_item",
                               "update_consistency_item",
                               "delete_consistency_item",
                               "get_consistency_dismissals",
                               "update_consistency_dismissals",
                               "get_story_compass",
                               "upsert_story_compass",
                               "delete_story_compass",
                               "list_themes",
                               "create_theme",
                               "update_theme",
                               "delete_theme",
                               "reorder_themes"};
  // One argument object that every one of them can read: each reaches its body.
  const nlohmann::json args = {{"id", "x"},
                               {"projectId", "p"},
                               {"characterId", "c"},
                               {"itemType", "LOCATION"},
                               {"mode", "STORY"},
                               {"category", "RULE"},
                               {"payload", {}},
                               {"orderedIds", {"x"}},
                               {"themeIds", {"x"}},
                               {"groupName", "g"},
                               {"input",
                                {{"projectId", "p"},
                                 {"payload", {}},
                                 {"characterId1", "c-a"},
                                 {"characterId2", "c-b"},
                                 {"type", "FAMILY"},
                                 {"name", "n"},
                                 {"title", "t"},
                                 {"category", "RULE"},
                                 {"content", "c"}}}};
  EXPECT_THROW(db->with_connection([](sqlite3*) -> Status { throw std::runtime_error("fault"); }), std::runtime_error);
  for (const char* name : names) EXPECT_EQ(refused(name, args), "poisoned lock: another task failed inside") << name;
  EXPECT_EQ(std::size(names), 40u);
}

}  // namespace
}  // namespace tallowind::testing
