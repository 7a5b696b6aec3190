#pragma once
// Reading the columns of a result row by position into typed fields. The first column of the wrong
// kind is kept as the row's error; later reads still run, so a mapper reads every field and then
// checks error() once.

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"

namespace tallowind::db {

class Statement;

class RowReader {
 public:
  explicit RowReader(const Statement& row) : row_(row) {}

  // A TEXT column that must hold a value.
  std::string text(int index);
  // A TEXT column or NULL.
  std::optional<std::string> optional_text(int index);
  // An INTEGER column; out of the 32-bit range is an error.
  std::int32_t i32(int index);
  std::int64_t i64(int index);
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

}  // namespace tallowind::db
