#pragma once
// Reading JSON text stored in a column. A text that does not parse is reported on standard error
// with a line beginning "[WARN] Corrupt " and the caller decides what the field becomes.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tallowind::db {

// Writes "[WARN] Corrupt {what} JSON: {detail}" and a line break to standard error.
void warn_corrupt_json(std::string_view what, std::string_view detail);

// The text a JSON value is stored as: compact, object keys in ascending byte order, invalid UTF-8
// replaced rather than refused.
std::string stored_json_text(const nlohmann::json& value);

// Parses stored JSON text; on failure warns with `what` (for example "project style") and the
// parser's error text, and gives nothing. Text nested deeper than kMaxJsonDepth (a file moved in or
// restored may hold one) counts as corrupt, so no later copy or write of the value can recurse
// that deep.
std::optional<nlohmann::json> parse_stored_json(std::string_view text, std::string_view what);

}  // namespace tallowind::db
