#pragma once
// Small pieces shared by the records: reading a stored JSON column.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tallowind::models {

// Parses a stored JSON column that reads as an empty object when it does not parse. The fault is
// written to standard error as "[WARN] Corrupt {what} (id will follow): {parser error} (id {id})";
// the stored text itself is left as it is. Text nested deeper than kMaxJsonDepth counts as corrupt.
nlohmann::json parse_or_empty_object(std::string_view text, std::string_view what, std::string_view id);

}  // namespace tallowind::models
