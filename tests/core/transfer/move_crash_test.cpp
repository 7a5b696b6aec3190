// The move under kill -9: an export, a staging or a start that applies an import is killed at a
// named step or after a random delay, then the data folder is started again. The live data must be
// the old data or the imported data, never a mix; the database must pass integrity_check; the
// result handed to the interface must say what happened. Trials: TALLOWIND_MOVE_CRASH_TRIALS
// (default 24, a few seconds); run locally with hundreds.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "app/app_state.h"
#include "move_fixtures.h"
#include "platform/start.h"
#include "transfer/move_apply.h"
#include "transfer/move_file.h"
#include "transfer/move_fs.h"
#include "transfer/move_staging.h"

namespace tallowind::transfer {
namespace {

namespace fs = std::filesystem;
using testing::one;
using testing::raw_connection;
using testing::TempFolder;

constexpr int kBooks = 60;

// Books "<prefix> 0".."<prefix> 59", each with four chapters of a few kilobytes.
void write_books(sqlite3* db, const std::string& prefix) {
  testing::must_exec(db, "BEGIN");
  for (int b = 0; b < kBooks; ++b) {
    const std::string id = prefix + std::to_string(b);
    testing::must_exec(db, "INSERT INTO projects (id, title) VALUES ('" + id + "', '" + prefix + " " +
                               std::to_string(b) + "')");
    for (int c = 0; c < 4; ++c) {
      testing::must_exec(db, "INSERT INTO chapters (id, project_id, title, content) VALUES ('" + id + "-" +
                                 std::to_string(c) + "', '" + id + "', 'Chapter', printf('%.4000c', 'w'))");
    }
  }
  testing::must_exec(db, "COMMIT");
}

// What a data folder holds: "old", "imported", or a description of the fault.
std::string state_of(sqlite3* db) {
  if (one(db, "PRAGMA integrity_check") != "ok") return "integrity_check failed";
  const std::string olds = one(db, "SELECT COUNT(*) FROM projects WHERE title LIKE 'Old %'");
  const std::string news = one(db, "SELECT COUNT(*) FROM projects WHERE title LIKE 'Imported %'");
  const std::string chapters = one(db, "SELECT COUNT(*) FROM chapters");
  const std::string whole = std::to_string(kBooks), all_chapters = std::to_string(kBooks * 4);
  if (olds == whole && news == "0" && chapters == all_chapters) return "old";
  if (news == whole && olds == "0" && chapters == all_chapters) return "imported";
  return "a mix: " + olds + " old, " + news + " imported, " + chapters + " chapters";
}

std::string kill_step;
void kill_hook(std::string_view step) {
  if (step == kill_step) ::raise(SIGKILL);
}

// Runs `body` in a child process, killed at `step` (when given) or after `delay`; true when the
// child was killed rather than finishing.
bool run_killed(const std::function<void()>& body, const std::string& step, std::chrono::microseconds delay) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    kill_step = step;
    if (!step.empty()) set_move_step_hook(&kill_hook);
    body();
    ::_exit(0);
  }
  if (step.empty()) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status);
}

// A start of the application on the folder: sweeps, applies a staged import, migrates.
db::Connection restart(app::AppState& state) {
  auto opened = platform::open_app_database(state);
  if (!opened) throw std::runtime_error(opened.error());
  // The state owns the connection; hand back a connection of our own to the same file.
  return raw_connection(state.data_dir.value() / "tallowind.db");
}

class MoveCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      auto source = testing::start_in(here());
      write_books(source.get(), "Imported");
    }
    {
      auto target = testing::start_in(tmp.path() / "target");
      write_books(target.get(), "Old");
      testing::must_exec(target.get(), "UPDATE settings SET ollama_url = 'http://10.1.1.1:11434'");
    }
    app::AppState source_state{app::app_config(), here()};
    auto db = db::open_database(here());
    ASSERT_TRUE(db.ok());
    db::DbState shared(std::move(db).value());
    auto exported = export_move_file(source_state, shared, move_file().string());
    ASSERT_TRUE(exported.ok()) << exported.error();
  }

  fs::path here() const { return tmp.path() / "source"; }
  fs::path move_file() const { return tmp.path() / "All.tallowind-move"; }
  // A fresh copy of the target computer's folder for one trial.
  fs::path fresh_target(int trial) {
    const fs::path t = tmp.path() / ("trial" + std::to_string(trial));
    fs::remove_all(t);
    fs::copy(tmp.path() / "target", t, fs::copy_options::recursive);
    return t;
  }

  // Restarts the folder and checks the data, the result and what is left behind; "" when all is well.
  // `expected_data` "old" or "imported", or empty for either; `source` for the exporting folder, which
  // holds the books to move and never receives an import.
  std::string check_after(const fs::path& folder, const std::string& expected_data, bool source = false) {
    app::AppState state{app::app_config(), folder};
    std::string data;
    {
      auto db = restart(state);
      data = state_of(db.get());
      if (!source && data == "imported" &&
          one(db.get(), "SELECT ollama_url FROM settings") != "http://10.1.1.1:11434") {
        return "the imported settings lost this computer's address";
      }
    }
    if (data != "old" && data != "imported") return data;
    if (!expected_data.empty() && data != expected_data) return "expected " + expected_data + ", found " + data;
    if (fs::exists(folder / "pending-move")) return "the staging folder is still there";
    for (const auto& name : testing::files_under(folder)) {
      if (name.rfind("move-export-", 0) == 0) return "an export snapshot is left: " + name;
    }
    auto result = take_move_result(state);
    if (!result.ok()) return result.error();
    if (source) return result.value().has_value() ? "a result on the exporting computer" : "";
    if (data == "old" && result.value().has_value()) return "a result without an import";
    if (data == "imported") {
      if (!result.value() || !result.value()->ok) return "the import is in place but the result does not say so";
      if (!result.value()->manifest || result.value()->manifest->projects != kBooks) return "the result has no manifest";
      const auto& backup = result.value()->backup_file;
      if (!backup) return "no backup named";
      auto old = raw_connection(folder / *backup);
      if (state_of(old.get()) != "old") return "the backup is not the old data: " + state_of(old.get());
    }
    return "";
  }

  TempFolder tmp;
};

TEST_F(MoveCrash, KilledAtAnyPointTheDataIsOldOrImportedNeverAMix) {
  const char* trials_text = std::getenv("TALLOWIND_MOVE_CRASH_TRIALS");
  const int random_trials = trials_text ? std::atoi(trials_text) : 24;
  std::mt19937 random(std::random_device{}());

  enum class Phase { exporting, staging, applying };
  const std::vector<std::pair<Phase, std::string>> steps = {
      {Phase::exporting, "export:snapshot"}, {Phase::exporting, "export:written"},
      {Phase::exporting, "export:saved"},    {Phase::staging, "stage:entry"},
      {Phase::staging, "stage:checked"},     {Phase::staging, "stage:ready"},
      {Phase::applying, "apply:recorded"},   {Phase::applying, "apply:set-aside"},
      {Phase::applying, "apply:logs-moved"}, {Phase::applying, "apply:placed"},
      {Phase::applying, "apply:kept"},       {Phase::applying, "apply:fonts"},      {Phase::applying, "apply:recorded-result"},
  };

  // How long each phase takes unhindered, to spread the random kills over it.
  auto timed = [](const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  };

  int trial = 0, killed = 0;
  std::map<std::string, int> outcomes;
  auto one_trial = [&](Phase phase, const std::string& step, std::chrono::microseconds delay) {
    const fs::path target = fresh_target(trial++);
    std::string failure;
    if (phase == Phase::exporting) {
      const fs::path dest = target / "Out.tallowind-move";
      testing::write_bytes(dest, "an older move file");
      killed += run_killed(
          [&] {
            app::AppState state{app::app_config(), here()};
            auto db = db::open_database(here());
            if (!db) ::_exit(2);
            db::DbState shared(std::move(db).value());
            (void)export_move_file(state, shared, dest.string());
          },
          step, delay);
      // The destination is the older file or a whole move file, never a part of one.
      const std::string bytes = testing::read_bytes(dest);
      if (bytes != "an older move file" && !open_move_file(dest.string()).ok()) failure = "a broken file at the destination";
      if (failure.empty()) failure = check_after(here(), "imported", true);
      if (fs::exists(target / "Out.tallowind-move.partial")) {
        // A cut-off export may leave its partial file beside the destination; it never takes the name.
        fs::remove(target / "Out.tallowind-move.partial");
      }
      outcomes["export"]++;
    } else if (phase == Phase::staging) {
      killed += run_killed([&] { (void)stage_move_file(target, move_file().string()); }, step, delay);
      failure = check_after(target, "");
      outcomes["stage"]++;
    } else {
      ASSERT_TRUE(stage_move_file(target, move_file().string()).ok());
      killed += run_killed(
          [&] {
            app::AppState state{app::app_config(), target};
            (void)platform::open_app_database(state);
          },
          step, delay);
      failure = check_after(target, "imported");
      outcomes["apply"]++;
    }
    EXPECT_EQ(failure, "") << "trial " << trial << " " << (step.empty() ? "random" : step) << " after "
                           << delay.count() << " us";
  };

  for (const auto& [phase, step] : steps) one_trial(phase, step, {});

  // Durations of the three phases on a scratch copy.
  const fs::path scratch = fresh_target(1000);
  const auto export_time = timed([&] {
    app::AppState state{app::app_config(), here()};
    auto db = db::open_database(here());
    db::DbState shared(std::move(db).value());
    (void)export_move_file(state, shared, (scratch / "x.tallowind-move").string());
  });
  const auto stage_time = timed([&] { (void)stage_move_file(scratch, move_file().string()); });
  const auto apply_time = timed([&] {
    app::AppState state{app::app_config(), scratch};
    (void)platform::open_app_database(state);
  });
  const std::chrono::microseconds spans[] = {export_time, stage_time, apply_time};

  for (int i = 0; i < random_trials; ++i) {
    const int p = static_cast<int>(random() % 3);
    // A little past the end too, so that some runs finish and are checked whole.
    std::uniform_int_distribution<long long> when(0, spans[p].count() * 5 / 4 + 1000);
    one_trial(static_cast<Phase>(p), "", std::chrono::microseconds(when(random)));
  }
  std::cout << "[move crash] " << trial << " trials (" << steps.size() << " at named steps, " << random_trials
            << " at random moments), " << killed << " killed mid-way; export " << outcomes["export"] << ", stage "
            << outcomes["stage"] << ", apply " << outcomes["apply"] << "\n";
}

}  // namespace
}  // namespace tallowind::transfer
