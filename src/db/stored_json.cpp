#include "db/stored_json.h"

#include <iostream>
#include <string>

namespace tallowind::db {

void warn_corrupt_json(std::string_view what, std::string_view detail) {
  std::string line = "[WARN] Corrupt ";
  line.append(what).append(" JSON: ").append(detail).push_back('\n');
  std::cerr << line << std::flush;
}

std::string stored_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> parse_stored_json(std::string_view text, std::string_view what) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    warn_corrupt_json(what, e.what());
    return std::nullopt;
  }
}

}  // namespace tallowind::db
