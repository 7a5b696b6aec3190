/*
 * Builds the texts in which the JSON record reader refuses a value: describe_value names the
 * value's kind and shows scalars, and the four templates wrap that description. shortest and
 * quoted help describe_value with floats and strings, and to_f32 is the narrowing the reader
 * applies to a float field.
 */
#include "bridge/value_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/text.h"

namespace tallowind::bridge {

namespace {

std::string shortest(double value) {
  char buffer[64];
  // With no format given, to_chars writes the shortest text that reads back as the same double,
  // e.g. 0.1 as "0.1"; a failed conversion shows "?".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "?";
  // The 'n' in the search keeps "inf" and "nan" from gaining ".0", and an exponent form such as
  // "1e+20" is left as written.
  std::string text(buffer, end);
  // A whole number keeps its ".0", so that 2.0 never reads like the integer 2.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string quoted(const std::string& value) {
  // The value is cut to kQuotedChars before escaping, so the added backslashes do not count
  // against that limit.
  const std::string text = text_prefix(value, kQuotedChars);
  std::string out = "\"";
  for (char c : text) {
    // Only these five characters are escaped; every other byte, other control characters included,
    // is copied unchanged.
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace

std::string describe_value(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Type::number_unsigned:
      // Unsigned and signed storage both read as "integer", so 5 is described as "integer `5`"
      // whichever way the parser stored it.
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + shortest(value.get<double>()) + "`";
    case Type::string:
      return "string " + quoted(value.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    // A discarded value has no description of its own and falls through to "unknown value".
    case Type::discarded:
      break;
  }
  return "unknown value";
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
  return "invalid type: " + describe_value(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const nlohmann::json& value, std::string_view expected) {
  return "invalid value: " + describe_value(value) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

float to_f32(const nlohmann::json& number) {
  const double value = number.get<double>();
  constexpr double max = std::numeric_limits<float>::max();
  // Converting a double beyond the float range is undefined; the nearest float there is infinite
  // (past the rounding threshold of the largest float, which is where round-to-nearest overflows).
  constexpr double threshold = max + 0x1p103;  // half the spacing of floats at the top of the range
  if (value >= threshold) return std::numeric_limits<float>::infinity();
  if (value <= -threshold) return -std::numeric_limits<float>::infinity();
  // A value above max but below the threshold rounds to the largest float; e.g. max plus 2^102
  // gives max, while max plus 2^103 already gives infinity.
  if (value > max) return std::numeric_limits<float>::max();
  if (value < -max) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace tallowind::bridge
