#pragma once
// The projects table: one row per book. The stored record Project, its input records, and the
// queries every part of the core uses to read, write, trash and restore a project and to take it
// out of its series.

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
}

namespace tallowind::models {

// A project as stored. `style`, `outline` and `milestones` hold the parsed column text (none when the
// column is NULL or its text does not parse); `consistency_dismissals` is never absent.
struct Project {
  std::string id;
  std::string title;
  std::optional<std::string> idea;
  std::optional<nlohmann::json> style;
  std::optional<nlohmann::json> outline;
  std::string provider;
  std::optional<std::string> ollama_model;
  std::optional<nlohmann::json> milestones;
  std::optional<std::string> author;
  std::optional<std::string> publisher;
  std::optional<std::string> front_matter;
  std::optional<std::string> acknowledgements;
  std::optional<std::string> deleted_at;
  std::optional<std::string> selected_character_id;
  std::vector<std::string> consistency_dismissals;
  std::optional<std::string> series_id;
  std::string created_at;
  std::string updated_at;
};

// A new project as the page sends it.
struct CreateProject {
  std::string title;
  std::optional<std::string> idea;
  std::optional<nlohmann::json> style;
  std::optional<std::string> provider;
  std::optional<std::string> ollama_model;
  // Made straight into the trash, in the same statement that inserts it: an import fills the book
  // and restores it as its last step, so a run cut short never leaves a live book behind.
  bool trashed = false;
};

// Changes to a project; a field not given keeps the stored value. `milestones` is the JSON text of the milestones
// object.
struct UpdateProject {
  std::optional<std::string> title;
  std::optional<std::string> idea;
  std::optional<nlohmann::json> style;
  std::optional<nlohmann::json> outline;
  std::optional<std::string> provider;
  std::optional<std::string> ollama_model;
  std::optional<std::string> milestones;
  std::optional<std::string> author;
  std::optional<std::string> publisher;
  std::optional<std::string> front_matter;
  std::optional<std::string> acknowledgements;
  std::optional<std::string> selected_character_id;
};

// The record as the page reads it: every field in declared order under its camelCase name, null for
// no value, the JSON fields as values (not texts).
void write_json(JsonWriter& out, const Project& project);

// The select list every project read uses; project_from_row reads its columns by position.
inline constexpr std::string_view kProjectColumns =
    "id, title, idea, style, outline, provider, ollama_model, milestones, author, publisher, front_matter, "
    "acknowledgements, deleted_at, created_at, updated_at, selected_character_id, consistency_dismissals, series_id";

// Maps one row of kProjectColumns. A column of the wrong kind fails; JSON text that does not parse
// never does (it is reported with a "[WARN] Corrupt " line and reads as no value or the empty list).
Result<Project> project_from_row(const db::Statement& row);

// The project with this id, in the trash or not; "Query returned no rows" when there is none.
Result<Project> project_get(sqlite3* db, const std::string& id);

// The projects not in the trash, most recently updated first.
Result<std::vector<Project>> project_list(sqlite3* db);

// Inserts a new project with a new id (in the trash when `trashed`) and answers it as stored.
Result<Project> project_create(sqlite3* db, const CreateProject& input);

// A project as a clone writes it: the source's fields under the new title, the JSON columns as
// stored text (none for a part the clone leaves out), and the series the copy joins, if any.
struct ProjectCopy {
  std::string title;
  std::optional<std::string> idea;
  std::optional<std::string> style;
  std::optional<std::string> outline;
  std::string provider;
  std::optional<std::string> ollama_model;
  std::optional<std::string> author;
  std::optional<std::string> publisher;
  std::optional<std::string> front_matter;
  std::optional<std::string> acknowledgements;
  std::optional<std::string> series_id;
};

// Inserts a copy under a new id; answers the new id.
Result<std::string> project_insert_copy(sqlite3* db, const ProjectCopy& copy);

// Merges the given fields over the stored project, writes them in one statement, moves updated_at
// and answers the project as stored. Stored JSON that does not parse is written back as it stands
// unless the update gives that field; a given `milestones` must be JSON text.
Result<Project> project_update(sqlite3* db, const std::string& id, const UpdateProject& input);

// Moves the project to the trash (deleted_at = now); an unknown id changes nothing and succeeds.
Status project_delete(sqlite3* db, const std::string& id);

// Takes the project out of the trash, moves updated_at and answers it as stored.
Result<Project> project_restore(sqlite3* db, const std::string& id);

// The books of a series that are not in the trash, oldest first.
Result<std::vector<Project>> project_list_in_series(sqlite3* db, const std::string& series_id);

// Takes the project out of its series in one transaction: its own shared characters, world-building
// items and consistency items become private, and it gets private copies (new ids) of those the
// other books of the series own. Answers the project as stored afterwards.
Result<Project> project_leave_series(sqlite3* db, const std::string& id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateProject> {
  static constexpr std::string_view name = "CreateProject";
  static constexpr auto fields = std::make_tuple(
      field("title", &models::CreateProject::title), field("idea", &models::CreateProject::idea),
      field("style", &models::CreateProject::style), field("provider", &models::CreateProject::provider),
      field("ollamaModel", &models::CreateProject::ollama_model),
      field_or_false("trashed", &models::CreateProject::trashed));
};

template <>
struct RecordDescriptor<models::UpdateProject> {
  static constexpr std::string_view name = "UpdateProject";
  static constexpr auto fields = std::make_tuple(
      field("title", &models::UpdateProject::title), field("idea", &models::UpdateProject::idea),
      field("style", &models::UpdateProject::style), field("outline", &models::UpdateProject::outline),
      field("provider", &models::UpdateProject::provider), field("ollamaModel", &models::UpdateProject::ollama_model),
      field("milestones", &models::UpdateProject::milestones), field("author", &models::UpdateProject::author),
      field("publisher", &models::UpdateProject::publisher), field("frontMatter", &models::UpdateProject::front_matter),
      field("acknowledgements", &models::UpdateProject::acknowledgements),
      field("selectedCharacterId", &models::UpdateProject::selected_character_id));
};

}  // namespace tallowind
