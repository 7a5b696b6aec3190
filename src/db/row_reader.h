#pragma once
// Reading the columns of a result row by position into typed fields. The first column of the wrong
// kind is kept as the row's error; later reads still run, so a mapper reads every field and then
// checks error() once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"
#include "db/statement.h"

namespace tallowind::db {

class RowReader {
 public:
  explicit RowReader(const Statement& row) : row_(row) {}

  // A TEXT column that must hold a value.
  std::string text(int index);
  // A TEXT column or NULL.
  std::optional<std::string> optional_text(int index);
  // The same without a copy: views of the row's text, valid until the statement steps on.
  std::string_view text_view(int index);
  std::optional<std::string_view> optional_text_view(int index);
  // An INTEGER column; out of the 32-bit range is an error.
  std::int32_t i32(int index);
  std::int64_t i64(int index);
  // An INTEGER column or NULL.
  std::optional<std::int64_t> optional_i64(int index);
  // An INTEGER column: 0 is false, anything else true.
  bool boolean(int index);
  // A REAL or INTEGER column or NULL, narrowed to 32 bits.
  std::optional<float> f32(int index);

  const std::optional<Error>& error() const { return error_; }

 private:
  void note(Error e);
  Error wrong_type(int index) const;

  const Statement& row_;
  std::optional<Error> error_;
};

// Steps through every row of a prepared and bound statement, mapping each with `map(row)` (which
// gives a Result); the first failing step or row fails the whole list.
template <class R, class Map>
Result<std::vector<R>> collect_rows(Statement& statement, Map&& map) {
  std::vector<R> out;
  while (true) {
    auto more = statement.step();
    if (!more) return fail(more.error());
    if (!more.value()) return out;
    auto item = map(static_cast<const Statement&>(statement));
    if (!item) return fail(item.error());
    out.push_back(std::move(item).value());
  }
}

// Steps to the one row of a single-row query and maps it; "Query returned no rows" when it gives none.
template <class R, class Map>
Result<R> read_one_row(Statement& statement, Map&& map) {
  if (auto st = step_one_row(statement); !st) return fail(st.error());
  return map(static_cast<const Statement&>(statement));
}

// Prepares `sql`, binds `values` from ?1 and maps every row with `map(row)` (which gives a Result).
template <class R, class Map, class... Values>
Result<std::vector<R>> query_all(sqlite3* db, std::string_view sql, Map&& map, const Values&... values) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail(statement.error());
  bind_values(statement.value(), values...);
  return collect_rows<R>(statement.value(), std::forward<Map>(map));
}

// Prepares `sql`, binds `values` from ?1 and maps its one row; "Query returned no rows" when it
// gives none.
template <class R, class Map, class... Values>
Result<R> query_one(sqlite3* db, std::string_view sql, Map&& map, const Values&... values) {
  auto statement = Statement::prepare(db, sql);
  if (!statement) return fail(statement.error());
  bind_values(statement.value(), values...);
  return read_one_row<R>(statement.value(), std::forward<Map>(map));
}

}  // namespace tallowind::db
