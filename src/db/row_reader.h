#pragma once
// Reading one result row by column position with type checks: a value of the wrong kind (or an
// integer outside the 32-bit range) is remembered as the row's first error instead of being coerced,
// so a record module can map a whole row and fail the read once at the end.

#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/result.h"
#include "db/statement.h"

namespace tallowind::db {

class RowReader {
 public:
  explicit RowReader(const Statement& row) : row_(row) {}

  // A TEXT column; anything else (NULL included) is an error.
  std::string text(int index) {
    if (row_.column_type(index) != SQLITE_TEXT) return wrong_type(index), std::string();
    return row_.column_text(index);
  }
  // A TEXT column that may be NULL.
  std::optional<std::string> optional_text(int index) {
    if (row_.column_type(index) == SQLITE_NULL) return std::nullopt;
    return text(index);
  }
  // An INTEGER column within the 32-bit signed range.
  std::int32_t i32(int index) {
    if (row_.column_type(index) != SQLITE_INTEGER) return wrong_type(index), 0;
    const std::int64_t v = row_.column_int64(index);
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
      note(fail("integer " + std::to_string(v) + " out of range for column " + row_.column_name(index) + " (index " +
                std::to_string(index) + ")"));
      return 0;
    }
    return static_cast<std::int32_t>(v);
  }
  // An INTEGER column read as a flag: any non-zero value is true.
  bool flag(int index) {
    if (row_.column_type(index) != SQLITE_INTEGER) return wrong_type(index), false;
    return row_.column_int64(index) != 0;
  }

  // The first error met, if any.
  const std::optional<Error>& error() const { return error_; }

 private:
  static const char* type_name(int type) {
    switch (type) {
      case SQLITE_INTEGER:
        return "integer";
      case SQLITE_FLOAT:
        return "real";
      case SQLITE_TEXT:
        return "text";
      case SQLITE_BLOB:
        return "blob";
      default:
        return "null";
    }
  }
  void wrong_type(int index) {
    note(fail("wrong type for column " + row_.column_name(index) + " (index " + std::to_string(index) + "): found " +
              type_name(row_.column_type(index))));
  }
  void note(Error e) {
    if (!error_) error_ = std::move(e);
  }

  const Statement& row_;
  std::optional<Error> error_;
};

}  // namespace tallowind::db
