#pragma once
// The quick ideas table: short notes jotted down from anywhere, optionally tied to a project, and
// later triaged or deleted.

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

// A quick idea as stored.
struct QuickIdea {
  std::string id;
  std::optional<std::string> project_id;
  std::string content;
  std::string idea_type;
  bool triaged = false;
  std::string created_at;
};

// A new quick idea, with or without a project.
struct CreateQuickIdea {
  std::optional<std::string> project_id;
  std::string content;
  std::optional<std::string> idea_type;
};

// Changes to a quick idea; a field not given (or null) keeps the stored value.
struct UpdateQuickIdea {
  std::optional<std::string> content;
  std::optional<std::string> idea_type;
  std::optional<bool> triaged;
  std::optional<std::string> project_id;
};

// The record in declared order: id, projectId (null without a project), content, ideaType,
// triaged, createdAt.
void write_json(JsonWriter& out, const QuickIdea& idea);

// Maps one row of the select list "id, project_id, content, idea_type, triaged, created_at".
Result<QuickIdea> quick_idea_from_row(const db::Statement& row);

// The idea with this id; "Query returned no rows" when there is none.
Result<QuickIdea> quick_idea_get(sqlite3* db, const std::string& id);

// Every idea, waiting ones first, newest first within each group.
Result<std::vector<QuickIdea>> quick_idea_list(sqlite3* db);

// The ideas of one project, in the same order.
Result<std::vector<QuickIdea>> quick_idea_list_by_project(sqlite3* db, const std::string& project_id);

// Inserts a new idea (type "general" when none is given) and answers it as stored.
Result<QuickIdea> quick_idea_create(sqlite3* db, const CreateQuickIdea& input);

// Merges the given fields over the stored idea and answers it as stored.
Result<QuickIdea> quick_idea_update(sqlite3* db, const std::string& id, const UpdateQuickIdea& input);

// Removes the idea; an unknown id succeeds too.
Status quick_idea_delete(sqlite3* db, const std::string& id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateQuickIdea> {
  static constexpr std::string_view name = "CreateQuickIdea";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateQuickIdea::project_id),
                                                 field("content", &models::CreateQuickIdea::content),
                                                 field("ideaType", &models::CreateQuickIdea::idea_type));
};

template <>
struct RecordDescriptor<models::UpdateQuickIdea> {
  static constexpr std::string_view name = "UpdateQuickIdea";
  static constexpr auto fields = std::make_tuple(
      field("content", &models::UpdateQuickIdea::content), field("ideaType", &models::UpdateQuickIdea::idea_type),
      field("triaged", &models::UpdateQuickIdea::triaged), field("projectId", &models::UpdateQuickIdea::project_id));
};

}  // namespace tallowind
