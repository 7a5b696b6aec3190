#pragma once
// World-building items: locations, factions, magic systems, history, cultures and technologies, each
// with a name and an opaque JSON object of details (`data`). Shared across a series as characters are.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/json_writer.h"
#include "common/record_descriptor.h"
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

void write_json(JsonWriter& out, const WorldbuildingItem& item);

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

// A world-building item as a copy into another project carries it: type, name and data as stored.
struct WorldbuildingItemCopy {
  std::string type;
  std::string name;
  std::string data;  // stored JSON text
};
// The project's own items (none shared in from other books), by type, then name.
Result<std::vector<WorldbuildingItemCopy>> worldbuilding_item_copies_of_project(sqlite3* db,
                                                                                const std::string& project_id);
// The items that books other than `project_id` share into the series, trashed books included.
Result<std::vector<WorldbuildingItemCopy>> worldbuilding_item_copies_shared_by_others(sqlite3* db,
                                                                                      const std::string& series_id,
                                                                                      const std::string& project_id);
// Inserts a copy into `project_id` under a new id, in no series; answers the new id.
Result<std::string> worldbuilding_item_insert_copy(sqlite3* db, const std::string& project_id,
                                                   const WorldbuildingItemCopy& copy);
// Shares the project's own items that are in no series with `series_id`.
Status worldbuilding_item_share_own(sqlite3* db, const std::string& project_id, const std::string& series_id);
// Takes the project's own items shared with `series_id` out of it.
Status worldbuilding_item_unshare_own(sqlite3* db, const std::string& project_id, const std::string& series_id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateWorldbuildingItem> {
  static constexpr std::string_view name = "CreateWorldbuildingItem";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateWorldbuildingItem::project_id),
                                                 field("type", &models::CreateWorldbuildingItem::type),
                                                 field("name", &models::CreateWorldbuildingItem::name),
                                                 field("data", &models::CreateWorldbuildingItem::data));
};

template <>
struct RecordDescriptor<models::UpdateWorldbuildingItem> {
  static constexpr std::string_view name = "UpdateWorldbuildingItem";
  static constexpr auto fields = std::make_tuple(field("type", &models::UpdateWorldbuildingItem::type),
                                                 field("name", &models::UpdateWorldbuildingItem::name),
                                                 field("data", &models::UpdateWorldbuildingItem::data));
};

}  // namespace tallowind
