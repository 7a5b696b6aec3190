/*
 * Stores one story compass for each project the upsert touches. story_compass_upsert looks the row
 * up by project and inserts it if absent, otherwise updates it in place; both paths end by reading
 * it back. world_rules and character_goals are JSON kept as text: parse_field parses them on read,
 * and json_text serialises them on write. The copy helpers move the four raw text columns to
 * another project under a new id, without parsing them.
 */
#include "models/story_compass.h"

#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "db/stored_json.h"
#include "models/record_json.h"

namespace tallowind::models {

namespace {

// A NULL column gives nullopt without calling the parser; otherwise the text goes to
// parse_stored_json along with the record kind used in its messages.
std::optional<nlohmann::json> parse_field(const std::optional<std::string>& text, std::string_view what) {
  if (!text) return std::nullopt;
  auto parsed = db::parse_stored_json(*text, what);
  // A stored JSON null reads as no value, as a NULL column does.
  if (parsed && parsed->is_null()) return std::nullopt;
  return parsed;
}

// Both a missing value and a JSON null become nullopt, which the update path binds as no value, so
// COALESCE keeps the stored column. A caller therefore cannot blank a JSON field by sending null.
std::optional<std::string> json_text(const std::optional<nlohmann::json>& value) {
  if (!value || value->is_null()) return std::nullopt;
  return db::stored_json_text(*value);
}

}  // namespace

void write_json(JsonWriter& out, const StoryCompass& c) {
  out.begin_object();
  out.field("id", c.id);
  out.field("projectId", c.project_id);
  out.field("theme", c.theme);
  out.field("centralConflict", c.central_conflict);
  out.field("worldRules", c.world_rules);
  out.field("characterGoals", c.character_goals);
  out.field("createdAt", c.created_at);
  out.field("updatedAt", c.updated_at);
  out.end_object();
}

// The two JSON columns are read as raw text first and parsed only after the reader reports no
// error.
Result<StoryCompass> story_compass_from_row(const db::Statement& row) {
  db::RowReader r(row);
  StoryCompass c;
  c.id = r.text(0);
  c.project_id = r.text(1);
  c.theme = r.optional_text(2);
  c.central_conflict = r.optional_text(3);
  const auto world_rules = r.optional_text(4);
  const auto character_goals = r.optional_text(5);
  c.created_at = r.text(6);
  c.updated_at = r.text(7);
  if (r.error()) return *r.error();
  c.world_rules = parse_field(world_rules, "compass world_rules");
  c.character_goals = parse_field(character_goals, "compass character_goals");
  return c;
}

// Returns an empty optional, not an error, when the project has no compass. The statement is
// stepped once, so only the first matching row is read.
Result<std::optional<StoryCompass>> story_compass_get(sqlite3* db, const std::string& project_id) {
  auto stmt = db::Statement::prepare(db,
                                     "SELECT id, project_id, theme, central_conflict, world_rules, character_goals, "
                                     "created_at, updated_at FROM story_compass WHERE project_id = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  auto row = stmt.value().step();
  if (!row) return fail(row.error());
  if (!row.value()) return std::optional<StoryCompass>();
  auto compass = story_compass_from_row(stmt.value());
  if (!compass) return fail(compass.error());
  return std::optional<StoryCompass>(std::move(compass).value());
}

Result<StoryCompass> story_compass_upsert(sqlite3* db, const UpsertStoryCompass& input) {
  // Both JSON values are serialised before any database access.
  const auto world_rules = json_text(input.world_rules);
  const auto character_goals = json_text(input.character_goals);
  // Whether a row exists here decides between insert and update.
  auto existing = story_compass_get(db, input.project_id);
  if (!existing) return fail(existing.error());

  Status written;
  if (!existing.value()) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    auto stmt = db::Statement::prepare(db,
                                       "INSERT INTO story_compass (id, project_id, theme, central_conflict, "
                                       "world_rules, character_goals) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!stmt) return fail(stmt.error());
    auto& s = stmt.value();
    s.bind_text(1, id.value());
    s.bind_text(2, input.project_id);
    s.bind_optional_text(3, input.theme);
    s.bind_optional_text(4, input.central_conflict);
    s.bind_optional_text(5, world_rules);
    s.bind_optional_text(6, character_goals);
    // created_at and updated_at are left to the table on insert.
    written = s.run();
  } else {
    // A field not given keeps its column as stored, so JSON text that does not parse is kept for
    // recovery instead of being replaced by NULL.
    auto stmt = db::Statement::prepare(db,
                                       "UPDATE story_compass SET theme = COALESCE(?1, theme), "
                                       "central_conflict = COALESCE(?2, central_conflict), "
                                       "world_rules = COALESCE(?3, world_rules), "
                                       "character_goals = COALESCE(?4, character_goals), "
                                       "updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE project_id = ?5");
    if (!stmt) return fail(stmt.error());
    auto& s = stmt.value();
    // Only a missing value is replaced through COALESCE: for example, a given theme of "" is
    // stored as "", not kept.
    s.bind_optional_text(1, input.theme);
    s.bind_optional_text(2, input.central_conflict);
    s.bind_optional_text(3, world_rules);
    s.bind_optional_text(4, character_goals);
    s.bind_text(5, input.project_id);
    written = s.run();
  }
  if (!written) return fail(written.error());

  // Re-read for both paths. If the row is gone by now, the caller gets kNoRows rather than an
  // empty optional.
  auto stored = story_compass_get(db, input.project_id);
  if (!stored) return fail(stored.error());
  if (!stored.value()) return fail(std::string(db::kNoRows));
  return std::move(*stored.value());
}

// Deletes by project id, matching how the compass is looked up.
Status story_compass_delete(sqlite3* db, const std::string& project_id) {
  return db::run(db, "DELETE FROM story_compass WHERE project_id = ?1", project_id);
}

// Returns the raw stored text of the four columns, or nothing if the project has no compass. If
// more rows match, only the first one returned is used.
Result<std::optional<StoryCompassCopy>> story_compass_copy_of_project(sqlite3* db, const std::string& project_id) {
  auto rows = db::query_all<StoryCompassCopy>(
      db, "SELECT theme, central_conflict, world_rules, character_goals FROM story_compass WHERE project_id = ?1",
      [](const db::Statement& row) -> Result<StoryCompassCopy> {
        db::RowReader r(row);
        // Raw text is copied, so JSON that would not parse still moves as stored.
        StoryCompassCopy c{r.optional_text(0), r.optional_text(1), r.optional_text(2), r.optional_text(3)};
        if (r.error()) return *r.error();
        return c;
      },
      project_id);
  if (!rows) return fail(rows.error());
  if (rows.value().empty()) return std::optional<StoryCompassCopy>();
  return std::optional<StoryCompassCopy>(std::move(rows.value().front()));
}

// Writes a new row for the given project with a fresh id and returns that id. Unlike the upsert,
// it does not look for an existing row first.
Result<std::string> story_compass_insert_copy(sqlite3* db, const std::string& project_id,
                                              const StoryCompassCopy& copy) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  // The arguments bind to ?1 to ?6 in order, with the optional columns passed as given.
  if (auto st =
          db::run(db,
                  "INSERT INTO story_compass (id, project_id, theme, central_conflict, world_rules, character_goals) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                  id.value(), project_id, copy.theme, copy.central_conflict, copy.world_rules, copy.character_goals);
      !st) {
    return fail(st.error());
  }
  return id;
}

}  // namespace tallowind::models
