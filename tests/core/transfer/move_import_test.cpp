// Staging a move file (hostile and damaged files refused, nothing written outside the staging
// folder) and applying it at start (backups, kept settings, the result, and a staged import cut
// off at each step finished on the next start).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "move_fixtures.h"
#include "transfer/move_apply.h"
#include "transfer/move_file.h"
#include "transfer/move_fs.h"
#include "transfer/move_staging.h"

namespace tallowind::transfer {
namespace {

namespace fs = std::filesystem;
using testing::files_under;
using testing::one;
using testing::raw_connection;
using testing::TempFolder;
using testing::TestEntry;

// This is a function-local static, so the database is opened, migrated and vacuumed only once per
// run. Its single project, "Moved book", shows whether the imported data became the live data.
const std::string& plain_db() {
  static const std::string bytes = testing::database_bytes([](sqlite3* db) {
    testing::must_exec(db, "INSERT INTO projects (id, title) VALUES ('moved', 'Moved book')");
  });
  return bytes;
}

// Each call builds a fresh migrated database with one SQL change. The archive around it is well
// formed, so only the database's content decides the outcome.
std::string db_with(const std::string& sql) {
  return testing::database_bytes([&](sqlite3* db) { testing::must_exec(db, sql); });
}

class MoveStaging : public ::testing::Test {
 protected:
  // data() is created empty in SetUp. That lets a refused staging be checked to leave nothing at
  // all behind, not even an empty folder.
  fs::path data() const { return tmp.path() / "data"; }
  fs::path file(const std::string& name = "in.tallowind-move") const { return tmp.path() / name; }
  void SetUp() override { fs::create_directories(data()); }
  TempFolder tmp;
};

TEST_F(MoveStaging, HostileAndDamagedFilesAreRefusedAndLeaveNoStaging) {
  // The limits are kept small so the over-limit cases need only kilobytes: 1000 bytes per font, 3
  // fonts, 2500 bytes for all fonts together, and 1 << 22 = 4,194,304 bytes for the database.
  UnpackLimits small;
  small.font_bytes = 1000;
  small.font_entries = 3;
  small.total_font_bytes = 2500;
  small.database_bytes = 1 << 22;
  const std::string font(1000, 'f');
  struct Case {
    const char* name;
    std::string db;
    std::vector<TestEntry> extra;
    std::string expected;
    // Changes what the archive declares of its database entry, when set.
    std::function<void(std::uint32_t& crc, std::uint32_t& size)> redeclare = {};
  };
  // In "fonts together over the total", each font is at the 1000 limit and the count is at 3, so
  // only the total (3000 > 2500) trips. The newer-schema text here names no app version, because
  // it comes from the database's own user_version rather than from the manifest.
  const std::vector<Case> cases = {
      {"a database with a trigger",
       db_with("CREATE TRIGGER t AFTER INSERT ON projects BEGIN DELETE FROM chapters; END"), {},
       std::string(kNotMoveFile)},
      {"a database with a view", db_with("CREATE VIEW v AS SELECT * FROM projects"), {}, std::string(kNotMoveFile)},
      {"a database with a table of someone else's", db_with("CREATE TABLE extra (x)"), {}, std::string(kNotMoveFile)},
      {"a database without settings", db_with("DROP TABLE settings"), {}, std::string(kNotMoveFile)},
      {"a database of a newer schema", db_with("PRAGMA user_version = 24"), {},
       "This file was made by a newer version of Tallowind. Update Tallowind on this computer, then try again."},
      {"a database that is not one", std::string(8192, 'x'), {}, std::string(kDamaged)},
      {"a cut-off database", plain_db().substr(0, plain_db().size() / 2), {}, std::string(kDamaged)},
      {"two databases", plain_db(), {{"tallowind.db", plain_db()}}, std::string(kDamaged)},
      {"one font name twice", plain_db(), {{"fonts/A.ttf", "a"}, {"fonts/A.ttf", "b"}}, std::string(kDamaged)},
      {"a font one byte over", plain_db(), {{"fonts/A.ttf", font + "x"}}, std::string(kTooLarge)},
      {"a database one byte over", std::string((1 << 22) + 1, '\0'), {}, std::string(kTooLarge)},
      {"more fonts than allowed", plain_db(),
       {{"fonts/A.ttf", "a"}, {"fonts/B.ttf", "b"}, {"fonts/C.ttf", "c"}, {"fonts/D.ttf", "d"}},
       std::string(kTooLarge)},
      {"fonts together over the total", plain_db(),
       {{"fonts/A.ttf", font}, {"fonts/B.ttf", font}, {"fonts/C.ttf", font}}, std::string(kTooLarge)},
      {"a database without one of the program's tables", db_with("DROP TABLE scene_notes"), {},
       std::string(kNotMoveFile)},
      {"a database without one of its version's columns", db_with("ALTER TABLE characters DROP COLUMN group_name"),
       {}, std::string(kNotMoveFile)},
      {"a database whose checksum is wrong", plain_db(), {}, std::string(kDamaged),
       [](std::uint32_t& crc, std::uint32_t&) { crc ^= 1; }},
      {"a database whose checksum is wrong and whose size is declared larger", plain_db(), {}, std::string(kDamaged),
       [](std::uint32_t& crc, std::uint32_t& size) {
         crc ^= 1;
         size += 4096;
       }},
      {"a database declared larger than it is", plain_db(), {}, std::string(kDamaged),
       [](std::uint32_t&, std::uint32_t& size) { size += 4096; }},
  };
  // The same path is rewritten for every case. redeclare_entry edits both the local header and the
  // central directory, so the declared checksum or size disagrees with the real bytes in both
  // places.
  for (const Case& c : cases) {
    testing::write_move_file(file(), c.db, c.extra);
    if (c.redeclare) testing::redeclare_entry(file(), "tallowind.db", c.redeclare);
    auto staged = stage_move_file(data(), file().string(), small);
    ASSERT_FALSE(staged.ok()) << c.name;
    EXPECT_EQ(staged.error(), c.expected) << c.name;
    EXPECT_FALSE(fs::exists(data() / "pending-move")) << c.name;
    // A refusal must leave data() completely empty: no staging folder and no stray file.
    EXPECT_TRUE(files_under(data()).empty()) << c.name;
  }
}

// Only entries directly under fonts/ with a .ttf or .otf extension (in any case) that are plain
// files are taken. Nested paths, other extensions, traversals, absolute paths, backslashes,
// colons, "..ttf", the link mode 0120777 and the folder mode 040755 are skipped without refusing
// the file.
TEST_F(MoveStaging, OnlyPlainFontNamesAreUnpackedAndNothingLandsOutsideTheStaging) {
  const std::vector<TestEntry> entries = {
      {"fonts/Body.ttf", "body"},
      {"fonts/Caps.TTF", "caps"},
      {"fonts/sub/Body.ttf", "nested"},
      {"fonts/readme.txt", "text"},
      {"notes.txt", "text"},
      {"../evil.ttf", "evil"},
      {"fonts/../evil.ttf", "evil"},
      {"/tmp/evil.ttf", "evil"},
      {"fonts\\evil.ttf", "evil"},
      {"fonts/a:b.ttf", "evil"},
      {"fonts/..ttf", "evil"},
      {"fonts/link.ttf", "/etc/passwd", 0120777},
      {"fonts/dir.ttf", "", 040755},
      {"fonts/Exact.otf", std::string(1000, 'e')},
  };
  UnpackLimits small;
  small.font_bytes = 1000;
  // Exact.otf is exactly font_bytes long, so it shows the per-font limit is inclusive.
  testing::write_move_file(file(), plain_db(), entries);
  auto staged = stage_move_file(data(), file().string(), small);
  ASSERT_TRUE(staged.ok()) << staged.error();
  EXPECT_EQ(files_under(data() / "pending-move" / "fonts"), (std::set<std::string>{"Body.ttf", "Caps.TTF", "Exact.otf"}));
  for (const auto& name : files_under(data() / "pending-move" / "fonts")) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link placed in the staging would show up here as
    // not a regular file.
    ASSERT_EQ(::lstat((data() / "pending-move" / "fonts" / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
  // files_under(data()) also lists the pending-move folder itself, which is the +1. Equal counts
  // mean nothing was written in data() outside the staging.
  EXPECT_EQ(files_under(data()).size(), files_under(data() / "pending-move").size() + 1);
  // Paths are relative to tmp, so a traversal entry that escaped to the top of tmp would be listed
  // under exactly this name.
  EXPECT_EQ(files_under(tmp.path()).count("evil.ttf"), 0u);
}

// The count limit is inclusive: three are taken with font_entries = 3, while four are refused by
// the hostile-files test.
TEST_F(MoveStaging, ExactlyAsManyFontsAsAllowedAreTaken) {
  UnpackLimits small;
  small.font_entries = 3;
  testing::write_move_file(file(), plain_db(), {{"fonts/A.ttf", "a"}, {"fonts/B.ttf", "b"}, {"fonts/C.ttf", "c"}});
  auto staged = stage_move_file(data(), file().string(), small);
  ASSERT_TRUE(staged.ok()) << staged.error();
  EXPECT_EQ(files_under(data() / "pending-move" / "fonts"), (std::set<std::string>{"A.ttf", "B.ttf", "C.ttf"}));
}

TEST_F(MoveStaging, AFontNameThatIsNotTextIsLeftOut) {
  // The page receives font names as JSON text: a name of other bytes could never be shown or served.
  testing::write_move_file(file(), plain_db(), {{"fonts/\xff\xfe.ttf", "raw"}, {"fonts/Caf\xe9.otf", "latin-1"},
                                                {"fonts/Caf\xc3\xa9.otf", "utf-8"}});
  // The entries labelled raw and latin-1 are not valid UTF-8 and are skipped without refusing the
  // file; only the UTF-8 name is unpacked.
  auto staged = stage_move_file(data(), file().string());
  ASSERT_TRUE(staged.ok()) << staged.error();
  EXPECT_EQ(files_under(data() / "pending-move" / "fonts"), (std::set<std::string>{"Caf\xc3\xa9.otf"}));
}

TEST_F(MoveStaging, AFontOfExactlyTheRealLimitIsTakenAndOneByteMoreIsNot) {
  // No UnpackLimits are passed here, so the default limits apply, with kMaxFontBytes at
  // 67,108,864. This case builds strings of 64 MiB.
  testing::write_move_file(file(), plain_db(), {{"fonts/Big.ttf", std::string(kMaxFontBytes, '\0')}});
  auto staged = stage_move_file(data(), file().string());
  ASSERT_TRUE(staged.ok()) << staged.error();
  EXPECT_EQ(fs::file_size(data() / "pending-move" / "fonts" / "Big.ttf"), kMaxFontBytes);
  testing::write_move_file(file(), plain_db(), {{"fonts/Big.ttf", std::string(kMaxFontBytes + 1, '\0')}});
  auto over = stage_move_file(data(), file().string());
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), kTooLarge);
  // A font one byte over the limit refuses the whole file, and the partly written staging is
  // removed.
  EXPECT_FALSE(fs::exists(data() / "pending-move"));
}

TEST_F(MoveStaging, TheSecondStagingIsTheOneApplied) {
  testing::write_move_file(file("a.tallowind-move"), db_with("INSERT INTO projects (id, title) VALUES ('a', 'First')"));
  testing::write_move_file(file("b.tallowind-move"), db_with("INSERT INTO projects (id, title) VALUES ('b', 'Second')"));
  ASSERT_TRUE(stage_move_file(data(), file("a.tallowind-move").string()).ok());
  // The second staging replaces the first, so the next start applies only the file staged last.
  ASSERT_TRUE(stage_move_file(data(), file("b.tallowind-move").string()).ok());
  auto db = testing::start_in(data());
  EXPECT_EQ(one(db.get(), "SELECT group_concat(title) FROM projects"), "Second");
}

// --- Applying at start

class MoveApplying : public MoveStaging {
 protected:
  // This computer's own book and AI server.
  void make_live() {
    // start_in creates and migrates the live database. The settings address set here is this
    // computer's own, and every apply must keep it.
    auto live = testing::start_in(data());
    testing::must_exec(live.get(),
                       "INSERT INTO projects (id, title) VALUES ('here', 'Book here');"
                       "UPDATE settings SET ollama_url = 'http://10.1.1.1:11434';");
  }
  void stage() {
    testing::write_move_file(file(), plain_db(), {{"fonts/Moved.ttf", "moved font"}});
    // A failed ASSERT inside this helper returns only from stage(), so callers go on and fail at
    // their own checks.
    auto staged = stage_move_file(data(), file().string());
    ASSERT_TRUE(staged.ok()) << staged.error();
  }
  std::optional<MoveResult> take() {
    app::AppState state{app::app_config(), data()};
    auto r = take_move_result(state);
    // A result that cannot be read and the absence of a result both come back as nullopt.
    return r.ok() ? r.value() : std::nullopt;
  }
  std::string titles() {
    // A raw connection does not run a start, so reading the titles never applies a staging.
    auto db = raw_connection(data() / "tallowind.db");
    return one(db.get(), "SELECT group_concat(title) FROM projects");
  }
};

TEST_F(MoveApplying, OntoAnEmptyComputerThereIsNoBackupAndNothingIsWrittenBack) {
  stage();
  // With no live database there is nothing to keep or back up: the returned set is empty and the
  // result names no backup.
  auto kept = apply_staged_move(data(), 23);
  ASSERT_TRUE(kept.has_value());
  EXPECT_TRUE(kept->empty());
  auto r = take();
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->ok);
  EXPECT_FALSE(r->backup_file.has_value());
  EXPECT_EQ(titles(), "Moved book");
  EXPECT_EQ(testing::read_bytes(data() / "fonts" / "Moved.ttf"), "moved font");
}

TEST_F(MoveApplying, AStagingWithoutReadyIsThrownAwaySilently) {
  make_live();
  stage();
  // Without the ready marker the staging counts as unfinished. A start deletes it, leaves the live
  // data alone and records no result.
  fs::remove(data() / "pending-move" / "ready");
  auto db = testing::start_in(data());
  EXPECT_EQ(one(db.get(), "SELECT group_concat(title) FROM projects"), "Book here");
  EXPECT_FALSE(fs::exists(data() / "pending-move"));
  EXPECT_FALSE(take().has_value());
}

TEST_F(MoveApplying, AnEarlierBackupOfTheSameSecondIsNeverReplaced) {
  make_live();
  stage();
  // Backups already there under the names of this second and the next few.
  std::set<std::string> earlier;
  // Backup names carry the local time to the second. Filling the names for now, now + 1 and now +
  // 2 forces the apply to pick another name rather than overwrite, even if it runs a second or two
  // late.
  for (int s = 0; s < 3; ++s) {
    const std::time_t t = std::time(nullptr) + s;
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "tallowind.db.before-move-%Y%m%d-%H%M%S", &tm);
    testing::write_bytes(data() / name, "an earlier backup");
    earlier.insert(name);
  }
  (void)testing::start_in(data());
  for (const auto& name : earlier) EXPECT_EQ(testing::read_bytes(data() / name), "an earlier backup") << name;
  auto r = take();
  ASSERT_TRUE(r.has_value() && r->ok && r->backup_file);
  EXPECT_EQ(earlier.count(*r->backup_file), 0u);
  auto backup = raw_connection(data() / *r->backup_file);
  EXPECT_EQ(one(backup.get(), "SELECT title FROM projects"), "Book here");
}

TEST_F(MoveApplying, ADatabaseInUseIsNotSetAsideAndNothingChanges) {
  make_live();
  stage();
  // Another connection reads while committed pages wait in the log: the checkpoint cannot finish.
  auto writer = raw_connection(data() / "tallowind.db");
  // With auto-checkpoint off, the first update stays in the write-ahead log.
  testing::must_exec(writer.get(), "PRAGMA wal_autocheckpoint=0; UPDATE projects SET title = 'Book here'");
  auto reader = raw_connection(data() / "tallowind.db");
  testing::must_exec(reader.get(), "BEGIN; SELECT COUNT(*) FROM projects;");
  // This commit lands after the reader's snapshot, so no checkpoint can copy it into the main file
  // while the reader's transaction is open. The apply therefore refuses and returns nullopt.
  testing::must_exec(writer.get(), "UPDATE projects SET title = 'Book here, edited'");
  EXPECT_FALSE(apply_staged_move(data(), 23).has_value());
  testing::must_exec(reader.get(), "COMMIT");
  auto r = take();
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->error, "The current database is in use by another program, so the import was not applied.");
  EXPECT_EQ(one(writer.get(), "SELECT title FROM projects"), "Book here, edited");
  // The staging is thrown away rather than kept for the next start.
  EXPECT_FALSE(fs::exists(data() / "pending-move"));
}

TEST_F(MoveApplying, AnImportThatCannotBeMigratedGivesWayToTheFormerDatabase) {
  make_live();
  // Passes every check at staging, but its version claims scripts it already has.
  testing::write_move_file(file(), db_with("PRAGMA user_version = 20"));
  ASSERT_TRUE(stage_move_file(data(), file().string()).ok());
  auto db = testing::start_in(data());
  EXPECT_EQ(one(db.get(), "SELECT group_concat(title) FROM projects"), "Book here");
  EXPECT_EQ(one(db.get(), "SELECT ollama_url FROM settings"), "http://10.1.1.1:11434");
  auto r = take();
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->error->rfind("The imported projects could not be opened: ", 0), 0u) << *r->error;
  bool set_aside = false;
  // The import that failed is kept beside the restored database under a failed-import- name.
  for (const auto& name : files_under(data())) set_aside |= name.rfind("tallowind.db.failed-import-", 0) == 0;
  EXPECT_TRUE(set_aside);
}

// Stops an apply at one named step, as a crash there would.
struct Stop {
  // The hook throws this at the chosen step, ending the apply in-process. Unlike the SIGKILL in
  // the crash test, unwinding runs destructors on the way out.
  std::string step;
};
std::string stop_at;
void stop_hook(std::string_view step) {
  if (step == stop_at) throw Stop{std::string(step)};
}

TEST_F(MoveApplying, AnApplyCutOffAtAnyStepIsFinishedAtTheNextStart) {
  for (const char* step : {"apply:recorded", "apply:set-aside", "apply:logs-moved", "apply:placed", "apply:kept", "apply:fonts",
                           "apply:recorded-result"}) {
    SCOPED_TRACE(step);
    // Each step starts from an empty folder with the same live data and staging.
    fs::remove_all(data());
    fs::create_directories(data());
    make_live();
    stage();
    stop_at = step;
    set_move_step_hook(&stop_hook);
    bool stopped = false;
    try {
      (void)apply_staged_move(data(), 23);
    } catch (const Stop&) {
      stopped = true;
    }
    // The hook is cleared before the ASSERT, so a failure cannot leave it installed for later
    // tests.
    set_move_step_hook(nullptr);
    // This proves the apply really reaches the named step; a step name that is never reported
    // would otherwise pass without testing anything.
    ASSERT_TRUE(stopped);

    // The next start must finish the apply. The imported titles, this computer's address, the
    // font, and an ok result whose backup holds the old book all have to be in place.
    auto db = testing::start_in(data());
    EXPECT_EQ(one(db.get(), "SELECT group_concat(title) FROM projects"), "Moved book");
    EXPECT_EQ(one(db.get(), "SELECT ollama_url FROM settings"), "http://10.1.1.1:11434");
    EXPECT_EQ(one(db.get(), "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(fs::exists(data() / "pending-move"));
    EXPECT_EQ(testing::read_bytes(data() / "fonts" / "Moved.ttf"), "moved font");
    auto r = take();
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->ok);
    ASSERT_TRUE(r->backup_file.has_value());
    auto backup = raw_connection(data() / *r->backup_file);
    EXPECT_EQ(one(backup.get(), "SELECT title FROM projects"), "Book here");
  }
}

TEST(MoveResultFile, AResultThatDoesNotParseIsNoResultAndIsDeletedAnyway) {
  TempFolder tmp;
  app::AppState state{app::app_config(), tmp.path()};
  testing::write_bytes(tmp.path() / "last-move.json", "{\"ok\": ");
  // A last-move.json that does not parse is treated as no result rather than an error, and it is
  // deleted anyway so the same broken record is not read again.
  auto r = take_move_result(state);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.value().has_value());
  EXPECT_FALSE(fs::exists(tmp.path() / "last-move.json"));
}

}  // namespace
}  // namespace tallowind::transfer
