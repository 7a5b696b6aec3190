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

namespace tallowind::models {

namespace {

constexpr std::string_view kNow = "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";

// The rows of the source that a clone copies, read whole before the transaction begins. Only the
// columns a copy takes are kept; the JSON columns are already parsed (corrupt text read as the
// record readers deliver it).
struct CharacterRow {
  std::string id;
  nlohmann::json payload;
};
struct WorldRow {
  std::string type, name;
  nlohmann::json data;
};
struct ConsistencyRow {
  std::string category, title, content;
  std::optional<std::string> reference;
};
struct RelationshipRow {
  std::string character_id_1, character_id_2, type;
  std::optional<std::string> description, dynamics, history;
};
struct TimelineRow {
  std::string title;
  std::optional<std::string> description, event_date;
  std::string mode;
  std::int32_t sort_order = 0;
};
struct CompassRow {
  std::optional<std::string> theme, central_conflict;
  std::optional<nlohmann::json> world_rules, character_goals;
};
struct ChapterRow {
  std::string id, title;
  std::optional<std::string> content;
  std::int32_t sort_order = 0;
  std::string node_type;
  std::optional<std::string> parent_id;
  bool collapsed = false;
};

// Parses stored JSON text; a text that does not parse is reported with "{warning}: {detail}" on
// standard error and read as nothing.
std::optional<nlohmann::json> parse_or_warn(const std::string& text, std::string_view warning) {
  auto parsed = parse_json(text);
  if (parsed) return std::move(parsed).value();
  std::cerr << warning << ": " << parsed.error() << '\n';
  return std::nullopt;
}

std::optional<nlohmann::json> parse_optional(const std::optional<std::string>& text, std::string_view warning) {
  if (!text) return std::nullopt;
  return parse_or_warn(*text, warning);
}

std::optional<std::string> json_text(const std::optional<nlohmann::json>& value) {
  if (!value) return std::nullopt;
  return db::stored_json_text(*value);
}

// Runs a query with the project id as ?1 and maps every row; the first row of the wrong kind fails.
template <class Row, class ReadRow>
Result<std::vector<Row>> read_rows(sqlite3* db, std::string_view sql, const std::string& project_id,
                                   ReadRow read_row) {
  auto stmt = db::Statement::prepare(db, sql);
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, project_id);
  std::vector<Row> out;
  while (true) {
    auto more = stmt.value().step();
    if (!more) return fail(more.error());
    if (!more.value()) return out;
    db::RowReader r(stmt.value());
    Row row = read_row(r);
    if (r.error()) return *r.error();
    out.push_back(std::move(row));
  }
}

// The source's own characters, oldest first (rows shared into it by other books are not its own).
Result<std::vector<CharacterRow>> read_characters(sqlite3* db, const std::string& project_id) {
  return read_rows<CharacterRow>(db,
                                 "SELECT id, payload FROM characters WHERE project_id = ?1 ORDER BY created_at ASC",
                                 project_id, [](db::RowReader& r) {
                                   CharacterRow row{r.text(0), {}};
                                   const std::string payload = r.text(1);
                                   if (!r.error()) {
                                     row.payload = parse_or_warn(payload, "[WARN] Corrupt character JSON payload")
                                                       .value_or(nlohmann::json::object());
                                   }
                                   return row;
                                 });
}

Result<std::vector<WorldRow>> read_worldbuilding(sqlite3* db, const std::string& project_id) {
  return read_rows<WorldRow>(
      db, "SELECT type, name, data FROM worldbuilding_items WHERE project_id = ?1 ORDER BY type, name", project_id,
      [](db::RowReader& r) {
        WorldRow row{r.text(0), r.text(1), {}};
        const std::string data = r.text(2);
        if (!r.error()) {
          row.data = parse_or_warn(data, "[WARN] Corrupt worldbuilding JSON data").value_or(nlohmann::json::object());
        }
        return row;
      });
}

Result<std::vector<ConsistencyRow>> read_consistency(sqlite3* db, const std::string& project_id) {
  return read_rows<ConsistencyRow>(
      db,
      "SELECT category, title, content, reference FROM consistency_items WHERE project_id = ?1 "
      "ORDER BY category, title",
      project_id, [](db::RowReader& r) {
        return ConsistencyRow{r.text(0), r.text(1), r.text(2), r.optional_text(3)};
      });
}

Result<std::vector<RelationshipRow>> read_relationships(sqlite3* db, const std::string& project_id) {
  return read_rows<RelationshipRow>(
      db,
      "SELECT character_id_1, character_id_2, type, description, dynamics, history FROM character_relationships "
      "WHERE project_id = ?1",
      project_id, [](db::RowReader& r) {
        return RelationshipRow{r.text(0),          r.text(1),          r.text(2),
                               r.optional_text(3), r.optional_text(4), r.optional_text(5)};
      });
}

Result<std::vector<TimelineRow>> read_timeline(sqlite3* db, const std::string& project_id) {
  return read_rows<TimelineRow>(
      db,
      "SELECT title, description, event_date, mode, sort_order FROM timeline_events WHERE project_id = ?1 "
      "ORDER BY sort_order ASC",
      project_id, [](db::RowReader& r) {
        return TimelineRow{r.text(0), r.optional_text(1), r.optional_text(2), r.text(3), r.i32(4)};
      });
}

Result<std::optional<CompassRow>> read_compass(sqlite3* db, const std::string& project_id) {
  auto rows = read_rows<CompassRow>(
      db, "SELECT theme, central_conflict, world_rules, character_goals FROM story_compass WHERE project_id = ?1",
      project_id, [](db::RowReader& r) {
        CompassRow row{r.optional_text(0), r.optional_text(1), {}, {}};
        const auto world_rules = r.optional_text(2);
        const auto character_goals = r.optional_text(3);
        if (!r.error()) {
          row.world_rules = parse_optional(world_rules, "[WARN] Corrupt compass world_rules JSON");
          row.character_goals = parse_optional(character_goals, "[WARN] Corrupt compass character_goals JSON");
        }
        return row;
      });
  if (!rows) return fail(rows.error());
  if (rows.value().empty()) return std::optional<CompassRow>();
  return std::optional<CompassRow>(std::move(rows.value().front()));
}

// Every binder node of the source as one flat list.
Result<std::vector<ChapterRow>> read_binder(sqlite3* db, const std::string& project_id) {
  return read_rows<ChapterRow>(
      db,
      "SELECT id, title, content, sort_order, node_type, parent_id, collapsed FROM chapters WHERE project_id = ?1 "
      "ORDER BY sort_order ASC",
      project_id, [](db::RowReader& r) {
        return ChapterRow{r.text(0), r.text(1),          r.optional_text(2), r.i32(3),
                          r.text(4), r.optional_text(5), r.boolean(6)};
      });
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
  const std::string statements[] = {
      with_now("UPDATE projects SET series_id = ?1, updated_at = ", " WHERE id = ?2"),
      with_now("UPDATE characters SET series_id = ?1, updated_at = ", " WHERE project_id = ?2 AND series_id IS NULL"),
      with_now("UPDATE worldbuilding_items SET series_id = ?1, updated_at = ",
               " WHERE project_id = ?2 AND series_id IS NULL"),
      with_now("UPDATE consistency_items SET series_id = ?1, updated_at = ",
               " WHERE project_id = ?2 AND series_id IS NULL"),
  };
  for (const std::string& sql : statements) {
    auto st = run(db, sql, [&](db::Statement& s) {
      s.bind_text(1, series_id);
      s.bind_text(2, source.id);
    });
    if (!st) return fail(st.error());
  }
  return series_id;
}

// What the clone reads of the source before it writes anything.
struct CloneSource {
  std::vector<CharacterRow> characters;
  std::vector<WorldRow> worldbuilding;
  std::vector<ConsistencyRow> consistency;
  std::vector<RelationshipRow> relationships;
  std::vector<TimelineRow> timeline;
  std::optional<CompassRow> compass;
  std::vector<ChapterRow> binder;
};

Status read_clone_source(sqlite3* db, const CloneProjectInput& in, CloneSource& out) {
  const std::string& id = in.source_id;
  const bool copy_bible = !in.shared_with_series;
  if (in.include_characters && copy_bible) {
    auto rows = read_characters(db, id);
    if (!rows) return fail(rows.error());
    out.characters = std::move(rows).value();
  }
  if (in.include_worldbuilding && copy_bible) {
    auto rows = read_worldbuilding(db, id);
    if (!rows) return fail(rows.error());
    out.worldbuilding = std::move(rows).value();
  }
  if (in.include_consistency && copy_bible) {
    auto rows = read_consistency(db, id);
    if (!rows) return fail(rows.error());
    out.consistency = std::move(rows).value();
  }
  if (in.include_relationships && in.include_characters && copy_bible) {
    auto rows = read_relationships(db, id);
    if (!rows) return fail(rows.error());
    out.relationships = std::move(rows).value();
  }
  if (in.include_timeline) {
    auto rows = read_timeline(db, id);
    if (!rows) return fail(rows.error());
    out.timeline = std::move(rows).value();
  }
  if (in.include_compass) {
    auto row = read_compass(db, id);
    if (!row) return fail(row.error());
    out.compass = std::move(row).value();
  }
  if (in.include_chapters) {
    auto rows = read_binder(db, id);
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

  auto new_id = new_uuid_v4();
  if (!new_id) return fail(new_id.error());
  const std::string project_id = new_id.value();
  const auto style = in.include_style ? json_text(source.style) : std::nullopt;
  const auto outline = in.include_outline ? json_text(source.outline) : std::nullopt;
  if (auto st = run(db,
                    "INSERT INTO projects (id, title, idea, style, outline, provider, ollama_model, author, publisher, "
                    "front_matter, acknowledgements, series_id) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                    [&](db::Statement& s) {
                      s.bind_text(1, project_id);
                      s.bind_text(2, in.title);
                      s.bind_optional_text(3, source.idea);
                      s.bind_optional_text(4, style);
                      s.bind_optional_text(5, outline);
                      s.bind_text(6, source.provider);
                      s.bind_optional_text(7, source.ollama_model);
                      s.bind_optional_text(8, source.author);
                      s.bind_optional_text(9, source.publisher);
                      s.bind_optional_text(10, source.front_matter);
                      s.bind_optional_text(11, source.acknowledgements);
                      s.bind_optional_text(12, series_id);
                    });
      !st) {
    return fail(st.error());
  }

  std::map<std::string, std::string> character_map;
  for (const CharacterRow& row : src.characters) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    auto st = run(db, "INSERT INTO characters (id, project_id, payload) VALUES (?1, ?2, ?3)", [&](db::Statement& s) {
      s.bind_text(1, id.value());
      s.bind_text(2, project_id);
      s.bind_text(3, db::stored_json_text(row.payload));
    });
    if (!st) return fail(st.error());
    character_map[row.id] = id.value();
    ++result.character_count;
  }

  for (const WorldRow& row : src.worldbuilding) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    auto st = run(db, "INSERT INTO worldbuilding_items (id, project_id, type, name, data) VALUES (?1, ?2, ?3, ?4, ?5)",
                  [&](db::Statement& s) {
                    s.bind_text(1, id.value());
                    s.bind_text(2, project_id);
                    s.bind_text(3, row.type);
                    s.bind_text(4, row.name);
                    s.bind_text(5, db::stored_json_text(row.data));
                  });
    if (!st) return fail(st.error());
    ++result.worldbuilding_count;
  }

  for (const ConsistencyRow& row : src.consistency) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    auto st = run(db,
                  "INSERT INTO consistency_items (id, project_id, category, title, content, reference) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                  [&](db::Statement& s) {
                    s.bind_text(1, id.value());
                    s.bind_text(2, project_id);
                    s.bind_text(3, row.category);
                    s.bind_text(4, row.title);
                    s.bind_text(5, row.content);
                    s.bind_optional_text(6, row.reference);
                  });
    if (!st) return fail(st.error());
    ++result.consistency_count;
  }

  for (const RelationshipRow& row : src.relationships) {
    // Only between two copied characters: a relationship with a character the source does not own
    // (one shared in from another book of its series) has no copy to name.
    const auto first = character_map.find(row.character_id_1);
    const auto second = character_map.find(row.character_id_2);
    if (first == character_map.end() || second == character_map.end()) continue;
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    // The table wants the smaller id first; std::string compares bytes, a prefix before the longer text,
    // as the database's own text comparison does.
    std::string low = first->second, high = second->second;
    if (high < low) std::swap(low, high);
    auto st = run(db,
                  "INSERT INTO character_relationships (id, project_id, character_id_1, character_id_2, type, "
                  "description, dynamics, history) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                  [&](db::Statement& s) {
                    s.bind_text(1, id.value());
                    s.bind_text(2, project_id);
                    s.bind_text(3, low);
                    s.bind_text(4, high);
                    s.bind_text(5, row.type);
                    s.bind_optional_text(6, row.description);
                    s.bind_optional_text(7, row.dynamics);
                    s.bind_optional_text(8, row.history);
                  });
    if (!st) return fail(st.error());
    ++result.relationship_count;
  }

  for (const TimelineRow& row : src.timeline) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    auto st = run(db,
                  "INSERT INTO timeline_events (id, project_id, title, description, event_date, mode, sort_order) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                  [&](db::Statement& s) {
                    s.bind_text(1, id.value());
                    s.bind_text(2, project_id);
                    s.bind_text(3, row.title);
                    s.bind_optional_text(4, row.description);
                    s.bind_optional_text(5, row.event_date);
                    s.bind_text(6, row.mode);
                    s.bind_int(7, row.sort_order);
                  });
    if (!st) return fail(st.error());
    ++result.timeline_count;
  }

  if (src.compass) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    const CompassRow& row = *src.compass;
    auto st = run(db,
                  "INSERT INTO story_compass (id, project_id, theme, central_conflict, world_rules, character_goals) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                  [&](db::Statement& s) {
                    s.bind_text(1, id.value());
                    s.bind_text(2, project_id);
                    s.bind_optional_text(3, row.theme);
                    s.bind_optional_text(4, row.central_conflict);
                    s.bind_optional_text(5, json_text(row.world_rules));
                    s.bind_optional_text(6, json_text(row.character_goals));
                  });
    if (!st) return fail(st.error());
  }

  // The binder in two passes: every node first at the top level (a parent may come after its child
  // in sort order, and a parent link must name an existing node), then the links through the map.
  std::map<std::string, std::string> chapter_map;
  for (const ChapterRow& row : src.binder) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    chapter_map[row.id] = id.value();
    auto st = run(db,
                  "INSERT INTO chapters (id, project_id, title, content, sort_order, node_type, collapsed) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                  [&](db::Statement& s) {
                    s.bind_text(1, id.value());
                    s.bind_text(2, project_id);
                    s.bind_text(3, row.title);
                    s.bind_optional_text(4, row.content);
                    s.bind_int(5, row.sort_order);
                    s.bind_text(6, row.node_type);
                    s.bind_int(7, row.collapsed ? 1 : 0);
                  });
    if (!st) return fail(st.error());
    ++result.chapter_count;
  }
  for (const ChapterRow& row : src.binder) {
    if (!row.parent_id) continue;
    const auto parent = chapter_map.find(*row.parent_id);
    if (parent == chapter_map.end()) continue;  // a parent outside the source's binder: stays top-level
    const auto self = chapter_map.find(row.id);
    if (self == chapter_map.end()) return fail("Missing chapter ID " + row.id + " in clone map");
    auto st = run(db, "UPDATE chapters SET parent_id = ?1 WHERE id = ?2", [&](db::Statement& s) {
      s.bind_text(1, parent->second);
      s.bind_text(2, self->second);
    });
    if (!st) return fail(st.error());
  }
  // The copied links repeat the source's, cycles included; the repair cuts them in the copy (and
  // anywhere else in the table) before anything is committed.
  if (auto repaired = db::repair_binder_parent_links(db); !repaired) return fail(repaired.error());

  return project_id;
}

}  // namespace

nlohmann::ordered_json to_json(const CloneProjectResult& r) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["project"] = to_json(r.project);
  out["characterCount"] = r.character_count;
  out["worldbuildingCount"] = r.worldbuilding_count;
  out["consistencyCount"] = r.consistency_count;
  out["relationshipCount"] = r.relationship_count;
  out["timelineCount"] = r.timeline_count;
  out["chapterCount"] = r.chapter_count;
  return out;
}

nlohmann::ordered_json to_json(const PopulateOutlineResult& r) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["characterCount"] = r.character_count;
  out["worldbuildingCount"] = r.worldbuilding_count;
  out["consistencyCount"] = r.consistency_count;
  return out;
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
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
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
    auto st = run(db, "INSERT INTO characters (id, project_id, payload) VALUES (?1, ?2, ?3)", [&](db::Statement& s) {
      s.bind_text(1, id.value());
      s.bind_text(2, project_id);
      s.bind_text(3, db::stored_json_text(payload));
    });
    if (!st) return fail(st.error());
    ++result.character_count;
  }

  for (const OutlineBatchWorldElement& w : input.world_elements) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    const nlohmann::json data = {{"description", w.description.value_or("")}};
    auto st = run(db, "INSERT INTO worldbuilding_items (id, project_id, type, name, data) VALUES (?1, ?2, ?3, ?4, ?5)",
                  [&](db::Statement& s) {
                    s.bind_text(1, id.value());
                    s.bind_text(2, project_id);
                    s.bind_text(3, w.type);
                    s.bind_text(4, w.name);
                    s.bind_text(5, db::stored_json_text(data));
                  });
    if (!st) return fail(st.error());
    ++result.worldbuilding_count;
  }

  for (const OutlineBatchConsistencyItem& c : input.consistency_items) {
    auto id = new_uuid_v4();
    if (!id) return fail(id.error());
    auto st = run(db,
                  "INSERT INTO consistency_items (id, project_id, category, title, content) "
                  "VALUES (?1, ?2, ?3, ?4, ?5)",
                  [&](db::Statement& s) {
                    s.bind_text(1, id.value());
                    s.bind_text(2, project_id);
                    s.bind_text(3, c.category);
                    s.bind_text(4, c.title);
                    s.bind_text(5, c.content);
                  });
    if (!st) return fail(st.error());
    ++result.consistency_count;
  }

  if (auto st = tx.value().commit(); !st) return fail(st.error());
  return result;
}

}  // namespace tallowind::models
