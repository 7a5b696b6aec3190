#pragma once
// The one database file of the application, "tallowind.db" in the data folder: opening it at
// start-up, and the shared connection that every database command reaches through its lock.

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.h"
#include "db/migrations/scripts.h"

struct sqlite3;

namespace tallowind::db {

inline constexpr std::string_view kDatabaseFileName = "tallowind.db";
inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";

struct ConnectionCloser {
  void operator()(sqlite3* db) const;
};
// An open SQLite connection, closed when dropped.
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// A value as SQLite stores it: NULL, integer, real, text or blob (bytes).
struct Blob {
  std::string bytes;
};
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// One settings value of this computer, kept from the database file a move import replaced.
struct KeptSetting {
  std::string column;
  SqlValue value;
};

// Where a staged move import joins the start; an empty hook does nothing.
struct MoveHooks {
  // Applies a ready staged import to the data folder before the file is opened. Never fails the
  // start. Gives nothing when no import was applied, else this computer's kept settings values.
  std::function<std::optional<std::vector<KeptSetting>>(const std::filesystem::path& data_dir, int schema_version)>
      apply_staged_move;
  // Writes the kept values into the imported settings row; a failure is reported, not fatal.
  std::function<Status(sqlite3* db, const std::vector<KeptSetting>& kept)> restore_machine_local_settings;
  // Puts the replaced file back when the imported one cannot be opened or migrated (`why`), so the
  // start goes on with the writer's former projects.
  std::function<Status(const std::filesystem::path& data_dir, const std::string& why)> undo_applied_move;
};

// Opens a connection to `file` with the application's flags and pragmas, without migrating.
Result<Connection> open_connection(const std::filesystem::path& file);

// Creates the data folder, lets a staged move import replace the file, opens "tallowind.db",
// migrates it to SCHEMA_VERSION and repairs it. `data_dir` is the resolved folder or the
// resolver's error. Any error stops the start.
Result<Connection> open_database(const Result<std::filesystem::path>& data_dir, const MoveHooks& move = {});

// The shared database state: the one connection behind one lock. The lock is not re-entrant and
// it poisons: a body that throws while holding it rolls back any open transaction and marks the
// state poisoned for good, after which every lock() fails with kPoisonedLock.
class DbState {
 public:
  explicit DbState(Connection connection) : connection_(std::move(connection)) {}
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;

  // Holds the lock; poisons the state when destroyed by an exception that began while it was held.
  class Lock {
   public:
    Lock(Lock&& other) noexcept
        : state_(std::exchange(other.state_, nullptr)), guard_(std::move(other.guard_)), uncaught_(other.uncaught_) {}
    Lock& operator=(Lock&&) = delete;
    ~Lock();

    sqlite3* connection() const { return state_->connection_.get(); }

   private:
    friend class DbState;
    Lock(DbState& state, std::unique_lock<std::mutex> guard)
        : state_(&state), guard_(std::move(guard)), uncaught_(std::uncaught_exceptions()) {}

    DbState* state_;
    std::unique_lock<std::mutex> guard_;
    int uncaught_;
  };

  // Waits for the lock; fails with kPoisonedLock when the state is poisoned.
  Result<Lock> lock();

  // Runs `body(sqlite3*)` under the lock; its result type must be a Result or Status.
  template <class Body>
  auto with_connection(Body&& body) -> decltype(body(static_cast<sqlite3*>(nullptr))) {
    auto held = lock();
    if (!held) return fail(held.error());
    return body(held.value().connection());
  }

  // Calls `fn(connection, args...)` under the lock, as the command table calls a model function.
  template <class Fn, class... Args>
  auto call(Fn&& fn, Args&&... args) {
    return with_connection([&](sqlite3* c) { return fn(c, std::forward<Args>(args)...); });
  }

  bool poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  Connection connection_;
  std::atomic<bool> poisoned_{false};
};

}  // namespace tallowind::db
