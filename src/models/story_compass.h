#pragma once
// Input records of the story compass table.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tallowind::models {

// A project's compass, created or replaced field by field.
struct UpsertStoryCompass {
  std::string project_id;
  std::optional<std::string> theme;
  std::optional<std::string> central_conflict;
  std::optional<nlohmann::json> world_rules;
  std::optional<nlohmann::json> character_goals;
};

}  // namespace tallowind::models
