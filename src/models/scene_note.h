#pragma once
// Scene notes: short to-dos, reminders, questions and ideas kept beside the manuscript, each of a
// project and optionally pinned to one binder node, marked resolved once dealt with.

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

// A new scene note.
struct CreateSceneNote {
  std::string project_id;
  std::optional<std::string> chapter_id;
  std::string content;
  std::optional<std::string> note_type;
};

// Changes to a scene note.
struct UpdateSceneNote {
  std::optional<std::string> content;
  std::optional<std::string> note_type;
  std::optional<std::string> chapter_id;
  std::optional<bool> resolved;
};

// One note as stored; fields in the order of the JSON record.
struct SceneNote {
  std::string id;
  std::string project_id;
  std::optional<std::string> chapter_id;  // none: a note of the whole project
  std::string content;
  std::string note_type;
  bool resolved = false;
  std::string created_at;
  std::string updated_at;
};

void write_json(JsonWriter& out, const SceneNote& note);

// Maps a row of the eight columns in record order.
Result<SceneNote> scene_note_from_row(const db::Statement& row);

// One note by id; "Query returned no rows" when there is none.
Result<SceneNote> scene_note_get(sqlite3* db, const std::string& id);

// Every note of a project: open ones first, newest first within each group (equal times: the
// later insert first).
Result<std::vector<SceneNote>> scene_note_list_by_project(sqlite3* db, const std::string& project_id);

// Inserts an open note (type "todo" unless given) and returns it as stored.
Result<SceneNote> scene_note_create(sqlite3* db, const CreateSceneNote& input);

// Merges the given fields over the stored note (a pin can be moved, never removed) and writes it
// with a new updated_at.
Result<SceneNote> scene_note_update(sqlite3* db, const std::string& id, const UpdateSceneNote& input);

// Flips the resolved flag with a new updated_at and returns the note as stored.
Result<SceneNote> scene_note_toggle_resolved(sqlite3* db, const std::string& id);

// Deletes a note; an unknown id is no error.
Status scene_note_delete(sqlite3* db, const std::string& id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateSceneNote> {
  static constexpr std::string_view name = "CreateSceneNote";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateSceneNote::project_id),
                                                 field("chapterId", &models::CreateSceneNote::chapter_id),
                                                 field("content", &models::CreateSceneNote::content),
                                                 field("noteType", &models::CreateSceneNote::note_type));
};

template <>
struct RecordDescriptor<models::UpdateSceneNote> {
  static constexpr std::string_view name = "UpdateSceneNote";
  static constexpr auto fields = std::make_tuple(
      field("content", &models::UpdateSceneNote::content), field("noteType", &models::UpdateSceneNote::note_type),
      field("chapterId", &models::UpdateSceneNote::chapter_id), field("resolved", &models::UpdateSceneNote::resolved));
};

}  // namespace tallowind
