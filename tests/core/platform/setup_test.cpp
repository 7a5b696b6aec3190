/*
 * Runs the app set-up against a fake host that logs each step it is asked for and can be made to
 * fail one named step, report no window, or open no database; the logs then show the order of the
 * steps and which ones were skipped. A second test checks InstanceLock: several holders share one
 * lock, none may hold it alone while another holds it, and a folder that cannot be made gives an
 * error. The last fixture opens the real app database in a temporary folder to check how
 * start_maximized is read and that a file which is not a database stops the start. Each temporary
 * folder is named after the process id.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/instance_lock.h"
#include "platform/setup.h"
#include "db/database.h"

#include <sqlite3.h>

namespace tallowind::app {
namespace {

using platform::app_database;
using platform::setup_app;
using platform::SetupHost;

// Records every step the set-up takes, and fails the one it is told to.
class FakeSetupHost : public SetupHost {
 public:
  // Names in the order the set-up called them; the last entry shows where a failure stopped it.
  std::vector<std::string> log;
  // The step with this name returns a failure whose text is the name plus " failed".
  std::string fail_at;
  // What read_start_maximized reports; an empty optional plays a setting that could not be read.
  std::optional<bool> maximized_setting = true;
  // Returned by maximize_main_window; false plays a missing main window.
  bool has_window = true;
  // When false, open_database succeeds but hands back a null state.
  bool opens_database = true;
  // Whatever register_db received; it stays null when register_db is never called.
  std::shared_ptr<db::DbState> registered;

  // Logs before checking fail_at, so a failing step is always the last entry in the log.
  Status step(const std::string& name) {
    log.push_back(name);
    if (name == fail_at) return fail(name + " failed");
    return {};
  }
  // The set-up must pass a menu bar of exactly three menus.
  Status build_menu(std::span<const Menu> bar) override {
    EXPECT_EQ(bar.size(), 3u);
    return step("build_menu");
  }
  Status install_menu() override { return step("install_menu"); }
  // Registering the handler cannot fail, so it is logged without going through step.
  void register_menu_handler() override { log.push_back("menu_handler"); }
  Result<std::shared_ptr<db::DbState>> open_database() override {
    // Passes the step's failure text along unchanged.
    if (Status s = step("open_database"); !s) return fail(s.error());
    // A success that holds a null pointer, which the set-up treats as having no database yet.
    if (!opens_database) return std::shared_ptr<db::DbState>();
    // The set-up only passes the state along: a handle that is never looked into is enough.
    auto owner = std::make_shared<int>(0);
    // The aliasing constructor shares ownership of the int, so the pointer stays valid and
    // non-null for as long as registered holds a copy.
    return std::shared_ptr<db::DbState>(owner, reinterpret_cast<db::DbState*>(owner.get()));
  }
  std::optional<bool> read_start_maximized(db::DbState&) override {
    log.push_back("read_settings");
    return maximized_setting;
  }
  bool maximize_main_window() override {
    log.push_back("maximize");
    return has_window;
  }
  void register_db(std::shared_ptr<db::DbState> db) override {
    log.push_back("register_db");
    registered = std::move(db);
  }
};

using Log = std::vector<std::string>;

// With the defaults, every step runs, maximize included.
TEST(SetupHook, RunsItsStepsInOrder) {
  FakeSetupHost host;
  ASSERT_TRUE(setup_app(host).ok());
  EXPECT_EQ(host.log, (Log{"build_menu", "install_menu", "menu_handler", "open_database", "read_settings", "maximize",
                           "register_db"}));
  // The state from open_database reached register_db.
  EXPECT_NE(host.registered, nullptr);
}

// Both false and an unreadable setting skip only maximize; the database is still registered.
TEST(SetupHook, SettingsThatSayNoOrCannotBeReadLeaveTheWindowAlone) {
  for (std::optional<bool> setting : {std::optional<bool>(false), std::optional<bool>()}) {
    FakeSetupHost host;
    host.maximized_setting = setting;
    ASSERT_TRUE(setup_app(host).ok());
    EXPECT_EQ(host.log, (Log{"build_menu", "install_menu", "menu_handler", "open_database", "read_settings",
                             "register_db"}));
  }
}

// maximize_main_window returning false does not fail the set-up, and register_db still runs after
// it.
TEST(SetupHook, MissingWindowIsIgnored) {
  FakeSetupHost host;
  host.has_window = false;
  EXPECT_TRUE(setup_app(host).ok());
  EXPECT_EQ(host.log.back(), "register_db");
}

// For each failing step, the log ends at that step, so nothing after it ran and no state was
// registered.
TEST(SetupHook, FailureStopsTheStartWithItsTextAndRegistersNothing) {
  for (const char* step : {"build_menu", "install_menu", "open_database"}) {
    FakeSetupHost host;
    host.fail_at = step;
    const Status s = setup_app(host);
    ASSERT_FALSE(s.ok()) << step;
    EXPECT_EQ(s.error(), std::string(step) + " failed");
    EXPECT_EQ(host.log.back(), step);
    EXPECT_EQ(host.registered, nullptr);
  }
}

// A null state skips the settings read and the registration, yet the set-up still succeeds.
TEST(SetupHook, NoDatabaseYetMeansNothingReadOrRegistered) {
  FakeSetupHost host;
  host.opens_database = false;
  ASSERT_TRUE(setup_app(host).ok());
  EXPECT_EQ(host.log, (Log{"build_menu", "install_menu", "menu_handler", "open_database"}));
}

TEST(InstanceLock, ExclusiveOnlyWhileNoOtherHolderAndSharedAgainAfter) {
  // Removed first so that files left by an earlier run with the same pid cannot affect the test.
  const auto dir = std::filesystem::temp_directory_path() / ("tallowind-lock-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    auto first = InstanceLock::acquire(dir / "app");
    ASSERT_TRUE(first.ok()) << first.error();
    auto second = InstanceLock::acquire(dir / "app");
    ASSERT_TRUE(second.ok());
    // Both holders share the lock, so neither can hold it alone.
    EXPECT_FALSE(first.value().try_exclusive());
    EXPECT_FALSE(second.value().try_exclusive());  // the failed try keeps the shared lock held
    EXPECT_FALSE(first.value().try_exclusive());
    { InstanceLock gone = std::move(second).value(); }
    // With first as the only holder, the exclusive lock is now granted.
    EXPECT_TRUE(first.value().try_exclusive());
    // Going back to shared is what lets the third acquire below succeed.
    first.value().share();
    auto third = InstanceLock::acquire(dir / "app");
    EXPECT_TRUE(third.ok());
  }
  // A folder that cannot be made gives a text, not a crash.
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "file") << "x"; }
  // The path runs through a regular file, so the folder cannot be created.
  auto blocked = InstanceLock::acquire(dir / "file" / "app");
  EXPECT_FALSE(blocked.ok());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tallowind::app

namespace tallowind::app {
namespace {

using platform::app_database;
using platform::setup_app;
using platform::SetupHost;

// The real database seam over a real file in a temporary data folder.
class AppDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tallowind-setup-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
};

TEST_F(AppDatabase, ReadsStartMaximizedAndIgnoresAMissingRow) {
  AppState state{app_config(), dir / "app.tallowind.desktop"};
  auto opened = app_database().open(state);
  ASSERT_TRUE(opened.ok()) << opened.error();
  db::DbState& db = *opened.value();
  // A newly created database reads as true.
  EXPECT_EQ(app_database().start_maximized(db), std::optional<bool>(true));  // a new database's default
  ASSERT_TRUE(db.with_connection([](sqlite3* c) -> Status {
                  // sqlite3_exec returns SQLITE_OK, which is zero, on success, so any other value
                  // means the update failed.
                  if (sqlite3_exec(c, "UPDATE settings SET start_maximized = 0 WHERE id = 1", nullptr, nullptr, nullptr))
                    return fail("update");
                  return {};
                }).ok());
  EXPECT_EQ(app_database().start_maximized(db), std::optional<bool>(false));
  ASSERT_TRUE(db.with_connection([](sqlite3* c) -> Status {
                  if (sqlite3_exec(c, "DELETE FROM settings", nullptr, nullptr, nullptr)) return fail("delete");
                  return {};
                }).ok());
  // With the row deleted, the read gives an empty optional instead of a value.
  EXPECT_EQ(app_database().start_maximized(db), std::nullopt);
  // lock() succeeds again only because the failed read released the lock.
  EXPECT_TRUE(db.lock().ok());  // the lock was released on the failed read too
}

// The file is filled with 4096 repeated bytes that do not begin with the SQLite header, so opening
// it gives the engine's own error text.
TEST_F(AppDatabase, AFileThatIsNotADatabaseStopsTheStartWithTheEnginesText) {
  const auto folder = dir / "app.tallowind.desktop";
  std::filesystem::create_directories(folder);
  { std::ofstream(folder / "tallowind.db", std::ios::binary) << std::string(4096, '\x5a'); }
  AppState state{app_config(), folder};
  auto opened = app_database().open(state);
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().find("file is not a database"), std::string::npos) << opened.error();
}

}  // namespace
}  // namespace tallowind::app
