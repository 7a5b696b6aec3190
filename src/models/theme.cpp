/*
 * Stores a project's themes and turns them into JSON. Create and update each run one prepared
 * statement and then re-read the row with theme_get, so both answer the row as stored, timestamps
 * included. A new theme goes to the end of the project's order through next_sort_order.
 * theme_reorder rewrites the positions of a listed set of ids inside one transaction, while
 * theme_update can set a single position directly.
 */
#include "models/theme.h"

#include <limits>

#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "models/record_json.h"

namespace tallowind::models {

namespace {

// The columns are in the order theme_from_row reads them, id at 0 to updated_at at 7. The tail
// goes after the table name and its trailing space, so it must begin with a clause such as WHERE.
std::string select_where(std::string_view tail) {
  std::string sql = "SELECT id, project_id, name, description, color, sort_order, created_at, updated_at FROM themes ";
  sql.append(tail);
  return sql;
}

// One past the project's highest sort order; a value past the 32-bit range stays at the largest
// one, so that every stored theme can still be read.
Result<std::int32_t> next_sort_order(sqlite3* db, const std::string& project_id) {
  // COALESCE turns an empty project's NULL maximum into -1, so its first theme gets 0. With stored
  // orders 0, 1 and 4 the highest is 4 and the answer is 5.
  auto stmt = db::Statement::prepare(db, "SELECT COALESCE(MAX(sort_order), -1) FROM themes WHERE project_id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  if (auto st = db::step_one_row(stmt.value()); !st) return fail(st.error());
  const std::int64_t highest = stmt.value().column_int64(0);
  // At or past the 32-bit maximum, each further theme gets that same maximum instead of wrapping,
  // so those themes share one position and theme_list orders them by name.
  if (highest >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (highest < std::numeric_limits<std::int32_t>::min()) return 0;
  return static_cast<std::int32_t>(highest + 1);
}

}  // namespace

void write_json(JsonWriter& out, const Theme& t) {
  out.begin_object();
  out.field("id", t.id);
  out.field("projectId", t.project_id);
  out.field("name", t.name);
  out.field("description", t.description);
  out.field("color", t.color);
  out.field("sortOrder", t.sort_order);
  out.field("createdAt", t.created_at);
  out.field("updatedAt", t.updated_at);
  out.end_object();
}

Result<Theme> theme_from_row(const db::Statement& row) {
  db::RowReader r(row);
  Theme t;
  t.id = r.text(0);
  t.project_id = r.text(1);
  t.name = r.text(2);
  t.description = r.optional_text(3);
  t.color = r.text(4);
  t.sort_order = r.i32(5);
  t.created_at = r.text(6);
  t.updated_at = r.text(7);
  if (r.error()) return *r.error();
  return t;
}

Result<std::vector<Theme>> theme_list(sqlite3* db, const std::string& project_id) {
  return db::query_all<Theme>(db, select_where("WHERE project_id = ?1 ORDER BY sort_order ASC, name ASC"),
                              theme_from_row, project_id);
}

Result<Theme> theme_get(sqlite3* db, const std::string& id) {
  return db::query_one<Theme>(db, select_where("WHERE id = ?1"), theme_from_row, id);
}

Result<Theme> theme_create(sqlite3* db, const CreateTheme& input) {
  // The id and the sort order are both worked out before the insert, and a failure in either
  // returns before anything is written.
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  auto sort_order = next_sort_order(db, input.project_id);
  if (!sort_order) return fail(sort_order.error());
  auto stmt = db::Statement::prepare(
      db, "INSERT INTO themes (id, project_id, name, description, color, sort_order) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  s.bind_text(1, id.value());
  s.bind_text(2, input.project_id);
  s.bind_text(3, input.name);
  s.bind_optional_text(4, input.description);
  s.bind_text(5, input.color ? std::string_view(*input.color) : kDefaultThemeColor);
  s.bind_int(6, sort_order.value());
  if (auto st = s.run(); !st) return fail(st.error());
  // The row is re-read by id so the answer carries the timestamps the insert itself does not set.
  return theme_get(db, id.value());
}

Result<Theme> theme_update(sqlite3* db, const std::string& id, const UpdateTheme& input) {
  // An unknown id or a failing read returns here, before the update runs.
  auto stored = theme_get(db, id);
  if (!stored) return fail(stored.error());
  const Theme& old = stored.value();
  auto stmt = db::Statement::prepare(db,
                                     "UPDATE themes SET name = ?1, description = ?2, color = ?3, sort_order = ?4, "
                                     "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?5");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  // Each bound value is the given field or, when it is absent, the stored one, so every column is
  // rewritten. An absent description keeps the stored text or null.
  s.bind_text(1, input.name.value_or(old.name));
  s.bind_optional_text(2, input.description ? input.description : old.description);
  s.bind_text(3, input.color.value_or(old.color));
  s.bind_int(4, input.sort_order.value_or(old.sort_order));
  s.bind_text(5, id);
  if (auto st = s.run(); !st) return fail(st.error());
  return theme_get(db, id);
}

Status theme_delete(sqlite3* db, const std::string& id) { return db::run(db, "DELETE FROM themes WHERE id = ?1", id); }

Status theme_reorder(sqlite3* db, const std::string& project_id, const std::vector<std::string>& theme_ids) {
  auto tx = db::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  // Position i in the list becomes sort order i: [b, a, c] stores b=0, a=1 and c=2. Themes left
  // out keep their old order, and an id listed twice ends with its last position.
  for (std::size_t i = 0; i < theme_ids.size(); ++i) {
    auto stmt = db::Statement::prepare(db,
                                       "UPDATE themes SET sort_order = ?1, "
                                       "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                                       "WHERE id = ?2 AND project_id = ?3");
    if (!stmt) return fail(stmt.error());
    stmt.value().bind_int(1, static_cast<std::int64_t>(i));
    stmt.value().bind_text(2, theme_ids[i]);
    stmt.value().bind_text(3, project_id);
    if (auto st = stmt.value().run(); !st) return st;  // the transaction rolls back
  }
  // An empty list commits an empty transaction and changes nothing.
  return tx.value().commit();
}

}  // namespace tallowind::models
