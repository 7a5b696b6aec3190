#include "db/database.h"

#include <sqlite3.h>

#include <iostream>
#include <system_error>

#include "db/migrate.h"
#include "db/statement.h"

namespace tallowind::db {

void ConnectionCloser::operator()(sqlite3* db) const {
  release_statements(db);
  // A statement still held elsewhere keeps the connection until that statement is finalized.
  sqlite3_close_v2(db);
}

Result<Connection> open_connection(const std::filesystem::path& file) {
  const std::string& path = file.native();
  if (path.find('\0') != std::string::npos) return fail("database path holds a NUL byte");
  sqlite3* raw = nullptr;
  // Read-write, create when missing, URI names, no per-connection mutex: DbState's lock is the
  // connection's only guard.
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  static_assert(kFlags == 0x8046);
  const int rc = sqlite3_open_v2(path.c_str(), &raw, kFlags, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    if (!db) return fail(sqlite3_errstr(rc));
    return fail(last_error(db.get()));
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), 5000);
  if (auto st = exec(db.get(), "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !st) return fail(st.error());
  // Schema code (defaults, checks) may only call functions that are safe anywhere.
  if (auto st = exec(db.get(), "PRAGMA trusted_schema=OFF;"); !st) return fail(st.error());
  // Up to 32 MiB of pages in memory (taken only as they are read), so that a large book's text is
  // read from the file once, not again on every load of the whole binder.
  if (auto st = exec(db.get(), "PRAGMA cache_size=-32768;"); !st) return fail(st.error());
  return db;
}

namespace {

Result<Connection> open_and_migrate(const std::filesystem::path& file) {
  auto db = open_connection(file);
  if (!db) return fail(db.error());
  if (auto st = run_migrations(db.value().get()); !st) return fail(st.error());
  return db;
}

}  // namespace

Result<Connection> open_database(const Result<std::filesystem::path>& data_dir, const MoveHooks& move) {
  if (!data_dir) return fail(data_dir.error());
  const std::filesystem::path& folder = data_dir.value();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(ec.message());

  // A ready staged move import replaces the file before it is opened.
  std::optional<std::vector<KeptSetting>> kept;
  if (move.apply_staged_move) kept = move.apply_staged_move(folder, SCHEMA_VERSION);

  auto db = open_and_migrate(folder / kDatabaseFileName);
  // An imported file that cannot be opened or migrated gives way to the one it replaced.
  if (!db && kept && move.undo_applied_move) {
    if (auto undone = move.undo_applied_move(folder, db.error()); undone) {
      kept.reset();
      db = open_and_migrate(folder / kDatabaseFileName);
    }
  }
  if (!db) return fail(db.error());

  // This computer's own settings go back into an imported row; a failure does not stop the start.
  if (kept && move.restore_machine_local_settings) {
    if (auto st = move.restore_machine_local_settings(db.value().get(), *kept); !st) {
      std::cerr << "[move] could not keep this computer's settings: " + st.error() + "\n" << std::flush;
    }
  }
  return db;
}

DbState::Lock::~Lock() {
  if (state_ == nullptr || !guard_.owns_lock()) return;
  if (std::uncaught_exceptions() > uncaught_) {
    rollback_if_open(state_->connection_.get());
    state_->poisoned_.store(true);
  }
}

Result<DbState::Lock> DbState::lock() {
  std::unique_lock<std::mutex> guard(mutex_);
  if (poisoned_.load()) return fail(std::string(kPoisonedLock));
  return Lock(*this, std::move(guard));
}

}  // namespace tallowind::db
