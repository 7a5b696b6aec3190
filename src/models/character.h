#pragma once
// Characters: one row per member of a book's cast. The profile (`payload`) is opaque JSON owned by
// the interface; beside it the core keeps the series the row is shared through, its place in the
// writer's custom order and its named group. A project lists its own rows plus every row of its
// series, whichever book owns them.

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

struct sqlite3;

namespace tallowind::db {
class Statement;
}  // namespace tallowind::db

namespace tallowind::models {

// A new character; `payload` is its whole JSON (null is a value too).
struct CreateCharacter {
  std::string project_id;
  nlohmann::json payload;
};

// A stored character.
struct Character {
  std::string id;
  std::string project_id;
  nlohmann::json payload;  // an empty object when the stored text does not parse
  std::optional<std::string> series_id;
  std::optional<std::int64_t> sort_order;
  std::optional<std::string> group_name;
  std::string created_at;
  std::string updated_at;
};

// The record on the wire: every field in declared order, null where there is no value.
void write_json(JsonWriter& out, const Character& character);

// The series a project's new rows are shared through: none when the project has no series or no
// row; any other database failure is returned.
Result<std::optional<std::string>> project_series_id(sqlite3* db, const std::string& project_id);

// The refusals of a character that the book neither owns nor shares through its series.
inline constexpr std::string_view kCharacterInOtherProject = "the character belongs to another project";
inline constexpr std::string_view kLinkedCharacterInOtherProject = "the linked character belongs to another project";
inline constexpr std::string_view kSelectedCharacterInOtherProject =
    "the selected character belongs to another project";

// Refuses with `refusal` a character that the project `project_id` does not list: neither its own
// row nor one carrying its series. Otherwise deleting the character in its own book would silently
// remove the row that names it here. An id that names no character, or a project that does not
// exist, is left to the foreign keys.
Status check_character_in_project(sqlite3* db, const std::string& character_id, const std::string& project_id,
                                  std::string_view refusal);

// Maps a row of the character column list; a stored payload that does not parse reads as {} with
// one warning line.
Result<Character> character_from_row(const db::Statement& row);

// The project's own rows, oldest first (also used when a book is cloned).
Result<std::vector<Character>> character_list_by_project(sqlite3* db, const std::string& project_id);
// The project's own rows plus every row carrying its series, oldest first.
Result<std::vector<Character>> character_list_with_series(sqlite3* db, const std::string& project_id);
Result<Character> character_get(sqlite3* db, const std::string& id);
// Inserts with a new id and the project's series id; answers the row re-read.
Result<Character> character_create(sqlite3* db, const CreateCharacter& input);
// Replaces the payload whole; answers the row re-read.
Result<Character> character_update_payload(sqlite3* db, const std::string& id, const nlohmann::json& payload);
// Numbers the given characters 0, 1, 2, ... in one transaction: all or nothing.
Status character_reorder(sqlite3* db, const std::vector<std::string>& ordered_ids);
// Sets the group, trimmed; a blank or absent group clears it. Answers the row re-read.
Result<Character> character_set_group(sqlite3* db, const std::string& id, const std::optional<std::string>& group);
Status character_delete(sqlite3* db, const std::string& id);

// A character as a copy into another project carries it: its id in the source (so that links to it
// can be mapped) and its payload as stored. The copy gets a new id and no group, order or series.
struct CharacterCopy {
  std::string id;
  std::string payload;  // stored JSON text
};
// The project's own characters (none shared in from other books), oldest first.
Result<std::vector<CharacterCopy>> character_copies_of_project(sqlite3* db, const std::string& project_id);
// The characters that books other than `project_id` share into the series, trashed books included.
Result<std::vector<CharacterCopy>> character_copies_shared_by_others(sqlite3* db, const std::string& series_id,
                                                                     const std::string& project_id);
// Inserts a copy into `project_id` under a new id, in no series; answers the new id.
Result<std::string> character_insert_copy(sqlite3* db, const std::string& project_id, const CharacterCopy& copy);
// Shares the project's own characters that are in no series with `series_id`.
Status character_share_own(sqlite3* db, const std::string& project_id, const std::string& series_id);
// Takes the project's own characters shared with `series_id` out of it.
Status character_unshare_own(sqlite3* db, const std::string& project_id, const std::string& series_id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateCharacter> {
  static constexpr std::string_view name = "CreateCharacter";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateCharacter::project_id),
                                                 field("payload", &models::CreateCharacter::payload));
};

}  // namespace tallowind
