/*
 * Stores a project's timeline events, plus the link-free copies used to carry them into another
 * project. Create and update pass each link through link(), check any new link with check_links
 * against the event's project, bind the merged values into one INSERT or UPDATE, and re-read the
 * row by id. Reads go through select_where and list, whose column order matches
 * timeline_event_from_row. The copy pair reads events without their links and inserts them under
 * fresh ids, keeping their sort order.
 */
#include "models/timeline_event.h"

#include <limits>
#include <string_view>

#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "models/chapter.h"
#include "models/character.h"
#include "models/record_json.h"

namespace tallowind::models {

namespace {

// Columns 0 to 10 are in the order timeline_event_from_row reads them. The tail follows the table
// name and must bind the project as ?1.
std::string select_where(std::string_view tail) {
  std::string sql =
      "SELECT id, project_id, title, description, event_date, mode, linked_chapter_id, linked_character_id, "
      "sort_order, created_at, updated_at FROM timeline_events ";
  sql.append(tail);
  return sql;
}

Result<std::vector<TimelineEvent>> list(sqlite3* db, std::string_view tail, const std::string& project_id,
                                        const std::optional<std::string>& mode = std::nullopt) {
  auto stmt = db::Statement::prepare(db, select_where(tail));
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  // The mode is bound to ?2 only when it is given, so a tail that uses ?2 must be paired with a
  // mode, and one that does not must be called without one.
  if (mode) stmt.value().bind_text(2, *mode);
  return db::collect_rows<TimelineEvent>(stmt.value(), timeline_event_from_row);
}

// An empty link names nothing: it is stored as no link.
std::optional<std::string> link(const std::optional<std::string>& given) {
  // For example, "" becomes no link, "c1" stays "c1", and no value stays no value.
  if (given && given->empty()) return std::nullopt;
  return given;
}

// Refuses links to another book's binder item or character; `linked_*` as stored (an empty text
// is already no link). Ids that name nothing are left to the foreign keys.
Status check_links(sqlite3* db, const std::string& project_id, const std::optional<std::string>& linked_chapter_id,
                   const std::optional<std::string>& linked_character_id) {
  if (linked_chapter_id) {
    // The chapter is checked first, and its failure returns before the character is looked at, so
    // at most one refusal is reported.
    if (auto st = check_chapter_in_project(db, *linked_chapter_id, project_id, kLinkedChapterInOtherProject); !st) {
      return st;
    }
  }
  if (linked_character_id) {
    return check_character_in_project(db, *linked_character_id, project_id, kLinkedCharacterInOtherProject);
  }
  return {};
}

// One past the project's highest sort order, over every mode. A value past the 32-bit range stays at
// the largest one; a failing query is returned.
Result<std::int32_t> next_sort_order(sqlite3* db, const std::string& project_id) {
  // Here the +1 is done in SQL: a project with no events gives -1 + 1 = 0, and stored orders 0 and
  // 3 give 4.
  auto stmt =
      db::Statement::prepare(db, "SELECT COALESCE(MAX(sort_order), -1) + 1 FROM timeline_events WHERE project_id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  if (auto st = db::step_one_row(stmt.value()); !st) return fail(st.error());
  const std::int64_t next = stmt.value().column_int64(0);
  // Both ends are clamped to the 32-bit range before the cast, so an out-of-range value never
  // wraps.
  if (next > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (next < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(next);
}

}  // namespace

void write_json(JsonWriter& out, const TimelineEvent& e) {
  out.begin_object();
  out.field("id", e.id);
  out.field("projectId", e.project_id);
  out.field("title", e.title);
  out.field("description", e.description);
  out.field("eventDate", e.event_date);
  out.field("mode", e.mode);
  out.field("linkedChapterId", e.linked_chapter_id);
  out.field("linkedCharacterId", e.linked_character_id);
  out.field("sortOrder", e.sort_order);
  out.field("createdAt", e.created_at);
  out.field("updatedAt", e.updated_at);
  out.end_object();
}

Result<TimelineEvent> timeline_event_from_row(const db::Statement& row) {
  db::RowReader r(row);
  TimelineEvent e;
  e.id = r.text(0);
  e.project_id = r.text(1);
  e.title = r.text(2);
  e.description = r.optional_text(3);
  e.event_date = r.optional_text(4);
  e.mode = r.text(5);
  e.linked_chapter_id = r.optional_text(6);
  e.linked_character_id = r.optional_text(7);
  e.sort_order = r.i32(8);
  e.created_at = r.text(9);
  e.updated_at = r.text(10);
  // The reader's error is checked once, after all eleven columns are read, so a bad column fails
  // the whole row instead of giving back a partly filled event.
  if (r.error()) return *r.error();
  return e;
}

Result<TimelineEvent> timeline_event_get(sqlite3* db, const std::string& id) {
  return db::query_one<TimelineEvent>(db, select_where("WHERE id = ?1"), timeline_event_from_row, id);
}

Result<std::vector<TimelineEvent>> timeline_event_list_by_project(sqlite3* db, const std::string& project_id) {
  return list(db, "WHERE project_id = ?1 ORDER BY sort_order ASC", project_id);
}

Result<std::vector<TimelineEvent>> timeline_event_list_by_mode(sqlite3* db, const std::string& project_id,
                                                               const std::string& mode) {
  return list(db, "WHERE project_id = ?1 AND mode = ?2 ORDER BY sort_order ASC", project_id, mode);
}

Result<TimelineEvent> timeline_event_create(sqlite3* db, const CreateTimelineEvent& input) {
  // Links are checked before an id is made or any row is written. link() drops empty texts first,
  // so an empty link is neither checked nor stored.
  if (auto st = check_links(db, input.project_id, link(input.linked_chapter_id), link(input.linked_character_id));
      !st) {
    return fail(st.error());
  }
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  std::int32_t sort_order = 0;
  if (input.sort_order) {
    // A given sort order is used as it is, even if another event of the project already holds it.
    // Only when none is given is the value one past the highest looked up.
    sort_order = *input.sort_order;
  } else {
    auto next = next_sort_order(db, input.project_id);
    if (!next) return fail(next.error());
    sort_order = next.value();
  }
  auto stmt = db::Statement::prepare(db,
                                     "INSERT INTO timeline_events (id, project_id, title, description, event_date, "
                                     "mode, linked_chapter_id, linked_character_id, sort_order) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  s.bind_text(1, id.value());
  s.bind_text(2, input.project_id);
  s.bind_text(3, input.title);
  s.bind_optional_text(4, input.description);
  s.bind_optional_text(5, input.event_date);
  s.bind_text(6, input.mode.value_or("STORY"));
  s.bind_optional_text(7, link(input.linked_chapter_id));
  s.bind_optional_text(8, link(input.linked_character_id));
  s.bind_int(9, sort_order);
  if (auto st = s.run(); !st) return fail(st.error());
  return timeline_event_get(db, id.value());
}

Result<TimelineEvent> timeline_event_update(sqlite3* db, const std::string& id, const UpdateTimelineEvent& input) {
  auto stored = timeline_event_get(db, id);
  if (!stored) return fail(stored.error());
  const TimelineEvent& old = stored.value();
  // Only a changed link is checked: an event keeps whatever it already names (after a book leaves
  // its series, a stored link may name the other book's character).
  const auto changed = [](const std::optional<std::string>& given, const std::optional<std::string>& stored_link) {
    // A link is checked only if it is given and, after normalising, differs from the stored one.
    // With c1 stored, giving c1 checks nothing and giving c2 checks c2. An empty text yields no
    // link, which is never checked.
    return given && link(given) != stored_link ? link(given) : std::nullopt;
  };
  if (auto st = check_links(db, old.project_id, changed(input.linked_chapter_id, old.linked_chapter_id),
                            changed(input.linked_character_id, old.linked_character_id));
      !st) {
    return fail(st.error());
  }
  auto stmt = db::Statement::prepare(db,
                                     "UPDATE timeline_events SET title = ?1, description = ?2, event_date = ?3, "
                                     "mode = ?4, linked_chapter_id = ?5, linked_character_id = ?6, sort_order = ?7, "
                                     "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?8");
  if (!stmt) return fail(stmt.error());
  auto& s = stmt.value();
  s.bind_text(1, input.title.value_or(old.title));
  s.bind_optional_text(2, input.description ? input.description : old.description);
  s.bind_optional_text(3, input.event_date ? input.event_date : old.event_date);
  s.bind_text(4, input.mode.value_or(old.mode));
  // A given link replaces the stored one, with an empty text stored as null. An absent link keeps
  // the stored value, as the other columns do.
  s.bind_optional_text(5, input.linked_chapter_id ? link(input.linked_chapter_id) : old.linked_chapter_id);
  s.bind_optional_text(6, input.linked_character_id ? link(input.linked_character_id) : old.linked_character_id);
  s.bind_int(7, input.sort_order.value_or(old.sort_order));
  s.bind_text(8, id);
  if (auto st = s.run(); !st) return fail(st.error());
  return timeline_event_get(db, id);
}

Status timeline_event_delete(sqlite3* db, const std::string& id) {
  return db::run(db, "DELETE FROM timeline_events WHERE id = ?1", id);
}

Result<std::vector<TimelineEventCopy>> timeline_event_copies_of_project(sqlite3* db, const std::string& project_id) {
  return db::query_all<TimelineEventCopy>(
      db,
      "SELECT title, description, event_date, mode, sort_order FROM timeline_events WHERE project_id = ?1 "
      "ORDER BY sort_order ASC",
      [](const db::Statement& row) -> Result<TimelineEventCopy> {
        db::RowReader r(row);
        // The fields are filled in TimelineEventCopy's declaration order: title, description,
        // event date, mode, sort order. The links are never selected.
        TimelineEventCopy c{r.text(0), r.optional_text(1), r.optional_text(2), r.text(3), r.i32(4)};
        if (r.error()) return *r.error();
        return c;
      },
      project_id);
}

Result<std::string> timeline_event_insert_copy(sqlite3* db, const std::string& project_id,
                                               const TimelineEventCopy& copy) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  // The links and timestamps are left out of the column list, so the copy names no chapter or
  // character of the source project. Its mode and sort order are kept as copied.
  if (auto st =
          db::run(db,
                  "INSERT INTO timeline_events (id, project_id, title, description, event_date, mode, sort_order) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                  id.value(), project_id, copy.title, copy.description, copy.event_date, copy.mode, copy.sort_order);
      !st) {
    return fail(st.error());
  }
  // Only the new id is answered; the row is not re-read.
  return id;
}

}  // namespace tallowind::models
