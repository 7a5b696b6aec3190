#pragma once
// Reading JSON text that comes from outside (a call's body, a stored column): every parser failure
// comes back as a text, and text nested deeper than a fixed bound is refused before any tree is
// built, since copying or writing out such a tree recurses once per level.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tallowind {

// The deepest nesting of arrays and objects the core reads or writes.
inline constexpr std::size_t kMaxJsonDepth = 512;

// "JSON nested deeper than 512 levels".
std::string json_too_deep_text();

// Whether the arrays and objects of `text` nest deeper than `limit` levels. One pass without
// recursion; brackets inside strings do not count. Text that is not JSON is judged as far as its
// brackets go (the parser refuses it anyway).
bool json_nested_deeper_than(std::string_view text, std::size_t limit = kMaxJsonDepth);

// Parses JSON text. Never throws for its input: a text nested deeper than kMaxJsonDepth, a syntax
// error, a number outside the double range or any other failure of the parser is the error text
// (valid UTF-8, the parser's quote of the input cut short).
Result<nlohmann::json> parse_json(std::string_view text);

}  // namespace tallowind
