/*
 * Tests the migration runner against files at every stored version. file_at_version replays the
 * first scripts by hand, raising user_version after each one, to imitate a file left by an older
 * program. fresh_schema records what a brand-new file gets, and the upgrade, failure and widening
 * tests compare against it. The other tests check the seeded settings row, the upgrade of stored
 * font sizes, that a newer file stays untouched, and which rows the final schema's constraints
 * accept or refuse.
 */
#include <gtest/gtest.h>

#include "db/migrate.h"
#include "db/migrations/scripts.h"
#include "storage_fixtures.h"

namespace tallowind::db {
namespace {

using tallowind::testing::must_exec;
using tallowind::testing::one;
using tallowind::testing::raw_connection;
using tallowind::testing::rows;
using tallowind::testing::schema_of;
using tallowind::testing::TempFolder;

// Builds a file that received exactly the first `version` scripts, as an older program left it.
Connection file_at_version(const std::filesystem::path& file, int version) {
  Connection db = raw_connection(file);
  // The loop writes scripts 1 through version directly and bypasses run_migrations, so version 0
  // leaves the file as raw_connection opened it.
  for (int k = 1; k <= version; ++k) {
    // Script k sits at index k - 1, so version 23 reads MIGRATIONS[22]; the version is written
    // after each script, so it always equals the number of scripts applied.
    must_exec(db.get(), std::string(MIGRATIONS[static_cast<std::size_t>(k - 1)]));
    must_exec(db.get(), "PRAGMA user_version = " + std::to_string(k));
  }
  return db;
}

// Gives the schema a new file reaches through run_migrations. It uses its own file in the same
// folder, so it can be compared with an upgraded file there.
std::vector<std::string> fresh_schema(const std::filesystem::path& folder) {
  Connection db = raw_connection(folder / "fresh.db");
  EXPECT_TRUE(run_migrations(db.get()).ok());
  return schema_of(db.get());
}

TEST(Migrations, NewFileHasEveryTableAndIndexAtVersion23) {
  TempFolder tmp;
  Connection db = raw_connection(tmp.path() / "new.db");
  ::testing::internal::CaptureStderr();
  // Stderr is captured around the run to show that migrating a fresh file logs nothing.
  ASSERT_TRUE(run_migrations(db.get()).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  EXPECT_EQ(read_user_version(db.get()).value(), 23);
  // Objects named sqlite_ are internal and left out; the rest must come to exactly 16 tables and
  // 34 indexes, one line per type as type|count.
  EXPECT_EQ(rows(db.get(),
                 "SELECT type, count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' GROUP BY type ORDER BY type"),
            (std::vector<std::string>{"index|34", "table|16"}));
  // The single settings row carries its seeded defaults. The last column compares created_at with
  // updated_at, so 1 means the two stamps are equal.
  EXPECT_EQ(one(db.get(),
                "SELECT theme, editor_font, editor_font_size, autosave_interval_seconds, default_ai_provider, "
                "ollama_url, ollama_model, start_maximized, ui_font_size, onboarding_completed, daily_word_goal, "
                "typewriter_mode, ai_timeout_seconds, ai_temperature_override, ai_top_p, created_at = updated_at "
                "FROM settings WHERE id = 1"),
            "system|monospace|16|30|ollama|http://localhost:11434|llama3.1:8b|1|0|0|0|0|0|NULL|NULL|1");
  // The column default stays 14; only stored rows moved to automatic.
  EXPECT_EQ(one(db.get(), "SELECT dflt_value FROM pragma_table_info('settings') WHERE name = 'ui_font_size'"), "14");
}

// Every older version upgrades to the same schema a new file gets.
class UpgradeFromVersion : public ::testing::TestWithParam<int> {};

// For each starting version, builds the reference schema first, then upgrades the old file. It
// expects version 23, identical schema text and exactly one settings row.
TEST_P(UpgradeFromVersion, ReachesTheSchemaOfANewFile) {
  TempFolder tmp;
  const auto expected = fresh_schema(tmp.path());
  Connection db = file_at_version(tmp.path() / "old.db", GetParam());
  ASSERT_TRUE(run_migrations(db.get()).ok());
  EXPECT_EQ(read_user_version(db.get()).value(), 23);
  EXPECT_EQ(schema_of(db.get()), expected);
  EXPECT_EQ(one(db.get(), "SELECT count(*) FROM settings"), "1");
}

// Range(0, 24) excludes its end, so versions 0 through 23 run, from an empty file up to one that
// is already current; the lambda names the instances v0 to v23.
INSTANTIATE_TEST_SUITE_P(EveryVersion, UpgradeFromVersion, ::testing::Range(0, 24),
                         [](const auto& info) { return "v" + std::to_string(info.param); });

TEST(Migrations, Version22MovesOnlyTheOldDefaultSizeToAutomatic) {
  struct Case {
    const char* name;
    int stored;
    const char* expected;
  };
  // Starting at version 22, a stored size of 14 must be rewritten to 0, while a size of 18 is a
  // user's choice and must survive unchanged.
  for (const Case& c : {Case{"old default", 14, "0"}, Case{"chosen size", 18, "18"}}) {
    TempFolder tmp;
    Connection db = file_at_version(tmp.path() / "v22.db", 22);
    must_exec(db.get(), "UPDATE settings SET ui_font_size = " + std::to_string(c.stored));
    ASSERT_TRUE(run_migrations(db.get()).ok()) << c.name;
    EXPECT_EQ(one(db.get(), "SELECT ui_font_size FROM settings"), c.expected) << c.name;
  }
}

TEST(Migrations, NewerFileRunsNoScriptAndKeepsItsVersion) {
  TempFolder tmp;
  // A current file with user_version raised to 30 stands for a file written by a newer program.
  Connection db = file_at_version(tmp.path() / "newer.db", 23);
  // A newer program's tables are its own business, even an export list this one would widen.
  must_exec(db.get(),
            "PRAGMA user_version = 30; CREATE TABLE later_feature (x); DROP TABLE export_history;"
            " CREATE TABLE export_history (id TEXT PRIMARY KEY, format TEXT CHECK (format IN ('PDF')))");
  // The schema text before and after must match exactly: no script runs, the extra table stays,
  // and the narrower export_history is not rebuilt.
  const auto before = schema_of(db.get());
  ASSERT_TRUE(run_migrations(db.get()).ok());
  // The version stays at 30 and is not lowered to 23.
  EXPECT_EQ(read_user_version(db.get()).value(), 30);
  EXPECT_EQ(schema_of(db.get()), before);
}

TEST(Migrations, FailedScriptLeavesThePreviousVersionAndRetriesCleanly) {
  TempFolder tmp;
  const auto expected = fresh_schema(tmp.path());
  Connection db = file_at_version(tmp.path() / "v1.db", 1);
  // Script 002 adds start_maximized, then ui_font_size: make its second statement fail.
  must_exec(db.get(), "ALTER TABLE settings ADD COLUMN ui_font_size INTEGER");

  // The run starts at script 2, whose second ALTER collides with the column added above; the
  // library's message must come through verbatim.
  const Status failed = run_migrations(db.get());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "duplicate column name: ui_font_size");
  // The version stays at 1 and the script's first ALTER is absent too, so a failing script is
  // undone as a whole rather than left half applied.
  EXPECT_EQ(read_user_version(db.get()).value(), 1);
  EXPECT_EQ(one(db.get(), "SELECT count(*) FROM pragma_table_info('settings') WHERE name = 'start_maximized'"), "0");
  EXPECT_EQ(sqlite3_get_autocommit(db.get()), 1) << "no transaction left open";

  // Once the obstacle is gone the same script runs again from its first statement.
  must_exec(db.get(), "ALTER TABLE settings DROP COLUMN ui_font_size");
  // Once the column is dropped, the retry applies scripts 2 through 23 and must end at the
  // reference schema.
  ASSERT_TRUE(run_migrations(db.get()).ok());
  EXPECT_EQ(read_user_version(db.get()).value(), 23);
  EXPECT_EQ(schema_of(db.get()), expected);
}

TEST(Migrations, OldExportFormatListIsWidenedKeepingRows) {
  TempFolder tmp;
  const auto expected = fresh_schema(tmp.path());
  // The file already reports version 23, yet the runner must still widen the list, unlike the
  // version-30 file above, which is left alone.
  Connection db = file_at_version(tmp.path() / "four.db", 23);
  // Foreign keys are off only around the drop and create, then back on, so the project and export
  // rows are inserted under normal checks.
  must_exec(db.get(), R"sql(
    PRAGMA foreign_keys = OFF;
    DROP TABLE export_history;
    CREATE TABLE export_history (
      id TEXT PRIMARY KEY,
      project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
      format TEXT NOT NULL CHECK (format IN ('MARKDOWN', 'PDF', 'DOCX', 'JSON')),
      file_path TEXT NOT NULL,
      created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));
    CREATE INDEX idx_export_history_project_id ON export_history (project_id);
    PRAGMA foreign_keys = ON;
    INSERT INTO projects (id, title) VALUES ('p', 'Book');
    INSERT INTO export_history (id, project_id, format, file_path, created_at)
      VALUES ('e', 'p', 'PDF', 'book.pdf', '2024-05-01T12:00:00.000Z');
  )sql");

  const Status widened = run_migrations(db.get());
  ASSERT_TRUE(widened.ok()) << widened.error();
  EXPECT_EQ(schema_of(db.get()), expected);
  EXPECT_EQ(read_user_version(db.get()).value(), 23);
  // The rebuilt table must carry the old row over unchanged, including its original created_at.
  EXPECT_EQ(one(db.get(), "SELECT id, project_id, format, file_path, created_at FROM export_history"),
            "e|p|PDF|book.pdf|2024-05-01T12:00:00.000Z");
  // TXT was outside the old list, so this insert succeeding shows the new check is in force.
  must_exec(db.get(), "INSERT INTO export_history (id, project_id, format, file_path) VALUES ('t', 'p', 'TXT', 'b')");
}

// What the schema itself refuses, and what it accepts.
TEST(Schema, ConstraintsTable) {
  TempFolder tmp;
  Connection db = raw_connection(tmp.path() / "c.db");
  ASSERT_TRUE(run_migrations(db.get()).ok());
  // Seeds one project, two characters a and b with a FAMILY link from a to b, and one compass, so
  // the cases below have rows to collide with.
  must_exec(db.get(), R"sql(
    INSERT INTO projects (id, title) VALUES ('p', 'Book');
    INSERT INTO characters (id, project_id) VALUES ('a', 'p'), ('b', 'p');
    INSERT INTO character_relationships (id, project_id, character_id_1, character_id_2, type)
      VALUES ('r1', 'p', 'a', 'b', 'FAMILY');
    INSERT INTO story_compass (id, project_id) VALUES ('s1', 'p');
  )sql");
  struct Case {
    const char* name;
    const char* sql;
    bool accepted;
  };
  // Cases run in order against one file, and accepted rows stay. The existing (a, b) pair is why a
  // second link for that pair is refused, and 'nope' has no project row.
  const Case cases[] = {
      {"export as EPUB", "INSERT INTO export_history (id, project_id, format, file_path) VALUES ('e1','p','EPUB','x')",
       true},
      {"export as TXT", "INSERT INTO export_history (id, project_id, format, file_path) VALUES ('e2','p','TXT','x')",
       true},
      {"export as MARKDOWN",
       "INSERT INTO export_history (id, project_id, format, file_path) VALUES ('e3','p','MARKDOWN','x')", true},
      {"export as RTF", "INSERT INTO export_history (id, project_id, format, file_path) VALUES ('e4','p','RTF','x')",
       false},
      {"export of a missing project",
       "INSERT INTO export_history (id, project_id, format, file_path) VALUES ('e5','nope','PDF','x')", false},
      {"relationship ids in the wrong order",
       "INSERT INTO character_relationships (id, project_id, character_id_1, character_id_2, type)"
       " VALUES ('r2', 'p', 'b', 'a', 'FAMILY')",
       false},
      {"second relationship for one pair",
       "INSERT INTO character_relationships (id, project_id, character_id_1, character_id_2, type)"
       " VALUES ('r3', 'p', 'a', 'b', 'RIVALRY')",
       false},
      {"binder node of an unknown kind",
       "INSERT INTO chapters (id, project_id, title, node_type) VALUES ('c1', 'p', 't', 'BOOK')", false},
      {"binder scene", "INSERT INTO chapters (id, project_id, title, node_type) VALUES ('c2', 'p', 't', 'SCENE')",
       true},
      {"second compass for one project", "INSERT INTO story_compass (id, project_id) VALUES ('s2', 'p')", false},
      {"second settings row", "INSERT INTO settings (id) VALUES (2)", false},
  };
  // exec is used instead of must_exec, so a refusal comes back as a failed Status and is compared
  // with the expected outcome.
  for (const Case& c : cases) {
    EXPECT_EQ(exec(db.get(), c.sql).ok(), c.accepted) << c.name;
  }
  // Time stamps carry milliseconds and a final Z.
  EXPECT_EQ(one(db.get(),
                "SELECT created_at GLOB '[0-9][0-9][0-9][0-9]-*T*:*:*.[0-9][0-9][0-9]Z' FROM export_history "
                "WHERE id = 'e1'"),
            "1");
}

}  // namespace
}  // namespace tallowind::db
