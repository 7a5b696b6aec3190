#pragma once
// Thin helpers over the SQLite C interface: a prepared statement that finalizes itself, a batch
// runner and a transaction that rolls back unless committed. Every error is the library's own text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tallowind::db {

// The library's message for the last failure on the connection.
std::string last_error(sqlite3* db);

// Runs a batch of statements separated by semicolons, each committed on its own unless a
// transaction is open.
Status exec(sqlite3* db, std::string_view sql);

// One prepared statement. Parameters are numbered from 1, columns from 0.
//
// Statements are kept per connection: `prepare` hands out the connection's kept statement for the
// same text when it is free (reset, bindings cleared) and prepares it only on its first use; when
// the Statement is dropped it is reset and goes back. A text whose kept statement is still in use
// (a query inside another query's loop) gets a fresh statement that is finalized when dropped. The
// kept statements are finalized when the connection is closed (`release_statements`); one still in
// use then is finalized when its Statement is dropped.
class Statement {
 public:
  static Result<Statement> prepare(sqlite3* db, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Text is bound with its byte length, so an embedded NUL never cuts it short.
  void bind_text(int index, std::string_view value);
  void bind_int(int index, std::int64_t value);
  void bind_double(int index, double value);
  void bind_null(int index);
  // The text, or NULL when there is none.
  void bind_optional_text(int index, const std::optional<std::string>& value);

  // Advances to the next row: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps until done; for statements that return no rows.
  Status run();

  int column_type(int index) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  std::int64_t column_int64(int index) const;
  double column_double(int index) const;
  std::string column_text(int index) const;
  // The text of a column as the library holds it: valid until the next step, reset or read of the
  // same column as another type.
  std::string_view column_view(int index) const;
  // The text of a column, or none when it is NULL.
  std::optional<std::string> column_optional_text(int index) const;
  std::string column_name(int index) const;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  Statement(sqlite3* db, sqlite3_stmt* stmt, bool kept) : db_(db), stmt_(stmt), kept_(kept) {}
  // Finalizes the statement, or resets a kept one and gives it back to its connection.
  void release();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool kept_ = false;
  std::string bind_error_;
};

// Finalizes the statements kept for `db` and forgets them; called right before the connection is
// closed. A kept statement still in use is left to its Statement, which finalizes it when dropped;
// the connection's sqlite3_close_v2 completes only then.
void release_statements(sqlite3* db);

// How many statements are kept for `db` (for tests).
std::size_t kept_statement_count(sqlite3* db);

// Binds `values` to the parameters ?1, ?2, ... in order: text (std::string, std::string_view, a
// literal) as text, std::optional<std::string> as text or NULL, integers and bool as integers,
// floating point as real, std::nullopt as NULL.
template <class... Values>
void bind_values(Statement& statement, const Values&... values) {
  int index = 0;
  [[maybe_unused]] auto bind_one = [&](const auto& value) {
    using V = std::remove_cvref_t<decltype(value)>;
    ++index;
    if constexpr (std::is_same_v<V, std::optional<std::string>>) {
      statement.bind_optional_text(index, value);
    } else if constexpr (std::is_same_v<V, std::nullopt_t>) {
      statement.bind_null(index);
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
      statement.bind_text(index, value);
    } else if constexpr (std::is_integral_v<V>) {
      statement.bind_int(index, static_cast<std::int64_t>(value));
    } else {
      static_assert(std::is_floating_point_v<V>, "a value the statement cannot bind");
      statement.bind_double(index, static_cast<double>(value));
    }
  };
  (bind_one(values), ...);
}

// Prepares `sql`, binds `values` from ?1 and runs it; for statements that return no rows.
template <class... Values>
Status run(sqlite3* db, std::string_view sql, const Values&... values) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail(statement.error());
  bind_values(statement.value(), values...);
  return statement.value().run();
}

inline constexpr std::string_view kNoRows = "Query returned no rows";

// Steps to the one row a single-row query must give; kNoRows when it gives none.
Status step_one_row(Statement& statement);

// "BEGIN DEFERRED" on creation; "ROLLBACK" on destruction unless commit() succeeded. A failing
// rollback is ignored. A COMMIT that fails rolls back too, and its error is returned.
class Transaction {
 public:
  static Result<Transaction> begin(sqlite3* db);

  Transaction(Transaction&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  Status commit();

 private:
  explicit Transaction(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

// Issues "ROLLBACK" when the connection is inside a transaction; a failure is ignored.
void rollback_if_open(sqlite3* db);

}  // namespace tallowind::db
