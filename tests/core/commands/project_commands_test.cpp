// The projects, series, quick idea and statistics commands as the page reaches them: through the
// core, by name, with JSON arguments.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "bridge/core.h"
#include "db/database.h"
#include "command_fixture.h"

namespace tallowind::bridge {
namespace {

using tallowind::testing::TempFolder;

using ProjectCommands = tallowind::testing::CommandTest;

// The reply gives every project field in a fixed order, with defaults for what the input left out;
// the unknown author key is dropped and author stays null. The style object comes back, and is
// stored, with its keys sorted (genre before tone) whatever order the input used. createdAt equals
// updatedAt on creation.
TEST_F(ProjectCommands, CreateAnswersTheRecordInDeclaredOrderAndStoresStyleSorted) {
  const Reply r =
      run("create_project", R"({"input":{"title":"A","style":{"tone":"x","genre":"y"},"author":"ignored"}})");
  ASSERT_EQ(r.kind, Reply::Kind::json) << r.body;
  // id and createdAt are generated, so they are read from the reply and spliced into the expected
  // text.
  const auto j = nlohmann::json::parse(r.body);
  const std::string id = j["id"], at = j["createdAt"];
  EXPECT_EQ(r.body, R"({"id":")" + id +
                        R"(","title":"A","idea":null,"style":{"genre":"y","tone":"x"},"outline":null,)"
                        R"("provider":"ollama","ollamaModel":null,"milestones":{},"author":null,"publisher":null,)"
                        R"("frontMatter":null,"acknowledgements":null,"deletedAt":null,"selectedCharacterId":null,)"
                        R"("consistencyDismissals":[],"seriesId":null,"createdAt":")" +
                        at + R"(","updatedAt":")" + at + R"("})");
  EXPECT_EQ(stored("SELECT style FROM projects"), R"({"genre":"y","tone":"x"})");
}

TEST_F(ProjectCommands, AnswersAndRefusalsThroughTheDispatcher) {
  // The seed project holds idea I, so the update row can show that an idea of null keeps the old
  // value.
  ASSERT_EQ(run("create_project", R"({"input":{"title":"seed","idea":"I"}})").kind, Reply::Kind::json);
  const std::string id = stored("SELECT id FROM projects");
  // with_id is an unclosed JSON object prefix; each use appends the remaining keys and the closing
  // brace.
  const std::string with_id = R"({"id":")" + id + R"(",)";

  struct Case {
    const char* name;
    std::string command;
    std::string body;
    bool ok;
    std::string answer;  // the whole answer, or (with `part`) a fragment of it
    bool part = false;
  };
  // Delete of an unknown id answers null and lookups by an unknown id answer [], while update,
  // restore and leave refuse with no rows. Milestones given as text must parse as JSON and come
  // back as an object. Statistics of an unknown project are all zero, and an unknown quick idea
  // type hits the table's CHECK constraint.
  const Case cases[] = {
      {"create without a title", "create_project", R"({"input":{"idea":"x"}})", false,
       "invalid args `input` for command `create_project`: missing field `title`"},
      {"create with provider null", "create_project", R"({"input":{"title":"B","provider":null}})", true,
       R"("provider":"ollama",)", true},
      {"update with idea null keeps it", "update_project", with_id + R"("input":{"idea":null,"title":"T"}})", true,
       R"("title":"T","idea":"I",)", true},
      {"update of an unknown project", "update_project", R"({"id":"nope","input":{}})", false,
       "Query returned no rows"},
      {"update with a title of the wrong type", "update_project", with_id + R"("input":{"title":5}})", false,
       "invalid args `input` for command `update_project`: invalid type: integer `5`", true},
      {"update with milestones that are not JSON", "update_project", with_id + R"("input":{"milestones":"{"}})", false,
       "milestones is not valid JSON text: ", true},
      {"update with milestones text", "update_project",
       with_id + R"("input":{"milestones":"{\"first_export\":\"t\"}"}})", true, R"("milestones":{"first_export":"t"},)",
       true},
      {"delete of an unknown project", "delete_project", R"({"id":"nope"})", true, "null"},
      {"restore of an unknown project", "restore_project", R"({"id":"nope"})", false, "Query returned no rows"},
      {"get without an id", "get_project", "{}", false, "invalid args `id` for command `get_project`: ", true},
      {"an unknown series", "list_projects_in_series", R"({"seriesId":"nope"})", true, "[]"},
      {"leave without a series", "leave_series", R"({"projectId":")" + id + R"("})", false,
       "Project is not part of a series"},
      {"leave of an unknown project", "leave_series", R"({"projectId":"nope"})", false, "Query returned no rows"},
      {"a quick idea without content", "create_quick_idea", R"({"input":{"ideaType":"scene"}})", false,
       "invalid args `input` for command `create_quick_idea`: missing field `content`"},
      {"a quick idea of an unknown type", "create_quick_idea", R"({"input":{"content":"x","ideaType":"plot"}})", false,
       "CHECK constraint failed: ", true},
      {"update of an unknown quick idea", "update_quick_idea", R"({"id":"nope","input":{"triaged":true}})", false,
       "Query returned no rows"},
      {"delete of an unknown quick idea", "delete_quick_idea", R"({"id":"nope"})", true, "null"},
      {"quick ideas of an unknown project", "list_quick_ideas_by_project", R"({"projectId":"nope"})", true, "[]"},
      {"statistics of an unknown project", "get_project_stats", R"({"projectId":"nope"})", true,
       R"({"totalWords":0,"chapterCount":0,"chaptersWithContent":0,"characterCount":0,"worldbuildingCount":0,)"
       R"("consistencyCount":0,"sceneCount":0,"relationshipCount":0,"timelineEventCount":0,"exportCount":0,)"
       R"("unresolvedNotes":0,"snapshotCount":0})"},
  };
  // kind is checked apart from the body, so a refusal answered as json, or the reverse, fails even
  // when the text matches.
  for (const Case& c : cases) {
    const Reply r = run(c.command, c.body);
    EXPECT_EQ(r.kind, c.ok ? Reply::Kind::json : Reply::Kind::error) << c.name << ": " << r.body;
    if (c.part) {
      EXPECT_NE(r.body.find(c.answer), std::string::npos) << c.name << ": " << r.body;
    } else {
      EXPECT_EQ(r.body, c.answer) << c.name;
    }
  }
}

// A quick idea defaults to no project, type general and not triaged, and the list shows the same
// record text. Deleting a project moves it to the trash: it leaves list_projects but get_project
// still returns it with deletedAt set, until restore clears that and it lists again with the same
// record.
TEST_F(ProjectCommands, QuickIdeaAndTrashRoundTrip) {
  Reply r = run("create_quick_idea", R"({"input":{"content":"x"}})");
  ASSERT_EQ(r.kind, Reply::Kind::json) << r.body;
  const auto idea = nlohmann::json::parse(r.body);
  EXPECT_EQ(r.body, R"({"id":")" + idea["id"].get<std::string>() +
                        R"(","projectId":null,"content":"x","ideaType":"general","triaged":false,"createdAt":")" +
                        idea["createdAt"].get<std::string>() + R"("})");
  EXPECT_EQ(run("list_quick_ideas").body, "[" + r.body + "]");

  r = run("create_project", R"({"input":{"title":"A"}})");
  const std::string id = nlohmann::json::parse(r.body)["id"];
  EXPECT_EQ(run("delete_project", R"({"id":")" + id + R"("})").body, "null");
  EXPECT_EQ(run("list_projects").body, "[]");
  // Only a prefix of deletedAt is matched, as the full value varies.
  EXPECT_NE(run("get_project", R"({"id":")" + id + R"("})").body.find(R"("deletedAt":"20)"), std::string::npos);
  r = run("restore_project", R"({"id":")" + id + R"("})");
  EXPECT_NE(r.body.find(R"("deletedAt":null,)"), std::string::npos) << r.body;
  EXPECT_EQ(run("list_projects").body, "[" + r.body + "]");
}

// A project asked for in the trash is stored there by the create itself: no list ever shows it
// until it is restored. `trashed` is a boolean that reads as false when absent.
TEST_F(ProjectCommands, CreateInTheTrashIsNeverListedUntilRestored) {
  struct Case {
    const char* name;
    std::string input;   // each case under a title of its own
    const char* answer;  // a fragment of the answer, or the refusal after the argument's prefix
    bool trashed;
  };
  const Case cases[] = {
      {"trashed", R"({"title":"A","trashed":true})", R"("title":"A",)", true},
      {"trashed in the array form", R"(["B",null,null,null,null,true])", R"("title":"B",)", true},
      {"not trashed", R"({"title":"C","trashed":false})", R"("deletedAt":null,)", false},
      {"array form without the flag", R"(["D",null,null,null,null])", R"("deletedAt":null,)", false},
      {"a text", R"({"title":"E","trashed":"yes"})", "invalid type: string \"yes\", expected a boolean", false},
      {"null", R"({"title":"F","trashed":null})", "invalid type: null, expected a boolean", false},
      {"a number", R"({"title":"G","trashed":1})", "invalid type: integer `1`, expected a boolean", false},
  };
  // The id is searched in list_projects' raw body, so the check does not depend on which other
  // projects are listed.
  const auto listed = [&](const std::string& id) { return run("list_projects").body.find(id) != std::string::npos; };
  for (const Case& c : cases) {
    const Reply r = run("create_project", R"({"input":)" + c.input + "}");
    // A refused input must match the whole message, the fixed argument prefix plus the case's
    // text, and skips the listing checks since nothing was made.
    if (r.kind == Reply::Kind::error) {
      EXPECT_EQ(r.body, std::string("invalid args `input` for command `create_project`: ") + c.answer) << c.name;
      continue;
    }
    ASSERT_EQ(r.kind, Reply::Kind::json) << c.name << ": " << r.body;
    EXPECT_NE(r.body.find(c.answer), std::string::npos) << c.name << ": " << r.body;
    const auto made = nlohmann::json::parse(r.body);
    const std::string id = made["id"];
    EXPECT_EQ(made["deletedAt"].is_string(), c.trashed) << c.name;
    EXPECT_EQ(listed(id), !c.trashed) << c.name;
    if (!c.trashed) continue;
    // Equal createdAt and updatedAt show that the trash mark is set by the create itself, not by a
    // later update.
    EXPECT_EQ(made["createdAt"], made["updatedAt"]) << c.name;
    const Reply restored = run("restore_project", R"({"id":")" + id + R"("})");
    EXPECT_NE(restored.body.find(R"("deletedAt":null,)"), std::string::npos) << c.name << ": " << restored.body;
    EXPECT_TRUE(listed(id)) << c.name;
  }
  // A refused input stores nothing: only the four that were read made a project.
  EXPECT_EQ(stored("SELECT COUNT(*) FROM projects"), "4");
}

// Populate fills an outline and its child rows in one command. Clone copies a project under nine
// include flags, either into the source's series or standalone.
TEST_F(ProjectCommands, TheTwoBatchesThroughTheDispatcher) {
  Reply r = run("create_project", R"({"input":{"title":"Book One","idea":"I"}})");
  const std::string id = nlohmann::json::parse(r.body)["id"];
  // flags is a bare run of key/value pairs without braces, pasted inside each clone input.
  const std::string flags =
      R"("includeOutline":true,"includeCharacters":true,"includeWorldbuilding":true,"includeConsistency":true,)"
      R"("includeRelationships":true,"includeTimeline":true,"includeCompass":true,"includeStyle":true,)"
      R"("includeChapters":true)";

  // Populate: the outline, a character, a world element and a rule; the answer's keys in order.
  r = run("populate_outline_batch",
           R"({"input":{"projectId":")" + id +
               R"(","outline":{"acts":[{"title":"One"}]},"characters":[{"name":"Nia","role":null,"x":1}],)"
               R"("worldElements":[["Keep","LOCATION",null]],"consistencyItems":[{"category":"RULE","title":"T",)"
               R"("content":"C"}]}})");
  // The answer gives three counts in a fixed key order; worldElements here uses the array form,
  // read by position.
  ASSERT_EQ(r.kind, Reply::Kind::json) << r.body;
  EXPECT_EQ(r.body, R"({"characterCount":1,"worldbuildingCount":1,"consistencyCount":1})");
  // A character is stored as one payload with every known field in sorted key order: missing ones
  // are null, and the unknown x is dropped.
  EXPECT_EQ(stored("SELECT payload FROM characters"),
            R"({"arc":null,"background":null,"motivations":null,"name":"Nia","personality":null,"role":null,)"
            R"("skills":null,"weaknesses":null})");

  // Clone with sharing: the answer holds the new project and the six counts in order.
  r = run("clone_project_batch",
           R"({"input":{"sourceId":")" + id + R"(","title":"Book Two",)" + flags + R"(,"sharedWithSeries":true}})");
  // With sharing, the project part equals get_project's answer for the new id, and the series id
  // is the source project's own id. All six counts are zero, while the outline is still copied
  // into the new project.
  ASSERT_EQ(r.kind, Reply::Kind::json) << r.body;
  const auto clone = nlohmann::ordered_json::parse(r.body);
  const std::string new_id = clone["project"]["id"];
  EXPECT_EQ(r.body, R"({"project":)" + run("get_project", R"({"id":")" + new_id + R"("})").body +
                        R"(,"characterCount":0,"worldbuildingCount":0,"consistencyCount":0,"relationshipCount":0,)"
                        R"("timelineCount":0,"chapterCount":0})");
  EXPECT_EQ(clone["project"]["seriesId"], id);
  EXPECT_EQ(clone["project"]["outline"], nlohmann::ordered_json::parse(R"({"acts":[{"title":"One"}]})"));
  EXPECT_EQ(run("list_projects_in_series", R"({"seriesId":")" + id + R"("})").body.find(new_id) != std::string::npos,
            true);

  // Without sharedWithSeries (absent reads as off) the copy is standalone and has its own rows.
  r = run("clone_project_batch", R"({"input":{"sourceId":")" + id + R"(","title":"Book Three",)" + flags + "}}");
  ASSERT_EQ(r.kind, Reply::Kind::json) << r.body;
  // The standalone copy has no series and one copy each of the character, world element and rule
  // made above.
  EXPECT_NE(r.body.find(R"("seriesId":null,)"), std::string::npos) << r.body;
  EXPECT_NE(r.body.find(R"("characterCount":1,"worldbuildingCount":1,"consistencyCount":1,)"), std::string::npos)
      << r.body;

  struct Case {
    const char* name;
    std::string command, body, answer;  // the answer's start
  };
  // Argument parsing comes before any lookup: the clone with unknown source p still fails first on
  // the missing includeOutline, and populate fails on characters before its project is looked up.
  // A null sharedWithSeries is refused, though leaving it out is allowed.
  const Case cases[] = {
      {"clone of an unknown project", "clone_project_batch",
       R"({"input":{"sourceId":"nope","title":"T",)" + flags + "}}", "Query returned no rows"},
      {"clone with sharing null", "clone_project_batch",
       R"({"input":{"sourceId":")" + id + R"(","title":"T",)" + flags + R"(,"sharedWithSeries":null}})",
       "invalid args `input` for command `clone_project_batch`: invalid type: null"},
      {"clone missing two flags", "clone_project_batch", R"({"input":{"sourceId":"p","title":"T"}})",
       "invalid args `input` for command `clone_project_batch`: missing field `includeOutline`"},
      {"populate missing all lists", "populate_outline_batch", R"({"input":{"projectId":"p","outline":{}}})",
       "invalid args `input` for command `populate_outline_batch`: missing field `characters`"},
      {"populate of an unknown project", "populate_outline_batch",
       R"({"input":{"projectId":"nope","outline":{},"characters":[],"worldElements":[],"consistencyItems":[]}})",
       "Query returned no rows"},
      {"populate with a world type outside the list", "populate_outline_batch",
       R"({"input":{"projectId":")" + id +
           R"(","outline":{},"characters":[],"worldElements":[{"name":"W","type":"MAGIC"}],"consistencyItems":[]}})",
       "CHECK constraint failed: "},
  };
  for (const Case& c : cases) {
    const Reply reply = run(c.command, c.body);
    EXPECT_EQ(reply.kind, Reply::Kind::error) << c.name << ": " << reply.body;
    // rfind with position 0 returns 0 only when the reply begins with the expected text.
    EXPECT_EQ(reply.body.rfind(c.answer, 0), 0u) << c.name << ": " << reply.body;
  }
  // The refused populate left the outline as it was.
  EXPECT_EQ(stored("SELECT outline FROM projects WHERE id = '" + id + "'"), R"({"acts":[{"title":"One"}]})");
}

TEST_F(ProjectCommands, PoisonedStateAnswersEveryCommand) {
  // A callback that throws inside with_connection passes the exception to the caller and leaves
  // the shared state poisoned for every later command.
  EXPECT_THROW(db->with_connection([](sqlite3*) -> Status { throw std::runtime_error("fault"); }), std::runtime_error);
  // Every body is well formed for its command, so the refusal can only come from the poisoned
  // state, not from argument parsing.
  const std::pair<const char*, const char*> calls[] = {
      {"list_projects", "{}"},
      {"get_project", R"({"id":"p"})"},
      {"create_project", R"({"input":{"title":"t"}})"},
      {"update_project", R"({"id":"p","input":{}})"},
      {"delete_project", R"({"id":"p"})"},
      {"restore_project", R"({"id":"p"})"},
      {"list_projects_in_series", R"({"seriesId":"s"})"},
      {"leave_series", R"({"projectId":"p"})"},
      {"list_quick_ideas", "{}"},
      {"list_quick_ideas_by_project", R"({"projectId":"p"})"},
      {"create_quick_idea", R"({"input":{"content":"c"}})"},
      {"update_quick_idea", R"({"id":"q","input":{}})"},
      {"delete_quick_idea", R"({"id":"q"})"},
      {"get_project_stats", R"({"projectId":"p"})"},
      {"clone_project_batch",
       R"({"input":{"sourceId":"p","title":"t","includeOutline":true,"includeCharacters":true,)"
       R"("includeWorldbuilding":true,"includeConsistency":true,"includeRelationships":true,"includeTimeline":true,)"
       R"("includeCompass":true,"includeStyle":true,"includeChapters":true}})"},
      {"populate_outline_batch",
       R"({"input":{"projectId":"p","outline":{},"characters":[],"worldElements":[],"consistencyItems":[]}})"},
  };
  for (const auto& [name, body] : calls) {
    const Reply r = run(name, body);
    EXPECT_EQ(r.kind, Reply::Kind::error) << name;
    EXPECT_EQ(r.body, "poisoned lock: another task failed inside") << name;
  }
}

}  // namespace
}  // namespace tallowind::bridge
