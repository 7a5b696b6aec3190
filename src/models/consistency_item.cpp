/*
 * Keeps consistency items in the consistency_items table and each project's dismissal keys in the
 * consistency_dismissals column of projects. Every item query builds its SQL through select_where,
 * so its nine columns arrive in the order consistency_item_from_row reads them by index. Create
 * and update write first and then re-read through consistency_item_get, so the answer carries the
 * values the table fills in. The copy, share and unshare functions work on series_id, and
 * project_leave_series calls unshare, shared-by-others and insert-copy in that order for this
 * table.
 */
#include "models/consistency_item.h"

#include <set>
#include <string_view>

#include "common/text.h"
#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "db/stored_json.h"
#include "models/character.h"
#include "models/record_json.h"

namespace tallowind::models {

namespace {

// The column list must stay in step with the indexes 0 to 8 in consistency_item_from_row. For
// example, select_where("WHERE id = ?1") gives "SELECT id, project_id, ..., updated_at FROM
// consistency_items WHERE id = ?1". Only consistency_item_list_with_series passes distinct = true.
std::string select_where(std::string_view tail, bool distinct = false) {
  std::string sql = distinct ? "SELECT DISTINCT " : "SELECT ";
  sql.append(
         "id, project_id, category, title, content, reference, series_id, created_at, updated_at "
         "FROM consistency_items ")
      .append(tail);
  return sql;
}

// Binds `first` to ?1 and, only when given, `second` to ?2. A caller must pass `second` exactly
// when its SQL uses ?2, because SQLite treats an unbound parameter as NULL, and an equality test
// against NULL matches no row.
Result<std::vector<ConsistencyItem>> list(sqlite3* db, const std::string& sql, const std::string& first,
                                          const std::optional<std::string>& second = std::nullopt) {
  auto stmt = db::Statement::prepare(db, sql);
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, first);
  if (second) stmt.value().bind_text(2, *second);
  // Each stepped row goes through consistency_item_from_row into the answered list.
  return db::collect_rows<ConsistencyItem>(stmt.value(), consistency_item_from_row);
}

// The stored keys as they are; corrupt text reads as none after the warning line.
std::vector<std::string> parse_dismissals(const std::optional<std::string>& text) {
  // A NULL column means the project has no dismissals yet.
  if (!text) return {};
  // parse_stored_json answers no value for text that does not parse. That case, like a NULL
  // column, reads as the empty list.
  auto parsed = db::parse_stored_json(*text, "consistency_dismissals");
  if (!parsed) return {};
  // get<> throws nlohmann's type error when the parsed value is not an array of strings, for
  // example {"a":1} or [1]. The catch logs that with the same warning helper and drops the whole
  // list.
  try {
    return parsed->get<std::vector<std::string>>();
  } catch (const nlohmann::json::exception& e) {
    db::warn_corrupt_json("consistency_dismissals", e.what());
    return {};
  }
}

}  // namespace

// Writes the fields in this fixed order under camelCase keys, the same names the bridge uses for
// input records.
void write_json(JsonWriter& out, const ConsistencyItem& item) {
  out.begin_object();
  out.field("id", item.id);
  out.field("projectId", item.project_id);
  out.field("category", item.category);
  out.field("title", item.title);
  out.field("content", item.content);
  out.field("reference", item.reference);
  out.field("seriesId", item.series_id);
  out.field("createdAt", item.created_at);
  out.field("updatedAt", item.updated_at);
  out.end_object();
}

// All nine columns are read before the reader's error is checked once. When it is set, the partly
// filled item is discarded and the error is answered instead.
Result<ConsistencyItem> consistency_item_from_row(const db::Statement& row) {
  db::RowReader r(row);
  ConsistencyItem item;
  item.id = r.text(0);
  item.project_id = r.text(1);
  item.category = r.text(2);
  item.title = r.text(3);
  item.content = r.text(4);
  item.reference = r.optional_text(5);
  item.series_id = r.optional_text(6);
  item.created_at = r.text(7);
  item.updated_at = r.text(8);
  if (r.error()) return *r.error();
  return item;
}

// There is no project or trash filter here, so any stored id is found.
Result<ConsistencyItem> consistency_item_get(sqlite3* db, const std::string& id) {
  return db::query_one<ConsistencyItem>(db, select_where("WHERE id = ?1"), consistency_item_from_row, id);
}

Result<std::vector<ConsistencyItem>> consistency_item_list_by_project(sqlite3* db, const std::string& project_id) {
  // Category first and then title, so items of one category sit together.
  return list(db, select_where("WHERE project_id = ?1 ORDER BY category, title"), project_id);
}

Result<std::vector<ConsistencyItem>> consistency_item_list_by_category(sqlite3* db, const std::string& project_id,
                                                                       const std::string& category) {
  return list(db, select_where("WHERE project_id = ?1 AND category = ?2 ORDER BY title"), project_id, category);
}

// A project with no series takes the plain own-items query and binds only ?1. Otherwise, for
// project P in series S, the result holds P's own items together with every item tagged S from
// other books.
Result<std::vector<ConsistencyItem>> consistency_item_list_with_series(sqlite3* db, const std::string& project_id) {
  auto series = project_series_id(db, project_id);
  if (!series) return fail(series.error());
  if (!series.value()) return consistency_item_list_by_project(db, project_id);
  return list(db, select_where("WHERE project_id = ?1 OR series_id = ?2 ORDER BY category, title", true), project_id,
              series.value());
}

// The series id is read from the project at insert time, so an item created in a book that belongs
// to a series is shared with that series at once. Columns not bound here, such as created_at and
// updated_at, come from the table and appear only through the re-read at the end.
Result<ConsistencyItem> consistency_item_create(sqlite3* db, const CreateConsistencyItem& input) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  auto series = project_series_id(db, input.project_id);
  if (!series) return fail(series.error());
  auto stmt = db::Statement::prepare(db,
                                     "INSERT INTO consistency_items (id, project_id, category, title, content, "
                                     "reference, series_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  s.bind_text(1, id.value());
  s.bind_text(2, input.project_id);
  s.bind_text(3, input.category);
  s.bind_text(4, input.title);
  s.bind_text(5, input.content);
  s.bind_optional_text(6, input.reference);
  s.bind_optional_text(7, series.value());
  // A failed insert, for example one that breaks a constraint, returns before the re-read, so no
  // item is answered.
  if (auto st = s.run(); !st) return fail(st.error());
  return consistency_item_get(db, id.value());
}

// The stored row is read first, so an unknown id fails before anything is prepared. Every column
// is then rebound, each from the input when given and from the stored item otherwise. Example:
// input with only title "Harbor" rewrites title to "Harbor" and binds category, content and
// reference to their stored values; updated_at is refreshed either way.
Result<ConsistencyItem> consistency_item_update(sqlite3* db, const std::string& id,
                                                const UpdateConsistencyItem& input) {
  auto stored = consistency_item_get(db, id);
  if (!stored) return fail(stored.error());
  const ConsistencyItem& old = stored.value();
  auto stmt =
      db::Statement::prepare(db,
                             "UPDATE consistency_items SET category = ?1, title = ?2, content = ?3, "
                             "reference = ?4, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?5");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  s.bind_text(1, input.category.value_or(old.category));
  s.bind_text(2, input.title.value_or(old.title));
  s.bind_text(3, input.content.value_or(old.content));
  // An absent reference keeps the stored one, so this function cannot set reference back to NULL.
  s.bind_optional_text(4, input.reference ? input.reference : old.reference);
  s.bind_text(5, id);
  if (auto st = s.run(); !st) return fail(st.error());
  return consistency_item_get(db, id);
}

// Removes the row by id with no prior read. A shared item is read by other books through its
// series_id, so deleting it removes it from their series lists as well.
Status consistency_item_delete(sqlite3* db, const std::string& id) {
  return db::run(db, "DELETE FROM consistency_items WHERE id = ?1", id);
}

Result<std::vector<std::string>> consistency_dismissals_get(sqlite3* db, const std::string& project_id) {
  auto stmt = db::Statement::prepare(db, "SELECT consistency_dismissals FROM projects WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  // The step must land on a row before the reader may read column 0. A missing project fails here,
  // as the header describes.
  if (auto st = db::step_one_row(stmt.value()); !st) return fail(st.error());
  db::RowReader r(stmt.value());
  const auto text = r.optional_text(0);
  if (r.error()) return *r.error();
  return parse_dismissals(text);
}

// Example: stored ["b","a"], add [" c ", "", "a"], remove ["b "]. The set starts as {a,b}. From
// add, " c " trims to c, "" is skipped and a is a duplicate, giving {a,b,c}. "b " trims to b and
// is erased, so ["a","c"] is written and answered.
Result<std::vector<std::string>> consistency_dismissals_update(sqlite3* db, const std::string& project_id,
                                                               const std::optional<std::vector<std::string>>& add,
                                                               const std::optional<std::vector<std::string>>& remove) {
  auto stored = consistency_dismissals_get(db, project_id);
  if (!stored) return fail(stored.error());
  // std::string orders by unsigned bytes, which is the byte order of the UTF-8 text.
  std::set<std::string> keys(stored.value().begin(), stored.value().end());
  // An absent `add` or `remove` iterates an empty vector. An add key that trims to empty is never
  // inserted.
  for (const std::string& key : add.value_or(std::vector<std::string>{})) {
    std::string trimmed = trim_unicode_whitespace(key);
    if (!trimmed.empty()) keys.insert(std::move(trimmed));
  }
  // Remove keys are trimmed the same way, so " a" erases "a". Erasing a key that is not present
  // does nothing.
  for (const std::string& key : remove.value_or(std::vector<std::string>{})) keys.erase(trim_unicode_whitespace(key));
  std::vector<std::string> out(keys.begin(), keys.end());

  auto stmt = db::Statement::prepare(db,
                                     "UPDATE projects SET consistency_dismissals = ?1, "
                                     "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?2");
  if (!stmt) return fail(stmt.error());
  // A missing project has already failed in consistency_dismissals_get, so this write is reached
  // only for a project that exists.
  stmt.value().bind_text(1, db::stored_json_text(nlohmann::json(out)));
  stmt.value().bind_text(2, project_id);
  if (auto st = stmt.value().run(); !st) return fail(st.error());
  // Answers the merged list directly rather than re-reading the column.
  return out;
}

namespace {
// Indexes 0 to 3 follow the select list "category, title, content, reference" shared by both copy
// queries below.
Result<ConsistencyItemCopy> consistency_item_copy_from_row(const db::Statement& row) {
  db::RowReader r(row);
  ConsistencyItemCopy c{r.text(0), r.text(1), r.text(2), r.optional_text(3)};
  if (r.error()) return *r.error();
  return c;
}
}  // namespace

// Filters on project_id alone, so items that other books share into this project's series are left
// out.
Result<std::vector<ConsistencyItemCopy>> consistency_item_copies_of_project(sqlite3* db,
                                                                            const std::string& project_id) {
  return db::query_all<ConsistencyItemCopy>(
      db,
      "SELECT category, title, content, reference FROM consistency_items WHERE project_id = ?1 "
      "ORDER BY category, title",
      consistency_item_copy_from_row, project_id);
}

// Has no ORDER BY, so rows come back in whatever order SQLite yields.
Result<std::vector<ConsistencyItemCopy>> consistency_item_copies_shared_by_others(sqlite3* db,
                                                                                  const std::string& series_id,
                                                                                  const std::string& project_id) {
  return db::query_all<ConsistencyItemCopy>(
      db, "SELECT category, title, content, reference FROM consistency_items WHERE series_id = ?1 AND project_id != ?2",
      consistency_item_copy_from_row, series_id, project_id);
}

// A copy carries no id, timestamps or series from its source. Each call makes a fresh UUID, so
// copying the same item twice stores two rows.
Result<std::string> consistency_item_insert_copy(sqlite3* db, const std::string& project_id,
                                                 const ConsistencyItemCopy& copy) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  if (auto st = db::run(db,
                        "INSERT INTO consistency_items (id, project_id, category, title, content, reference) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                        id.value(), project_id, copy.category, copy.title, copy.content, copy.reference);
      !st) {
    return fail(st.error());
  }
  return id;
}

// Only rows whose series_id is NULL are tagged. An item already in some series keeps it, and
// updated_at is refreshed only on the rows that change.
Status consistency_item_share_own(sqlite3* db, const std::string& project_id, const std::string& series_id) {
  return db::run(db,
                 "UPDATE consistency_items SET series_id = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                 "WHERE project_id = ?2 AND series_id IS NULL",
                 series_id, project_id);
}

// Touches only this project's rows tagged with this series; rows that other books share are left
// alone. The parameter order differs from share_own because ?1 here is project_id.
Status consistency_item_unshare_own(sqlite3* db, const std::string& project_id, const std::string& series_id) {
  return db::run(db,
                 "UPDATE consistency_items SET series_id = NULL, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                 "WHERE project_id = ?1 AND series_id = ?2",
                 project_id, series_id);
}

}  // namespace tallowind::models
