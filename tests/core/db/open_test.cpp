#include <gtest/gtest.h>

#include <fstream>

#include "models/settings.h"
#include "db/database.h"
#include "db/migrate.h"
#include "storage_fixtures.h"

namespace tallowind::db {
namespace {

using tallowind::testing::must_exec;
using tallowind::testing::one;
using tallowind::testing::raw_connection;
using tallowind::testing::TempFolder;

TEST(OpenDatabase, FirstStartCreatesFolderAndFileAtVersion23) {
  TempFolder tmp;
  const std::filesystem::path folder = tmp.path() / "share" / "app.tallowind.desktop";
  ::testing::internal::CaptureStderr();
  // The folder has two missing levels, so open_database must create the intermediate directories;
  // stderr is captured to show that a first start logs nothing.
  auto db = open_database(folder);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(db.ok()) << db.error();
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "tallowind.db"));
  sqlite3* conn = db.value().get();
  EXPECT_EQ(one(conn, "PRAGMA user_version"), "23");
  // WAL journaling, enforced foreign keys and trusted_schema off are expected on the connection
  // open_database returns.
  EXPECT_EQ(one(conn, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(one(conn, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(one(conn, "PRAGMA trusted_schema"), "0");
  EXPECT_EQ(one(conn, "SELECT count(*) FROM settings WHERE id = 1"), "1");

  // A second start runs no script and repairs nothing.
  db = fail("closed");
  ::testing::internal::CaptureStderr();
  // db is overwritten with a failure first, which drops the earlier connection, so this second
  // open is the only one on the file.
  auto again = open_database(folder);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(again.ok()) << again.error();
}

TEST(OpenDatabase, FailuresStopTheStartWithTheirText) {
  TempFolder tmp;
  // A failed path Result passes straight through, and its text becomes the error of the open.
  EXPECT_EQ(open_database(fail("unknown path")).error(), "unknown path");

  // A file stands where the folder should be.
  const auto blocked = tmp.path() / "blocked";
  std::ofstream(blocked) << "x";
  // Creating a folder below a regular file fails with ENOTDIR, and the error text must be the
  // standard message for that code.
  auto under_file = open_database(blocked / "app");
  ASSERT_FALSE(under_file.ok());
  EXPECT_EQ(under_file.error(), std::make_error_code(std::errc::not_a_directory).message());

  // Something that is not a database under the database's name.
  const auto garbage = tmp.path() / "garbage";
  std::filesystem::create_directories(garbage);
  // 4096 bytes of 'g' carry no SQLite header, so the library reports the file as not a database.
  std::ofstream(garbage / "tallowind.db") << std::string(4096, 'g');
  auto not_db = open_database(garbage);
  ASSERT_FALSE(not_db.ok());
  EXPECT_EQ(not_db.error(), "file is not a database");
}

TEST(OpenDatabase, StagedMoveSeamRunsBeforeOpeningAndWriteBackFailureIsOnlyReported) {
  TempFolder tmp;
  const auto folder = tmp.path() / "data";
  int version_seen = 0;
  bool file_existed = true;
  bool restored = false;
  MoveHooks move;
  // The staging hook records the version it was given and whether the database file existed yet,
  // then hands back one setting to keep.
  move.apply_staged_move = [&](const std::filesystem::path& dir, int version) {
    version_seen = version;
    file_existed = std::filesystem::exists(dir / "tallowind.db");
    return std::optional<std::vector<KeptSetting>>(
        std::vector<KeptSetting>{{"ollama_url", std::string("http://10.0.0.2:11434")}});
  };
  // The restore hook checks that it got that setting on a file already at version 23, then fails,
  // so the failure path can be observed.
  move.restore_machine_local_settings = [&](sqlite3* db, const std::vector<KeptSetting>& kept) -> Status {
    restored = !kept.empty() && one(db, "PRAGMA user_version") == "23";
    return fail("disk I/O error");
  };
  ::testing::internal::CaptureStderr();
  auto db = open_database(folder, move);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The open still succeeds: the failed write-back shows up only on stderr, starting with [move]
  // and containing the hook's text.
  ASSERT_TRUE(db.ok()) << db.error();
  EXPECT_EQ(version_seen, SCHEMA_VERSION);
  // The file did not exist when the hook ran, so staging happens before the open creates it.
  EXPECT_FALSE(file_existed);
  EXPECT_TRUE(restored);
  EXPECT_EQ(err.rfind("[move] ", 0), 0u) << err;
  EXPECT_NE(err.find("disk I/O error\n"), std::string::npos) << err;
}

TEST(DbState, ThrowingBodyRollsBackAndPoisonsTheLock) {
  TempFolder tmp;
  const auto folder = tmp.path() / "data";
  auto opened = open_database(folder);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // DbState takes over the opened connection, and call runs a model function against it under its
  // lock.
  DbState state(std::move(opened).value());
  ASSERT_TRUE(state.call(&models::settings_get).ok());

  // The body opens a write transaction and then throws; with_connection must let the exception
  // escape and roll the transaction back.
  EXPECT_THROW(state.with_connection([](sqlite3* db) -> Status {
    must_exec(db, "BEGIN DEFERRED; UPDATE settings SET theme = 'half-written'");
    throw std::runtime_error("fault inside the body");
  }),
               std::runtime_error);

  EXPECT_TRUE(state.poisoned());
  // Once the lock is poisoned, every later call fails at once with the same text, whatever
  // function is passed.
  EXPECT_EQ(state.call(&models::settings_get).error(), "poisoned lock: another task failed inside");
  EXPECT_EQ(state.call(&models::settings_update, models::UpdateSettings{}).error(), "poisoned lock: another task failed inside");

  // The open transaction was rolled back: another connection may write at once, and the change
  // never landed.
  Connection other = raw_connection(folder / "tallowind.db");
  // With a zero busy timeout, a lock still held by the poisoned state would make this write fail
  // at once instead of waiting.
  sqlite3_busy_timeout(other.get(), 0);
  must_exec(other.get(), "UPDATE settings SET ollama_model = 'other'");
  // The theme is still the seeded value, so the half-written update was rolled back rather than
  // committed.
  EXPECT_EQ(one(other.get(), "SELECT theme FROM settings"), "system");
}

TEST(DbState, FailingBodyWithoutExceptionDoesNotPoison) {
  TempFolder tmp;
  auto opened = open_database(tmp.path());
  ASSERT_TRUE(opened.ok());
  DbState state(std::move(opened).value());
  // A body that returns a failed Status is an ordinary result: its error passes through and the
  // lock stays usable.
  const Status st = state.with_connection([](sqlite3* db) { return exec(db, "SELECT * FROM no_such_table"); });
  EXPECT_EQ(st.error(), "no such table: no_such_table");
  EXPECT_FALSE(state.poisoned());
  EXPECT_TRUE(state.call(&models::settings_get).ok());
}

}  // namespace
}  // namespace tallowind::db
