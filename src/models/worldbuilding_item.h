#pragma once
// Input records of the world-building items table.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tallowind::models {

// A new world-building item.
struct CreateWorldbuildingItem {
  std::string project_id;
  std::string type;
  std::string name;
  std::optional<nlohmann::json> data;
};

// Changes to a world-building item.
struct UpdateWorldbuildingItem {
  std::optional<std::string> type;
  std::optional<std::string> name;
  std::optional<nlohmann::json> data;
};

}  // namespace tallowind::models
