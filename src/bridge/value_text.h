#pragma once
// The texts in which the bridge refuses a value it read from a call: the description of the value
// met and the four templates of the JSON reader ("invalid type: …, expected …" and its kin).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/float32.h"

namespace tallowind::bridge {

// How many characters of a value the bridge's texts quote at most (then "…").
inline constexpr std::size_t kQuotedChars = 100;

// What a refused value was, as the refusal texts name it: "null", "boolean `true`", "integer `5`",
// "floating point `2.0`", "string \"a\"", "sequence" or "map". A string is quoted up to
// kQuotedChars characters, invalid UTF-8 replaced.
std::string describe_value(const nlohmann::json& value);

// "invalid type: {description of value}, expected {expected}".
std::string invalid_type(const nlohmann::json& value, std::string_view expected);
// "invalid value: {description of value}, expected {expected}".
std::string invalid_value(const nlohmann::json& value, std::string_view expected);
// "missing field `{key}`".
std::string missing_field(std::string_view key);
// "invalid length {length}, expected {expected}".
std::string invalid_length(std::size_t length, std::string_view expected);

// The nearest 32-bit float of a number as JSON holds it; past the float range it is an infinity.
float to_f32(const nlohmann::json& number);

// A 32-bit float written in its shortest form (common/float32.h).
using tallowind::f32_json;

}  // namespace tallowind::bridge
