#include "db/statement.h"

#include <sqlite3.h>

#include <climits>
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

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return fail("statement too long");
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return fail(last_error(db));
  }
  return Statement(db, stmt);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), bind_error_(std::move(other.bind_error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
    bind_error_ = std::move(other.bind_error_);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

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
