#include "models/record_json.h"

#include <iostream>
#include <string>

namespace tallowind::models {

nlohmann::json parse_or_empty_object(std::string_view text, std::string_view what, std::string_view id) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    std::string line = "[WARN] Corrupt ";
    line.append(what).append(" (id will follow): ").append(e.what()).append(" (id ").append(id).append(")\n");
    std::cerr << line << std::flush;
    return nlohmann::json::object();
  }
}

}  // namespace tallowind::models
