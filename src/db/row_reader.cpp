#include "db/row_reader.h"

#include <sqlite3.h>

#include <limits>

namespace tallowind::db {

namespace {

const char* kind_name(int type) {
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

}  // namespace

void RowReader::wrong_kind(int index, const char* expected) {
  if (error_) return;
  error_ = fail("wrong type for column " + row_.column_name(index) + " (index " + std::to_string(index) +
                "): expected " + expected + ", found " + kind_name(row_.column_type(index)));
}

std::string RowReader::text(int index) {
  if (row_.column_type(index) != SQLITE_TEXT) {
    wrong_kind(index, "text");
    return {};
  }
  return row_.column_text(index);
}

std::optional<std::string> RowReader::optional_text(int index) {
  const int type = row_.column_type(index);
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_TEXT) {
    wrong_kind(index, "text");
    return std::nullopt;
  }
  return row_.column_text(index);
}

std::int32_t RowReader::i32(int index) {
  if (row_.column_type(index) != SQLITE_INTEGER) {
    wrong_kind(index, "integer");
    return 0;
  }
  const std::int64_t v = row_.column_int64(index);
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    if (!error_) {
      error_ = fail("integer " + std::to_string(v) + " out of range for column " + row_.column_name(index) +
                    " (index " + std::to_string(index) + ")");
    }
    return 0;
  }
  return static_cast<std::int32_t>(v);
}

std::optional<std::int64_t> RowReader::optional_i64(int index) {
  const int type = row_.column_type(index);
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_INTEGER) {
    wrong_kind(index, "integer");
    return std::nullopt;
  }
  return row_.column_int64(index);
}

}  // namespace tallowind::db
