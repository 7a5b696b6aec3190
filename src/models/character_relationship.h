#pragma once
// Character relationships: one link per unordered pair of characters, stored with the smaller id
// first, of one of eight types with three free texts. A link belongs to the book it was made in;
// the pair is unique across every book.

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

// A new relationship between two characters.
struct CreateCharacterRelationship {
  std::string project_id;
  std::string character_id_1;
  std::string character_id_2;
  std::string type;
  std::optional<std::string> description;
  std::optional<std::string> dynamics;
  std::optional<std::string> history;
};

// Changes to a relationship.
struct UpdateCharacterRelationship {
  std::optional<std::string> type;
  std::optional<std::string> description;
  std::optional<std::string> dynamics;
  std::optional<std::string> history;
};

// A stored relationship; character_id_1 < character_id_2 byte by byte.
struct CharacterRelationship {
  std::string id;
  std::string project_id;
  std::string character_id_1;
  std::string character_id_2;
  std::string type;
  std::optional<std::string> description;
  std::optional<std::string> dynamics;
  std::optional<std::string> history;
  std::string created_at;
  std::string updated_at;
};

void write_json(JsonWriter& out, const CharacterRelationship& relationship);

Result<CharacterRelationship> character_relationship_from_row(const db::Statement& row);
// The links made in one project (no defined order).
Result<std::vector<CharacterRelationship>> character_relationship_list_by_project(sqlite3* db,
                                                                                  const std::string& project_id);
// The links naming a character on either side, in any project.
Result<std::vector<CharacterRelationship>> character_relationship_list_by_character(sqlite3* db,
                                                                                    const std::string& character_id);
Result<CharacterRelationship> character_relationship_get(sqlite3* db, const std::string& id);
// Orders the pair, inserts with a new id and answers the row re-read; the database refuses a
// second link of the same pair, a link of a character with itself and an unknown type.
Result<CharacterRelationship> character_relationship_create(sqlite3* db, const CreateCharacterRelationship& input);
// Merges the given fields over the stored link; the pair and the project never change.
Result<CharacterRelationship> character_relationship_update(sqlite3* db, const std::string& id,
                                                            const UpdateCharacterRelationship& input);
Status character_relationship_delete(sqlite3* db, const std::string& id);

// A relationship as a copy into another project carries it; the character ids are the source's
// until the copier maps them to the copies.
struct CharacterRelationshipCopy {
  std::string character_id_1;
  std::string character_id_2;
  std::string type;
  std::optional<std::string> description;
  std::optional<std::string> dynamics;
  std::optional<std::string> history;
};
// The project's relationships.
Result<std::vector<CharacterRelationshipCopy>> character_relationship_copies_of_project(sqlite3* db,
                                                                                        const std::string& project_id);
// Inserts a copy into `project_id` under a new id, the byte-wise smaller character id first as the
// table wants; answers the new id.
Result<std::string> character_relationship_insert_copy(sqlite3* db, const std::string& project_id,
                                                       const CharacterRelationshipCopy& copy);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateCharacterRelationship> {
  static constexpr std::string_view name = "CreateCharacterRelationship";
  static constexpr auto fields =
      std::make_tuple(field("projectId", &models::CreateCharacterRelationship::project_id),
                      field("characterId1", &models::CreateCharacterRelationship::character_id_1),
                      field("characterId2", &models::CreateCharacterRelationship::character_id_2),
                      field("type", &models::CreateCharacterRelationship::type),
                      field("description", &models::CreateCharacterRelationship::description),
                      field("dynamics", &models::CreateCharacterRelationship::dynamics),
                      field("history", &models::CreateCharacterRelationship::history));
};

template <>
struct RecordDescriptor<models::UpdateCharacterRelationship> {
  static constexpr std::string_view name = "UpdateCharacterRelationship";
  static constexpr auto fields =
      std::make_tuple(field("type", &models::UpdateCharacterRelationship::type),
                      field("description", &models::UpdateCharacterRelationship::description),
                      field("dynamics", &models::UpdateCharacterRelationship::dynamics),
                      field("history", &models::UpdateCharacterRelationship::history));
};

}  // namespace tallowind
