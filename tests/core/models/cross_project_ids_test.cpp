// Rows of one book never name another book's characters or binder items: such ids are refused and
// nothing is written; characters shared through the book's series count as the book's own.
#include <gtest/gtest.h>

#include "models/chapter.h"
#include "models/character.h"
#include "story_bible_fixtures.h"

namespace tallowind::testing {
namespace {

using nlohmann::json;

const std::string kCharacter(models::kCharacterInOtherProject);
const std::string kLinkedCharacter(models::kLinkedCharacterInOtherProject);
const std::string kSelected(models::kSelectedCharacterInOtherProject);
const std::string kChapter(models::kChapterInOtherProject);
const std::string kLinkedChapter(models::kLinkedChapterInOtherProject);

// p1 and p2 share the series "s"; p3 stands alone.
//   characters: c1 (p1, shared), k1 (p1, private), c2 (p2, shared), c3 (p3)
//   binder items: h1 (p1), h3 (p3); a note n1 and an event e1 in p1
class CrossProjectIds : public StoryBibleTest {
 protected:
  // project() takes an id and, if given, a series; p1 and p2 join "s", and p3 has none.
  void SetUp() override {
    StoryBibleTest::SetUp();
    project("p1", "s");
    project("p2", "s");
    project("p3");
    sql("INSERT INTO characters (id, project_id, payload, series_id) VALUES ('c1', 'p1', '{}', 's'), "
        "('k1', 'p1', '{}', NULL), ('c2', 'p2', '{}', 's'), ('c3', 'p3', '{}', NULL)");
    sql("INSERT INTO chapters (id, project_id, title) VALUES ('h1', 'p1', 'One'), ('h3', 'p3', 'Three')");
    sql("INSERT INTO scene_notes (id, project_id, content) VALUES ('n1', 'p1', 'note')");
    sql("INSERT INTO timeline_events (id, project_id, title) VALUES ('e1', 'p1', 'event')");
  }

  // Every row of the tables the six commands write, for checking that a refusal wrote nothing.
  std::string everything() {
    // Each table is folded into one line per query, including updated_at where present, so any
    // write or touched time stamp changes the result.
    std::string out;
    for (const char* query :
         {"SELECT group_concat(id || ':' || project_id || ':' || character_id_1 || ':' || character_id_2) "
          "FROM character_relationships",
          "SELECT group_concat(id || ':' || project_id || ':' || IFNULL(chapter_id, '-') || ':' || updated_at) "
          "FROM scene_notes",
          "SELECT group_concat(id || ':' || IFNULL(linked_chapter_id, '-') || ':' || IFNULL(linked_character_id, '-') "
          "|| ':' || updated_at) FROM timeline_events",
          "SELECT group_concat(id || ':' || IFNULL(selected_character_id, '-') || ':' || updated_at) FROM projects"}) {
      out += stored(query) + "\n";
    }
    return out;
  }
};

TEST_F(CrossProjectIds, AnotherBooksIdsAreRefusedAndTheSeriesCountsAsTheBooksOwn) {
  struct Case {
    const char* name;
    const char* command;
    json args;
    std::string error;  // empty: the call succeeds
  };
  // Builds create_relationship arguments for a project and two characters.
  const auto relationship = [](const char* project, const char* a, const char* b) {
    return json{{"input", {{"projectId", project}, {"characterId1", a}, {"characterId2", b}, {"type", "RIVALRY"}}}};
  };
  // Builds create_timeline_event arguments in p1 with the given link fields.
  const auto event = [](json fields) {
    fields["projectId"] = "p1";
    fields["title"] = "t";
    return json{{"input", fields}};
  };
  // Builds update_timeline_event arguments for the event e1.
  const auto event_update = [](json fields) { return json{{"id", "e1"}, {"input", fields}}; };
  // The series counts as the book's own: p1 may use c2 through "s", while p3, outside the series,
  // may not use c1. Empty link texts mean no link, and an unknown id is left to the foreign key.
  const Case cases[] = {
      {"relationship: own characters", "create_relationship", relationship("p1", "c1", "k1"), ""},
      {"relationship: a character of the series", "create_relationship", relationship("p1", "k1", "c2"), ""},
      {"relationship: second character of another book", "create_relationship", relationship("p1", "c1", "c3"),
       kCharacter},
      {"relationship: first character of another book", "create_relationship", relationship("p1", "c3", "k1"),
       kCharacter},
      {"relationship: a series character in a book outside the series", "create_relationship",
       relationship("p3", "c3", "c1"), kCharacter},
      {"relationship: unknown character left to the foreign key", "create_relationship",
       relationship("p1", "c1", "zz"), "FOREIGN KEY constraint failed"},
      {"note: own chapter", "create_scene_note",
       {{"input", {{"projectId", "p1"}, {"chapterId", "h1"}, {"content", "x"}}}}, ""},
      {"note: chapter of another book", "create_scene_note",
       {{"input", {{"projectId", "p1"}, {"chapterId", "h3"}, {"content", "x"}}}}, kChapter},
      {"note: chapter of another book in the series' place", "create_scene_note",
       {{"input", {{"projectId", "p2"}, {"chapterId", "h1"}, {"content", "x"}}}}, kChapter},
      {"note update: chapter of another book", "update_scene_note",
       {{"id", "n1"}, {"input", {{"chapterId", "h3"}}}}, kChapter},
      {"note update: own chapter", "update_scene_note", {{"id", "n1"}, {"input", {{"chapterId", "h1"}}}}, ""},
      {"event: own chapter and a series character", "create_timeline_event",
       event({{"linkedChapterId", "h1"}, {"linkedCharacterId", "c2"}}), ""},
      {"event: no links given as empty texts", "create_timeline_event",
       event({{"linkedChapterId", ""}, {"linkedCharacterId", ""}}), ""},
      {"event: chapter of another book", "create_timeline_event", event({{"linkedChapterId", "h3"}}), kLinkedChapter},
      {"event: character of another book", "create_timeline_event", event({{"linkedCharacterId", "c3"}}),
       kLinkedCharacter},
      {"event update: chapter of another book", "update_timeline_event", event_update({{"linkedChapterId", "h3"}}),
       kLinkedChapter},
      {"event update: character of another book", "update_timeline_event",
       event_update({{"linkedCharacterId", "c3"}}), kLinkedCharacter},
      {"event update: own links", "update_timeline_event",
       event_update({{"linkedChapterId", "h1"}, {"linkedCharacterId", "k1"}}), ""},
      {"selected character of another book", "update_project",
       {{"id", "p1"}, {"input", {{"selectedCharacterId", "c3"}}}}, kSelected},
      {"selected character of the series", "update_project",
       {{"id", "p1"}, {"input", {{"selectedCharacterId", "c2"}}}}, ""},
      {"selected character cleared", "update_project", {{"id", "p1"}, {"input", {{"selectedCharacterId", ""}}}}, ""},
  };
  // Successful cases write and change the state the later cases meet, so the rows are read again
  // before each call.
  for (const Case& c : cases) {
    const std::string before = everything();
    const bridge::Reply r = call(c.command, c.args);
    // A success is only checked to answer JSON.
    if (c.error.empty()) {
      EXPECT_EQ(r.kind, bridge::Reply::Kind::json) << c.name << ": " << r.body;
      continue;
    }
    EXPECT_EQ(r.kind, bridge::Reply::Kind::error) << c.name;
    EXPECT_EQ(r.body, c.error) << c.name;
    // A refusal must leave every row, time stamps included, as it was before the call.
    EXPECT_EQ(everything(), before) << c.name;
  }
}

TEST_F(CrossProjectIds, ALinkKeptFromBeforeLeavingTheSeriesDoesNotBlockASave) {
  // The link to c2 and the selection of c2 are made while p1 still shares the series with p2.
  ok("update_timeline_event", {{"id", "e1"}, {"input", {{"linkedCharacterId", "c2"}}}});
  ok("update_project", {{"id", "p1"}, {"input", {{"selectedCharacterId", "c2"}}}});
  ok("leave_series", {{"projectId", "p1"}});
  // c2 now belongs to another book only; a save that gives the link unchanged still goes through.
  const json saved =
      ok("update_timeline_event", {{"id", "e1"}, {"input", {{"title", "renamed"}, {"linkedCharacterId", "c2"}}}});
  EXPECT_EQ(saved["title"], "renamed");
  EXPECT_EQ(saved["linkedCharacterId"], "c2");
  EXPECT_EQ(ok("update_project", {{"id", "p1"}, {"input", {{"title", "T"}, {"selectedCharacterId", "c2"}}}})["title"],
            "T");
  // Choosing it anew is refused.
  ok("update_project", {{"id", "p1"}, {"input", {{"selectedCharacterId", ""}}}});
  EXPECT_EQ(refused("update_project", {{"id", "p1"}, {"input", {{"selectedCharacterId", "c2"}}}}), kSelected);
}

}  // namespace
}  // namespace tallowind::testing
