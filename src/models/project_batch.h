#pragma once
// The two project batch commands: cloning a project for the next book and filling a project from an
// outline. Each writes all of its rows in one transaction, or none of them.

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

void write_json(JsonWriter& out, const CloneProjectResult& result);
void write_json(JsonWriter& out, const PopulateOutlineResult& result);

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

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CloneProjectInput> {
  static constexpr std::string_view name = "CloneProjectInput";
  static constexpr auto fields = std::make_tuple(
      field("sourceId", &models::CloneProjectInput::source_id), field("title", &models::CloneProjectInput::title),
      field("includeOutline", &models::CloneProjectInput::include_outline),
      field("includeCharacters", &models::CloneProjectInput::include_characters),
      field("includeWorldbuilding", &models::CloneProjectInput::include_worldbuilding),
      field("includeConsistency", &models::CloneProjectInput::include_consistency),
      field("includeRelationships", &models::CloneProjectInput::include_relationships),
      field("includeTimeline", &models::CloneProjectInput::include_timeline),
      field("includeCompass", &models::CloneProjectInput::include_compass),
      field("includeStyle", &models::CloneProjectInput::include_style),
      field("includeChapters", &models::CloneProjectInput::include_chapters),
      field_or_false("sharedWithSeries", &models::CloneProjectInput::shared_with_series));
};

template <>
struct RecordDescriptor<models::OutlineBatchCharacter> {
  static constexpr std::string_view name = "OutlineBatchCharacter";
  static constexpr auto fields = std::make_tuple(
      field("name", &models::OutlineBatchCharacter::name), field("role", &models::OutlineBatchCharacter::role),
      field("personality", &models::OutlineBatchCharacter::personality),
      field("motivations", &models::OutlineBatchCharacter::motivations),
      field("background", &models::OutlineBatchCharacter::background),
      field("arc", &models::OutlineBatchCharacter::arc), field("skills", &models::OutlineBatchCharacter::skills),
      field("weaknesses", &models::OutlineBatchCharacter::weaknesses));
};

template <>
struct RecordDescriptor<models::OutlineBatchWorldElement> {
  static constexpr std::string_view name = "OutlineBatchWorldElement";
  static constexpr auto fields = std::make_tuple(field("name", &models::OutlineBatchWorldElement::name),
                                                 field("type", &models::OutlineBatchWorldElement::type),
                                                 field("description", &models::OutlineBatchWorldElement::description));
};

template <>
struct RecordDescriptor<models::OutlineBatchConsistencyItem> {
  static constexpr std::string_view name = "OutlineBatchConsistencyItem";
  static constexpr auto fields = std::make_tuple(field("category", &models::OutlineBatchConsistencyItem::category),
                                                 field("title", &models::OutlineBatchConsistencyItem::title),
                                                 field("content", &models::OutlineBatchConsistencyItem::content));
};

template <>
struct RecordDescriptor<models::PopulateOutlineInput> {
  static constexpr std::string_view name = "PopulateOutlineInput";
  static constexpr auto fields =
      std::make_tuple(field("projectId", &models::PopulateOutlineInput::project_id),
                      field("outline", &models::PopulateOutlineInput::outline),
                      field("characters", &models::PopulateOutlineInput::characters),
                      field("worldElements", &models::PopulateOutlineInput::world_elements),
                      field("consistencyItems", &models::PopulateOutlineInput::consistency_items));
};

}  // namespace tallowind
