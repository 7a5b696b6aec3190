#pragma once
// Reading the columns of one result row into a record. A NULL where the record needs a value, or a
// value of the wrong kind, fails the row with a text naming the column; the first failure is kept
// and the later reads give empty values, so a record reader reads every column and then asks error().

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "db/statement.h"

namespace tallowind::db {

class RowReader {
 public:
  explicit RowReader(const Statement& row) : row_(row) {}

  // A text column that must hold text.
  std::string text(int index);
  // A text column that may be NULL: NULL reads as none.
  std::optional<std::string> optional_text(int index);
  // An integer column within the 32-bit range.
  std::int32_t i32(int index);
  // An integer column that may be NULL.
  std::optional<std::int64_t> optional_i64(int index);

  const std::optional<Error>& error() const { return error_; }

 private:
  void wrong_kind(int index, const char* expected);
  const Statement& row_;
  std::optional<Error> error_;
};

// Binds a text, or NULL when there is none.
inline void bind_optional_text(Statement& statement, int index, const std::optional<std::string>& value) {
  if (value) {
    statement.bind_text(index, *value);
  } else {
    statement.bind_null(index);
  }
}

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

}  // namespace tallowind::db
