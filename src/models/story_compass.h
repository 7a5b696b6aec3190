#pragma once
// The story compass: one record per project of its guiding principles (theme, central conflict,
// world rules and character goals; the last two free JSON).

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "common/json_writer.h"
#include "common/record_descriptor.h"
#include "common/result.h"

struct sqlite3;

namespace tallowind::db {
class Statement;
}  // namespace tallowind::db

namespace tallowind::models {

// A project's compass, created or replaced field by field.
struct UpsertStoryCompass {
  std::string project_id;
  std::optional<std::string> theme;
  std::optional<std::string> central_conflict;
  std::optional<nlohmann::json> world_rules;
  std::optional<nlohmann::json> character_goals;
};

// A stored compass; a JSON field whose stored text does not parse reads as none.
struct StoryCompass {
  std::string id;
  std::string project_id;
  std::optional<std::string> theme;
  std::optional<std::string> central_conflict;
  std::optional<nlohmann::json> world_rules;
  std::optional<nlohmann::json> character_goals;
  std::string created_at;
  std::string updated_at;
};

void write_json(JsonWriter& out, const StoryCompass& compass);

Result<StoryCompass> story_compass_from_row(const db::Statement& row);
// The project's compass, or none.
Result<std::optional<StoryCompass>> story_compass_get(sqlite3* db, const std::string& project_id);
// Inserts the compass with the given fields, or sets the given fields of the existing one (a field not
// given keeps its stored text exactly); answers the compass re-read.
Result<StoryCompass> story_compass_upsert(sqlite3* db, const UpsertStoryCompass& input);
Status story_compass_delete(sqlite3* db, const std::string& project_id);

// A compass as a copy into another project carries it: the texts and the two JSON fields as stored.
struct StoryCompassCopy {
  std::optional<std::string> theme;
  std::optional<std::string> central_conflict;
  std::optional<std::string> world_rules;      // stored JSON text
  std::optional<std::string> character_goals;  // stored JSON text
};
// The project's compass, or none.
Result<std::optional<StoryCompassCopy>> story_compass_copy_of_project(sqlite3* db, const std::string& project_id);
// Inserts a copy into `project_id` under a new id; answers the new id.
Result<std::string> story_compass_insert_copy(sqlite3* db, const std::string& project_id, const StoryCompassCopy& copy);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::UpsertStoryCompass> {
  static constexpr std::string_view name = "UpsertStoryCompass";
  static constexpr auto fields = std::make_tuple(
      field("projectId", &models::UpsertStoryCompass::project_id), field("theme", &models::UpsertStoryCompass::theme),
      field("centralConflict", &models::UpsertStoryCompass::central_conflict),
      field("worldRules", &models::UpsertStoryCompass::world_rules),
      field("characterGoals", &models::UpsertStoryCompass::character_goals));
};

}  // namespace tallowind
