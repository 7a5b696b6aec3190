/*
 * Implements RowReader's typed getters. Each checks the column's storage type on the statement
 * before reading. On a mismatch it records the error through note() and returns a default (an
 * empty string or view, 0, or no value), so the caller's mapping goes on to the end. type_name
 * turns the library's type code into the word used in the message.
 */
#include "db/row_reader.h"

#include <sqlite3.h>

#include <limits>

#include "common/float32.h"
#include "db/statement.h"

namespace tallowind::db {

namespace {

// Any code not listed, SQLITE_NULL among them, reads as "null".
const char* type_name(int type) {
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

// Only the first error is kept and later ones are dropped, so error() names the earliest bad
// column read.
void RowReader::note(Error e) {
  if (!error_) error_ = std::move(e);
}

// The message gives the column's name, its index and the type actually found, e.g. "wrong type for
// column title (index 2): found null".
Error RowReader::wrong_type(int index) const {
  return fail("wrong type for column " + row_.column_name(index) + " (index " + std::to_string(index) + "): found " +
              type_name(row_.column_type(index)));
}

std::string RowReader::text(int index) {
  // NULL counts as the wrong type here. The comma operator records the error and then returns the
  // empty string.
  if (row_.column_type(index) != SQLITE_TEXT) return note(wrong_type(index)), std::string();
  return row_.column_text(index);
}

std::optional<std::string> RowReader::optional_text(int index) {
  switch (row_.column_type(index)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_TEXT:
      return row_.column_text(index);
    default:
      return note(wrong_type(index)), std::nullopt;
  }
}

// The view points into the library's own buffer and is not a copy.
std::string_view RowReader::text_view(int index) {
  if (row_.column_type(index) != SQLITE_TEXT) return note(wrong_type(index)), std::string_view();
  return row_.column_view(index);
}

std::optional<std::string_view> RowReader::optional_text_view(int index) {
  switch (row_.column_type(index)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_TEXT:
      return row_.column_view(index);
    default:
      return note(wrong_type(index)), std::nullopt;
  }
}

std::int64_t RowReader::i64(int index) {
  if (row_.column_type(index) != SQLITE_INTEGER) return note(wrong_type(index)), 0;
  return row_.column_int64(index);
}

// Values beyond the 32-bit range are refused rather than cut short: 3000000000 is above
// 2147483647, so this notes an out-of-range error and returns 0.
std::int32_t RowReader::i32(int index) {
  if (row_.column_type(index) != SQLITE_INTEGER) return note(wrong_type(index)), 0;
  const std::int64_t v = row_.column_int64(index);
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    return note(fail("integer " + std::to_string(v) + " out of range for column " + row_.column_name(index) +
                     " (index " + std::to_string(index) + ")")),
           0;
  }
  return static_cast<std::int32_t>(v);
}

std::optional<std::int64_t> RowReader::optional_i64(int index) {
  switch (row_.column_type(index)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
      return row_.column_int64(index);
    default:
      return note(wrong_type(index)), std::nullopt;
  }
}

// A wrong type makes i64 note the error and return 0, so the result is false.
bool RowReader::boolean(int index) { return i64(index) != 0; }

// NULL gives no value, and TEXT or BLOB is an error. An INTEGER is converted directly, so very
// large integers lose precision. A REAL goes through narrow_to_f32.
std::optional<float> RowReader::f32(int index) {
  switch (row_.column_type(index)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_FLOAT:
      return narrow_to_f32(row_.column_double(index));
    case SQLITE_INTEGER:
      return static_cast<float>(row_.column_int64(index));
    default:
      return note(wrong_type(index)), std::nullopt;
  }
}

}  // namespace tallowind::db
