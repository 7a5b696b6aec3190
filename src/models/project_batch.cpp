#include "models/project_batch.h"

#include <sqlite3.h>

#include <iostream>
#include <map>
#include <string_view>
#include <utility>

#include "common/json_text.h"
#include "common/uuid.h"
#include "db/repair.h"
#include "db/row_reader.h"
#include "db/statement.h"
#include "db/stored_json.h"
#include "models/chapter.h"
#include "models/character.h"
#include "models/character_relationship.h"
#include "models/consistency_item.h"
#include "models/story_compass.h"
#include "models/timeline_event.h"
#include "models/worldbuilding_item.h"

namespace tallowind::models {

namespace {

constexpr std::string_view kNow = "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";

// Parses stored JSON text; a text that does not parse is reported with "{warning}: {detail}" on
// standard error and read as nothing.
std::optional<nlohmann::json> parse_or_warn(const std::string& text, std::string_view warning) {
  auto parsed = parse_json(text);
  if (parsed) return std::move(parsed).value();
  std::cerr << warning << ": " << parsed.error() << '\n';
  return std::nullopt;
}

// A JSON object column as a clone writes it: compact with sorted keys, "{}" when it does not parse.
std::string object_text(const std::string& text, std::string_view warning) {
  return db::stored_json_text(parse_or_warn(text, warning).value_or(nlohmann::json::object()));
}

// An optional JSON column as a clone writes it: compact with sorted keys, NULL when it does not parse.
std::optional<std::string> optional_text(const std::optional<std::string>& text, std::string_view warning) {
  if (!text) return std::nullopt;
  auto value = parse_or_warn(*text, warning);
  if (!value) return std::nullopt;
  return db::stored_json_text(*value);
}

std::optional<std::string> json_text(const std::optional<nlohmann::json>& value) {
  if (!value) return std::nullopt;
  return db::stored_json_text(*value);
}

// Prepares one statement, lets `bind` fill its parameters and runs it.
template <class Bind>
Status run(sqlite3* db, std::string_view sql, Bind bind) {
  auto stmt = db::Statement::prepare(db, sql);
  if (!stmt) return fail(stmt.error());
  bind(stmt.value());
  return stmt.value().run();
}

std::string with_now(std::string_view head, std::string_view tail) {
  std::string sql(head);
  sql.append(kNow).append(tail);
  return sql;
}

// Whether any project, in the trash or not, carries this series id.
Result<bool> series_in_use(sqlite3* db, const std::string& series_id) {
  auto stmt = db::Statement::prepare(db, "SELECT EXISTS (SELECT 1 FROM projects WHERE series_id = ?1)");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, series_id);
  if (auto st = db::step_one_row(stmt.value()); !st) return fail(st.error());
  return stmt.value().column_int64(0) != 0;
}

// The series the new book joins. A source already in a series lends its id and is not written.
// Otherwise the source starts a series named by its own id and its own characters, world-building
// items and consistency items become the series' shared rows. When some other book still carries
// the source's id (the source started that series and has since left it), the new series takes a
// fresh id instead, so that a book that left never joins its old series again.
Result<std::string> start_or_join_series(sqlite3* db, const Project& source) {
  if (source.series_id) return *source.series_id;
  std::string series_id = source.id;
  auto in_use = series_in_use(db, series_id);
  if (!in_use) return fail(in_use.error());
  if (in_use.value()) {
    auto fresh = new_uuid_v4();
    if (!fresh) return fail(fresh.error());
    series_id = std::move(fresh).value();
  }
  if (auto st = run(db, with_now("UPDATE projects SET series_id = ?1, updated_at = ", " WHERE id = ?2"),
                    [&](db::Statement& s) {
                      s.bind_text(1, series_id);
                      s.bind_text(2, source.id);
                    });
      !st) {
    return fail(st.error());
  }
  if (auto st = character_share_own(db, source.id, series_id); !st) return fail(st.error());
  if (auto st = worldbuilding_item_share_own(db, source.id, series_id); !st) return fail(st.error());
  if (auto st = consistency_item_share_own(db, source.id, series_id); !st) return fail(st.error());
  return series_id;
}

// What the clone reads of the source before it writes anything, its JSON columns already in the
// form the copies are written in.
struct CloneSource {
  std::vector<CharacterCopy> characters;
  std::vector<WorldbuildingItemCopy> worldbuilding;
  std::vector<ConsistencyItemCopy> consistency;
  std::vector<CharacterRelationshipCopy> relationships;
  std::vector<TimelineEventCopy> timeline;
  std::optional<StoryCompassCopy> compass;
  std::vector<ChapterCopy> binder;
};

Status read_clone_source(sqlite3* db, const CloneProjectInput& in, CloneSource& out) {
  const std::string& id = in.source_id;
  const bool copy_bible = !in.shared_with_series;
  if (in.include_characters && copy_bible) {
    auto rows = character_copies_of_project(db, id);
    if (!rows) return fail(rows.error());
    out.characters = std::move(rows).value();
    for (CharacterCopy& c : out.characters) c.payload = object_text(c.payload, "[WARN] Corrupt character JSON payload");
  }
  if (in.include_worldbuilding && copy_bible) {
    auto rows = worldbuilding_item_copies_of_project(db, id);
    if (!rows) return fail(rows.error());
    out.worldbuilding = std::move(rows).value();
    for (WorldbuildingItemCopy& w : out.worldbuilding)
      w.data = object_text(w.data, "[WARN] Corrupt worldbuilding JSON data");
  }
  if (in.include_consistency && copy_bible) {
    auto rows = consistency_item_copies_of_project(db, id);
    if (!rows) return fail(rows.error());
    out.consistency = std::move(rows).value();
  }
  if (in.include_relationships && in.include_characters && copy_bible) {
    auto rows = character_relationship_copies_of_project(db, id);
    if (!rows) return fail(rows.error());
    out.relationships = std::move(rows).value();
  }
  if (in.include_timeline) {
    auto rows = timeline_event_copies_of_project(db, id);
    if (!rows) return fail(rows.error());
    out.timeline = std::move(rows).value();
  }
  if (in.include_compass) {
    auto row = story_compass_copy_of_project(db, id);
    if (!row) return fail(row.error());
    out.compass = std::move(row).value();
    if (out.compass) {
      out.compass->world_rules = optional_text(out.compass->world_rules, "[WARN] Corrupt compass world_rules JSON");
      out.compass->character_goals =
          optional_text(out.compass->character_goals, "[WARN] Corrupt compass character_goals JSON");
    }
  }
  if (in.include_chapters) {
    auto rows = chapter_copies_of_project(db, id);
    if (!rows) return fail(rows.error());
    out.binder = std::move(rows).value();
  }
  return {};
}

// The writes of a clone, inside its transaction. Fills the counts of `result`.
Result<std::string> write_clone(sqlite3* db, const CloneProjectInput& in, const Project& source,
                                const CloneSource& src, CloneProjectResult& result) {
  std::optional<std::string> series_id;
  if (in.shared_with_series) {
    auto series = start_or_join_series(db, source);
    if (!series) return fail(series.error());
    series_id = std::move(series).value();
  }

  auto new_id = project_insert_copy(
      db, {.title = in.title,
           .idea = source.idea,
           .style = in.include_style ? json_text(source.style) : std::nullopt,
           .outline = in.include_outline ? json_text(source.outline) : std::nullopt,
           .provider = source.provider,
           .ollama_model = source.ollama_model,
           .author = source.author,
           .publisher = source.publisher,
           .front_matter = source.front_matter,
           .acknowledgements = source.acknowledgements,
           .series_id = series_id});
  if (!new_id) return fail(new_id.error());
  const std::string project_id = std::move(new_id).value();

  std::map<std::string, std::string> character_map;
  for (const CharacterCopy& row : src.characters) {
    auto id = character_insert_copy(db, project_id, row);
    if (!id) return fail(id.error());
    character_map[row.id] = id.value();
    ++result.character_count;
  }
  for (const WorldbuildingItemCopy& row : src.worldbuilding) {
    if (auto id = worldbuilding_item_insert_copy(db, project_id, row); !id) return fail(id.error());
    ++result.worldbuilding_count;
  }
  for (const ConsistencyItemCopy& row : src.consistency) {
    if (auto id = consistency_item_insert_copy(db, project_id, row); !id) return fail(id.error());
    ++result.consistency_count;
  }
  for (CharacterRelationshipCopy row : src.relationships) {
    // Only between two copied characters: a relationship with a character the source does not own
    // (one shared in from another book of its series) has no copy to name.
    const auto first = character_map.find(row.character_id_1);
    const auto second = character_map.find(row.character_id_2);
    if (first == character_map.end() || second == character_map.end()) continue;
    row.character_id_1 = first->second;
    row.character_id_2 = second->second;
    if (auto id = character_relationship_insert_copy(db, project_id, row); !id) return fail(id.error());
    ++result.relationship_count;
  }
  for (const TimelineEventCopy& row : src.timeline) {
    if (auto id = timeline_event_insert_copy(db, project_id, row); !id) return fail(id.error());
    ++result.timeline_count;
  }
  if (src.compass) {
    if (auto id = story_compass_insert_copy(db, project_id, *src.compass); !id) return fail(id.error());
  }

  // The binder in two passes: every node first at the top level (a parent may come after its child
  // in sort order, and a parent link must name an existing node), then the links through the map.
  std::map<std::string, std::string> chapter_map;
  for (const ChapterCopy& row : src.binder) {
    auto id = chapter_insert_copy(db, project_id, row);
    if (!id) return fail(id.error());
    chapter_map[row.id] = id.value();
    ++result.chapter_count;
  }
  for (const ChapterCopy& row : src.binder) {
    if (!row.parent_id) continue;
    const auto parent = chapter_map.find(*row.parent_id);
    if (parent == chapter_map.end()) continue;  // a parent outside the source's binder: stays top-level
    const auto self = chapter_map.find(row.id);
    if (self == chapter_map.end()) return fail("Missing chapter ID " + row.id + " in clone map");
    if (auto st = chapter_link_copy(db, self->second, parent->second); !st) return fail(st.error());
  }
  // The copied links repeat the source's, cycles included; the repair cuts them in the copy (and
  // anywhere else in the table) before anything is committed.
  if (auto repaired = db::repair_binder_parent_links(db); !repaired) return fail(repaired.error());

  return project_id;
}

}  // namespace

void write_json(JsonWriter& out, const CloneProjectResult& r) {
  out.begin_object();
  out.field("project", r.project);
  out.field("characterCount", r.character_count);
  out.field("worldbuildingCount", r.worldbuilding_count);
  out.field("consistencyCount", r.consistency_count);
  out.field("relationshipCount", r.relationship_count);
  out.field("timelineCount", r.timeline_count);
  out.field("chapterCount", r.chapter_count);
  out.end_object();
}

void write_json(JsonWriter& out, const PopulateOutlineResult& r) {
  out.begin_object();
  out.field("characterCount", r.character_count);
  out.field("worldbuildingCount", r.worldbuilding_count);
  out.field("consistencyCount", r.consistency_count);
  out.end_object();
}

Result<CloneProjectResult> project_clone(sqlite3* db, const CloneProjectInput& input) {
  auto source = project_get(db, input.source_id);
  if (!source) return fail(source.error());

  CloneSource src;
  if (auto st = read_clone_source(db, input, src); !st) return fail(st.error());

  CloneProjectResult result;
  auto tx = db::Transaction::begin(db);
  if (!tx) return fail(tx.error());
  auto new_id = write_clone(db, input, source.value(), src, result);
  if (!new_id) return fail(new_id.error());
  if (auto st = tx.value().commit(); !st) return fail(st.error());

  auto project = project_get(db, new_id.value());
  if (!project) return fail(project.error());
  result.project = std::move(project).value();
  return result;
}

Result<PopulateOutlineResult> project_populate_outline(sqlite3* db, const PopulateOutlineInput& input) {
  const std::string& project_id = input.project_id;
  auto tx = db::Transaction::begin(db);
  if (!tx) return fail(tx.error());

  auto outline = db::Statement::prepare(db, with_now("UPDATE projects SET outline = ?1, updated_at = ", " WHERE id = ?2"));
  if (!outline) return fail(outline.error());
  outline.value().bind_text(1, db::stored_json_text(input.outline));
  outline.value().bind_text(2, project_id);
  if (auto st = outline.value().run(); !st) return fail(st.error());
  // An id that names no project would otherwise answer success with nothing written.
  if (sqlite3_changes(db) == 0) return fail(std::string(db::kNoRows));

  PopulateOutlineResult result;
  for (const OutlineBatchCharacter& c : input.characters) {
    // The flat profile: exactly these eight keys, null for a field not given.
    const auto text_or_null = [](const std::optional<std::string>& v) -> nlohmann::json {
      return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    };
    const nlohmann::json payload = {
        {"name", c.name},
        {"role", text_or_null(c.role)},
        {"personality", text_or_null(c.personality)},
        {"motivations", text_or_null(c.motivations)},
        {"background", text_or_null(c.background)},
        {"arc", text_or_null(c.arc)},
        {"skills", text_or_null(c.skills)},
        {"weaknesses", text_or_null(c.weaknesses)},
    };
    if (auto id = character_insert_copy(db, project_id, {"", db::stored_json_text(payload)}); !id) {
      return fail(id.error());
    }
    ++result.character_count;
  }

  for (const OutlineBatchWorldElement& w : input.world_elements) {
    const nlohmann::json data = {{"description", w.description.value_or("")}};
    if (auto id = worldbuilding_item_insert_copy(db, project_id, {w.type, w.name, db::stored_json_text(data)}); !id) {
      return fail(id.error());
    }
    ++result.worldbuilding_count;
  }

  for (const OutlineBatchConsistencyItem& c : input.consistency_items) {
    if (auto id = consistency_item_insert_copy(db, project_id, {c.category, c.title, c.content, std::nullopt}); !id) {
      return fail(id.error());
    }
    ++result.consistency_count;
  }

  if (auto st = tx.value().commit(); !st) return fail(st.error());
  return result;
}

}  // namespace tallowind::models
