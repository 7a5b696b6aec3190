#pragma once
// The application's preferences: the one row (id 1) of the settings table, read as the Settings
// record and changed field by field with UpdateSettings.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "common/json_writer.h"
#include "common/record_descriptor.h"
#include "common/result.h"

struct sqlite3;

namespace tallowind::db {
class Statement;
}

namespace tallowind::models {

// The settings row as the interface sees it; fields in the order of the JSON record.
struct Settings {
  std::string theme;
  std::string editor_font;
  std::int32_t editor_font_size = 0;
  std::int32_t autosave_interval_seconds = 0;
  std::string default_ai_provider;
  std::string ollama_url;
  std::string ollama_model;
  bool start_maximized = false;
  std::int32_t ui_font_size = 0;  // 0 = automatic
  std::int32_t daily_word_goal = 0;
  bool typewriter_mode = false;
  std::int32_t ai_timeout_seconds = 0;           // 0 = automatic
  std::optional<float> ai_temperature_override;  // none = the model profile's value applies
  std::optional<float> ai_top_p;
  bool onboarding_completed = false;
  std::string created_at;
  std::string updated_at;
};

// The input of update_settings: a field that is not given keeps the stored value. A sampling
// override given as 0 clears it.
struct UpdateSettings {
  std::optional<std::string> theme;
  std::optional<std::string> editor_font;
  std::optional<std::int32_t> editor_font_size;
  std::optional<std::int32_t> autosave_interval_seconds;
  std::optional<std::string> default_ai_provider;
  std::optional<std::string> ollama_url;
  std::optional<std::string> ollama_model;
  std::optional<bool> start_maximized;
  std::optional<std::int32_t> ui_font_size;
  std::optional<std::int32_t> daily_word_goal;
  std::optional<bool> typewriter_mode;
  std::optional<std::int32_t> ai_timeout_seconds;
  std::optional<float> ai_temperature_override;
  std::optional<float> ai_top_p;
  std::optional<bool> onboarding_completed;
};

// The record as compact JSON: every field in declared order under its camelCase name, the
// overrides in their shortest 32-bit form or null.
void write_json(JsonWriter& out, const Settings& settings);

// Maps a row of settings_get's select list; a value of the wrong kind fails the read.
Result<Settings> settings_from_row(const db::Statement& row);

// Reads the row with id 1; "Query returned no rows" when it is missing.
Result<Settings> settings_get(sqlite3* db);

// Merges the given fields over the stored row, writes all of them in one statement, moves
// updated_at and returns the row as stored afterwards.
Result<Settings> settings_update(sqlite3* db, const UpdateSettings& updates);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::UpdateSettings> {
  static constexpr std::string_view name = "UpdateSettings";
  static constexpr auto fields = std::make_tuple(
      field("theme", &models::UpdateSettings::theme), field("editorFont", &models::UpdateSettings::editor_font),
      field("editorFontSize", &models::UpdateSettings::editor_font_size),
      field("autosaveIntervalSeconds", &models::UpdateSettings::autosave_interval_seconds),
      field("defaultAiProvider", &models::UpdateSettings::default_ai_provider),
      field("ollamaUrl", &models::UpdateSettings::ollama_url),
      field("ollamaModel", &models::UpdateSettings::ollama_model),
      field("startMaximized", &models::UpdateSettings::start_maximized),
      field("uiFontSize", &models::UpdateSettings::ui_font_size),
      field("dailyWordGoal", &models::UpdateSettings::daily_word_goal),
      field("typewriterMode", &models::UpdateSettings::typewriter_mode),
      field("aiTimeoutSeconds", &models::UpdateSettings::ai_timeout_seconds),
      field("aiTemperatureOverride", &models::UpdateSettings::ai_temperature_override),
      field("aiTopP", &models::UpdateSettings::ai_top_p),
      field("onboardingCompleted", &models::UpdateSettings::onboarding_completed));
};

}  // namespace tallowind
