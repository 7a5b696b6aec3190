/*
 * Keeps scene notes in the scene_notes table. Every read selects the eight kColumns and maps them
 * with scene_note_from_row. Create and update check a chapter pin with check_chapter_in_project
 * before writing. Each write ends by re-reading the note with scene_note_get, so callers get
 * values set in SQL, such as updated_at, which update and toggle stamp with strftime as ISO-8601
 * UTC with milliseconds.
 */
#include "models/scene_note.h"

#include <sqlite3.h>

#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "models/chapter.h"

namespace tallowind::models {

namespace {

// The trailing space matters: callers append "FROM ..." directly to this text.
constexpr std::string_view kColumns =
    "SELECT id, project_id, chapter_id, content, note_type, resolved, created_at, updated_at ";

}  // namespace

void write_json(JsonWriter& out, const SceneNote& n) {
  out.begin_object();
  out.field("id", n.id);
  out.field("projectId", n.project_id);
  out.field("chapterId", n.chapter_id);
  out.field("content", n.content);
  out.field("noteType", n.note_type);
  out.field("resolved", n.resolved);
  out.field("createdAt", n.created_at);
  out.field("updatedAt", n.updated_at);
  out.end_object();
}

// Positions 0 to 7 follow kColumns; any read error is returned once after all eight reads.
Result<SceneNote> scene_note_from_row(const db::Statement& row) {
  db::RowReader r(row);
  SceneNote n;
  n.id = r.text(0);
  n.project_id = r.text(1);
  n.chapter_id = r.optional_text(2);
  n.content = r.text(3);
  n.note_type = r.text(4);
  n.resolved = r.boolean(5);
  n.created_at = r.text(6);
  n.updated_at = r.text(7);
  if (r.error()) return *r.error();
  return n;
}

Result<SceneNote> scene_note_get(sqlite3* db, const std::string& id) {
  return db::query_one<SceneNote>(db, std::string(kColumns) + "FROM scene_notes WHERE id = ?1", scene_note_from_row,
                                  id);
}

Result<std::vector<SceneNote>> scene_note_list_by_project(sqlite3* db, const std::string& project_id) {
  // resolved ASC lists open notes (0) before resolved ones (1). rowid DESC only decides between
  // rows with the same created_at.
  auto stmt = db::Statement::prepare(
      db, std::string(kColumns) +
              "FROM scene_notes WHERE project_id = ?1 ORDER BY resolved ASC, created_at DESC, rowid DESC");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  return db::collect_rows<SceneNote>(stmt.value(), scene_note_from_row);
}

Result<SceneNote> scene_note_create(sqlite3* db, const CreateSceneNote& in) {
  // A project-wide note (no chapter) skips the check. The check runs before the id is made, so a
  // rejected pin writes nothing.
  if (in.chapter_id) {
    if (auto st = check_chapter_in_project(db, *in.chapter_id, in.project_id, kChapterInOtherProject); !st) {
      return fail(st.error());
    }
  }
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  auto stmt = db::Statement::prepare(
      db, "INSERT INTO scene_notes (id, project_id, chapter_id, content, note_type) VALUES (?1, ?2, ?3, ?4, ?5)");
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, id.value());
  w.bind_text(2, in.project_id);
  w.bind_optional_text(3, in.chapter_id);
  w.bind_text(4, in.content);
  w.bind_text(5, in.note_type.value_or("todo"));
  if (auto st = w.run(); !st) return fail(st.error());
  return scene_note_get(db, id.value());
}

Result<SceneNote> scene_note_update(sqlite3* db, const std::string& id, const UpdateSceneNote& in) {
  // An unknown id fails here, before any check or write. The stored row also gives the project
  // that the pin check uses, since an update cannot change the project.
  auto stored = scene_note_get(db, id);
  if (!stored) return stored;
  const SceneNote& s = stored.value();
  // Only a changed pin is checked: a note keeps whatever it already names.
  if (in.chapter_id && in.chapter_id != s.chapter_id) {
    if (auto st = check_chapter_in_project(db, *in.chapter_id, s.project_id, kChapterInOtherProject); !st) {
      return fail(st.error());
    }
  }
  auto stmt =
      db::Statement::prepare(db,
                             "UPDATE scene_notes SET content = ?1, note_type = ?2, chapter_id = ?3, resolved = ?4, "
                             "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?5");
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, in.content.value_or(s.content));
  w.bind_text(2, in.note_type.value_or(s.note_type));
  // A missing chapter_id keeps the stored pin, including none.
  w.bind_optional_text(3, in.chapter_id ? in.chapter_id : s.chapter_id);
  // Booleans are bound as 1 or 0.
  w.bind_int(4, in.resolved.value_or(s.resolved) ? 1 : 0);
  w.bind_text(5, id);
  if (auto st = w.run(); !st) return fail(st.error());
  return scene_note_get(db, id);
}

// Flips the flag in SQL with NOT, so no read is needed first: 0 becomes 1 and 1 becomes 0. For an
// unknown id the update touches no row, and the re-read then fails with "Query returned no rows".
Result<SceneNote> scene_note_toggle_resolved(sqlite3* db, const std::string& id) {
  auto stmt = db::Statement::prepare(
      db,
      "UPDATE scene_notes SET resolved = NOT resolved, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
      "WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, id);
  if (auto st = stmt.value().run(); !st) return fail(st.error());
  return scene_note_get(db, id);
}

// Deletes by id only; the result is whatever db::run reports.
Status scene_note_delete(sqlite3* db, const std::string& id) {
  return db::run(db, "DELETE FROM scene_notes WHERE id = ?1", id);
}

}  // namespace tallowind::models
