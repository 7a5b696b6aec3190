#pragma once
// World-building items: locations, factions, magic systems, history, cultures and technologies, each
// with a name and an opaque JSON object of details (`data`). Shared across a series as characters are.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

struct sqlite3;

namespace tallowind::db {
class Statement;
}  // namespace tallowind::db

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

// A stored world-building item.
struct WorldbuildingItem {
  std::string id;
  std::string project_id;
  std::string type;
  std::string name;
  nlohmann::json data;  // an empty object when the stored text does not parse
  std::optional<std::string> series_id;
  std::string created_at;
  std::string updated_at;
};

nlohmann::ordered_json to_json(const WorldbuildingItem& item);

Result<WorldbuildingItem> worldbuilding_item_from_row(const db::Statement& row);
// The project's own items of one type, by name.
Result<std::vector<WorldbuildingItem>> worldbuilding_item_list_by_type(sqlite3* db, const std::string& project_id,
                                                                       const std::string& type);
// The project's own items, by type and then name (also used when a book is cloned).
Result<std::vector<WorldbuildingItem>> worldbuilding_item_list_by_project(sqlite3* db, const std::string& project_id);
// The project's own items plus every item carrying its series, by type and then name.
Result<std::vector<WorldbuildingItem>> worldbuilding_item_list_with_series(sqlite3* db, const std::string& project_id);
Result<WorldbuildingItem> worldbuilding_item_get(sqlite3* db, const std::string& id);
// Inserts with a new id, "{}" for absent data and the project's series id; answers the row re-read.
Result<WorldbuildingItem> worldbuilding_item_create(sqlite3* db, const CreateWorldbuildingItem& input);
// Merges the given fields; given data replaces the stored object whole, absent data leaves the stored
// text exactly as it is (even when it does not parse).
Result<WorldbuildingItem> worldbuilding_item_update(sqlite3* db, const std::string& id,
                                                    const UpdateWorldbuildingItem& input);
Status worldbuilding_item_delete(sqlite3* db, const std::string& id);

}  // namespace tallowind::models
