#pragma once
// Project statistics: twelve counts of how far a book has come, for the Sessions tab.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_writer.h"
#include "common/result.h"

struct sqlite3;

namespace tallowind::db {
class DbState;
}

namespace tallowind::commands {

// Counts of the rows a project owns (rows shared into it by other books of its series are not
// counted), the words of its manuscript and the scenes of its outline.
struct ProjectStats {
  std::int64_t total_words = 0;
  std::int64_t chapter_count = 0;
  std::int64_t chapters_with_content = 0;
  std::int64_t character_count = 0;
  std::int64_t worldbuilding_count = 0;
  std::int64_t consistency_count = 0;
  std::int64_t scene_count = 0;
  std::int64_t relationship_count = 0;
  std::int64_t timeline_event_count = 0;
  std::int64_t export_count = 0;
  std::int64_t unresolved_notes = 0;
  std::int64_t snapshot_count = 0;
};

// The twelve counts in declared order under their camelCase names.
void write_json(JsonWriter& out, const ProjectStats& stats);

// The scenes of an outline text: per act its `scenes` array when it has that key, else its
// `chapters` array. Anything that is not such an outline (no text, bad JSON, another shape) counts 0.
std::int64_t outline_scene_count(const std::optional<std::string>& outline_text);

// The counts of one project on an open connection. A statement that fails counts 0 and the rest
// still run; an unknown project gives twelve zeros.
ProjectStats project_stats(sqlite3* db, const std::string& project_id);

// get_project_stats: fails only when the database lock is poisoned.
Result<ProjectStats> get_project_stats(db::DbState& db, const std::string& project_id);

}  // namespace tallowind::commands
