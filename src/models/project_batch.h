#pragma once
// Inputs of the two project batch commands: cloning a project and filling a project from an outline.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tallowind::models {

// What to copy from the source project into the new one.
struct CloneProjectInput {
  std::string source_id;
  std::string title;
  bool include_outline = false;
  bool include_characters = false;
  bool include_worldbuilding = false;
  bool include_consistency = false;
  bool include_relationships = false;
  bool include_timeline = false;
  bool include_compass = false;
  bool include_style = false;
  bool include_chapters = false;
  bool shared_with_series = false;
};

// One character of an outline batch.
struct OutlineBatchCharacter {
  std::string name;
  std::optional<std::string> role;
  std::optional<std::string> personality;
  std::optional<std::string> motivations;
  std::optional<std::string> background;
  std::optional<std::string> arc;
  std::optional<std::string> skills;
  std::optional<std::string> weaknesses;
};

// One world-building element of an outline batch.
struct OutlineBatchWorldElement {
  std::string name;
  std::string type;
  std::optional<std::string> description;
};

// One consistency item of an outline batch.
struct OutlineBatchConsistencyItem {
  std::string category;
  std::string title;
  std::string content;
};

// An outline and the records it brings, written into a project at once.
struct PopulateOutlineInput {
  std::string project_id;
  nlohmann::json outline;
  std::vector<OutlineBatchCharacter> characters;
  std::vector<OutlineBatchWorldElement> world_elements;
  std::vector<OutlineBatchConsistencyItem> consistency_items;
};

}  // namespace tallowind::models
