// Bad input never ends the program: numbers outside the double range, JSON nested past the bound,
// invalid UTF-8, huge strings and another book's ids, sent to every command of the table. Each
// call is answered once, with a normal answer or a short, valid UTF-8 text, and the database stays
// sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/command_decls.h"
#include "common/json_text.h"
#include "common/utf8.h"
#include "story_bible_fixtures.h"

namespace tallowind::testing {
namespace {

using nlohmann::json;

// No refusal text needs more: a value is quoted 100 characters at most.
constexpr std::size_t kMaxErrorBytes = 1024;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A value of the right kind for an argument, so that the argument after it is reached.
std::string good_value(const bridge::ArgDecl& arg) {
  using bridge::ArgKind;
  switch (arg.kind) {
    case ArgKind::text:
    case ArgKind::opt_text:
      return "\"p2\"";
    case ArgKind::i32:
    case ArgKind::opt_u64:
      return "0";
    case ArgKind::boolean:
      return "true";
    case ArgKind::text_list:
    case ArgKind::opt_text_list:
      return "[\"p2\"]";
    case ArgKind::json:
    case ArgKind::record:
      return "{}";
    case ArgKind::channel:
      return "\"__CHANNEL__:c1\"";
  }
  return "null";
}

class BadInput : public StoryBibleTest {
 protected:
  void SetUp() override {
    StoryBibleTest::SetUp();
    project("p1", "s");
    project("p2");
    sql("INSERT INTO characters (id, project_id, payload) VALUES ('c1', 'p1', '{}'), ('c2', 'p2', '{}')");
    sql("INSERT INTO chapters (id, project_id, title) VALUES ('h1', 'p1', 'One'), ('h2', 'p2', 'Two')");
  }

  // Sends one body and checks the answer; `what` names the case in failures.
  void send(std::string_view name, const std::string& body, const std::string& what) {
    const bridge::Reply r = run(std::string(name), body);
    if (r.kind == bridge::Reply::Kind::bytes) return;
    EXPECT_FALSE(utf8_error(r.body).has_value()) << name << ", " << what << ": answer is not UTF-8";
    if (r.kind == bridge::Reply::Kind::error) {
      EXPECT_LE(r.body.size(), kMaxErrorBytes) << name << ", " << what << ": " << r.body.substr(0, 300);
    }
  }

  void expect_sound_database() {
    EXPECT_EQ(stored("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(stored("PRAGMA foreign_key_check"), "<no row>");
  }
};

// A JSON string of `count` copies of `unit`.
std::string json_string(std::size_t count, std::string_view unit) {
  std::string s = "\"";
  s.reserve(count * unit.size() + 2);
  for (std::size_t i = 0; i < count; ++i) s += unit;
  return s + "\"";
}

TEST_F(BadInput, EveryCommandAnswersEveryBadBodyWithAShortValidText) {
  // Long enough that any text echoing it whole fails the length check; the 5 MB strings go to one
  // argument of each kind below, since every command reads its arguments with the same readers.
  const std::string huge = json_string(200'000, "a");
  const std::string huge_wide = json_string(100'000, "\xC3\xA9");  // "é", two bytes each
  struct Value {
    const char* name;
    std::string text;  // JSON text as sent (not necessarily valid)
  };
  const std::vector<Value> values = {
      {"number past the double range", "1e400"},
      {"negative number past the range", "-1e400"},
      {"array past the nesting bound", nested(kMaxJsonDepth + 1)},
      {"array 50,000 deep", nested(50'000)},
      {"object past the bound", std::string(600, '{') + std::string(600, '}')},
      {"array at the bound", nested(kMaxJsonDepth - 2)},
      {"invalid UTF-8 in a string", "\"\xFF\xFE\xC3\""},
      {"raw invalid UTF-8", "\xFF"},
      {"200 KB string", huge},
      {"200 KB string of two-byte characters", huge_wide},
      {"another book's id", "\"p2\""},
      {"another book's id list", "[\"c2\", \"h2\"]"},
      {"huge integer", "123456789012345678901234567890"},
      {"record of the wrong shape", "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20]"},
  };
  const std::vector<Value> bodies = {
      {"body past the double range", "1e400"},
      {"body 50,000 deep, unclosed", std::string(50'000, '[')},
      {"body with invalid UTF-8", "{\"id\":\"\xFF\"}"},
      {"body of raw bytes", std::string("\x00\xFF\x80", 3)},
      {"body that is a 200 KB string", huge},
  };
  // No value below is an address on this computer, so the AI proxy commands send nothing.
  std::size_t commands = 0;
  for (const bridge::CommandDecl& decl : bridge::kCommandDecls) {
    ++commands;
    for (const Value& body : bodies) send(decl.name, body.text, body.name);
    // Each argument in turn takes the bad value, the ones before it a good one.
    for (std::size_t bad = 0; bad < decl.args.size(); ++bad) {
      for (const Value& value : values) {
        std::string body = "{";
        for (std::size_t i = 0; i <= bad; ++i) {
          if (i > 0) body += ",";
          body += "\"" + std::string(decl.args[i].key) + "\":" + (i == bad ? value.text : good_value(decl.args[i]));
        }
        body += "}";
        send(decl.name, body, std::string(decl.args[bad].key) + " = " + value.name);
      }
    }
  }
  EXPECT_EQ(commands, bridge::kCommandDecls.size());
  expect_sound_database();
}

TEST_F(BadInput, FiveMegabyteStringsInEveryKindOfArgument) {
  const std::string five_mb = json_string(5'000'000, "a");
  const std::string five_mb_wide = json_string(2'500'000, "\xC3\xA9");
  struct Case {
    const char* command;
    std::string before;  // the arguments before the huge one, as JSON members with a trailing comma
    const char* key;
  };
  const Case cases[] = {
      {"get_project", "", "id"},                                  // text
      {"move_chapter", R"("id":"h1","newParentId":null,)", "sortOrder"},  // i32
      {"toggle_collapsed", R"("id":"h1",)", "collapsed"},          // boolean
      {"reorder_characters", "", "orderedIds"},                    // list of text
      {"update_character", R"("id":"c1",)", "payload"},            // JSON (a huge value is a value)
      {"update_settings", "", "updates"},                          // record
      {"create_theme", "", "input"},                               // record
      {"update_consistency_dismissals", R"("projectId":"p1",)", "add"},  // optional list
      {"import_font", "", "sourcePath"},                           // a path
      {"get_custom_font_data", "", "fileName"},                    // a file name
  };
  for (const Case& c : cases) {
    for (const std::string* value : {&five_mb, &five_mb_wide}) {
      send(c.command, "{" + c.before + "\"" + c.key + "\":" + *value + "}", std::string(c.key) + " = 5 MB string");
    }
  }
  send("get_project", five_mb, "body that is a 5 MB string");
  send("get_project", five_mb.substr(0, five_mb.size() - 1) + "\xFF\"", "body that is a 5 MB string ending badly");
  expect_sound_database();
}

TEST_F(BadInput, DeepValuesAreRefusedBeforeAnythingIsStored) {
  const std::string deep_array = nested(5'000);
  const std::string deep_object = std::string(5'000, '{') + std::string(5'000, '}');
  struct Case {
    const char* name;
    const char* command;
    std::string body;
    std::string error;
  };
  const std::string too_deep = json_too_deep_text();
  const Case cases[] = {
      {"character payload", "update_character", R"({"id":"c1","payload":)" + deep_array + "}",
       "invalid args `id` for command `update_character`: " + too_deep},
      {"project style", "update_project", R"({"id":"p1","input":{"style":)" + deep_array + "}}",
       "invalid args `id` for command `update_project`: " + too_deep},
      {"project outline", "update_project", R"({"id":"p1","input":{"outline":{"a":)" + deep_object + "}}}",
       "invalid args `id` for command `update_project`: " + too_deep},
      {"project milestones given as text", "update_project",
       R"({"id":"p1","input":{"milestones":")" + deep_array + "\"}}",
       "milestones is not valid JSON text: " + too_deep},
      {"new character payload", "create_character", R"({"input":{"projectId":"p1","payload":)" + deep_array + "}}",
       "invalid args `input` for command `create_character`: " + too_deep},
  };
  for (const Case& c : cases) {
    const std::string before = stored("SELECT payload FROM characters WHERE id = 'c1'") + "|" +
                               stored("SELECT style, outline, milestones, updated_at FROM projects WHERE id = 'p1'") +
                               "|" + count("characters");
    const bridge::Reply r = run(c.command, c.body);
    EXPECT_EQ(r.kind, bridge::Reply::Kind::error) << c.name;
    EXPECT_EQ(r.body, c.error) << c.name;
    EXPECT_EQ(stored("SELECT payload FROM characters WHERE id = 'c1'") + "|" +
                  stored("SELECT style, outline, milestones, updated_at FROM projects WHERE id = 'p1'") + "|" +
                  count("characters"),
              before)
        << c.name;
  }
}

TEST_F(BadInput, ARowStoredTooDeepReadsAsCorruptAndNeverEndsAList) {
  // A database moved in or restored may hold such a value; the lists read it as corrupt JSON.
  const std::string deep = nested(50'000);
  sql("INSERT INTO worldbuilding_items (id, project_id, type, name, data) VALUES ('w1', 'p1', 'LOCATION', 'W', '" + deep +
      "')");
  sql("INSERT INTO story_compass (id, project_id, world_rules, character_goals) VALUES ('s1', 'p1', '" + deep +
      "', '" + deep + "')");
  sql("UPDATE characters SET payload = '" + deep + "' WHERE id = 'c1'");
  sql("UPDATE projects SET style = '" + deep + "', outline = '" + deep + "', milestones = '" + deep +
      "', consistency_dismissals = '" + deep + "' WHERE id = 'p1'");
  sql("UPDATE chapters SET scene_ref = '" + deep + "' WHERE id = 'h1'");
  struct Case {
    const char* command;
    json args;
    const char* key;      // the field that held the deep value
    json reads_as;        // what it reads as
  };
  const Case cases[] = {
      {"list_characters", {{"projectId", "p1"}}, "payload", json::object()},
      {"list_projects", json::object(), "style", nullptr},
      {"list_projects", json::object(), "outline", nullptr},
      {"list_projects", json::object(), "milestones", nullptr},
      {"list_projects", json::object(), "consistencyDismissals", json::array()},
      {"list_chapters", {{"projectId", "p1"}}, "sceneRef", nullptr},
      {"list_worldbuilding_items", {{"projectId", "p1"}}, "data", json::object()},
  };
  for (const Case& c : cases) {
    const json list = ok(c.command, c.args);
    ASSERT_TRUE(list.is_array()) << c.command;
    bool found = false;
    for (const json& row : list) {
      if (row.value("projectId", row.value("id", "")) != "p1") continue;
      found = true;
      EXPECT_EQ(row.at(c.key), c.reads_as) << c.command << " " << c.key;
    }
    EXPECT_TRUE(found) << c.command;
  }
  const json compass = ok("get_story_compass", {{"projectId", "p1"}});
  EXPECT_EQ(compass["worldRules"], nullptr);
  EXPECT_EQ(ok("get_project_stats", {{"projectId", "p1"}}).is_object(), true);
  // The book can still be cloned: the copy carries nothing of the deep values.
  json input = {{"sourceId", "p1"}, {"title", "Copy"}};
  for (const char* part : {"includeOutline", "includeCharacters", "includeWorldbuilding", "includeConsistency",
                           "includeRelationships", "includeTimeline", "includeCompass", "includeStyle",
                           "includeChapters"}) {
    input[part] = true;
  }
  const json clone = ok("clone_project_batch", {{"input", input}});
  EXPECT_TRUE(clone.is_object());
  expect_sound_database();
}

}  // namespace
}  // namespace tallowind::testing
