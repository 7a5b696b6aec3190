#pragma once
// Consistency items: facts and rules of the story bible that the manuscript must keep true, shared
// across a series as characters are; and each project's list of dismissed consistency-scan findings
// (the `consistency_dismissals` column of projects), kept as a sorted set of keys.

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

// A new consistency item.
struct CreateConsistencyItem {
  std::string project_id;
  std::string category;
  std::string title;
  std::string content;
  std::optional<std::string> reference;
};

// Changes to a consistency item.
struct UpdateConsistencyItem {
  std::optional<std::string> category;
  std::optional<std::string> title;
  std::optional<std::string> content;
  std::optional<std::string> reference;
};

// A stored consistency item.
struct ConsistencyItem {
  std::string id;
  std::string project_id;
  std::string category;
  std::string title;
  std::string content;
  std::optional<std::string> reference;
  std::optional<std::string> series_id;
  std::string created_at;
  std::string updated_at;
};

void write_json(JsonWriter& out, const ConsistencyItem& item);

Result<ConsistencyItem> consistency_item_from_row(const db::Statement& row);
Result<ConsistencyItem> consistency_item_get(sqlite3* db, const std::string& id);
// The project's own items, by category and then title.
Result<std::vector<ConsistencyItem>> consistency_item_list_by_project(sqlite3* db, const std::string& project_id);
// The project's own items of one category, by title.
Result<std::vector<ConsistencyItem>> consistency_item_list_by_category(sqlite3* db, const std::string& project_id,
                                                                       const std::string& category);
// The project's own items plus every item carrying its series, by category and then title.
Result<std::vector<ConsistencyItem>> consistency_item_list_with_series(sqlite3* db, const std::string& project_id);
// Inserts with a new id and the project's series id; answers the row re-read.
Result<ConsistencyItem> consistency_item_create(sqlite3* db, const CreateConsistencyItem& input);
// Merges the given fields over the stored item; the project and series never change.
Result<ConsistencyItem> consistency_item_update(sqlite3* db, const std::string& id, const UpdateConsistencyItem& input);
Status consistency_item_delete(sqlite3* db, const std::string& id);

// The project's dismissal keys: NULL reads as none, and a text that is not a JSON list of texts reads
// as none after a "[WARN] Corrupt consistency_dismissals JSON: " line. A missing project fails with
// "Query returned no rows".
Result<std::vector<std::string>> consistency_dismissals_get(sqlite3* db, const std::string& project_id);
// Read, merge and write of the dismissal keys: the stored keys, plus each trimmed non-empty key of
// `add`, minus each trimmed key of `remove` (either absent: none), written sorted by bytes without
// duplicates with a new updated_at on the project. Answers the list written. Bound as
// update_consistency_dismissals, whose one hold of the lock covers the read, the merge and the write.
Result<std::vector<std::string>> consistency_dismissals_update(sqlite3* db, const std::string& project_id,
                                                               const std::optional<std::vector<std::string>>& add,
                                                               const std::optional<std::vector<std::string>>& remove);

// A consistency item as a copy into another project carries it.
struct ConsistencyItemCopy {
  std::string category;
  std::string title;
  std::string content;
  std::optional<std::string> reference;
};
// The project's own items (none shared in from other books), by category, then title.
Result<std::vector<ConsistencyItemCopy>> consistency_item_copies_of_project(sqlite3* db, const std::string& project_id);
// The items that books other than `project_id` share into the series, trashed books included.
Result<std::vector<ConsistencyItemCopy>> consistency_item_copies_shared_by_others(sqlite3* db,
                                                                                  const std::string& series_id,
                                                                                  const std::string& project_id);
// Inserts a copy into `project_id` under a new id, in no series; answers the new id.
Result<std::string> consistency_item_insert_copy(sqlite3* db, const std::string& project_id,
                                                 const ConsistencyItemCopy& copy);
// Shares the project's own items that are in no series with `series_id`.
Status consistency_item_share_own(sqlite3* db, const std::string& project_id, const std::string& series_id);
// Takes the project's own items shared with `series_id` out of it.
Status consistency_item_unshare_own(sqlite3* db, const std::string& project_id, const std::string& series_id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateConsistencyItem> {
  static constexpr std::string_view name = "CreateConsistencyItem";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateConsistencyItem::project_id),
                                                 field("category", &models::CreateConsistencyItem::category),
                                                 field("title", &models::CreateConsistencyItem::title),
                                                 field("content", &models::CreateConsistencyItem::content),
                                                 field("reference", &models::CreateConsistencyItem::reference));
};

template <>
struct RecordDescriptor<models::UpdateConsistencyItem> {
  static constexpr std::string_view name = "UpdateConsistencyItem";
  static constexpr auto fields = std::make_tuple(field("category", &models::UpdateConsistencyItem::category),
                                                 field("title", &models::UpdateConsistencyItem::title),
                                                 field("content", &models::UpdateConsistencyItem::content),
                                                 field("reference", &models::UpdateConsistencyItem::reference));
};

}  // namespace tallowind
