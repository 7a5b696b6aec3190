/*
 * Gathers a project's dashboard numbers on one connection: each count comes from its own
 * single-row query, and the scene count comes from parsing the project's outline JSON. Every query
 * is prepared fresh and binds the project id as ?1. Any failure gives 0 instead of an error, so
 * the lambda in get_project_stats always returns a value. write_json emits the fields in camelCase
 * in a fixed order.
 */
#include "commands/stats_commands.h"

#include <sqlite3.h>

#include "common/json_text.h"
#include "db/database.h"
#include "db/statement.h"

namespace tallowind::commands {

namespace {

// One count: prepared anew, the project bound as ?1, stepped once. Any failure counts 0.
std::int64_t count(sqlite3* db, std::string_view sql, const std::string& project_id) {
  auto stmt = db::Statement::prepare(db, sql);
  // A statement that fails to prepare, for example because of a missing table, counts as 0.
  if (!stmt) return 0;
  stmt.value().bind_text(1, project_id);
  auto row = stmt.value().step();
  // A step error or a missing row gives 0; COUNT(*) and COALESCE(SUM(...), 0) normally always
  // return one row.
  if (!row || !row.value()) return 0;
  // A NULL or non-integer result counts as 0 instead of being converted.
  if (stmt.value().column_type(0) != SQLITE_INTEGER) return 0;
  return stmt.value().column_int64(0);
}

// Returns nothing when the project is missing, the query fails or the outline is NULL or not text.
std::optional<std::string> read_outline(sqlite3* db, const std::string& project_id) {
  auto stmt = db::Statement::prepare(db, "SELECT outline FROM projects WHERE id = ?1");
  if (!stmt) return std::nullopt;
  stmt.value().bind_text(1, project_id);
  auto row = stmt.value().step();
  if (!row || !row.value()) return std::nullopt;
  if (stmt.value().column_type(0) != SQLITE_TEXT) return std::nullopt;
  return stmt.value().column_text(0);
}

}  // namespace

void write_json(JsonWriter& out, const ProjectStats& s) {
  out.begin_object();
  out.field("totalWords", s.total_words);
  out.field("chapterCount", s.chapter_count);
  out.field("chaptersWithContent", s.chapters_with_content);
  out.field("characterCount", s.character_count);
  out.field("worldbuildingCount", s.worldbuilding_count);
  out.field("consistencyCount", s.consistency_count);
  out.field("sceneCount", s.scene_count);
  out.field("relationshipCount", s.relationship_count);
  out.field("timelineEventCount", s.timeline_event_count);
  out.field("exportCount", s.export_count);
  out.field("unresolvedNotes", s.unresolved_notes);
  out.field("snapshotCount", s.snapshot_count);
  out.end_object();
}

// For {"acts":[{"scenes":[1,2]},{"chapters":[1,2,3]},{"scenes":null,"chapters":[1]},"x"]} the
// total is 2 + 3 + 0 + 0 = 5. Unparseable text, a non-object or acts that is not an array gives 0.
std::int64_t outline_scene_count(const std::optional<std::string>& outline_text) {
  if (!outline_text) return 0;
  const auto parsed = parse_json(*outline_text);
  if (!parsed || !parsed.value().is_object()) return 0;
  const nlohmann::json& outline = parsed.value();
  const auto acts = outline.find("acts");
  if (acts == outline.end() || !acts->is_array()) return 0;
  std::int64_t total = 0;
  for (const auto& act : *acts) {
    if (!act.is_object()) continue;
    // A `scenes` key decides the act even when it holds no array; `chapters` counts only without it.
    if (const auto scenes = act.find("scenes"); scenes != act.end()) {
      if (scenes->is_array()) total += static_cast<std::int64_t>(scenes->size());
    } else if (const auto chapters = act.find("chapters"); chapters != act.end() && chapters->is_array()) {
      total += static_cast<std::int64_t>(chapters->size());
    }
  }
  return total;
}

ProjectStats project_stats(sqlite3* db, const std::string& id) {
  ProjectStats s;
  s.chapter_count = count(db, "SELECT COUNT(*) FROM chapters WHERE project_id = ?1", id);
  // Both NULL and empty-string content are excluded.
  s.chapters_with_content =
      count(db, "SELECT COUNT(*) FROM chapters WHERE project_id = ?1 AND content IS NOT NULL AND content != ''", id);
  // Words by spaces: a node whose content is not blank after trimming spaces adds its inner spaces
  // plus one. Only U+0020 separates or is trimmed.
  s.total_words = count(db,
                        "SELECT COALESCE(SUM(LENGTH(TRIM(content)) - LENGTH(REPLACE(TRIM(content), ' ', '')) + 1), 0) "
                        "FROM chapters WHERE project_id = ?1 AND content IS NOT NULL AND TRIM(content) != ''",
                        id);
  // For the word sum above, the content "  the quick  fox " trims to 14 characters and has 11
  // without spaces, so it adds 14 - 11 + 1 = 4; the double space counts as an extra word.
  s.character_count = count(db, "SELECT COUNT(*) FROM characters WHERE project_id = ?1", id);
  s.worldbuilding_count = count(db, "SELECT COUNT(*) FROM worldbuilding_items WHERE project_id = ?1", id);
  s.consistency_count = count(db, "SELECT COUNT(*) FROM consistency_items WHERE project_id = ?1", id);
  s.relationship_count = count(db, "SELECT COUNT(*) FROM character_relationships WHERE project_id = ?1", id);
  s.timeline_event_count = count(db, "SELECT COUNT(*) FROM timeline_events WHERE project_id = ?1", id);
  s.export_count = count(db, "SELECT COUNT(*) FROM export_history WHERE project_id = ?1", id);
  // Only notes whose resolved is exactly 0 are counted; NULL is not.
  s.unresolved_notes = count(db, "SELECT COUNT(*) FROM scene_notes WHERE project_id = ?1 AND resolved = 0", id);
  // Snapshots are reached through their chapter, so a snapshot whose chapter row is gone is not
  // counted.
  s.snapshot_count = count(
      db, "SELECT COUNT(*) FROM chapter_snapshots cs JOIN chapters c ON cs.chapter_id = c.id WHERE c.project_id = ?1",
      id);
  // Scenes are counted from the outline JSON, not from a table.
  s.scene_count = outline_scene_count(read_outline(db, id));
  return s;
}

Result<ProjectStats> get_project_stats(db::DbState& db, const std::string& project_id) {
  // The explicit return type lets the plain ProjectStats convert into a Result.
  return db.with_connection([&](sqlite3* conn) -> Result<ProjectStats> { return project_stats(conn, project_id); });
}

}  // namespace tallowind::commands
