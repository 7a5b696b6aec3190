/*
 * Stores worldbuilding items, which are typed, named records with free JSON data, and ties them to
 * a series so that other books of the series can read them. An item takes its project's series id
 * when it is created. The share and unshare calls stamp or clear that id on a project's own items
 * in bulk, and the series list reads a project's own items together with any that carry its
 * series. Data is kept as JSON text and handed to parse_or_empty_object when a row is read, while
 * the copy functions pass the text on unparsed.
 */
#include "models/worldbuilding_item.h"

#include <string_view>

#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "db/stored_json.h"
#include "models/character.h"
#include "models/record_json.h"

namespace tallowind::models {

namespace {

// With distinct set, the columns follow SELECT DISTINCT. Either way their order is the one
// worldbuilding_item_from_row reads.
std::string select_where(std::string_view tail, bool distinct = false) {
  std::string sql = distinct ? "SELECT DISTINCT " : "SELECT ";
  sql.append("id, project_id, type, name, data, series_id, created_at, updated_at FROM worldbuilding_items ")
      .append(tail);
  return sql;
}

Result<std::vector<WorldbuildingItem>> list(sqlite3* db, const std::string& sql, const std::string& first,
                                            const std::optional<std::string>& second = std::nullopt) {
  auto stmt = db::Statement::prepare(db, sql);
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, first);
  // The second value is bound to ?2 only when it is given, so the SQL must use ?2 exactly when a
  // second value is passed.
  if (second) stmt.value().bind_text(2, *second);
  return db::collect_rows<WorldbuildingItem>(stmt.value(), worldbuilding_item_from_row);
}

}  // namespace

void write_json(JsonWriter& out, const WorldbuildingItem& item) {
  out.begin_object();
  out.field("id", item.id);
  out.field("projectId", item.project_id);
  out.field("type", item.type);
  out.field("name", item.name);
  out.field("data", item.data);
  out.field("seriesId", item.series_id);
  out.field("createdAt", item.created_at);
  out.field("updatedAt", item.updated_at);
  out.end_object();
}

Result<WorldbuildingItem> worldbuilding_item_from_row(const db::Statement& row) {
  db::RowReader r(row);
  WorldbuildingItem item;
  item.id = r.text(0);
  item.project_id = r.text(1);
  item.type = r.text(2);
  item.name = r.text(3);
  const std::string data = r.text(4);
  item.series_id = r.optional_text(5);
  item.created_at = r.text(6);
  item.updated_at = r.text(7);
  if (r.error()) return *r.error();
  // The data column is read as raw text and is handed to parse_or_empty_object only after every
  // column has been read without a reader error.
  item.data = parse_or_empty_object(data, "worldbuilding JSON data", item.id);
  return item;
}

Result<std::vector<WorldbuildingItem>> worldbuilding_item_list_by_type(sqlite3* db, const std::string& project_id,
                                                                       const std::string& type) {
  return list(db, select_where("WHERE project_id = ?1 AND type = ?2 ORDER BY name"), project_id, type);
}

Result<std::vector<WorldbuildingItem>> worldbuilding_item_list_by_project(sqlite3* db, const std::string& project_id) {
  return list(db, select_where("WHERE project_id = ?1 ORDER BY type, name"), project_id);
}

Result<std::vector<WorldbuildingItem>> worldbuilding_item_list_with_series(sqlite3* db, const std::string& project_id) {
  // A failing series lookup is returned. A project with no series falls back to its own items
  // only.
  auto series = project_series_id(db, project_id);
  if (!series) return fail(series.error());
  if (!series.value()) return worldbuilding_item_list_by_project(db, project_id);
  // For example, project P in series S gets its own items plus any item of another project that
  // carries series S, ordered by type and then name.
  return list(db, select_where("WHERE project_id = ?1 OR series_id = ?2 ORDER BY type, name", true), project_id,
              series.value());
}

Result<WorldbuildingItem> worldbuilding_item_get(sqlite3* db, const std::string& id) {
  return db::query_one<WorldbuildingItem>(db, select_where("WHERE id = ?1"), worldbuilding_item_from_row, id);
}

Result<WorldbuildingItem> worldbuilding_item_create(sqlite3* db, const CreateWorldbuildingItem& input) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  // The reader gives null for a JSON null, which counts as not given.
  const std::string data = input.data && !input.data->is_null() ? db::stored_json_text(*input.data) : "{}";
  // The item takes the project's series id when it is created, so in a series it is shared at
  // once. A project without a series stores null there.
  auto series = project_series_id(db, input.project_id);
  if (!series) return fail(series.error());
  auto stmt = db::Statement::prepare(
      db,
      "INSERT INTO worldbuilding_items (id, project_id, type, name, data, series_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  s.bind_text(1, id.value());
  s.bind_text(2, input.project_id);
  s.bind_text(3, input.type);
  s.bind_text(4, input.name);
  // data is the text stored_json_text makes of the given JSON, or "{}" when none was given.
  s.bind_text(5, data);
  s.bind_optional_text(6, series.value());
  if (auto st = s.run(); !st) return fail(st.error());
  return worldbuilding_item_get(db, id.value());
}

Result<WorldbuildingItem> worldbuilding_item_update(sqlite3* db, const std::string& id,
                                                    const UpdateWorldbuildingItem& input) {
  auto stored = worldbuilding_item_get(db, id);
  if (!stored) return fail(stored.error());
  // Without new data the column keeps its own text, so a stored value that does not parse is never
  // overwritten by a rename.
  auto stmt = db::Statement::prepare(db,
                                     "UPDATE worldbuilding_items SET type = ?1, name = ?2, data = COALESCE(?3, data), "
                                     "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?4");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  // Type and name fall back to the stored values. series_id is not in the SET list, so an update
  // never changes sharing.
  s.bind_text(1, input.type.value_or(stored.value().type));
  s.bind_text(2, input.name.value_or(stored.value().name));
  if (input.data && !input.data->is_null()) {
    s.bind_text(3, db::stored_json_text(*input.data));
  } else {
    // Absent or JSON-null data binds null, which the COALESCE turns back into the stored text, so
    // this path cannot clear data.
    s.bind_null(3);
  }
  s.bind_text(4, id);
  if (auto st = s.run(); !st) return fail(st.error());
  return worldbuilding_item_get(db, id);
}

Status worldbuilding_item_delete(sqlite3* db, const std::string& id) {
  return db::run(db, "DELETE FROM worldbuilding_items WHERE id = ?1", id);
}

namespace {
Result<WorldbuildingItemCopy> worldbuilding_item_copy_from_row(const db::Statement& row) {
  db::RowReader r(row);
  // Data stays the stored text rather than parsed JSON, so a copy carries even text that would not
  // parse.
  WorldbuildingItemCopy c{r.text(0), r.text(1), r.text(2)};
  if (r.error()) return *r.error();
  return c;
}
}  // namespace

Result<std::vector<WorldbuildingItemCopy>> worldbuilding_item_copies_of_project(sqlite3* db,
                                                                                const std::string& project_id) {
  return db::query_all<WorldbuildingItemCopy>(
      db, "SELECT type, name, data FROM worldbuilding_items WHERE project_id = ?1 ORDER BY type, name",
      worldbuilding_item_copy_from_row, project_id);
}

Result<std::vector<WorldbuildingItemCopy>> worldbuilding_item_copies_shared_by_others(sqlite3* db,
                                                                                      const std::string& series_id,
                                                                                      const std::string& project_id) {
  // Reads the series' items from every other project. There is no ORDER BY, so their order is
  // whatever SQLite yields.
  return db::query_all<WorldbuildingItemCopy>(
      db, "SELECT type, name, data FROM worldbuilding_items WHERE series_id = ?1 AND project_id != ?2",
      worldbuilding_item_copy_from_row, series_id, project_id);
}

Result<std::string> worldbuilding_item_insert_copy(sqlite3* db, const std::string& project_id,
                                                   const WorldbuildingItemCopy& copy) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  // series_id is not in the column list, so this call ties the copy to no series.
  if (auto st =
          db::run(db, "INSERT INTO worldbuilding_items (id, project_id, type, name, data) VALUES (?1, ?2, ?3, ?4, ?5)",
                  id.value(), project_id, copy.type, copy.name, copy.data);
      !st) {
    return fail(st.error());
  }
  return id;
}

Status worldbuilding_item_share_own(sqlite3* db, const std::string& project_id, const std::string& series_id) {
  // Only the project's items with no series are stamped, so items already in a series, this one or
  // another, keep theirs. Here the series binds to ?1 and the project to ?2.
  return db::run(db,
                 "UPDATE worldbuilding_items SET series_id = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                 "WHERE project_id = ?2 AND series_id IS NULL",
                 series_id, project_id);
}

Status worldbuilding_item_unshare_own(sqlite3* db, const std::string& project_id, const std::string& series_id) {
  // Clears only the items of this project that carry this series; items in any other series stay
  // as they are.
  return db::run(db,
                 "UPDATE worldbuilding_items SET series_id = NULL, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                 "WHERE project_id = ?1 AND series_id = ?2",
                 project_id, series_id);
}

}  // namespace tallowind::models
