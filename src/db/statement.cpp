#include "db/statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace tallowind::db {

std::string last_error(sqlite3* db) {
  const char* msg = sqlite3_errmsg(db);
  return msg != nullptr ? msg : "unknown database error";
}

Status exec(sqlite3* db, std::string_view sql) {
  // sqlite3_exec wants a NUL-terminated text; every batch is a fixed text of the program.
  const std::string text(sql);
  char* err = nullptr;
  if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string message = err != nullptr ? err : last_error(db);
    sqlite3_free(err);
    return fail(std::move(message));
  }
  return {};
}

namespace {

// The statements kept for each open connection, by their SQL text. The program's statements are
// fixed texts, so the set stays small; past kMaxKept texts on one connection new ones are not kept.
constexpr std::size_t kMaxKept = 256;

struct KeptStatement {
  sqlite3_stmt* stmt = nullptr;
  bool in_use = false;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using KeptSet = std::unordered_map<std::string, KeptStatement, TextHash, std::equal_to<>>;

// Connections are used by one thread at a time (DbState's lock), but several connections may be
// open on several threads, so the registry has a lock of its own.
std::mutex& kept_mutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<sqlite3*, KeptSet>& kept_sets() {
  static auto* sets = new std::unordered_map<sqlite3*, KeptSet>();
  return *sets;
}

}  // namespace

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return fail("statement too long");
  bool keep = false;
  {
    std::lock_guard hold(kept_mutex());
    KeptSet& set = kept_sets()[db];
    if (auto it = set.find(sql); it != set.end()) {
      if (!it->second.in_use) {
        it->second.in_use = true;
        return Statement(db, it->second.stmt, true);
      }
    } else {
      keep = set.size() < kMaxKept;
    }
  }
  sqlite3_stmt* stmt = nullptr;
  const unsigned flags = keep ? SQLITE_PREPARE_PERSISTENT : 0;
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return fail(last_error(db));
  }
  if (keep && stmt != nullptr) {
    std::lock_guard hold(kept_mutex());
    auto [it, added] = kept_sets()[db].try_emplace(std::string(sql), KeptStatement{stmt, true});
    if (added) return Statement(db, stmt, true);
  }
  return Statement(db, stmt, false);
}

void Statement::release() {
  sqlite3_stmt* stmt = std::exchange(stmt_, nullptr);
  if (stmt == nullptr) return;
  if (kept_) {
    std::lock_guard hold(kept_mutex());
    auto& sets = kept_sets();
    if (auto set = sets.find(db_); set != sets.end()) {
      // sqlite3_sql gives back the text the statement was prepared from, its key.
      const char* text = sqlite3_sql(stmt);
      auto it = set->second.find(std::string_view(text != nullptr ? text : ""));
      if (it == set->second.end() || it->second.stmt != stmt) {
        // A text with something after its first statement is kept under the whole text.
        it = std::find_if(set->second.begin(), set->second.end(), [&](const auto& e) { return e.second.stmt == stmt; });
      }
      if (it != set->second.end()) {
        // Reset under the lock, so that the statement goes back whole.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        it->second.in_use = false;
        return;
      }
    }
  }
  // Not kept, or kept by a connection that was released while this statement was in use: it is
  // this Statement's to finalize, and a connection closed in the meantime finishes closing now.
  sqlite3_finalize(stmt);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      kept_(other.kept_),
      bind_error_(std::move(other.bind_error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    release();
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
    kept_ = other.kept_;
    bind_error_ = std::move(other.bind_error_);
  }
  return *this;
}

Statement::~Statement() { release(); }

void release_statements(sqlite3* db) {
  std::lock_guard hold(kept_mutex());
  auto& sets = kept_sets();
  if (auto set = sets.find(db); set != sets.end()) {
    // A statement still held by a Statement is left to it: finalizing it here would leave the
    // Statement with freed memory. The connection forgets it either way, so nothing of this
    // connection is handed out again, not even to a later connection at the same address.
    for (auto& [text, kept] : set->second) {
      if (!kept.in_use) sqlite3_finalize(kept.stmt);
    }
    sets.erase(set);
  }
}

std::size_t kept_statement_count(sqlite3* db) {
  std::lock_guard hold(kept_mutex());
  auto& sets = kept_sets();
  auto set = sets.find(db);
  return set == sets.end() ? 0 : set->second.size();
}

namespace {
void note_bind(int rc, sqlite3* db, std::string& error) {
  if (rc != SQLITE_OK && error.empty()) error = last_error(db);
}
}  // namespace

void Statement::bind_text(int index, std::string_view value) {
  note_bind(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8), db_,
            bind_error_);
}

void Statement::bind_int(int index, std::int64_t value) {
  note_bind(sqlite3_bind_int64(stmt_, index, value), db_, bind_error_);
}

void Statement::bind_double(int index, double value) {
  note_bind(sqlite3_bind_double(stmt_, index, value), db_, bind_error_);
}

void Statement::bind_null(int index) { note_bind(sqlite3_bind_null(stmt_, index), db_, bind_error_); }

void Statement::bind_optional_text(int index, const std::optional<std::string>& value) {
  if (value) {
    bind_text(index, *value);
  } else {
    bind_null(index);
  }
}

Result<bool> Statement::step() {
  if (!bind_error_.empty()) return fail(bind_error_);
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(last_error(db_));
}

Status Statement::run() {
  while (true) {
    auto more = step();
    if (!more) return fail(more.error());
    if (!more.value()) return {};
  }
}

int Statement::column_type(int index) const { return sqlite3_column_type(stmt_, index); }

std::int64_t Statement::column_int64(int index) const { return sqlite3_column_int64(stmt_, index); }

double Statement::column_double(int index) const { return sqlite3_column_double(stmt_, index); }

std::optional<std::string> Statement::column_optional_text(int index) const {
  if (sqlite3_column_type(stmt_, index) == SQLITE_NULL) return std::nullopt;
  return column_text(index);
}

Status step_one_row(Statement& statement) {
  auto row = statement.step();
  if (!row) return fail(row.error());
  if (!row.value()) return fail(std::string(kNoRows));
  return {};
}

std::string Statement::column_text(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  const int size = sqlite3_column_bytes(stmt_, index);
  return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

std::string_view Statement::column_view(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  const int size = sqlite3_column_bytes(stmt_, index);
  return text != nullptr ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

std::string Statement::column_name(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return name != nullptr ? name : "";
}

void rollback_if_open(sqlite3* db) {
  if (db != nullptr && sqlite3_get_autocommit(db) == 0) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

Result<Transaction> Transaction::begin(sqlite3* db) {
  if (auto st = exec(db, "BEGIN DEFERRED"); !st) return fail(st.error());
  return Transaction(db);
}

Transaction::~Transaction() { rollback_if_open(db_); }

Status Transaction::commit() {
  sqlite3* db = std::exchange(db_, nullptr);
  if (auto st = exec(db, "COMMIT"); !st) {
    rollback_if_open(db);
    return st;
  }
  return {};
}

}  // namespace tallowind::db
