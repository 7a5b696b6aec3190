/*
 * Reads and writes character rows in SQLite. Each read selects the same eight columns in the order
 * that character_from_row reads them, and the payload JSON is parsed only on the way out. Create,
 * update and set-group re-read the row through character_get, so callers get the timestamps and
 * defaults the database filled in. A new row takes its series from its project at insert time, and
 * share/unshare later move whole sets of a project's rows in or out of a series. The copy helpers
 * hand out the source id and the raw payload text, so another project can insert fresh rows and
 * remap links to them.
 */
#include "models/character.h"

#include <string_view>

#include "common/text.h"
#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "db/stored_json.h"
#include "models/record_json.h"

namespace tallowind::models {

namespace {

// The order here fixes the column indexes 0–7 that character_from_row reads, so a new column must
// be appended here and read at index 8.
constexpr std::string_view kColumns =
    "id, project_id, payload, series_id, sort_order, group_name, created_at, updated_at";

// The tail supplies the WHERE and ORDER BY with ?1/?2 placeholders; select_where("WHERE id = ?1")
// gives "SELECT id, …, updated_at FROM characters WHERE id = ?1".
std::string select_where(std::string_view tail, bool distinct = false) {
  std::string sql = distinct ? "SELECT DISTINCT " : "SELECT ";
  sql.append(kColumns).append(" FROM characters ").append(tail);
  return sql;
}

// `first` always fills ?1 and `second` fills ?2 only when present, so the SQL must use exactly the
// placeholders that are bound.
Result<std::vector<Character>> list(sqlite3* db, const std::string& sql, const std::string& first,
                                    const std::optional<std::string>& second = std::nullopt) {
  auto stmt = db::Statement::prepare(db, sql);
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, first);
  if (second) stmt.value().bind_text(2, *second);
  return db::collect_rows<Character>(stmt.value(), character_from_row);
}

// `value` is bound to ?1 and `id` to ?2, so the SQL must name them in that order.
Status run_with_id(sqlite3* db, std::string_view sql, const std::string& value, const std::string& id) {
  return db::run(db, sql, value, id);
}

}  // namespace

void write_json(JsonWriter& out, const Character& c) {
  out.begin_object();
  out.field("id", c.id);
  out.field("projectId", c.project_id);
  out.field("payload", c.payload);
  out.field("seriesId", c.series_id);
  out.field("sortOrder", c.sort_order);
  out.field("groupName", c.group_name);
  out.field("createdAt", c.created_at);
  out.field("updatedAt", c.updated_at);
  out.end_object();
}

// The query reads column 0 of the project row; a NULL there becomes an empty optional through
// optional_text.
Result<std::optional<std::string>> project_series_id(sqlite3* db, const std::string& project_id) {
  auto stmt = db::Statement::prepare(db, "SELECT series_id FROM projects WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  auto row = stmt.value().step();
  if (!row) return fail(row.error());
  if (!row.value()) return std::optional<std::string>();
  db::RowReader r(stmt.value());
  auto series = r.optional_text(0);
  // A reader failure, such as a value of the wrong type, wins over whatever value was read.
  if (r.error()) return *r.error();
  return series;
}

Status check_character_in_project(sqlite3* db, const std::string& character_id, const std::string& project_id,
                                  std::string_view refusal) {
  // The select yields true when the project owns the character, or when both carry the same
  // non-null series. For example, a character of book A in series S passes for book B of series S
  // and is refused for a book C with no series.
  auto stmt = db::Statement::prepare(db,
                                     "SELECT c.project_id = p.id OR (p.series_id IS NOT NULL AND c.series_id = "
                                     "p.series_id) FROM characters c JOIN projects p ON p.id = ?2 WHERE c.id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, character_id);
  stmt.value().bind_text(2, project_id);
  auto row = stmt.value().step();
  if (!row) return fail(row.error());
  // Without a row, because the character or the project is unknown, the join matches nothing and
  // the check passes; only a false result refuses.
  if (row.value() && stmt.value().column_int64(0) == 0) return fail(std::string(refusal));
  return {};
}

Result<Character> character_from_row(const db::Statement& row) {
  db::RowReader r(row);
  Character c;
  c.id = r.text(0);
  c.project_id = r.text(1);
  const std::string payload = r.text(2);
  c.series_id = r.optional_text(3);
  c.sort_order = r.optional_i64(4);
  c.group_name = r.optional_text(5);
  c.created_at = r.text(6);
  c.updated_at = r.text(7);
  // Every column is read before this single error check, so a bad row yields no partial Character
  // and logs no payload warning.
  if (r.error()) return *r.error();
  // A payload that does not parse stays stored as it is until the next update_character.
  c.payload = parse_or_empty_object(payload, "character JSON payload", c.id);
  return c;
}

Result<std::vector<Character>> character_list_by_project(sqlite3* db, const std::string& project_id) {
  return list(db, select_where("WHERE project_id = ?1 ORDER BY created_at ASC"), project_id);
}

// With no series this falls back to the project's own rows. Otherwise ?1 is the project and ?2 the
// series, so book A in series S also lists book B's rows that carry S.
Result<std::vector<Character>> character_list_with_series(sqlite3* db, const std::string& project_id) {
  auto series = project_series_id(db, project_id);
  if (!series) return fail(series.error());
  if (!series.value()) return character_list_by_project(db, project_id);
  return list(db, select_where("WHERE project_id = ?1 OR series_id = ?2 ORDER BY created_at ASC", true), project_id,
              series.value());
}

Result<Character> character_get(sqlite3* db, const std::string& id) {
  return db::query_one<Character>(db, select_where("WHERE id = ?1"), character_from_row, id);
}

// The id and the serialized payload are ready before any query runs. sort_order and group_name are
// left unbound, and the timestamps are left to the table; the final re-read returns whatever it
// set.
Result<Character> character_create(sqlite3* db, const CreateCharacter& input) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  const std::string payload = db::stored_json_text(input.payload);
  // A project that does not exist reads as having no series here, so the row is inserted with a
  // NULL series_id.
  auto series = project_series_id(db, input.project_id);
  if (!series) return fail(series.error());
  auto stmt =
      db::Statement::prepare(db, "INSERT INTO characters (id, project_id, payload, series_id) VALUES (?1, ?2, ?3, ?4)");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, id.value());
  stmt.value().bind_text(2, input.project_id);
  stmt.value().bind_text(3, payload);
  stmt.value().bind_optional_text(4, series.value());
  if (auto st = stmt.value().run(); !st) return fail(st.error());
  return character_get(db, id.value());
}

// updated_at is written in UTC as YYYY-MM-DDTHH:MM:SS.SSSZ. An id that matches no row updates
// nothing, and the result then depends on character_get.
Result<Character> character_update_payload(sqlite3* db, const std::string& id, const nlohmann::json& payload) {
  const Status st = run_with_id(
      db, "UPDATE characters SET payload = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2",
      db::stored_json_text(payload), id);
  if (!st) return fail(st.error());
  return character_get(db, id);
}

// Position becomes sort_order: ids {"x", "y"} set x to 0 and y to 1. Characters left out of the
// list keep their old value, ids that match nothing update nothing, and an empty list commits an
// empty transaction.
Status character_reorder(sqlite3* db, const std::vector<std::string>& ordered_ids) {
  auto tx = db::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  for (std::size_t i = 0; i < ordered_ids.size(); ++i) {
    auto stmt = db::Statement::prepare(
        db, "UPDATE characters SET sort_order = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2");
    // Returning here also leaves the transaction uncommitted, exactly like a failed run.
    if (!stmt) return fail(stmt.error());
    stmt.value().bind_int(1, static_cast<std::int64_t>(i));
    stmt.value().bind_text(2, ordered_ids[i]);
    if (auto st = stmt.value().run(); !st) return st;  // the transaction rolls back
  }
  return tx.value().commit();
}

// "  Villains " is stored as "Villains", while "   " trims to empty and is stored as NULL.
Result<Character> character_set_group(sqlite3* db, const std::string& id, const std::optional<std::string>& group) {
  std::optional<std::string> trimmed;
  if (group) {
    trimmed = trim_unicode_whitespace(*group);
    if (trimmed->empty()) trimmed.reset();
  }
  auto stmt = db::Statement::prepare(
      db, "UPDATE characters SET group_name = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_optional_text(1, trimmed);
  stmt.value().bind_text(2, id);
  if (auto st = stmt.value().run(); !st) return fail(st.error());
  return character_get(db, id);
}

Status character_delete(sqlite3* db, const std::string& id) {
  return db::run(db, "DELETE FROM characters WHERE id = ?1", id);
}

namespace {
// Both copy queries select id and then payload, matching indexes 0 and 1.
Result<CharacterCopy> character_copy_from_row(const db::Statement& row) {
  db::RowReader r(row);
  CharacterCopy c{r.text(0), r.text(1)};
  if (r.error()) return *r.error();
  return c;
}
}  // namespace

// The filter is on project_id alone, so rows that other books share into this project's series are
// not included.
Result<std::vector<CharacterCopy>> character_copies_of_project(sqlite3* db, const std::string& project_id) {
  return db::query_all<CharacterCopy>(
      db, "SELECT id, payload FROM characters WHERE project_id = ?1 ORDER BY created_at ASC", character_copy_from_row,
      project_id);
}

// There is no filter on the other book's state; every row with this series outside `project_id` is
// returned.
Result<std::vector<CharacterCopy>> character_copies_shared_by_others(sqlite3* db, const std::string& series_id,
                                                                     const std::string& project_id) {
  return db::query_all<CharacterCopy>(db,
                                      "SELECT id, payload FROM characters WHERE series_id = ?1 AND project_id != ?2",
                                      character_copy_from_row, series_id, project_id);
}

// The payload text is inserted exactly as stored, with no parsing. The caller gets the new id back
// so it can map the source id in `copy` onto it.
Result<std::string> character_insert_copy(sqlite3* db, const std::string& project_id, const CharacterCopy& copy) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  if (auto st = db::run(db, "INSERT INTO characters (id, project_id, payload) VALUES (?1, ?2, ?3)", id.value(),
                        project_id, copy.payload);
      !st) {
    return fail(st.error());
  }
  return id;
}

// Only rows with a NULL series take `series_id`; rows already in some series keep theirs. Note
// that ?1 is the series and ?2 the project.
Status character_share_own(sqlite3* db, const std::string& project_id, const std::string& series_id) {
  return db::run(db,
                 "UPDATE characters SET series_id = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                 "WHERE project_id = ?2 AND series_id IS NULL",
                 series_id, project_id);
}

// Only this project's rows in exactly `series_id` are cleared. Rows that other books share into
// the series keep their series.
Status character_unshare_own(sqlite3* db, const std::string& project_id, const std::string& series_id) {
  return db::run(db,
                 "UPDATE characters SET series_id = NULL, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                 "WHERE project_id = ?1 AND series_id = ?2",
                 project_id, series_id);
}

}  // namespace tallowind::models
