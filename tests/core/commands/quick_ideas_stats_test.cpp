// Quick ideas and project statistics on real database files.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "models/quick_idea.h"
#include "commands/stats_commands.h"
#include "storage_fixtures.h"

namespace tallowind::commands {
namespace {

using tallowind::testing::TestDatabase;

// Joins the contents in list order with commas, so a whole ordering can be checked as one string:
// ideas with contents A then B give "A,B", and an empty list gives "".
std::string contents(const std::vector<models::QuickIdea>& ideas) {
  std::string out;
  for (const auto& q : ideas) out += (out.empty() ? "" : ",") + q.content;
  return out;
}

// Of the four ideas, only d starts triaged and b is the only one with no project. Once b is
// triaged, the expected "C,A,D,B" puts the waiting ideas C and A first, newest created first, and
// then the triaged D and B, again newest first.
TEST(QuickIdeas, ListWaitingFirstThenNewestFirst) {
  TestDatabase db;
  db.sql(
      "INSERT INTO projects (id, title) VALUES ('p', 'P');"
      "INSERT INTO quick_ideas (id, project_id, content, triaged, created_at) VALUES "
      "('a', 'p', 'A', 0, '2020-01-01T00:00:00.000Z'), ('b', NULL, 'B', 0, '2020-01-02T00:00:00.000Z'),"
      "('c', 'p', 'C', 0, '2020-01-03T00:00:00.000Z'), ('d', 'p', 'D', 1, '2020-01-04T00:00:00.000Z');");
  // A project id that matches no row still answers ok, with an empty list rather than an error.
  auto none = db.state().call(&models::quick_idea_list_by_project, "nope");
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_TRUE(none.value().empty());

  // Only the triaged field is given. The fields left as nullopt keep their stored values, which is
  // why content stays "B" and projectId stays null in the answer.
  auto triaged = db.state().call(&models::quick_idea_update, "b",
                                 models::UpdateQuickIdea{std::nullopt, std::nullopt, true, std::nullopt});
  ASSERT_TRUE(triaged.ok()) << triaged.error();
  // The answer shows ideaType as "general" although the insert gave none, so the column takes that
  // value by default.
  EXPECT_EQ(to_json(triaged.value()).dump(),
            R"({"id":"b","projectId":null,"content":"B","ideaType":"general","triaged":true,)"
            R"("createdAt":"2020-01-02T00:00:00.000Z"})");
  // The full list includes b, which has no project.
  EXPECT_EQ(contents(db.state().call(&models::quick_idea_list).value()), "C,A,D,B");
  // Listing by project p leaves out b, which is linked to no project.
  EXPECT_EQ(contents(db.state().call(&models::quick_idea_list_by_project, "p").value()), "C,A,D");
}

TEST(QuickIdeas, CreateUpdateAndDeleteWithTheirRefusals) {
  TestDatabase db;
  // p carries a deleted_at value, so the cases below show that a project in the trash is still
  // accepted as a link.
  db.sql("INSERT INTO projects (id, title, deleted_at) VALUES ('p', 'P', '2021-01-01T00:00:00.000Z')");
  // Content may be empty, and an idea needs neither a project nor a type.
  auto made = db.state().call(&models::quick_idea_create, models::CreateQuickIdea{std::nullopt, "", std::nullopt});
  ASSERT_TRUE(made.ok()) << made.error();
  const models::QuickIdea& q = made.value();
  EXPECT_EQ(q.id.size(), 36u);
  EXPECT_EQ(q.content, "");
  EXPECT_EQ(q.idea_type, "general");
  EXPECT_FALSE(q.triaged);
  EXPECT_FALSE(q.project_id.has_value());
  // 24 characters, the same length as the created times written in the fixture rows.
  EXPECT_EQ(q.created_at.size(), 24u);

  // Every case updates the same idea in turn, so each expected stored row includes the changes of
  // the cases before it.
  struct Case {
    const char* name;
    models::UpdateQuickIdea input;  // content, ideaType, triaged, projectId
    const char* error;              // empty: succeeds
    const char* stored;             // project_id|content|idea_type|triaged afterwards
  };
  // This is the database's own CHECK message, returned unchanged as the error text by both update
  // and create.
  const char* const check =
      "CHECK constraint failed: idea_type IN ('general', 'dialogue', 'scene', 'character', 'worldbuilding')";
  // A refused case must leave the row exactly as the previous case did, which is why
  // "p|y|general|0" repeats after the bad type and after the unknown project. An empty content
  // shows as nothing between two bars.
  const Case cases[] = {
      {"nothing given changes nothing", {}, "", "NULL||general|0"},
      {"a project in the trash can be linked", {"x", std::nullopt, std::nullopt, "p"}, "", "p|x|general|0"},
      {"no project given keeps the link", {"y", std::nullopt, std::nullopt, std::nullopt}, "", "p|y|general|0"},
      {"a type outside the five", {std::nullopt, "plot", std::nullopt, std::nullopt}, check, "p|y|general|0"},
      {"an unknown project",
       {std::nullopt, std::nullopt, std::nullopt, "nope"},
       "FOREIGN KEY constraint failed",
       "p|y|general|0"},
      {"type and triaged", {std::nullopt, "scene", true, std::nullopt}, "", "p|y|scene|1"},
      {"back to waiting", {std::nullopt, std::nullopt, false, std::nullopt}, "", "p|y|scene|0"},
  };
  for (const Case& c : cases) {
    auto updated = db.state().call(&models::quick_idea_update, q.id, c.input);
    // A success is mapped to the empty string so that it can be compared with the empty error of
    // the passing cases.
    EXPECT_EQ(updated.ok() ? std::string() : updated.error(), c.error) << c.name;
    // db.one reads a single row with its columns joined by '|'. That works here because the table
    // holds only the one idea created above.
    EXPECT_EQ(db.one("SELECT project_id, content, idea_type, triaged FROM quick_ideas"), c.stored) << c.name;
  }

  EXPECT_EQ(db.state().call(&models::quick_idea_create, models::CreateQuickIdea{std::nullopt, "z", "plot"}).error(),
            check);
  // Create enforces the same foreign key as update: a project id with no row is refused.
  EXPECT_EQ(db.state().call(&models::quick_idea_create, models::CreateQuickIdea{"nope", "z", std::nullopt}).error(),
            "FOREIGN KEY constraint failed");
  // Updating an id that does not exist is an error, while deleting one just below succeeds and
  // changes nothing, as the count of 1 shows.
  EXPECT_EQ(db.state().call(&models::quick_idea_update, "nope", models::UpdateQuickIdea{}).error(),
            "Query returned no rows");
  EXPECT_TRUE(db.state().call(&models::quick_idea_delete, "nope").ok());
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM quick_ideas"), "1");
  EXPECT_TRUE(db.state().call(&models::quick_idea_delete, q.id).ok());
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM quick_ideas"), "0");
}

// Statistics count the project's own rows only: p shares a character with q's series and q shares
// one into p; snapshots and notes hang on p's and q's chapters.
constexpr const char* kStatsFixture = R"sql(
INSERT INTO projects (id, title, series_id, deleted_at, outline) VALUES
  ('p', 'P', 'S', '2021-01-01T00:00:00.000Z', '{"acts":[{"scenes":[{},{}]},{"chapters":[{}]}]}'),
  ('q', 'Q', 'S', NULL, NULL);
INSERT INTO chapters (id, project_id, title, content, node_type) VALUES
  ('c1', 'p', 'One', 'one two three', 'CHAPTER'),
  ('c2', 'p', 'Part', 'a  b', 'PART'),
  ('c3', 'p', 'Blank', '   ', 'SCENE'),
  ('c4', 'p', 'Empty', '', 'SCENE'),
  ('c5', 'p', 'None', NULL, 'FOLDER'),
  ('q1', 'q', 'Other', 'not counted here', 'CHAPTER');
INSERT INTO characters (id, project_id, payload, series_id) VALUES
  ('pc1', 'p', '{}', 'S'), ('pc2', 'p', '{}', NULL), ('qc1', 'q', '{}', 'S');
INSERT INTO character_relationships (id, project_id, character_id_1, character_id_2, type) VALUES
  ('r1', 'p', 'pc1', 'pc2', 'FRIENDSHIP'), ('r2', 'q', 'pc1', 'qc1', 'RIVALRY');
INSERT INTO worldbuilding_items (id, project_id, type, name, series_id) VALUES
  ('w1', 'p', 'CULTURE', 'W', NULL), ('w2', 'q', 'CULTURE', 'W', 'S');
INSERT INTO consistency_items (id, project_id, category, title, content) VALUES
  ('k1', 'p', 'RULE', 'K', 'k'), ('k2', 'p', 'ITEM', 'K', 'k');
INSERT INTO timeline_events (id, project_id, title) VALUES ('t1', 'p', 'T'), ('t2', 'p', 'T'), ('t3', 'q', 'T');
INSERT INTO export_history (id, project_id, format, file_path) VALUES ('e1', 'p', 'EPUB', '/x.epub');
INSERT INTO scene_notes (id, project_id, chapter_id, content, resolved) VALUES
  ('n1', 'p', 'c1', 'open', 0), ('n2', 'p', 'c1', 'done', 1), ('n3', 'p', NULL, 'open', 0), ('n4', 'q', 'q1', 'x', 0);
INSERT INTO chapter_snapshots (id, chapter_id, content) VALUES ('s1', 'c1', 'x'), ('s2', 'c2', 'x'), ('s3', 'q1', 'x');
)sql";

// Tracing the fixture for p gives each expected number. Words: c1 gives 3 and c2 "a  b" gives 3,
// for 6 in all. Chapters with content: c1, c2 and the blank c3 make 3, since the empty c4 and NULL
// c5 do not count. Scenes: two scenes in the first act plus one chapter in the second make 3.
// Unresolved notes: n1, plus n3 with no chapter, make 2. Snapshots: s1 and s2 make 2. Rows owned
// by q are excluded even when they share series S or name p's character pc1, and p's deleted_at
// does not exclude p itself.
TEST(ProjectStats, CountsOnlyTheProjectsOwnRows) {
  TestDatabase db;
  db.sql(kStatsFixture);
  auto stats = get_project_stats(db.state(), "p");
  ASSERT_TRUE(stats.ok()) << stats.error();
  EXPECT_EQ(to_json(stats.value()).dump(),
            R"({"totalWords":6,"chapterCount":5,"chaptersWithContent":3,"characterCount":2,"worldbuildingCount":1,)"
            R"("consistencyCount":2,"sceneCount":3,"relationshipCount":1,"timelineEventCount":2,"exportCount":1,)"
            R"("unresolvedNotes":2,"snapshotCount":2})");
  // An unknown project answers ok with every count at zero, not an error.
  EXPECT_EQ(to_json(get_project_stats(db.state(), "nope").value()).dump(),
            R"({"totalWords":0,"chapterCount":0,"chaptersWithContent":0,"characterCount":0,"worldbuildingCount":0,)"
            R"("consistencyCount":0,"sceneCount":0,"relationshipCount":0,"timelineEventCount":0,"exportCount":0,)"
            R"("unresolvedNotes":0,"snapshotCount":0})");
}

// Words are counted by splitting on spaces only. The ends are trimmed first: " a b " gives 2,
// while "a  b" gives 3 because the empty piece between the two spaces counts. A text that trims to
// nothing gives 0 words but still counts as a chapter with content, because only empty or NULL
// content does not.
TEST(ProjectStats, WordsAreCountedBySpaces) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    std::int64_t words;
    std::int64_t with_content;
  };
  const Case cases[] = {
      {"three spaces", "   ", 0, 1},
      {"a double space adds a word", "a  b", 3, 1},
      {"a line break does not separate", "a\nb", 1, 1},
      {"a tab does not separate", "a\tb", 1, 1},
      {"outer spaces are trimmed", " a b ", 2, 1},
      {"letters beyond ASCII",
       "\xC3\xA9t\xC3\xA9 na\xC3\xAF"
       "f",
       2, 1},
      {"empty", "", 0, 0},
      {"none", std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh database, so its one chapter is the only one the stats see.
    TestDatabase db;
    db.sql("INSERT INTO projects (id, title) VALUES ('p', 'P')");
    {
      // The insert goes through a prepared statement so that content can be bound as a real NULL
      // or as raw bytes. The inner braces release the held lock and the statement before
      // get_project_stats takes the state again.
      auto held = db.state().lock();
      auto stmt =
          db::Statement::prepare(held.value().connection(),
                                 "INSERT INTO chapters (id, project_id, title, content) VALUES ('c', 'p', 'C', ?1)");
      stmt.value().bind_optional_text(1, c.content);
      ASSERT_TRUE(stmt.value().run().ok());
    }
    const ProjectStats s = get_project_stats(db.state(), "p").value();
    EXPECT_EQ(s.total_words, c.words) << c.name;
    EXPECT_EQ(s.chapters_with_content, c.with_content) << c.name;
    // Every case still counts one chapter, including those with empty or NULL content.
    EXPECT_EQ(s.chapter_count, 1) << c.name;
  }
}

// Per act, a "scenes" key decides whenever it is present, even when it is null or empty; only then
// "chapters" counts, and only array values add their length. "mixed acts" traces as 2 (scenes) + 1
// (chapters) + 0 (scenes null, so its three chapters are ignored) + 0 (a string act) = 3. Anything
// that is not an object whose "acts" key holds an array gives 0.
TEST(ProjectStats, ScenesOfTheOutline) {
  struct Case {
    const char* name;
    std::optional<std::string> outline;
    std::int64_t scenes;
  };
  const Case cases[] = {
      {"mixed acts", R"({"acts":[{"scenes":[1,2]},{"chapters":[1]},{"scenes":null,"chapters":[1,2,3]},"act"]})", 3},
      {"scenes win over chapters", R"({"acts":[{"scenes":[],"chapters":[1,2]}]})", 0},
      {"chapters not an array", R"({"acts":[{"chapters":{"a":1}}]})", 0},
      {"none", std::nullopt, 0},
      {"a JSON array", "[1, 2]", 0},
      {"not JSON", "{\"acts\": [", 0},
      {"acts not an array", R"({"acts":{"scenes":[1]}})", 0},
      {"keys are case-sensitive", R"({"Acts":[{"scenes":[1]}]})", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(outline_scene_count(c.outline), c.scenes) << c.name;

  // Through the database: a bad outline only zeroes its own count, silently.
  TestDatabase db;
  db.sql(kStatsFixture);
  // A truncated outline that cannot be parsed.
  db.sql("UPDATE projects SET outline = '{\"acts\": [' WHERE id = 'p'");
  ::testing::internal::CaptureStderr();
  const ProjectStats s = get_project_stats(db.state(), "p").value();
  // No message reaches stderr, so the failed parse is dropped without a report.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(s.scene_count, 0);
  // Only the scene count drops to zero; the word count from the chapters is still 6.
  EXPECT_EQ(s.total_words, 6);
}

}  // namespace
}  // namespace tallowind::commands
