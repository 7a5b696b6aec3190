#pragma once
// The two project batch commands: cloning a project for the next book and filling a project from an
// outline. Each writes all of its rows in one transaction, or none of them.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "models/project.h"

struct sqlite3;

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

// What a clone made: the new project as stored and the number of rows copied of each kind.
struct CloneProjectResult {
  Project project;
  std::int64_t character_count = 0;
  std::int64_t worldbuilding_count = 0;
  std::int64_t consistency_count = 0;
  std::int64_t relationship_count = 0;
  std::int64_t timeline_count = 0;
  std::int64_t chapter_count = 0;
};

// The rows an outline batch added, of each kind.
struct PopulateOutlineResult {
  std::int64_t character_count = 0;
  std::int64_t worldbuilding_count = 0;
  std::int64_t consistency_count = 0;
};

nlohmann::ordered_json to_json(const CloneProjectResult& result);
nlohmann::ordered_json to_json(const PopulateOutlineResult& result);

// Creates the next book from the source project (in the trash or not) in one transaction: the
// project row, then the chosen copies with new ids. With sharing on, the two books share the
// source's characters, world-building items and consistency items through one series instead of
// receiving copies. Copies carry no cross-links (scene references, outline links, linked chapters
// or characters, custom order, groups); relationships are copied only with copied characters, both
// ends remapped; the copied binder keeps its shape. Answers the new project re-read after the
// commit with the counts.
Result<CloneProjectResult> project_clone(sqlite3* db, const CloneProjectInput& input);

// Replaces the project's outline and adds the batch's characters (the flat eight-key profile),
// world-building items and consistency items as the project's own rows, in one transaction. A
// project id that names no project changes nothing and fails with "Query returned no rows".
Result<PopulateOutlineResult> project_populate_outline(sqlite3* db, const PopulateOutlineInput& input);

}  // namespace tallowind::models
