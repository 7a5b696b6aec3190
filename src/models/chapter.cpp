#include "models/chapter.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <type_traits>

#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "db/stored_json.h"

namespace tallowind::models {

namespace {

constexpr std::string_view kColumns =
    "SELECT id, project_id, title, content, scene_ref, sort_order, node_type, parent_id, collapsed, outline_act_id, "
    "outline_scene_id, created_at, updated_at ";

constexpr std::string_view kNow = "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";

std::string sql(std::string_view head, std::string_view tail) { return std::string(head).append(tail); }

// The project of the node `id`, or none when no node has that id.
Result<std::optional<std::string>> project_of(sqlite3* db, const std::string& id) {
  auto stmt = db::Statement::prepare(db, "SELECT project_id FROM chapters WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, id);
  auto row = stmt.value().step();
  if (!row) return fail(row.error());
  if (!row.value()) return std::optional<std::string>();
  return stmt.value().column_optional_text(0);
}

// Refuses a new parent that is the node itself or lies below it, then one of another project. A
// parent that names no node is left to the foreign key.
Status check_new_parent(sqlite3* db, const std::string& node_id, const std::string& node_project_id,
                        const std::string& parent_id) {
  if (parent_id == node_id) return fail(std::string(kMoveInsideItself));
  auto below = chapter_descendant_ids(db, node_id);
  if (!below) return fail(below.error());
  if (std::find(below.value().begin(), below.value().end(), parent_id) != below.value().end()) {
    return fail(std::string(kMoveInsideItself));
  }
  auto project = project_of(db, parent_id);
  if (!project) return fail(project.error());
  if (project.value() && *project.value() != node_project_id) return fail(std::string(kParentInOtherProject));
  return {};
}

// Where a node sits: its project and its parent.
struct NodePlace {
  std::string project_id;
  std::optional<std::string> parent_id;
};

// One past the highest sort order among the children of `parent_id` (none: the top level), negative
// ones included (siblings at -5 give -4); 0 for the first child, and 0 when the query fails. A value
// past the 32-bit range stays at the largest one.
std::int32_t next_sort_order(sqlite3* db, const std::string& project_id, const std::optional<std::string>& parent_id) {
  auto stmt = db::Statement::prepare(
      db, parent_id ? "SELECT COALESCE(MAX(sort_order), -1) + 1 FROM chapters WHERE project_id = ?1 AND parent_id = ?2"
                    : "SELECT COALESCE(MAX(sort_order), -1) + 1 FROM chapters WHERE project_id = ?1 AND "
                      "parent_id IS NULL");
  if (!stmt) return 0;
  stmt.value().bind_text(1, project_id);
  if (parent_id) stmt.value().bind_text(2, *parent_id);
  auto row = stmt.value().step();
  if (!row || !row.value() || stmt.value().column_type(0) != SQLITE_INTEGER) return 0;
  const std::int64_t next = stmt.value().column_int64(0);
  if (next > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (next < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(next);
}

}  // namespace

namespace {

// A row of the thirteen columns as views of the statement's own text, for writing it out at once.
struct ChapterRow {
  std::string_view id;
  std::string_view project_id;
  std::string_view title;
  std::optional<std::string_view> content;
  std::optional<nlohmann::json> scene_ref;
  std::int32_t sort_order = 0;
  std::string_view node_type;
  std::optional<std::string_view> parent_id;
  bool collapsed = false;
  std::optional<std::string_view> outline_act_id;
  std::optional<std::string_view> outline_scene_id;
  std::string_view created_at;
  std::string_view updated_at;
};

// The record's fields in their order, for the stored record and the row alike.
template <class C>
void write_chapter(JsonWriter& out, const C& c) {
  out.begin_object();
  out.field("id", c.id);
  out.field("projectId", c.project_id);
  out.field("title", c.title);
  out.field("content", c.content);
  out.field("sceneRef", c.scene_ref);
  out.field("sortOrder", c.sort_order);
  out.field("nodeType", c.node_type);
  out.field("parentId", c.parent_id);
  out.field("collapsed", c.collapsed);
  out.field("outlineActId", c.outline_act_id);
  out.field("outlineSceneId", c.outline_scene_id);
  out.field("createdAt", c.created_at);
  out.field("updatedAt", c.updated_at);
  out.end_object();
}

// The columns in record order into a record (`Text` std::string) or a row (std::string_view).
template <class C>
Result<C> read_chapter(const db::Statement& row) {
  db::RowReader r(row);
  constexpr bool kViews = std::is_same_v<C, ChapterRow>;
  auto text = [&](int i) {
    if constexpr (kViews) {
      return r.text_view(i);
    } else {
      return r.text(i);
    }
  };
  auto optional_text = [&](int i) {
    if constexpr (kViews) {
      return r.optional_text_view(i);
    } else {
      return r.optional_text(i);
    }
  };
  C c;
  c.id = text(0);
  c.project_id = text(1);
  c.title = text(2);
  c.content = optional_text(3);
  const std::optional<std::string_view> scene_ref = r.optional_text_view(4);
  c.sort_order = r.i32(5);
  c.node_type = text(6);
  c.parent_id = optional_text(7);
  c.collapsed = r.boolean(8);
  c.outline_act_id = optional_text(9);
  c.outline_scene_id = optional_text(10);
  c.created_at = text(11);
  c.updated_at = text(12);
  if (r.error()) return *r.error();
  if (scene_ref) c.scene_ref = parse_chapter_scene_ref_json(*scene_ref);
  return c;
}

}  // namespace

void write_json(JsonWriter& out, const Chapter& c) { write_chapter(out, c); }

std::optional<nlohmann::json> parse_chapter_scene_ref_json(std::string_view text) {
  return db::parse_stored_json(text, "chapter scene_ref");
}

Result<Chapter> chapter_from_row(const db::Statement& row) { return read_chapter<Chapter>(row); }

Result<Chapter> chapter_get(sqlite3* db, const std::string& id) {
  return db::query_one<Chapter>(db, sql(kColumns, "FROM chapters WHERE id = ?1"), chapter_from_row, id);
}

Result<std::vector<Chapter>> chapter_list_by_project(sqlite3* db, const std::string& project_id) {
  // rowid breaks ties of equal sort orders by insertion, so the list is the same on every read.
  auto stmt = db::Statement::prepare(
      db, sql(kColumns, "FROM chapters WHERE project_id = ?1 ORDER BY sort_order ASC, rowid ASC"));
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  return db::collect_rows<Chapter>(stmt.value(), chapter_from_row);
}

Result<WrittenList<Chapter>> chapter_list_json(sqlite3* db, const std::string& project_id) {
  auto stmt = db::Statement::prepare(
      db, sql(kColumns, "FROM chapters WHERE project_id = ?1 ORDER BY sort_order ASC, rowid ASC"));
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  // The last answer's size, so that a book's list is written into one block without regrowing.
  static thread_local std::size_t last_size = 0;
  WrittenList<Chapter> list;
  list.text.reserve(last_size + last_size / 8);
  JsonWriter out(list.text);
  out.begin_array();
  while (true) {
    auto more = stmt.value().step();
    if (!more) return fail(more.error());
    if (!more.value()) break;
    auto row = read_chapter<ChapterRow>(stmt.value());
    if (!row) return fail(row.error());
    write_chapter(out, row.value());
  }
  out.end_array();
  last_size = list.text.size();
  return list;
}

Result<std::vector<std::string>> chapter_descendant_ids(sqlite3* db, const std::string& id) {
  auto stmt = db::Statement::prepare(db,
                                     "WITH RECURSIVE descendants AS ("
                                     "SELECT id FROM chapters WHERE parent_id = ?1 "
                                     "UNION "
                                     "SELECT c.id FROM chapters c JOIN descendants d ON c.parent_id = d.id) "
                                     "SELECT id FROM descendants");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, id);
  std::vector<std::string> out;
  while (true) {
    auto more = stmt.value().step();
    if (!more) return fail(more.error());
    if (!more.value()) return out;
    out.push_back(stmt.value().column_text(0));
  }
}

Status check_chapter_in_project(sqlite3* db, const std::string& chapter_id, const std::string& project_id,
                                std::string_view refusal) {
  auto project = project_of(db, chapter_id);
  if (!project) return fail(project.error());
  if (project.value() && *project.value() != project_id) return fail(std::string(refusal));
  return {};
}

Result<Chapter> chapter_create(sqlite3* db, const CreateChapter& in) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  // The parent is stored as given: an empty text is not the top level here, the foreign key refuses it.
  if (in.parent_id) {
    auto project = project_of(db, *in.parent_id);
    if (!project) return fail(project.error());
    if (project.value() && *project.value() != in.project_id) return fail(std::string(kParentInOtherProject));
  }
  const std::int32_t sort_order = in.sort_order ? *in.sort_order : next_sort_order(db, in.project_id, in.parent_id);

  auto stmt = db::Statement::prepare(db,
                                     "INSERT INTO chapters (id, project_id, title, content, sort_order, node_type, "
                                     "parent_id, outline_act_id, outline_scene_id) "
                                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, id.value());
  w.bind_text(2, in.project_id);
  w.bind_text(3, in.title);
  w.bind_optional_text(4, in.content);
  w.bind_int(5, sort_order);
  w.bind_text(6, in.node_type.value_or("CHAPTER"));
  w.bind_optional_text(7, in.parent_id);
  w.bind_optional_text(8, in.outline_act_id);
  w.bind_optional_text(9, in.outline_scene_id);
  if (auto st = w.run(); !st) return fail(st.error());
  return chapter_get(db, id.value());
}

Result<Chapter> chapter_update(sqlite3* db, const std::string& id, const UpdateChapter& in) {
  // A new parent is checked against the stored node first; every other field is merged over the
  // stored row by the UPDATE itself (a field not given binds NULL and keeps the stored value), and
  // the row comes back from the same statement, so an autosave of the text reads nothing before.
  std::optional<std::string> parent;  // none: keep the stored parent
  bool to_top_level = false;
  if (in.parent_id) {
    if (in.parent_id->empty()) {
      to_top_level = true;
    } else {
      auto stored = db::query_one<NodePlace>(
          db, "SELECT project_id, parent_id FROM chapters WHERE id = ?1",
          [](const db::Statement& row) -> Result<NodePlace> {
            db::RowReader r(row);
            NodePlace place{r.text(0), r.optional_text(1)};
            if (r.error()) return *r.error();
            return place;
          },
          id);
      if (!stored) return fail(stored.error());
      if (*in.parent_id != stored.value().parent_id) {
        if (auto st = check_new_parent(db, id, stored.value().project_id, *in.parent_id); !st) {
          return fail(st.error());
        }
      }
      parent = in.parent_id;
    }
  }

  // A scene_ref that is not given keeps the stored text as it is, even one that does not parse.
  std::optional<std::string> scene_ref;
  if (in.scene_ref) scene_ref = in.scene_ref->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  auto stmt = db::Statement::prepare(
      db, sql("UPDATE chapters SET title = COALESCE(?1, title), content = COALESCE(?2, content), "
              "scene_ref = COALESCE(?3, scene_ref), sort_order = COALESCE(?4, sort_order), "
              "node_type = COALESCE(?5, node_type), "
              "parent_id = CASE WHEN ?11 THEN NULL ELSE COALESCE(?6, parent_id) END, "
              "collapsed = COALESCE(?7, collapsed), outline_act_id = COALESCE(?8, outline_act_id), "
              "outline_scene_id = COALESCE(?9, outline_scene_id), updated_at = ",
              sql(kNow, sql(" WHERE id = ?10 RETURNING ", kColumns.substr(7)))));
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_optional_text(1, in.title);
  w.bind_optional_text(2, in.content);
  w.bind_optional_text(3, scene_ref);
  if (in.sort_order) {
    w.bind_int(4, *in.sort_order);
  } else {
    w.bind_null(4);
  }
  w.bind_optional_text(5, in.node_type);
  w.bind_optional_text(6, parent);
  if (in.collapsed) {
    w.bind_int(7, *in.collapsed ? 1 : 0);
  } else {
    w.bind_null(7);
  }
  w.bind_optional_text(8, in.outline_act_id);
  w.bind_optional_text(9, in.outline_scene_id);
  w.bind_text(10, id);
  w.bind_int(11, to_top_level ? 1 : 0);
  if (auto st = db::step_one_row(w); !st) return fail(st.error());
  auto updated = chapter_from_row(w);
  if (!updated) return updated;
  // Steps past the returned row, so the change is complete before the answer goes out.
  if (auto st = w.run(); !st) return fail(st.error());
  return updated;
}

Result<Chapter> chapter_move(sqlite3* db, const std::string& id, const std::optional<std::string>& new_parent_id,
                             std::int32_t sort_order) {
  auto stored = chapter_get(db, id);
  if (!stored) return stored;
  const Chapter& s = stored.value();
  // An empty new parent is handed to the database as an id, which the foreign key refuses.
  if (new_parent_id) {
    if (auto st = check_new_parent(db, s.id, s.project_id, *new_parent_id); !st) return fail(st.error());
  }
  // No new parent binds NULL: the top level.
  auto stmt = db::Statement::prepare(db, sql("UPDATE chapters SET parent_id = ?1, sort_order = ?2, updated_at = ",
                                             sql(kNow, " WHERE id = ?3 AND project_id = ?4")));
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_optional_text(1, new_parent_id);
  w.bind_int(2, sort_order);
  w.bind_text(3, id);
  w.bind_text(4, s.project_id);
  if (auto st = w.run(); !st) return fail(st.error());
  return chapter_get(db, id);
}

Status chapter_delete(sqlite3* db, const std::string& id) {
  return db::run(db, "DELETE FROM chapters WHERE id = ?1", id);
}

Status chapter_reorder(sqlite3* db, const std::string& project_id, const std::optional<std::string>& parent_id,
                       const std::vector<std::string>& chapter_ids) {
  const std::string update = sql("UPDATE chapters SET sort_order = ?1, updated_at = ",
                                 sql(kNow, parent_id ? " WHERE id = ?2 AND project_id = ?3 AND parent_id = ?4"
                                                     : " WHERE id = ?2 AND project_id = ?3 AND parent_id IS NULL"));
  auto tx = db::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  for (std::size_t i = 0; i < chapter_ids.size(); ++i) {
    auto stmt = db::Statement::prepare(db, update);
    if (!stmt) return fail(stmt.error());
    stmt.value().bind_int(1, static_cast<std::int64_t>(i));
    stmt.value().bind_text(2, chapter_ids[i]);
    stmt.value().bind_text(3, project_id);
    if (parent_id) stmt.value().bind_text(4, *parent_id);
    if (auto st = stmt.value().run(); !st) return st;
  }
  return tx.value().commit();
}

Status chapter_set_collapsed(sqlite3* db, const std::string& id, bool collapsed) {
  return db::run(db, "UPDATE chapters SET collapsed = ?1 WHERE id = ?2", collapsed ? 1 : 0, id);
}

Result<std::vector<ChapterCopy>> chapter_copies_of_project(sqlite3* db, const std::string& project_id) {
  return db::query_all<ChapterCopy>(
      db,
      "SELECT id, title, content, sort_order, node_type, parent_id, collapsed FROM chapters WHERE project_id = ?1 "
      "ORDER BY sort_order ASC",
      [](const db::Statement& row) -> Result<ChapterCopy> {
        db::RowReader r(row);
        ChapterCopy c{r.text(0), r.text(1), r.optional_text(2), r.i32(3), r.text(4), r.optional_text(5), r.boolean(6)};
        if (r.error()) return *r.error();
        return c;
      },
      project_id);
}

Result<std::string> chapter_insert_copy(sqlite3* db, const std::string& project_id, const ChapterCopy& copy) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  if (auto st = db::run(db,
                        "INSERT INTO chapters (id, project_id, title, content, sort_order, node_type, collapsed) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                        id.value(), project_id, copy.title, copy.content, copy.sort_order, copy.node_type,
                        copy.collapsed ? 1 : 0);
      !st) {
    return fail(st.error());
  }
  return id;
}

Status chapter_link_copy(sqlite3* db, const std::string& id, const std::string& parent_id) {
  return db::run(db, "UPDATE chapters SET parent_id = ?1 WHERE id = ?2", parent_id, id);
}

}  // namespace tallowind::models
