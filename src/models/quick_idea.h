#pragma once
// Input records of the quick ideas table.

#include <optional>
#include <string>

namespace tallowind::models {

// A new quick idea, with or without a project.
struct CreateQuickIdea {
  std::optional<std::string> project_id;
  std::string content;
  std::optional<std::string> idea_type;
};

// Changes to a quick idea.
struct UpdateQuickIdea {
  std::optional<std::string> content;
  std::optional<std::string> idea_type;
  std::optional<bool> triaged;
  std::optional<std::string> project_id;
};

}  // namespace tallowind::models
