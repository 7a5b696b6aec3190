/*
 * Reads and writes projects rows, with trash as a deleted_at timestamp that restore clears. Every
 * select uses kProjectColumns through select_where, and project_from_row reads those columns by
 * index and parses the JSON columns only after all reads succeed. Writes re-read through
 * project_get, so callers get the row as stored. project_leave_series opens one transaction that
 * covers characters, worldbuilding items and consistency items, each through leave_table, and then
 * clears the project's series_id. The commit runs only after all of those steps succeed.
 */
#include "models/project.h"

#include <string_view>
#include <utility>

#include "common/json_text.h"
#include "common/uuid.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "db/stored_json.h"
#include "models/character.h"
#include "models/consistency_item.h"
#include "models/worldbuilding_item.h"

namespace tallowind::models {

namespace {

// kProjectColumns must list the columns in the order project_from_row reads them, indexes 0 to 17.
std::string select_where(std::string_view tail) {
  std::string sql = "SELECT ";
  sql.append(kProjectColumns).append(" FROM projects ").append(tail);
  return sql;
}

const std::string kGet = select_where("WHERE id = ?1");
// Trashed projects are left out, and the most recently updated project comes first.
const std::string kList = select_where("WHERE deleted_at IS NULL ORDER BY updated_at DESC");
// Trashed books are left out, and the books of the series come in creation order.
const std::string kListInSeries = select_where("WHERE series_id = ?1 AND deleted_at IS NULL ORDER BY created_at ASC");

// One statement, so a project asked for in the trash is never live, not even for a moment.
constexpr std::string_view kInsert =
    "INSERT INTO projects (id, title, idea, style, provider, ollama_model, deleted_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
    "CASE WHEN ?7 THEN strftime('%Y-%m-%dT%H:%M:%fZ', 'now') END)";

// deleted_at is not among the columns, so a copy is never created in the trash. The twelve values
// bind in the order of the db::run arguments in project_insert_copy.
constexpr std::string_view kInsertCopy =
    "INSERT INTO projects (id, title, idea, style, outline, provider, ollama_model, author, publisher, "
    "front_matter, acknowledgements, series_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";

// A JSON column that is not given and whose stored text does not parse is bound as NULL, and
// COALESCE then keeps the stored text as it stands: a bad text is never lost or turned into NULL.
constexpr std::string_view kUpdate =
    "UPDATE projects SET title = ?1, idea = ?2, style = COALESCE(?3, style), outline = COALESCE(?4, outline), "
    "provider = ?5, ollama_model = ?6, milestones = COALESCE(?7, milestones), author = ?8, publisher = ?9, "
    "front_matter = ?10, acknowledgements = ?11, selected_character_id = ?12, "
    "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?13";

// A soft delete: the row stays, so project_get still finds it while project_list does not.
// updated_at is left as it was.
constexpr std::string_view kDelete =
    "UPDATE projects SET deleted_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1";

// Restore also refreshes updated_at, so the restored project sorts ahead of the others in
// project_list.
constexpr std::string_view kRestore =
    "UPDATE projects SET deleted_at = NULL, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1";

// A NULL column is absent. Any other text is whatever parse_stored_json answers, which is no value
// when the text does not parse.
std::optional<nlohmann::json> read_json_column(const std::optional<std::string>& text, std::string_view what) {
  if (!text) return std::nullopt;
  return db::parse_stored_json(*text, what);
}

// The dismissal list: NULL is the empty list, and so is any text that is not an array of strings.
std::vector<std::string> read_dismissals(const std::optional<std::string>& text) {
  constexpr std::string_view what = "consistency_dismissals";
  if (!text) return {};
  auto parsed = parse_json(*text);
  if (!parsed) {
    db::warn_corrupt_json(what, parsed.error());
    return {};
  }
  const nlohmann::json value = std::move(parsed).value();
  if (!value.is_array()) {
    db::warn_corrupt_json(what, std::string("invalid type: ") + value.type_name() + ", expected an array of strings");
    return {};
  }
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_string()) {
      db::warn_corrupt_json(what, std::string("invalid type: ") + item.type_name() + ", expected a string");
      return {};
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Each stepped row goes through project_from_row.
Result<std::vector<Project>> collect(db::Statement& stmt) { return db::collect_rows<Project>(stmt, project_from_row); }

// One of the three shared tables: make the project's own shared rows private, then copy in the
// rows the other books share, each table through its own module.
template <class Copy>
Status leave_table(sqlite3* db, const std::string& project_id, const std::string& series_id,
                   Status (*unshare_own)(sqlite3*, const std::string&, const std::string&),
                   Result<std::vector<Copy>> (*shared_by_others)(sqlite3*, const std::string&, const std::string&),
                   Result<std::string> (*insert_copy)(sqlite3*, const std::string&, const Copy&)) {
  // The first failing step's error is answered, and no rows after it are copied. shared_by_others
  // takes the series before the project, matching the signatures in the three modules.
  if (auto st = unshare_own(db, project_id, series_id); !st) return st;
  auto rows = shared_by_others(db, series_id, project_id);
  if (!rows) return fail(rows.error());
  for (const Copy& row : rows.value()) {
    if (auto id = insert_copy(db, project_id, row); !id) return fail(id.error());
  }
  return {};
}

}  // namespace

// Writes all eighteen fields in this fixed order, including deletedAt, so trashed projects can be
// told apart from live ones.
void write_json(JsonWriter& out, const Project& p) {
  out.begin_object();
  out.field("id", p.id);
  out.field("title", p.title);
  out.field("idea", p.idea);
  out.field("style", p.style);
  out.field("outline", p.outline);
  out.field("provider", p.provider);
  out.field("ollamaModel", p.ollama_model);
  out.field("milestones", p.milestones);
  out.field("author", p.author);
  out.field("publisher", p.publisher);
  out.field("frontMatter", p.front_matter);
  out.field("acknowledgements", p.acknowledgements);
  out.field("deletedAt", p.deleted_at);
  out.field("selectedCharacterId", p.selected_character_id);
  out.field("consistencyDismissals", p.consistency_dismissals);
  out.field("seriesId", p.series_id);
  out.field("createdAt", p.created_at);
  out.field("updatedAt", p.updated_at);
  out.end_object();
}

// All eighteen columns are read before the single error check. The JSON columns are parsed after
// that check, so corrupt JSON text never fails the row: it reads as absent, or as an empty
// dismissal list.
Result<Project> project_from_row(const db::Statement& row) {
  db::RowReader r(row);
  Project p;
  p.id = r.text(0);
  p.title = r.text(1);
  p.idea = r.optional_text(2);
  const auto style = r.optional_text(3);
  const auto outline = r.optional_text(4);
  p.provider = r.text(5);
  p.ollama_model = r.optional_text(6);
  const auto milestones = r.optional_text(7);
  p.author = r.optional_text(8);
  p.publisher = r.optional_text(9);
  p.front_matter = r.optional_text(10);
  p.acknowledgements = r.optional_text(11);
  p.deleted_at = r.optional_text(12);
  p.created_at = r.text(13);
  p.updated_at = r.text(14);
  p.selected_character_id = r.optional_text(15);
  const auto dismissals = r.optional_text(16);
  p.series_id = r.optional_text(17);
  if (r.error()) return *r.error();
  p.style = read_json_column(style, "project style");
  p.outline = read_json_column(outline, "project outline");
  p.milestones = read_json_column(milestones, "project milestones");
  p.consistency_dismissals = read_dismissals(dismissals);
  return p;
}

// kGet has no deleted_at filter, so trashed projects are found as well.
Result<Project> project_get(sqlite3* db, const std::string& id) {
  return db::query_one<Project>(db, kGet, project_from_row, id);
}

Result<std::vector<Project>> project_list(sqlite3* db) {
  auto stmt = db::Statement::prepare(db, kList);
  if (!stmt) return fail(stmt.error());
  return collect(stmt.value());
}

// provider defaults to "ollama" when none is given. trashed binds 1 or 0 to ?7, and the CASE in
// kInsert has no ELSE, so 0 leaves deleted_at NULL. Example: trashed true stores the current time,
// and project_list never shows the project.
Result<Project> project_create(sqlite3* db, const CreateProject& input) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  auto stmt = db::Statement::prepare(db, kInsert);
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, id.value());
  w.bind_text(2, input.title);
  w.bind_optional_text(3, input.idea);
  // A given style is stored as text through stored_json_text; an absent style binds NULL.
  w.bind_optional_text(4, input.style ? std::optional(db::stored_json_text(*input.style)) : std::nullopt);
  w.bind_text(5, input.provider.value_or("ollama"));
  w.bind_optional_text(6, input.ollama_model);
  w.bind_int(7, input.trashed ? 1 : 0);
  if (auto st = w.run(); !st) return fail(st.error());
  return project_get(db, id.value());
}

// Copies only the columns of kInsertCopy. Milestones, the selected character, dismissals and
// deleted_at are not carried, and the new id is answered instead of the row.
Result<std::string> project_insert_copy(sqlite3* db, const ProjectCopy& copy) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  if (auto st = db::run(db, kInsertCopy, id.value(), copy.title, copy.idea, copy.style, copy.outline, copy.provider,
                        copy.ollama_model, copy.author, copy.publisher, copy.front_matter, copy.acknowledgements,
                        copy.series_id);
      !st) {
    return fail(st.error());
  }
  return id;
}

// Reads the stored project first, so an unknown id fails before any checks or writes. Each absent
// field keeps its stored value.
Result<Project> project_update(sqlite3* db, const std::string& id, const UpdateProject& input) {
  auto stored = project_get(db, id);
  if (!stored) return stored;
  const Project& s = stored.value();

  // Milestones arrive as text. They are only checked to parse and are then bound exactly as given,
  // spaces included. Example: "[1," fails with "milestones is not valid JSON text: " followed by
  // the parser's message, and nothing is written.
  if (input.milestones) {
    if (auto parsed = parse_json(*input.milestones); !parsed) {
      return fail("milestones is not valid JSON text: " + parsed.error());
    }
  }

  // A given JSON value is written as its compact sorted text; a stored one that parsed is rewritten
  // the same way; none (NULL, or text that did not parse) binds NULL and the column keeps its text.
  const auto json_text = [](const std::optional<nlohmann::json>& given, const std::optional<nlohmann::json>& kept) {
    // A given value wins over the stored one. When neither exists, the lambda answers nothing, and
    // COALESCE in kUpdate keeps the column.
    const auto& value = given ? given : kept;
    return value ? std::optional(db::stored_json_text(*value)) : std::nullopt;
  };
  // An absent selected_character_id keeps the stored choice. An empty string clears it to NULL,
  // and any other text replaces it.
  std::optional<std::string> selected = s.selected_character_id;
  if (input.selected_character_id) {
    selected = input.selected_character_id->empty() ? std::nullopt : input.selected_character_id;
  }
  // Only a changed choice is checked: after the book leaves its series the stored one may name the
  // other book's character.
  if (selected && selected != s.selected_character_id) {
    // A failed check answers its error before the update is prepared, so nothing is written.
    if (auto st = check_character_in_project(db, *selected, id, kSelectedCharacterInOtherProject); !st) {
      return fail(st.error());
    }
  }

  auto stmt = db::Statement::prepare(db, kUpdate);
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, input.title.value_or(s.title));
  w.bind_optional_text(2, input.idea ? input.idea : s.idea);
  w.bind_optional_text(3, json_text(input.style, s.style));
  w.bind_optional_text(4, json_text(input.outline, s.outline));
  w.bind_text(5, input.provider.value_or(s.provider));
  w.bind_optional_text(6, input.ollama_model ? input.ollama_model : s.ollama_model);
  // Given milestones text is bound raw. Otherwise a stored value that parsed is rewritten in
  // stored_json_text form, and one that did not parse binds NULL, so COALESCE keeps its text.
  w.bind_optional_text(7, input.milestones ? input.milestones : json_text(std::nullopt, s.milestones));
  w.bind_optional_text(8, input.author ? input.author : s.author);
  w.bind_optional_text(9, input.publisher ? input.publisher : s.publisher);
  w.bind_optional_text(10, input.front_matter ? input.front_matter : s.front_matter);
  w.bind_optional_text(11, input.acknowledgements ? input.acknowledgements : s.acknowledgements);
  w.bind_optional_text(12, selected);
  w.bind_text(13, id);
  if (auto st = w.run(); !st) return fail(st.error());
  // Re-reads so that the answer shows the new updated_at and the forms the JSON columns were
  // stored in.
  return project_get(db, id);
}

Status project_delete(sqlite3* db, const std::string& id) { return db::run(db, kDelete, id); }

// There is no existence check before the update. The answer comes from the re-read, so an unknown
// id fails there.
Result<Project> project_restore(sqlite3* db, const std::string& id) {
  auto stmt = db::Statement::prepare(db, kRestore);
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, id);
  if (auto st = stmt.value().run(); !st) return fail(st.error());
  return project_get(db, id);
}

Result<std::vector<Project>> project_list_in_series(sqlite3* db, const std::string& series_id) {
  auto stmt = db::Statement::prepare(db, kListInSeries);
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, series_id);
  return collect(stmt.value());
}

// The project is read and its series checked before the transaction begins, so a project in no
// series fails before anything is written.
Result<Project> project_leave_series(sqlite3* db, const std::string& id) {
  auto project = project_get(db, id);
  if (!project) return project;
  if (!project.value().series_id) return fail("Project is not part of a series");
  // The series id is copied out before the writes begin, because it is needed for every table's
  // unshare and copy steps.
  const std::string series = *project.value().series_id;

  auto tx = db::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  if (auto st = leave_table<CharacterCopy>(db, id, series, &character_unshare_own, &character_copies_shared_by_others,
                                           &character_insert_copy);
      !st) {
    return fail(st.error());
  }
  if (auto st = leave_table<WorldbuildingItemCopy>(db, id, series, &worldbuilding_item_unshare_own,
                                                   &worldbuilding_item_copies_shared_by_others,
                                                   &worldbuilding_item_insert_copy);
      !st) {
    return fail(st.error());
  }
  if (auto st =
          leave_table<ConsistencyItemCopy>(db, id, series, &consistency_item_unshare_own,
                                           &consistency_item_copies_shared_by_others, &consistency_item_insert_copy);
      !st) {
    return fail(st.error());
  }
  // series_id is cleared last, inside the same transaction as the copies.
  auto stmt = db::Statement::prepare(
      db, "UPDATE projects SET series_id = NULL, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, id);
  if (auto st = stmt.value().run(); !st) return fail(st.error());
  // The commit runs only after all three tables and the series update succeed; the re-read follows
  // it.
  if (auto st = tx.value().commit(); !st) return fail(st.error());
  return project_get(db, id);
}

}  // namespace tallowind::models
