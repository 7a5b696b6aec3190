/*
 * Stores and reads quick ideas in the quick_ideas table through prepared SQLite statements. Each
 * row becomes a QuickIdea through quick_idea_from_row, and write_json turns it into a JSON object.
 * Create and update both end by re-reading the row with quick_idea_get, so callers get the values
 * the database filled in, such as created_at. Update reads the stored row first and lays the given
 * fields over it, so one statement writes all four editable columns.
 */
#include "models/quick_idea.h"

#include <string_view>
#include <utility>

#include "common/uuid.h"
#include "db/row_reader.h"
#include "db/statement.h"

namespace tallowind::models {

namespace {

// The column order must match the positions 0 to 5 that quick_idea_from_row reads; the two list
// queries repeat the same list.
constexpr std::string_view kGet =
    "SELECT id, project_id, content, idea_type, triaged, created_at\nFROM quick_ideas WHERE id = ?1";
// triaged ASC puts untriaged ideas (0) before triaged ones (1), and created_at DESC then orders
// each group.
constexpr std::string_view kList =
    "SELECT id, project_id, content, idea_type, triaged, created_at\n"
    "FROM quick_ideas ORDER BY triaged ASC, created_at DESC";
constexpr std::string_view kListByProject =
    "SELECT id, project_id, content, idea_type, triaged, created_at\n"
    "FROM quick_ideas WHERE project_id = ?1 ORDER BY triaged ASC, created_at DESC";
// triaged and created_at are not written here, so the table supplies them; the re-read in
// quick_idea_create returns those stored values.
constexpr std::string_view kInsert =
    "INSERT INTO quick_ideas (id, project_id, content, idea_type) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kUpdate =
    "UPDATE quick_ideas SET content = ?1, idea_type = ?2, triaged = ?3, project_id = ?4 WHERE id = ?5";
constexpr std::string_view kDelete = "DELETE FROM quick_ideas WHERE id = ?1";

// Used by both list functions: the statement must be prepared and bound before it is passed in,
// and each row is mapped with quick_idea_from_row.
Result<std::vector<QuickIdea>> collect(db::Statement& stmt) {
  return db::collect_rows<QuickIdea>(stmt, quick_idea_from_row);
}

}  // namespace

void write_json(JsonWriter& out, const QuickIdea& q) {
  out.begin_object();
  out.field("id", q.id);
  out.field("projectId", q.project_id);
  out.field("content", q.content);
  out.field("ideaType", q.idea_type);
  out.field("triaged", q.triaged);
  out.field("createdAt", q.created_at);
  out.end_object();
}

// Reads by position, and the reader's error is checked once after all six reads.
Result<QuickIdea> quick_idea_from_row(const db::Statement& row) {
  db::RowReader r(row);
  QuickIdea q;
  q.id = r.text(0);
  q.project_id = r.optional_text(1);
  q.content = r.text(2);
  q.idea_type = r.text(3);
  q.triaged = r.boolean(4);
  q.created_at = r.text(5);
  // If any read failed, the caller gets that error instead of a partly filled record.
  if (r.error()) return *r.error();
  return q;
}

Result<QuickIdea> quick_idea_get(sqlite3* db, const std::string& id) {
  return db::query_one<QuickIdea>(db, kGet, quick_idea_from_row, id);
}

Result<std::vector<QuickIdea>> quick_idea_list(sqlite3* db) {
  auto stmt = db::Statement::prepare(db, kList);
  if (!stmt) return fail(stmt.error());
  return collect(stmt.value());
}

Result<std::vector<QuickIdea>> quick_idea_list_by_project(sqlite3* db, const std::string& project_id) {
  auto stmt = db::Statement::prepare(db, kListByProject);
  if (!stmt) return fail(stmt.error());
  // The project id is bound to ?1 before collect steps the statement.
  stmt.value().bind_text(1, project_id);
  return collect(stmt.value());
}

Result<QuickIdea> quick_idea_create(sqlite3* db, const CreateQuickIdea& input) {
  // The id is made before any SQL runs, so a failed uuid leaves the table untouched.
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  auto stmt = db::Statement::prepare(db, kInsert);
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, id.value());
  w.bind_optional_text(2, input.project_id);
  w.bind_text(3, input.content);
  // value_or replaces only a missing type: nullopt becomes "general", while a given empty string
  // is stored as "".
  w.bind_text(4, input.idea_type.value_or("general"));
  if (auto st = w.run(); !st) return fail(st.error());
  // Re-reading returns the stored row, including its created_at and triaged values.
  return quick_idea_get(db, id.value());
}

Result<QuickIdea> quick_idea_update(sqlite3* db, const std::string& id, const UpdateQuickIdea& input) {
  // An unknown id fails here with quick_idea_get's error, before any write.
  auto stored = quick_idea_get(db, id);
  if (!stored) return stored;
  const QuickIdea& s = stored.value();
  auto stmt = db::Statement::prepare(db, kUpdate);
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, input.content.value_or(s.content));
  w.bind_text(2, input.idea_type.value_or(s.idea_type));
  // For example, triaged not given with a stored true binds 1.
  w.bind_int(3, input.triaged.value_or(s.triaged) ? 1 : 0);
  // A missing project_id keeps the stored one, so this update can move an idea to another project
  // but cannot clear the link.
  w.bind_optional_text(4, input.project_id ? input.project_id : s.project_id);
  w.bind_text(5, id);
  if (auto st = w.run(); !st) return fail(st.error());
  return quick_idea_get(db, id);
}

Status quick_idea_delete(sqlite3* db, const std::string& id) { return db::run(db, kDelete, id); }

}  // namespace tallowind::models
