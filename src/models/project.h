#pragma once
// Input records of the projects table.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tallowind::models {

// A new project as the page sends it.
struct CreateProject {
  std::string title;
  std::optional<std::string> idea;
  std::optional<nlohmann::json> style;
  std::optional<std::string> provider;
  std::optional<std::string> ollama_model;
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

}  // namespace tallowind::models
