// The two project batches: cloning a book for the next one (every flag, series, binder, roll-back)
// and filling a project from an outline.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "models/project.h"
#include "models/project_batch.h"
#include "db/database.h"
#include "storage_fixtures.h"

namespace tallowind::models {
namespace {

using tallowind::testing::TestDatabase;
using Rows = std::vector<std::string>;

// Book P, the source, with something of every kind a clone may copy and of the kinds it never does.
// Book O, another book, owns a character that P's relationship r3 names and the node that P's
// chapter ch-orphan hangs under; neither exists in P, so r3 is not copied and ch-orphan's copy is
// top-level. P's binder: part "Part One" holds chapter "Chapter 1" holds scene "Scene 1", and the
// child nodes come before their parents in sort order.
constexpr const char* kBook = R"sql(
INSERT INTO projects (id, title, idea, style, outline, provider, ollama_model, milestones, author, publisher,
                      front_matter, acknowledgements, selected_character_id, consistency_dismissals,
                      created_at, updated_at) VALUES
  ('P', 'Book One', 'An idea', '{ "tone" : "dark", "genre" : "fantasy" }', '{"acts":[{"title":"I","scenes":[]}]}',
   'lmstudio', 'm1', '{"first_export":"t"}', 'Ann Author', 'Pub', 'Front', 'Thanks', 'c1', '["k1"]',
   '2020-01-01T00:00:00.000Z', '2020-01-01T00:00:00.000Z'),
  ('O', 'Other', NULL, NULL, NULL, 'ollama', NULL, '{}', NULL, NULL, NULL, NULL, NULL, '[]',
   '2020-01-01T00:00:00.000Z', '2020-01-01T00:00:00.000Z');
INSERT INTO characters (id, project_id, payload, sort_order, group_name, created_at, updated_at) VALUES
  ('c1', 'P', '{ "role" : "lead", "name" : "Ann" }', 2, 'Leads', '2020-01-01T00:00:01.000Z', '2020-01-01T00:00:00.000Z'),
  ('c2', 'P', '{"name":"Bo"}', 1, NULL, '2020-01-01T00:00:02.000Z', '2020-01-01T00:00:00.000Z'),
  ('c3', 'P', 'not json', NULL, NULL, '2020-01-01T00:00:03.000Z', '2020-01-01T00:00:00.000Z'),
  ('o1', 'O', '{"name":"Other"}', NULL, NULL, '2020-01-01T00:00:04.000Z', '2020-01-01T00:00:00.000Z');
INSERT INTO character_relationships (id, project_id, character_id_1, character_id_2, type, description, dynamics,
                                     history) VALUES
  ('r1', 'P', 'c1', 'c2', 'FAMILY', 'siblings', NULL, 'long'),
  ('r2', 'P', 'c2', 'c3', 'RIVALRY', NULL, 'tense', NULL),
  ('r3', 'P', 'c1', 'o1', 'FRIENDSHIP', NULL, NULL, NULL);
INSERT INTO worldbuilding_items (id, project_id, type, name, data, updated_at) VALUES
  ('w1', 'P', 'LOCATION', 'Town', '{ "size" : 2, "a" : 1 }', '2020-01-01T00:00:00.000Z'),
  ('w2', 'P', 'FACTION', 'Guild', '{broken', '2020-01-01T00:00:00.000Z');
INSERT INTO consistency_items (id, project_id, category, title, content, reference, updated_at) VALUES
  ('k1', 'P', 'RULE', 'No magic', 'none', 'ch-chap', '2020-01-01T00:00:00.000Z'),
  ('k2', 'P', 'ITEM', 'Sword', 'sharp', NULL, '2020-01-01T00:00:00.000Z');
INSERT INTO story_compass (id, project_id, theme, central_conflict, world_rules, character_goals) VALUES
  ('sc', 'P', 'Hope', NULL, '[ "no gods" ]', 'nope');
INSERT INTO chapters (id, project_id, title, content, scene_ref, sort_order, node_type, parent_id, collapsed,
                      outline_act_id, outline_scene_id) VALUES
  ('o-ch', 'O', 'Foreign', NULL, NULL, 0, 'FOLDER', NULL, 0, NULL, NULL),
  ('ch-part', 'P', 'Part One', NULL, NULL, 3, 'PART', NULL, 1, NULL, NULL),
  ('ch-chap', 'P', 'Chapter 1', 'It began.', 'ref', 1, 'CHAPTER', NULL, 0, 'act-1', 'scene-1'),
  ('ch-scene', 'P', 'Scene 1', 'A door.', NULL, 2, 'SCENE', NULL, 0, NULL, 'scene-2'),
  ('ch-orphan', 'P', 'Stray', 'x', NULL, 4, 'SCENE', 'o-ch', 0, NULL, NULL);
UPDATE chapters SET parent_id = 'ch-part' WHERE id = 'ch-chap';
UPDATE chapters SET parent_id = 'ch-chap' WHERE id = 'ch-scene';
INSERT INTO timeline_events (id, project_id, title, description, event_date, mode, linked_chapter_id,
                             linked_character_id, sort_order) VALUES
  ('t2', 'P', 'Battle', NULL, NULL, 'HISTORICAL', NULL, NULL, 5),
  ('t1', 'P', 'Birth', 'born', 'Year 1', 'STORY', 'ch-chap', 'c1', 1);
INSERT INTO themes (id, project_id, name) VALUES ('th', 'P', 'Loss');
INSERT INTO scene_notes (id, project_id, chapter_id, content) VALUES ('sn', 'P', 'ch-chap', 'fix');
INSERT INTO chapter_snapshots (id, chapter_id, content) VALUES ('ss', 'ch-chap', 'old');
INSERT INTO export_history (id, project_id, format, file_path) VALUES ('ex', 'P', 'PDF', '/tmp/b.pdf');
INSERT INTO chat_messages (id, project_id, role, content) VALUES ('cm', 'P', 'user', 'hi');
INSERT INTO quick_ideas (id, project_id, content) VALUES ('qi', 'P', 'later');
)sql";

// The rows of one book, with ids replaced by what they name, so that a copy can be compared with
// the expectation whatever ids it got.
struct BookRows {
  Rows characters, worldbuilding, consistency, relationships, timeline, compass, chapters, others;
};

BookRows book_rows(TestDatabase& db, const std::string& id) {
  const std::string p = "'" + id + "'";
  BookRows b;
  b.characters = db.rows("SELECT payload, quote(sort_order), quote(group_name), quote(series_id) FROM characters "
                         "WHERE project_id = " + p + " ORDER BY payload");
  b.worldbuilding = db.rows("SELECT type, name, data, quote(series_id) FROM worldbuilding_items WHERE project_id = " +
                            p + " ORDER BY name");
  b.consistency = db.rows("SELECT category, title, content, quote(reference), quote(series_id) FROM consistency_items "
                          "WHERE project_id = " + p + " ORDER BY title");
  // Both ends must be this book's own characters, the smaller id first.
  b.relationships = db.rows(
      "SELECT min(a.payload, b.payload), max(a.payload, b.payload), r.type, quote(r.description), quote(r.dynamics), "
      "quote(r.history), r.character_id_1 < r.character_id_2, a.project_id = r.project_id AND "
      "b.project_id = r.project_id FROM character_relationships r JOIN characters a ON a.id = r.character_id_1 "
      "JOIN characters b ON b.id = r.character_id_2 WHERE r.project_id = " + p + " ORDER BY 1, 2");
  b.timeline = db.rows("SELECT title, quote(description), quote(event_date), mode, sort_order, "
                       "quote(linked_chapter_id), quote(linked_character_id) FROM timeline_events WHERE project_id = " +
                       p + " ORDER BY sort_order");
  b.compass = db.rows("SELECT quote(theme), quote(central_conflict), quote(world_rules), quote(character_goals) "
                      "FROM story_compass WHERE project_id = " + p);
  b.chapters = db.rows(
      "SELECT c.title, quote(c.content), c.sort_order, c.node_type, c.collapsed, quote(parent.title), "
      "quote(parent.project_id = c.project_id), quote(c.scene_ref), quote(c.outline_act_id), "
      "quote(c.outline_scene_id) FROM chapters c LEFT JOIN chapters parent ON parent.id = c.parent_id "
      "WHERE c.project_id = " + p + " ORDER BY c.sort_order");
  b.others = db.rows("SELECT 'theme' FROM themes WHERE project_id = " + p +
                     " UNION ALL SELECT 'note' FROM scene_notes WHERE project_id = " + p +
                     " UNION ALL SELECT 'snapshot' FROM chapter_snapshots s JOIN chapters c ON c.id = s.chapter_id "
                     "WHERE c.project_id = " + p + " UNION ALL SELECT 'chat' FROM chat_messages WHERE project_id = " +
                     p + " UNION ALL SELECT 'idea' FROM quick_ideas WHERE project_id = " + p +
                     " UNION ALL SELECT 'export' FROM export_history WHERE project_id = " + p);
  return b;
}

// What a full copy of P holds: JSON re-written compact and sorted, corrupt payload and data as "{}",
// a corrupt compass field as NULL, no custom order, groups, links or scene references.
const BookRows kCopied = {
    {"{\"name\":\"Ann\",\"role\":\"lead\"}|NULL|NULL|NULL", "{\"name\":\"Bo\"}|NULL|NULL|NULL", "{}|NULL|NULL|NULL"},
    {"FACTION|Guild|{}|NULL", "LOCATION|Town|{\"a\":1,\"size\":2}|NULL"},
    {"RULE|No magic|none|'ch-chap'|NULL", "ITEM|Sword|sharp|NULL|NULL"},
    {"{\"name\":\"Ann\",\"role\":\"lead\"}|{\"name\":\"Bo\"}|FAMILY|'siblings'|NULL|'long'|1|1",
     "{\"name\":\"Bo\"}|{}|RIVALRY|NULL|'tense'|NULL|1|1"},
    {"Birth|'born'|'Year 1'|STORY|1|NULL|NULL", "Battle|NULL|NULL|HISTORICAL|5|NULL|NULL"},
    {"'Hope'|NULL|'[\"no gods\"]'|NULL"},
    {"Chapter 1|'It began.'|1|CHAPTER|0|'Part One'|1|NULL|NULL|NULL",
     "Scene 1|'A door.'|2|SCENE|0|'Chapter 1'|1|NULL|NULL|NULL", "Part One|NULL|3|PART|1|NULL|NULL|NULL|NULL|NULL",
     "Stray|'x'|4|SCENE|0|NULL|NULL|NULL|NULL|NULL"},
    {},
};

// Every row of every table of the main database, with the schema: equal dumps mean equal data.
Rows dump(TestDatabase& db) {
  Rows out = db.rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
  for (const std::string& table : db.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    const Rows cols = db.rows("SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
    std::string select = "SELECT '" + table + "'";
    for (const std::string& c : cols) select += ", quote(\"" + c + "\")";
    for (const std::string& row : db.rows(select + " FROM \"" + table + "\" ORDER BY rowid")) out.push_back(row);
  }
  return out;
}

Rows without(const Rows& rows, const std::string& text) {
  Rows out;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(out),
               [&](const std::string& r) { return r.find(text) == std::string::npos; });
  return out;
}

// The bytes of the database file once the log has been written back into it.
std::string file_bytes(TestDatabase& db) {
  db.sql("PRAGMA wal_checkpoint(TRUNCATE)");
  std::ifstream in(db.folder() / "tallowind.db", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CloneProjectInput clone_input(const std::string& source, bool all, bool shared = false) {
  return {source, "Book Two", all, all, all, all, all, all, all, all, all, shared};
}

struct FlagCase {
  const char* name;
  bool CloneProjectInput::*flag;  // the one flag on; none for all off, see `all`
  bool all = false;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class CloneFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(CloneFlags, CopiesExactlyWhatTheFlagsAsk) {
  const FlagCase& c = GetParam();
  TestDatabase db;
  db.sql(kBook);
  const Rows before = dump(db);

  CloneProjectInput in = clone_input("P", c.all);
  if (c.flag != nullptr) in.*c.flag = true;
  auto made = db.state().call(&models::project_clone, in);
  ASSERT_TRUE(made.ok()) << made.error();
  const CloneProjectResult& r = made.value();
  const Project& n = r.project;

  // The project: the source's book details always, style and outline by their flags, the rest new.
  EXPECT_EQ(n.id.size(), 36u);
  EXPECT_EQ(n.title, "Book Two");
  EXPECT_EQ(n.idea, "An idea");
  EXPECT_EQ(n.provider, "lmstudio");
  EXPECT_EQ(n.ollama_model, "m1");
  EXPECT_EQ(n.author, "Ann Author");
  EXPECT_EQ(n.publisher, "Pub");
  EXPECT_EQ(n.front_matter, "Front");
  EXPECT_EQ(n.acknowledgements, "Thanks");
  EXPECT_EQ(n.milestones, nlohmann::json::object());
  EXPECT_TRUE(n.consistency_dismissals.empty());
  EXPECT_FALSE(n.selected_character_id || n.deleted_at || n.series_id);
  const std::string id = n.id;
  EXPECT_EQ(db.one("SELECT quote(style) || quote(outline) FROM projects WHERE id = '" + id + "'"),
            std::string(in.include_style ? R"('{"genre":"fantasy","tone":"dark"}')" : "NULL") +
                (in.include_outline ? R"('{"acts":[{"scenes":[],"title":"I"}]}')" : "NULL"));

  // The copies, and the counts of what was inserted.
  const BookRows got = book_rows(db, id);
  const bool relationships = in.include_relationships && in.include_characters;
  EXPECT_EQ(got.characters, in.include_characters ? kCopied.characters : Rows{});
  EXPECT_EQ(got.worldbuilding, in.include_worldbuilding ? kCopied.worldbuilding : Rows{});
  EXPECT_EQ(got.consistency, in.include_consistency ? kCopied.consistency : Rows{});
  EXPECT_EQ(got.relationships, relationships ? kCopied.relationships : Rows{});
  EXPECT_EQ(got.timeline, in.include_timeline ? kCopied.timeline : Rows{});
  EXPECT_EQ(got.compass, in.include_compass ? kCopied.compass : Rows{});
  EXPECT_EQ(got.chapters, in.include_chapters ? kCopied.chapters : Rows{});
  EXPECT_EQ(got.others, Rows{});
  EXPECT_EQ(r.character_count, in.include_characters ? 3 : 0);
  EXPECT_EQ(r.worldbuilding_count, in.include_worldbuilding ? 2 : 0);
  EXPECT_EQ(r.consistency_count, in.include_consistency ? 2 : 0);
  EXPECT_EQ(r.relationship_count, relationships ? 2 : 0);
  EXPECT_EQ(r.timeline_count, in.include_timeline ? 2 : 0);
  EXPECT_EQ(r.chapter_count, in.include_chapters ? 4 : 0);

  // Nothing but the new book's rows was added, and nothing of the source changed.
  EXPECT_EQ(without(dump(db), id), before);
}

INSTANTIATE_TEST_SUITE_P(
    EachFlag, CloneFlags,
    ::testing::Values(FlagCase{"none", nullptr}, FlagCase{"all", nullptr, true},
                      FlagCase{"outline", &CloneProjectInput::include_outline},
                      FlagCase{"characters", &CloneProjectInput::include_characters},
                      FlagCase{"worldbuilding", &CloneProjectInput::include_worldbuilding},
                      FlagCase{"consistency", &CloneProjectInput::include_consistency},
                      FlagCase{"relationships_without_characters", &CloneProjectInput::include_relationships},
                      FlagCase{"timeline", &CloneProjectInput::include_timeline},
                      FlagCase{"compass", &CloneProjectInput::include_compass},
                      FlagCase{"style", &CloneProjectInput::include_style},
                      FlagCase{"chapters", &CloneProjectInput::include_chapters}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// The two ends of a copied relationship get random ids, so the source's order is kept or reversed at
// random; over a few clones both happen, and every copy must still put the smaller id first.
TEST(Clone, RelationshipEndsAreOrderedAfterRemapping) {
  TestDatabase db;
  db.sql(kBook);
  CloneProjectInput in = clone_input("P", false);
  in.include_characters = in.include_relationships = true;
  for (int i = 0; i < 8; ++i) {
    auto made = db.state().call(&models::project_clone, in);
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ(made.value().relationship_count, 2);
    EXPECT_EQ(book_rows(db, made.value().project.id).relationships, kCopied.relationships);
  }
}

TEST(Clone, ACopiedCycleIsCutAndTheSourceBinderRepairedWithIt) {
  TestDatabase db;
  db.sql(kBook);
  // A cycle of two folders in P (made after the start-up repair): the copy has it too until the
  // repair over the whole table cuts it, in the source as well.
  db.sql(
      "INSERT INTO chapters (id, project_id, title, sort_order, node_type) VALUES ('fa', 'P', 'A', 7, 'FOLDER'),"
      " ('fb', 'P', 'B', 8, 'FOLDER');"
      "UPDATE chapters SET parent_id = 'fb' WHERE id = 'fa'; UPDATE chapters SET parent_id = 'fa' WHERE id = 'fb';");
  CloneProjectInput in = clone_input("P", false);
  in.include_chapters = true;
  auto made = db.state().call(&models::project_clone, in);
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(made.value().chapter_count, 6);
  const std::string folders = "SELECT title, quote(parent_id) FROM chapters WHERE node_type = 'FOLDER' AND "
                              "project_id = ";
  EXPECT_EQ(db.rows(folders + "'" + made.value().project.id + "' ORDER BY title"), (Rows{"A|NULL", "B|NULL"}));
  EXPECT_EQ(db.rows(folders + "'P' ORDER BY title"), (Rows{"A|NULL", "B|NULL"}));
}

TEST(Clone, RefusalsAndTheTrash) {
  TestDatabase db;
  db.sql(kBook);
  const Rows before = dump(db);
  auto unknown = db.state().call(&models::project_clone, clone_input("nope", true, true));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "Query returned no rows");
  EXPECT_EQ(dump(db), before);

  // A book in the trash can be cloned; the new one is not in the trash.
  db.sql("UPDATE projects SET deleted_at = '2021-01-01T00:00:00.000Z' WHERE id = 'P'");
  auto made = db.state().call(&models::project_clone, clone_input("P", true));
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_FALSE(made.value().project.deleted_at.has_value());
  EXPECT_EQ(made.value().character_count, 3);
}

// Series: P starts one, a book joins it, a clone without sharing leaves it, and a book that left
// never joins its old series again.
TEST(Clone, SeriesAreStartedJoinedAndNeverSilentlyRejoined) {
  TestDatabase db;
  db.sql(kBook);
  const std::string shared_rows =
      "SELECT 'c', payload, quote(series_id), updated_at != '2020-01-01T00:00:00.000Z' FROM characters "
      "WHERE project_id = 'P' UNION ALL SELECT 'w', name, quote(series_id), updated_at != '2020-01-01T00:00:00.000Z' "
      "FROM worldbuilding_items WHERE project_id = 'P' UNION ALL SELECT 'k', title, quote(series_id), "
      "updated_at != '2020-01-01T00:00:00.000Z' FROM consistency_items WHERE project_id = 'P' ORDER BY 1, 2";

  // Start: P's own characters, world items and consistency items become the shared rows of series
  // "P"; the new book copies none of them, whatever the flags say, and copies the rest.
  auto two = db.state().call(&models::project_clone, clone_input("P", true, true));
  ASSERT_TRUE(two.ok()) << two.error();
  const CloneProjectResult& r2 = two.value();
  EXPECT_EQ(r2.project.series_id, "P");
  EXPECT_EQ((std::vector<std::int64_t>{r2.character_count, r2.worldbuilding_count, r2.consistency_count,
                                       r2.relationship_count, r2.timeline_count, r2.chapter_count}),
            (std::vector<std::int64_t>{0, 0, 0, 0, 2, 4}));
  EXPECT_EQ(db.rows("SELECT quote(series_id), updated_at > '2020-01-01T00:00:00.000Z' FROM projects WHERE id = 'P'"),
            Rows{"'P'|1"});
  EXPECT_EQ(db.rows(shared_rows),
            (Rows{"c|not json|'P'|1", "c|{ \"role\" : \"lead\", \"name\" : \"Ann\" }|'P'|1",
                  "c|{\"name\":\"Bo\"}|'P'|1", "k|No magic|'P'|1", "k|Sword|'P'|1", "w|Guild|'P'|1",
                  "w|Town|'P'|1"}));
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM characters WHERE project_id = '" + r2.project.id + "'"), "0");

  // Join: from either book, a shared clone takes the existing series id and writes nothing to the source.
  for (const std::string& source : {std::string("P"), r2.project.id}) {
    const Rows before = dump(db);
    auto joined = db.state().call(&models::project_clone, clone_input(source, false, true));
    ASSERT_TRUE(joined.ok()) << joined.error();
    EXPECT_EQ(joined.value().project.series_id, "P");
    EXPECT_EQ(without(dump(db), joined.value().project.id), before);
  }

  // Without sharing, a series book's clone is in no series and copies only the source's own rows
  // (the second book owns none).
  auto plain = db.state().call(&models::project_clone, clone_input(r2.project.id, true));
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_FALSE(plain.value().project.series_id.has_value());
  EXPECT_EQ(plain.value().character_count, 0);

  // P leaves series "P", which goes on in the other books; a shared clone of P then starts a series
  // of its own under a fresh id, and the old series does not see P's rows.
  ASSERT_TRUE(db.state().call(&models::project_leave_series, "P").ok());
  auto again = db.state().call(&models::project_clone, clone_input("P", false, true));
  ASSERT_TRUE(again.ok()) << again.error();
  const std::string fresh = again.value().project.series_id.value_or("");
  EXPECT_EQ(fresh.size(), 36u);
  EXPECT_EQ(db.one("SELECT series_id FROM projects WHERE id = 'P'"), fresh);
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM characters WHERE project_id = 'P' AND series_id = '" + fresh + "'"), "3");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM characters WHERE series_id = 'P'"), "0");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM projects WHERE series_id = 'P'"), "3");

  // Once no book carries P's id any more, a book may start a series under its own id again.
  db.sql("INSERT INTO projects (id, title) VALUES ('Q', 'Solo')");
  auto solo = db.state().call(&models::project_clone, clone_input("Q", false, true));
  ASSERT_TRUE(solo.ok()) << solo.error();
  EXPECT_EQ(solo.value().project.series_id, "Q");
}

// A failure at any write of a clone leaves the database as it was, the source's series tagging included.
TEST(Clone, AFailureAnywhereLeavesTheDatabaseAsItWas) {
  struct Failure {
    const char* name;
    const char* trigger;
    bool shared;
  };
  const Failure failures[] = {
      {"tagging the source's characters", "BEFORE UPDATE OF series_id ON characters", true},
      {"tagging the source's last kind", "BEFORE UPDATE OF series_id ON consistency_items", true},
      {"the new project", "BEFORE INSERT ON projects", false},
      {"the last character", "BEFORE INSERT ON characters WHEN NEW.payload = '{}'", false},
      {"a relationship", "BEFORE INSERT ON character_relationships WHEN NEW.type = 'RIVALRY'", false},
      {"the compass", "BEFORE INSERT ON story_compass", true},
      {"the last binder node", "BEFORE INSERT ON chapters WHEN NEW.title = 'Stray'", true},
      {"a parent link", "BEFORE UPDATE OF parent_id ON chapters WHEN NEW.parent_id IS NOT NULL", false},
      {"the binder repair", "BEFORE UPDATE OF parent_id ON chapters WHEN NEW.parent_id IS NULL", true},
  };
  for (const Failure& f : failures) {
    TestDatabase db;
    db.sql(kBook);
    // A dangling-free cycle elsewhere in the table, so that the repair has links to cut.
    db.sql(
        "INSERT INTO chapters (id, project_id, title, node_type) VALUES ('oa', 'O', 'A', 'PART'), "
        "('ob', 'O', 'B', 'PART'); UPDATE chapters SET parent_id = 'ob' WHERE id = 'oa'; "
        "UPDATE chapters SET parent_id = 'oa' WHERE id = 'ob';");
    const Rows before = dump(db);
    const std::string bytes = file_bytes(db);
    db.sql(std::string("CREATE TEMP TRIGGER forced ") + f.trigger +
           " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    auto made = db.state().call(&models::project_clone, clone_input("P", true, f.shared));
    ASSERT_FALSE(made.ok()) << f.name;
    EXPECT_EQ(made.error(), "forced failure") << f.name;
    db.sql("DROP TRIGGER forced");
    EXPECT_EQ(dump(db), before) << f.name;
    EXPECT_TRUE(file_bytes(db) == bytes) << f.name;
    // The connection is usable and the clone succeeds once the failure is gone.
    EXPECT_TRUE(db.state().call(&models::project_clone, clone_input("P", true, f.shared)).ok()) << f.name;
  }
}

// Populate from an outline.

PopulateOutlineInput outline_input(const std::string& project) {
  PopulateOutlineInput in;
  in.project_id = project;
  in.outline = nlohmann::json::parse(R"({"acts":[{"title":"One","scenes":[{"b":1,"a":2}]}]})");
  in.characters = {{"Nia", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt},
                   {"Rex", "villain", "cold", "power", "exile", "falls", "swords", "pride"}};
  in.world_elements = {{"Keep", "LOCATION", std::nullopt}, {"Order", "FACTION", "monks"}};
  in.consistency_items = {{"RULE", "Magic costs", "blood"}};
  return in;
}

TEST(Populate, WritesTheOutlineAndAddsTheProjectsOwnRows) {
  TestDatabase db;
  db.sql(kBook);
  db.sql("UPDATE projects SET series_id = 'S' WHERE id = 'P'");  // rows of a series book stay its own
  auto done = db.state().call(&models::project_populate_outline, outline_input("P"));
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_EQ(to_json(done.value()).dump(), R"({"characterCount":2,"worldbuildingCount":2,"consistencyCount":1})");
  EXPECT_EQ(db.rows("SELECT outline, updated_at > '2020-01-01T00:00:00.000Z' FROM projects WHERE id = 'P'"),
            Rows{R"({"acts":[{"scenes":[{"a":2,"b":1}],"title":"One"}]}|1)"});
  const std::string added = "length(id) = 36";  // the fixture's own ids are short
  EXPECT_EQ(db.rows("SELECT payload, quote(series_id), quote(sort_order), quote(group_name), length(id) "
                    "FROM characters WHERE project_id = 'P' AND " + added + " ORDER BY payload"),
            (Rows{R"({"arc":"falls","background":"exile","motivations":"power","name":"Rex","personality":"cold",)"
                  R"("role":"villain","skills":"swords","weaknesses":"pride"}|NULL|NULL|NULL|36)",
                  R"({"arc":null,"background":null,"motivations":null,"name":"Nia","personality":null,"role":null,)"
                  R"("skills":null,"weaknesses":null}|NULL|NULL|NULL|36)"}));
  EXPECT_EQ(db.rows("SELECT type, name, data, quote(series_id) FROM worldbuilding_items WHERE project_id = 'P' AND " +
                    added + " ORDER BY name"),
            (Rows{R"(LOCATION|Keep|{"description":""}|NULL)", R"(FACTION|Order|{"description":"monks"}|NULL)"}));
  EXPECT_EQ(db.rows("SELECT category, title, content, quote(reference), quote(series_id) FROM consistency_items "
                    "WHERE project_id = 'P' AND " + added),
            Rows{"RULE|Magic costs|blood|NULL|NULL"});

  // Only ever adds: a second call leaves two of each; empty lists only replace the outline.
  ASSERT_TRUE(db.state().call(&models::project_populate_outline, outline_input("P")).ok());
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM characters WHERE project_id = 'P' AND " + added), "4");
  PopulateOutlineInput empty;
  empty.project_id = "P";
  empty.outline = nullptr;
  auto zero = db.state().call(&models::project_populate_outline, empty);
  ASSERT_TRUE(zero.ok()) << zero.error();
  EXPECT_EQ(to_json(zero.value()).dump(), R"({"characterCount":0,"worldbuildingCount":0,"consistencyCount":0})");
  EXPECT_EQ(db.one("SELECT outline FROM projects WHERE id = 'P'"), "null");
}

// Every failure rolls the whole batch back, the outline included; an unknown project is refused
// rather than answered with three zeros.
TEST(Populate, AFailureAnywhereLeavesTheDatabaseAsItWas) {
  struct Failure {
    const char* name;
    const char* trigger;  // none: the input itself fails
    std::string project = "P";
    std::string error = "forced failure";
    bool empty_lists = false;
    const char* bad_type = nullptr;
  };
  const Failure failures[] = {
      {"the outline", "BEFORE UPDATE OF outline ON projects"},
      {"the second character", "BEFORE INSERT ON characters WHEN NEW.payload LIKE '%Rex%'"},
      {"a world element", "BEFORE INSERT ON worldbuilding_items WHEN NEW.name = 'Order'"},
      {"the last consistency item", "BEFORE INSERT ON consistency_items"},
      {"a world type outside the list", nullptr, "P", "CHECK constraint failed: ", false, "MAGIC"},
      {"an unknown project", nullptr, "nope", "Query returned no rows"},
      {"an unknown project with empty lists", nullptr, "nope", "Query returned no rows", true},
  };
  for (const Failure& f : failures) {
    TestDatabase db;
    db.sql(kBook);
    const Rows before = dump(db);
    const std::string bytes = file_bytes(db);
    if (f.trigger != nullptr) {
      db.sql(std::string("CREATE TEMP TRIGGER forced ") + f.trigger +
             " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
    }
    PopulateOutlineInput in = outline_input(f.project);
    if (f.empty_lists) {
      in.characters.clear();
      in.world_elements.clear();
      in.consistency_items.clear();
    }
    if (f.bad_type != nullptr) {
      in.world_elements.insert(in.world_elements.begin() + 1, OutlineBatchWorldElement{"Runes", f.bad_type, {}});
    }
    auto done = db.state().call(&models::project_populate_outline, in);
    ASSERT_FALSE(done.ok()) << f.name;
    EXPECT_EQ(done.error().rfind(f.error, 0), 0u) << f.name << ": " << done.error();
    if (f.trigger != nullptr) db.sql("DROP TRIGGER forced");
    EXPECT_EQ(dump(db), before) << f.name;
    EXPECT_TRUE(file_bytes(db) == bytes) << f.name;
  }
}

}  // namespace
}  // namespace tallowind::models
