#pragma once
// Input records of the scene notes table.

#include <optional>
#include <string>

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

}  // namespace tallowind::models
