/*
 * Handles JSON kept in text columns: writing it as compact text, parsing it back, and warning on
 * standard error when stored text will not parse.
 */
#include "db/stored_json.h"

#include <iostream>
#include <string>

#include "common/json_text.h"

namespace tallowind::db {

void warn_corrupt_json(std::string_view what, std::string_view detail) {
  std::string line = "[WARN] Corrupt ";
  // The whole line is built first and sent with one insertion.
  line.append(what).append(" JSON: ").append(detail).push_back('\n');
  std::cerr << line << std::flush;
}

std::string stored_json_text(const nlohmann::json& value) {
  // Indent -1 gives compact output, and false keeps non-ASCII characters as UTF-8 rather than
  // escaping them.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> parse_stored_json(std::string_view text, std::string_view what) {
  auto parsed = parse_json(text);
  if (!parsed) {
    warn_corrupt_json(what, parsed.error());
    return std::nullopt;
  }
  return std::move(parsed).value();
}

}  // namespace tallowind::db
