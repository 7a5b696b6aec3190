#pragma once
// Themes: a project's colour-coded list of story themes in its own order.

#include <cstdint>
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

// A new theme.
struct CreateTheme {
  std::string project_id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> color;
};

// Changes to a theme.
struct UpdateTheme {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> color;
  std::optional<std::int32_t> sort_order;
};

// A stored theme.
struct Theme {
  std::string id;
  std::string project_id;
  std::string name;
  std::optional<std::string> description;
  std::string color;
  std::int32_t sort_order = 0;
  std::string created_at;
  std::string updated_at;
};

inline constexpr std::string_view kDefaultThemeColor = "#6366f1";

void write_json(JsonWriter& out, const Theme& theme);

Result<Theme> theme_from_row(const db::Statement& row);
// The project's themes by sort order, then name.
Result<std::vector<Theme>> theme_list(sqlite3* db, const std::string& project_id);
Result<Theme> theme_get(sqlite3* db, const std::string& id);
// Inserts with a new id, the default colour when none is given and a sort order one past the
// project's highest; answers the row re-read.
Result<Theme> theme_create(sqlite3* db, const CreateTheme& input);
// Merges the given fields over the stored theme; answers the row re-read.
Result<Theme> theme_update(sqlite3* db, const std::string& id, const UpdateTheme& input);
Status theme_delete(sqlite3* db, const std::string& id);
// Numbers the project's listed themes 0, 1, 2, ... in one transaction; an id that is not a theme of
// the project is skipped.
Status theme_reorder(sqlite3* db, const std::string& project_id, const std::vector<std::string>& theme_ids);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateTheme> {
  static constexpr std::string_view name = "CreateTheme";
  static constexpr auto fields = std::make_tuple(
      field("projectId", &models::CreateTheme::project_id), field("name", &models::CreateTheme::name),
      field("description", &models::CreateTheme::description), field("color", &models::CreateTheme::color));
};

template <>
struct RecordDescriptor<models::UpdateTheme> {
  static constexpr std::string_view name = "UpdateTheme";
  static constexpr auto fields = std::make_tuple(
      field("name", &models::UpdateTheme::name), field("description", &models::UpdateTheme::description),
      field("color", &models::UpdateTheme::color), field("sortOrder", &models::UpdateTheme::sort_order));
};

}  // namespace tallowind
