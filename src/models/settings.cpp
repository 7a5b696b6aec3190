/*
 * Reads and writes the single settings row with id 1. settings_get prepares kSelect, steps it once
 * and maps the row with settings_from_row. settings_update reads that row, lays each given field
 * over the stored value, writes all fifteen columns in one kUpdate statement with a new
 * updated_at, then reads the row again. The two sampling overrides are nullable: merge_override
 * decides the new value, and bind_override binds it as a double or NULL.
 */
#include "models/settings.h"

#include <sqlite3.h>

#include <string_view>

#include "common/float32.h"
#include "db/row_reader.h"
#include "db/statement.h"

namespace tallowind::models {

namespace {

// Seventeen columns, in the order of settings_from_row's positions 0 to 16.
constexpr std::string_view kSelect =
    "SELECT theme, editor_font, editor_font_size, autosave_interval_seconds, default_ai_provider, ollama_url, "
    "ollama_model, start_maximized, ui_font_size, daily_word_goal, typewriter_mode, ai_timeout_seconds, "
    "ai_temperature_override, ai_top_p, onboarding_completed, created_at, updated_at FROM settings WHERE id = 1";

// Parameters ?1 to ?15 follow the field order of Settings. updated_at is set in SQL, so the caller
// never supplies it.
constexpr std::string_view kUpdate =
    "UPDATE settings SET theme = ?1, editor_font = ?2, editor_font_size = ?3, autosave_interval_seconds = ?4, "
    "default_ai_provider = ?5, ollama_url = ?6, ollama_model = ?7, start_maximized = ?8, ui_font_size = ?9, "
    "daily_word_goal = ?10, typewriter_mode = ?11, ai_timeout_seconds = ?12, ai_temperature_override = ?13, "
    "ai_top_p = ?14, onboarding_completed = ?15, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = 1";

// The float is widened to double before binding. For example, 0.7f binds as about 0.699999988, not
// 0.7.
void bind_override(db::Statement& stmt, int index, std::optional<float> value) {
  if (value) {
    stmt.bind_double(index, static_cast<double>(*value));
  } else {
    stmt.bind_null(index);
  }
}

// A given override of 0 clears it; another given number replaces it; not given keeps it.
std::optional<float> merge_override(std::optional<float> stored, std::optional<float> given) {
  if (!given) return stored;
  // The comparison is exact, and -0.0f also equals 0.0f. With a stored 0.8: given 0 gives nullopt
  // (NULL), given 0.5 gives 0.5, and not given keeps 0.8.
  if (*given == 0.0f) return std::nullopt;
  return given;
}

}  // namespace

void write_json(JsonWriter& out, const Settings& s) {
  out.begin_object();
  out.field("theme", s.theme);
  out.field("editorFont", s.editor_font);
  out.field("editorFontSize", s.editor_font_size);
  out.field("autosaveIntervalSeconds", s.autosave_interval_seconds);
  out.field("defaultAiProvider", s.default_ai_provider);
  out.field("ollamaUrl", s.ollama_url);
  out.field("ollamaModel", s.ollama_model);
  out.field("startMaximized", s.start_maximized);
  out.field("uiFontSize", s.ui_font_size);
  out.field("dailyWordGoal", s.daily_word_goal);
  out.field("typewriterMode", s.typewriter_mode);
  out.field("aiTimeoutSeconds", s.ai_timeout_seconds);
  out.field("aiTemperatureOverride", s.ai_temperature_override);
  out.field("aiTopP", s.ai_top_p);
  out.field("onboardingCompleted", s.onboarding_completed);
  out.field("createdAt", s.created_at);
  out.field("updatedAt", s.updated_at);
  out.end_object();
}

// Flags are stored as integers, and any nonzero value reads as true. The overrides come from f32
// as optionals, so a NULL column means no override.
Result<Settings> settings_from_row(const db::Statement& row) {
  db::RowReader r(row);
  Settings s;
  s.theme = r.text(0);
  s.editor_font = r.text(1);
  s.editor_font_size = r.i32(2);
  s.autosave_interval_seconds = r.i32(3);
  s.default_ai_provider = r.text(4);
  s.ollama_url = r.text(5);
  s.ollama_model = r.text(6);
  s.start_maximized = r.i32(7) != 0;
  s.ui_font_size = r.i32(8);
  s.daily_word_goal = r.i32(9);
  s.typewriter_mode = r.i32(10) != 0;
  s.ai_timeout_seconds = r.i32(11);
  s.ai_temperature_override = r.f32(12);
  s.ai_top_p = r.f32(13);
  s.onboarding_completed = r.i32(14) != 0;
  s.created_at = r.text(15);
  s.updated_at = r.text(16);
  if (r.error()) return *r.error();
  return s;
}

Result<Settings> settings_get(sqlite3* db) {
  auto stmt = db::Statement::prepare(db, kSelect);
  if (!stmt) return fail(stmt.error());
  // step returns whether a row is available; false means the table has no row with id 1.
  auto row = stmt.value().step();
  if (!row) return fail(row.error());
  if (!row.value()) return fail("Query returned no rows");
  // The statement is still on the first row, which the mapper reads.
  return settings_from_row(stmt.value());
}

Result<Settings> settings_update(sqlite3* db, const UpdateSettings& u) {
  // A missing row fails here; update never inserts one.
  auto stored = settings_get(db);
  if (!stored) return stored;
  const Settings& s = stored.value();

  auto stmt = db::Statement::prepare(db, kUpdate);
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, u.theme.value_or(s.theme));
  w.bind_text(2, u.editor_font.value_or(s.editor_font));
  w.bind_int(3, u.editor_font_size.value_or(s.editor_font_size));
  w.bind_int(4, u.autosave_interval_seconds.value_or(s.autosave_interval_seconds));
  w.bind_text(5, u.default_ai_provider.value_or(s.default_ai_provider));
  w.bind_text(6, u.ollama_url.value_or(s.ollama_url));
  w.bind_text(7, u.ollama_model.value_or(s.ollama_model));
  w.bind_int(8, u.start_maximized.value_or(s.start_maximized) ? 1 : 0);
  w.bind_int(9, u.ui_font_size.value_or(s.ui_font_size));
  w.bind_int(10, u.daily_word_goal.value_or(s.daily_word_goal));
  w.bind_int(11, u.typewriter_mode.value_or(s.typewriter_mode) ? 1 : 0);
  w.bind_int(12, u.ai_timeout_seconds.value_or(s.ai_timeout_seconds));
  // Overrides are not bound with value_or like the rest, because a given 0 has to become NULL.
  bind_override(w, 13, merge_override(s.ai_temperature_override, u.ai_temperature_override));
  bind_override(w, 14, merge_override(s.ai_top_p, u.ai_top_p));
  w.bind_int(15, u.onboarding_completed.value_or(s.onboarding_completed) ? 1 : 0);
  if (auto st = w.run(); !st) return fail(st.error());
  // Re-reads so the caller sees the stored updated_at and the values as they were saved.
  return settings_get(db);
}

}  // namespace tallowind::models
