/*
 * Stores relationships between two characters, with a character pair written in one order so that
 * each unordered pair has a single stored form. Create first checks that both characters are
 * visible to the project through check_character_in_project, then puts the byte-wise smaller id
 * first. Update reads the stored row and fills every field the input leaves empty from it. Create
 * and update both answer by re-reading the row through character_relationship_get. The copy
 * helpers read the fields without id or project, so a cloner can remap the character ids before
 * inserting through character_relationship_insert_copy, which sorts the pair again.
 */
#include "models/character_relationship.h"

#include <string_view>

#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "models/character.h"
#include "models/record_json.h"

namespace tallowind::models {

namespace {

// The column order fixes indexes 0–9 in character_relationship_from_row.
std::string select_where(std::string_view tail) {
  std::string sql =
      "SELECT id, project_id, character_id_1, character_id_2, type, description, dynamics, history, created_at, "
      "updated_at FROM character_relationships ";
  sql.append(tail);
  return sql;
}

// `key` is bound only to ?1, so a tail may use ?1 more than once but no other placeholder.
Result<std::vector<CharacterRelationship>> list_by(sqlite3* db, std::string_view tail, const std::string& key) {
  return db::query_all<CharacterRelationship>(db, select_where(tail), character_relationship_from_row, key);
}

}  // namespace

void write_json(JsonWriter& out, const CharacterRelationship& r) {
  out.begin_object();
  out.field("id", r.id);
  out.field("projectId", r.project_id);
  out.field("characterId1", r.character_id_1);
  out.field("characterId2", r.character_id_2);
  out.field("type", r.type);
  out.field("description", r.description);
  out.field("dynamics", r.dynamics);
  out.field("history", r.history);
  out.field("createdAt", r.created_at);
  out.field("updatedAt", r.updated_at);
  out.end_object();
}

// All ten columns are read before the single error check, so a failed read returns the reader's
// error and never a partial row.
Result<CharacterRelationship> character_relationship_from_row(const db::Statement& row) {
  db::RowReader r(row);
  CharacterRelationship out;
  out.id = r.text(0);
  out.project_id = r.text(1);
  out.character_id_1 = r.text(2);
  out.character_id_2 = r.text(3);
  out.type = r.text(4);
  out.description = r.optional_text(5);
  out.dynamics = r.optional_text(6);
  out.history = r.optional_text(7);
  out.created_at = r.text(8);
  out.updated_at = r.text(9);
  if (r.error()) return *r.error();
  return out;
}

Result<std::vector<CharacterRelationship>> character_relationship_list_by_project(sqlite3* db,
                                                                                  const std::string& project_id) {
  return list_by(db, "WHERE project_id = ?1", project_id);
}

Result<std::vector<CharacterRelationship>> character_relationship_list_by_character(sqlite3* db,
                                                                                    const std::string& character_id) {
  // Since a pair is stored in sorted order, a character may sit in either column, and ?1 matches
  // both with a single binding.
  return list_by(db, "WHERE character_id_1 = ?1 OR character_id_2 = ?1", character_id);
}

Result<CharacterRelationship> character_relationship_get(sqlite3* db, const std::string& id) {
  return db::query_one<CharacterRelationship>(db, select_where("WHERE id = ?1"), character_relationship_from_row, id);
}

Result<CharacterRelationship> character_relationship_create(sqlite3* db, const CreateCharacterRelationship& input) {
  // Each side is checked in turn and the first refusal is returned before any id is made. The same
  // character given twice passes both checks.
  for (const std::string* character : {&input.character_id_1, &input.character_id_2}) {
    if (auto st = check_character_in_project(db, *character, input.project_id, kCharacterInOtherProject); !st) {
      return fail(st.error());
    }
  }
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  // std::string compares as unsigned bytes, as the database's default collation does; equal ids stay
  // as they are and the table's CHECK refuses them.
  const bool swap = input.character_id_2 < input.character_id_1;
  // For input ("c2", "c1") swap is true, and the row is stored as ("c1", "c2").
  const std::string& first = swap ? input.character_id_2 : input.character_id_1;
  const std::string& second = swap ? input.character_id_1 : input.character_id_2;
  auto stmt = db::Statement::prepare(db,
                                     "INSERT INTO character_relationships (id, project_id, character_id_1, "
                                     "character_id_2, type, description, dynamics, history) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  s.bind_text(1, id.value());
  s.bind_text(2, input.project_id);
  s.bind_text(3, first);
  s.bind_text(4, second);
  s.bind_text(5, input.type);
  s.bind_optional_text(6, input.description);
  s.bind_optional_text(7, input.dynamics);
  s.bind_optional_text(8, input.history);
  if (auto st = s.run(); !st) return fail(st.error());
  return character_relationship_get(db, id.value());
}

// An empty optional keeps the stored value. For example, an input carrying only a new type changes
// the type and leaves the three texts as they were, so this path never sets a stored text back to
// NULL.
Result<CharacterRelationship> character_relationship_update(sqlite3* db, const std::string& id,
                                                            const UpdateCharacterRelationship& input) {
  // An id that cannot be read fails here, before any write.
  auto stored = character_relationship_get(db, id);
  if (!stored) return fail(stored.error());
  const CharacterRelationship& old = stored.value();
  auto stmt = db::Statement::prepare(db,
                                     "UPDATE character_relationships SET type = ?1, description = ?2, dynamics = ?3, "
                                     "history = ?4, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?5");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  s.bind_text(1, input.type.value_or(old.type));
  s.bind_optional_text(2, input.description ? input.description : old.description);
  s.bind_optional_text(3, input.dynamics ? input.dynamics : old.dynamics);
  s.bind_optional_text(4, input.history ? input.history : old.history);
  s.bind_text(5, id);
  if (auto st = s.run(); !st) return fail(st.error());
  return character_relationship_get(db, id);
}

Status character_relationship_delete(sqlite3* db, const std::string& id) {
  return db::run(db, "DELETE FROM character_relationships WHERE id = ?1", id);
}

// The select has no ORDER BY, so the copies come back in whatever order the database returns them.
Result<std::vector<CharacterRelationshipCopy>> character_relationship_copies_of_project(sqlite3* db,
                                                                                        const std::string& project_id) {
  return db::query_all<CharacterRelationshipCopy>(
      db,
      "SELECT character_id_1, character_id_2, type, description, dynamics, history FROM character_relationships "
      "WHERE project_id = ?1",
      [](const db::Statement& row) -> Result<CharacterRelationshipCopy> {
        db::RowReader r(row);
        CharacterRelationshipCopy c{r.text(0),          r.text(1),          r.text(2),
                                    r.optional_text(3), r.optional_text(4), r.optional_text(5)};
        if (r.error()) return *r.error();
        return c;
      },
      project_id);
}

// The pair is sorted again because ids remapped to the copies may no longer be in order: source
// ("a", "b") mapped to ("z", "c") is stored as ("c", "z").
Result<std::string> character_relationship_insert_copy(sqlite3* db, const std::string& project_id,
                                                       const CharacterRelationshipCopy& copy) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  // std::string compares bytes, a prefix before the longer text, as the database's own text
  // comparison does.
  std::string low = copy.character_id_1, high = copy.character_id_2;
  if (high < low) std::swap(low, high);
  if (auto st = db::run(db,
                        "INSERT INTO character_relationships (id, project_id, character_id_1, character_id_2, type, "
                        "description, dynamics, history) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                        id.value(), project_id, low, high, copy.type, copy.description, copy.dynamics, copy.history);
      !st) {
    return fail(st.error());
  }
  return id;
}

}  // namespace tallowind::models
