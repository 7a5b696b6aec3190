/*
 * Parses a stored JSON column. If the text does not parse, it writes a one-line warning with the
 * record kind and id to standard error and returns an empty object.
 */
#include "models/record_json.h"

#include <iostream>
#include <string>

#include "common/json_text.h"

namespace tallowind::models {

nlohmann::json parse_or_empty_object(std::string_view text, std::string_view what, std::string_view id) {
  auto parsed = parse_json(text);
  if (parsed) return std::move(parsed).value();
  std::string line = "[WARN] Corrupt ";
  line.append(what).append(" (id will follow): ").append(parsed.error()).append(" (id ").append(id).append(")\n");
  std::cerr << line << std::flush;
  return nlohmann::json::object();
}

}  // namespace tallowind::models
