// Orders, pairs, groups, stored JSON that does not parse, and the cascades of the story bible.
#include "story_bible_fixtures.h"

namespace tallowind::testing {
namespace {

class StoryBibleOrder : public StoryBibleTest {
 protected:
  void SetUp() override {
    StoryBibleTest::SetUp();
    project("p");
    project("q");
  }
  std::string character(const std::string& id, const std::string& in = "p") {
    sql("INSERT INTO characters (id, project_id, payload) VALUES ('" + id + "', '" + in + "', '{}')");
    return id;
  }
  std::string sort_orders(const std::string& table, const std::string& where = "1") {
    std::string out;
    auto held = db->lock();
    for (const auto& row : rows(held.value().connection(), "SELECT id || '=' || ifnull(sort_order, '-') FROM " + table +
                                                               " WHERE " + where + " ORDER BY id")) {
      out += (out.empty() ? "" : " ") + row;
    }
    return out;
  }
};

TEST_F(StoryBibleOrder, ReorderCharactersNumbersTheListInOneTransaction) {
  for (const char* id : {"a", "b", "c"}) character(id);
  character("z", "q");
  struct Case {
    const char* name;
    nlohmann::json ids;
    const char* after;
  };
  const Case cases[] = {
      {"empty list changes nothing", nlohmann::json::array(), "a=- b=- c=- z=-"},
      {"positions are the list indexes", {"c", "a", "b"}, "a=1 b=2 c=0 z=-"},
      {"the last place of a repeated id wins", {"a", "b", "a"}, "a=2 b=1 c=0 z=-"},
      {"another book's character and an unknown id", {"z", "nobody", "c"}, "a=2 b=1 c=2 z=0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("reorder_characters", {{"orderedIds", c.ids}}).body, "null") << c.name;
    EXPECT_EQ(sort_orders("characters"), c.after) << c.name;
  }
  // A failing update rolls back the ones before it.
  sql("CREATE TRIGGER refuse_b BEFORE UPDATE OF sort_order ON characters WHEN NEW.id = 'b' "
      "BEGIN SELECT RAISE(ABORT, 'b refused'); END");
  EXPECT_EQ(refused("reorder_characters", {{"orderedIds", {"c", "a", "b"}}}), "b refused");
  EXPECT_EQ(sort_orders("characters"), "a=2 b=1 c=2 z=0");
}

TEST_F(StoryBibleOrder, ReorderThemesRenumbersOnlyTheProjectsThemesAllOrNothing) {
  std::map<std::string, std::string> id;
  for (const char* name : {"A", "B", "C"}) {
    id[name] = ok("create_theme", {{"input", {{"projectId", "p"}, {"name", name}}}})["id"];
  }
  id["X"] = ok("create_theme", {{"input", {{"projectId", "q"}, {"name", "X"}}}})["id"];
  const auto names = [&](const std::string& project) {
    std::vector<std::string> out;
    for (const auto& t : ok("list_themes", {{"projectId", project}})) {
      out.push_back(t["name"].get<std::string>() + "=" + std::to_string(t["sortOrder"].get<int>()));
    }
    return out;
  };
  EXPECT_EQ(names("p"), (std::vector<std::string>{"A=0", "B=1", "C=2"}));

  EXPECT_EQ(call("reorder_themes", {{"projectId", "p"}, {"themeIds", {id["C"], id["X"], id["A"], id["B"]}}}).body,
            "null");
  EXPECT_EQ(names("p"), (std::vector<std::string>{"C=0", "A=2", "B=3"}));
  EXPECT_EQ(names("q"), (std::vector<std::string>{"X=0"}));  // another book's theme is skipped

  // Equal sort orders are listed by name; a new theme goes one past the highest.
  ok("update_theme", {{"id", id["B"]}, {"input", {{"sortOrder", 2}}}});
  ok("delete_theme", {{"id", id["C"]}});
  EXPECT_EQ(names("p"), (std::vector<std::string>{"A=2", "B=2"}));
  EXPECT_EQ(ok("create_theme", {{"input", {{"projectId", "p"}, {"name", "D"}}}})["sortOrder"], 3);

  // One failing update leaves every theme as it was.
  sql("CREATE TRIGGER refuse_d BEFORE UPDATE OF sort_order ON themes WHEN NEW.name = 'D' "
      "BEGIN SELECT RAISE(ABORT, 'D refused'); END");
  EXPECT_EQ(
      refused("reorder_themes",
              {{"projectId", "p"}, {"themeIds", {id["B"], id["A"], ok("list_themes", {{"projectId", "p"}})[2]["id"]}}}),
      "D refused");
  EXPECT_EQ(names("p"), (std::vector<std::string>{"A=2", "B=2", "D=3"}));
}

TEST_F(StoryBibleOrder, ANewSortOrderPastTheIntegerRangeStaysReadable) {
  ok("create_theme", {{"input", {{"projectId", "p"}, {"name", "last"}}}});
  sql("UPDATE themes SET sort_order = 2147483647");
  EXPECT_EQ(ok("create_theme", {{"input", {{"projectId", "p"}, {"name", "after"}}}})["sortOrder"], 2147483647);
  EXPECT_EQ(ok("list_themes", {{"projectId", "p"}}).size(), 2u);

  ok("create_timeline_event", {{"input", {{"projectId", "p"}, {"title", "last"}, {"sortOrder", 2147483647}}}});
  EXPECT_EQ(ok("create_timeline_event", {{"input", {{"projectId", "p"}, {"title", "after"}}}})["sortOrder"],
            2147483647);
  EXPECT_EQ(ok("list_timeline_events", {{"projectId", "p"}}).size(), 2u);
}

TEST_F(StoryBibleOrder, AFailingSortOrderQueryFailsTheCreate) {
  ok("create_timeline_event", {{"input", {{"projectId", "p"}, {"title", "first"}}}});
  {
    DenyRead deny(*db, "timeline_events", "sort_order");
    EXPECT_TRUE(Contains(refused("create_timeline_event", {{"input", {{"projectId", "p"}, {"title", "second"}}}}),
                         "sort_order"));
  }
  EXPECT_EQ(count("timeline_events"), "1");  // never stored at position 0 behind the writer's back
  {
    DenyRead deny(*db, "themes", "sort_order");
    EXPECT_TRUE(Contains(refused("create_theme", {{"input", {{"projectId", "p"}, {"name", "x"}}}}), "sort_order"));
  }
  EXPECT_EQ(count("themes"), "0");
}

TEST_F(StoryBibleOrder, ListsComeInTheirOrder) {
  for (const auto& [type, name] : std::vector<std::pair<std::string, std::string>>{
           {"LOCATION", "apple"}, {"LOCATION", "Zebra"}, {"CULTURE", "b"}, {"TECHNOLOGY", "a"}, {"FACTION", "c"}}) {
    ok("create_worldbuilding_item", {{"input", {{"projectId", "p"}, {"type", type}, {"name", name}}}});
  }
  std::vector<std::string> world;
  for (const auto& i : ok("list_worldbuilding_items", {{"projectId", "p"}})) world.push_back(i["name"]);
  EXPECT_EQ(world, (std::vector<std::string>{"b", "c", "Zebra", "apple", "a"}));

  for (const auto& [category, title] : std::vector<std::pair<std::string, std::string>>{
           {"RULE", "magic"}, {"RULE", "Iron"}, {"CHARACTER", "eyes"}, {"ITEM", "sword"}}) {
    ok("create_consistency_item",
       {{"input", {{"projectId", "p"}, {"category", category}, {"title", title}, {"content", "x"}}}});
  }
  std::vector<std::string> rules;
  for (const auto& i : ok("list_consistency_items", {{"projectId", "p"}})) rules.push_back(i["title"]);
  EXPECT_EQ(rules, (std::vector<std::string>{"eyes", "sword", "Iron", "magic"}));
  std::vector<std::string> by_category;
  for (const auto& i : ok("list_consistency_items_by_category", {{"projectId", "p"}, {"category", "RULE"}})) {
    by_category.push_back(i["title"]);
  }
  EXPECT_EQ(by_category, (std::vector<std::string>{"Iron", "magic"}));

  for (const auto& [title, mode, order] : std::vector<std::tuple<std::string, std::string, int>>{
           {"c", "STORY", 7}, {"a", "HISTORICAL", 1}, {"b", "STORY", 3}}) {
    ok("create_timeline_event",
       {{"input", {{"projectId", "p"}, {"title", title}, {"mode", mode}, {"sortOrder", order}}}});
  }
  std::vector<std::string> events;
  for (const auto& e : ok("list_timeline_events", {{"projectId", "p"}})) events.push_back(e["title"]);
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "c"}));
  events.clear();
  for (const auto& e : ok("list_timeline_events_by_mode", {{"projectId", "p"}, {"mode", "STORY"}})) {
    events.push_back(e["title"]);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(ok("list_timeline_events_by_mode", {{"projectId", "p"}, {"mode", "COMBINED"}}), nlohmann::json::array());

  // Characters in the order they were made.
  sql("INSERT INTO characters (id, project_id, created_at) VALUES ('late', 'p', '2026-02-01T00:00:00.000Z'), "
      "('early', 'p', '2026-01-01T00:00:00.000Z')");
  std::vector<std::string> cast;
  for (const auto& c : ok("list_characters", {{"projectId", "p"}})) cast.push_back(c["id"]);
  EXPECT_EQ(cast, (std::vector<std::string>{"early", "late"}));
}

TEST_F(StoryBibleOrder, RelationshipPairsAreStoredSmallerIdFirstOneLinkPerPair) {
  for (const char* id : {"a", "b", "c", "B"}) character(id);
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    const char* type;
    const char* outcome;  // "a|b" for the stored pair, else a fragment of the refusal
  };
  const Case cases[] = {
      {"in order", "a", "b", "FAMILY", "a|b"},
      {"swapped", "c", "a", "RIVALRY", "a|c"},
      {"upper case sorts first", "b", "B", "FRIENDSHIP", "B|b"},
      {"the same pair the other way round", "b", "a", "ROMANTIC",
       "UNIQUE constraint failed: character_relationships.character_id_1, character_relationships.character_id_2"},
      {"the same pair the same way", "a", "c", "RIVALRY", "UNIQUE constraint failed"},
      {"a character with itself", "c", "c", "FAMILY", "CHECK constraint failed"},
  };
  for (const Case& c : cases) {
    const bridge::Reply r = call(
        "create_relationship",
        {{"input", {{"projectId", "p"}, {"characterId1", c.first}, {"characterId2", c.second}, {"type", c.type}}}});
    if (r.kind == bridge::Reply::Kind::json) {
      const auto link = nlohmann::json::parse(r.body);
      EXPECT_EQ(link["characterId1"].get<std::string>() + "|" + link["characterId2"].get<std::string>(), c.outcome)
          << c.name;
      EXPECT_EQ(stored("SELECT character_id_1 || '|' || character_id_2 FROM character_relationships WHERE id = '" +
                       link["id"].get<std::string>() + "'"),
                c.outcome)
          << c.name;
    } else {
      EXPECT_TRUE(Contains(r.body, c.outcome)) << c.name;
    }
  }
  EXPECT_EQ(count("character_relationships"), "3");
  EXPECT_EQ(ok("list_character_relationships", {{"characterId", "a"}}).size(), 2u);
}

TEST_F(StoryBibleOrder, DeletingACharacterRemovesItsLinksAndClearsTimelineLinks) {
  for (const char* id : {"a", "b", "c"}) character(id);
  sql("INSERT INTO chapters (id, project_id, title) VALUES ('ch', 'p', 'One')");
  ok("create_relationship",
     {{"input", {{"projectId", "p"}, {"characterId1", "a"}, {"characterId2", "b"}, {"type", "FAMILY"}}}});
  ok("create_relationship",
     {{"input", {{"projectId", "p"}, {"characterId1", "c"}, {"characterId2", "b"}, {"type", "FAMILY"}}}});
  ok("create_relationship",
     {{"input", {{"projectId", "p"}, {"characterId1", "a"}, {"characterId2", "c"}, {"type", "FAMILY"}}}});
  const auto event =
      ok("create_timeline_event",
         {{"input", {{"projectId", "p"}, {"title", "x"}, {"linkedCharacterId", "b"}, {"linkedChapterId", "ch"}}}});
  sql("UPDATE projects SET selected_character_id = 'b' WHERE id = 'p'");

  EXPECT_EQ(call("delete_character", {{"id", "b"}}).body, "null");
  EXPECT_EQ(stored("SELECT character_id_1 || character_id_2 FROM character_relationships"), "ac");
  EXPECT_EQ(count("character_relationships"), "1");
  const auto after = ok("get_timeline_event", {{"id", event["id"]}});
  EXPECT_EQ(after["linkedCharacterId"], nullptr);
  EXPECT_EQ(after["linkedChapterId"], "ch");
  EXPECT_EQ(stored("SELECT selected_character_id FROM projects WHERE id = 'p'"), "b");

  sql("DELETE FROM chapters WHERE id = 'ch'");
  EXPECT_EQ(ok("get_timeline_event", {{"id", event["id"]}})["linkedChapterId"], nullptr);
}

TEST_F(StoryBibleOrder, ACharactersGroupIsTrimmedAndBlankClearsIt) {
  character("a");
  struct Case {
    const char* name;
    nlohmann::json args;  // besides id
    nlohmann::json group;
  };
  const Case cases[] = {
      {"spaces around", {{"groupName", "  Heroes \t"}}, "Heroes"},
      {"only spaces", {{"groupName", "   "}}, nullptr},
      {"set again", {{"groupName", "Villains"}}, "Villains"},
      {"empty text", {{"groupName", ""}}, nullptr},
      {"other Unicode space", {{"groupName", "\u3000Court\u00a0"}}, "Court"},
      {"null", {{"groupName", nullptr}}, nullptr},
      {"inner spaces stay", {{"groupName", " Old  Guard "}}, "Old  Guard"},
      {"absent", nlohmann::json::object(), nullptr},
  };
  for (const Case& c : cases) {
    nlohmann::json args = c.args;
    args["id"] = "a";
    EXPECT_EQ(ok("set_character_group", args)["groupName"], c.group) << c.name;
    EXPECT_EQ(stored("SELECT quote(group_name) FROM characters"),
              c.group.is_null() ? "NULL" : "'" + c.group.get<std::string>() + "'")
        << c.name;
  }
}

TEST_F(StoryBibleOrder, StoredJsonThatDoesNotParseIsReportedAndKept) {
  character("a");
  const auto item =
      ok("create_worldbuilding_item", {{"input", {{"projectId", "p"}, {"type", "HISTORY"}, {"name", "n"}}}});
  ok("upsert_story_compass", {{"input", {{"projectId", "p"}, {"theme", "T"}}}});
  sql("UPDATE characters SET payload = '{bad'");
  sql("UPDATE worldbuilding_items SET data = '{\"era\": '");
  sql("UPDATE story_compass SET world_rules = '[1,', character_goals = 'nope'");
  sql("UPDATE projects SET consistency_dismissals = '[\"a\", 2]' WHERE id = 'p'");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ok("list_characters", {{"projectId", "p"}})[0]["payload"], nlohmann::json::object());
  EXPECT_EQ(ok("get_worldbuilding_item", {{"id", item["id"]}})["data"], nlohmann::json::object());
  const auto compass = ok("get_story_compass", {{"projectId", "p"}});
  EXPECT_EQ(ok("get_consistency_dismissals", {{"projectId", "p"}}), nlohmann::json::array());
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(compass["worldRules"], nullptr);
  EXPECT_EQ(compass["characterGoals"], nullptr);
  EXPECT_TRUE(Contains(warnings, "[WARN] Corrupt character JSON payload (id will follow): "));
  EXPECT_TRUE(Contains(warnings, "(id a)\n"));
  EXPECT_TRUE(Contains(warnings, "[WARN] Corrupt worldbuilding JSON data (id will follow): "));
  EXPECT_TRUE(Contains(warnings, "[WARN] Corrupt compass world_rules JSON: "));
  EXPECT_TRUE(Contains(warnings, "[WARN] Corrupt compass character_goals JSON: "));
  EXPECT_TRUE(Contains(warnings, "[WARN] Corrupt consistency_dismissals JSON: "));

  // Changes that do not give the value leave the stored text for recovery.
  ok("update_worldbuilding_item", {{"id", item["id"]}, {"input", {{"name", "renamed"}}}});
  EXPECT_EQ(stored("SELECT name || ' ' || data FROM worldbuilding_items"), "renamed {\"era\": ");
  ok("upsert_story_compass", {{"input", {{"projectId", "p"}, {"theme", "U"}}}});
  EXPECT_EQ(stored("SELECT theme || ' ' || world_rules || ' ' || character_goals FROM story_compass"), "U [1, nope");
  ok("set_character_group", {{"id", "a"}, {"groupName", "g"}});
  EXPECT_EQ(stored("SELECT payload FROM characters"), "{bad");

  // Giving the value replaces it.
  EXPECT_EQ(ok("update_character", {{"id", "a"}, {"payload", {{"name", "A"}}}})["payload"],
            (nlohmann::json{{"name", "A"}}));
  EXPECT_EQ(ok("update_worldbuilding_item", {{"id", item["id"]}, {"input", {{"data", {{"era", "1"}}}}}})["data"],
            (nlohmann::json{{"era", "1"}}));
  EXPECT_EQ(ok("upsert_story_compass", {{"input", {{"projectId", "p"}, {"worldRules", {"r"}}}}})["worldRules"],
            (nlohmann::json{"r"}));
  EXPECT_EQ(stored("SELECT payload || ' ' || (SELECT data FROM worldbuilding_items) FROM characters"),
            R"({"name":"A"} {"era":"1"})");
}

TEST_F(StoryBibleOrder, PayloadsAreStoredCompactWithSortedKeysAndKeptArrays) {
  character("a");
  // The page's own key order, as it sends it.
  const bridge::Reply r =
      run("update_character",
          R"({"id":"a","payload":{"narrative":{"tags":["z","a"],"logline":"x"},"coreInfo":{"fullName":"Zoë"}}})");
  EXPECT_EQ(r.body.find(R"("payload":{"coreInfo":{"fullName":"Zoë"},"narrative":{"logline":"x","tags":["z","a"]}},)"),
            r.body.find(R"("payload")"))
      << r.body;
  EXPECT_EQ(stored("SELECT payload FROM characters"),
            R"({"coreInfo":{"fullName":"Zoë"},"narrative":{"logline":"x","tags":["z","a"]}})");
}

}  // namespace
}  // namespace tallowind::testing
