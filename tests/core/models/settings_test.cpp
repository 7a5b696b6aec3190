/*
 * Checks the settings record end to end. A new database answers fixed defaults in a fixed key
 * order. Updates merge only the fields given, and the answer equals a fresh read. Float overrides
 * are stored as widened reals and cleared by zero. A stored value of the wrong kind fails both
 * read and update with nothing written. Each test opens a database in a temporary folder, wraps it
 * in a DbState, and uses peek's second raw connection to inspect stored columns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "models/settings.h"
#include "common/float32.h"
#include "db/database.h"
#include "storage_fixtures.h"

namespace tallowind::models {
namespace {

using tallowind::testing::must_exec;
using tallowind::testing::one;
using tallowind::testing::TempFolder;

class SettingsTest : public ::testing::Test {
 protected:
  // Opens the database in the temporary folder and hands the connection to a DbState; a failed
  // open stops the test.
  void SetUp() override {
    auto opened = db::open_database(tmp.path());
    ASSERT_TRUE(opened.ok()) << opened.error();
    state = std::make_unique<db::DbState>(std::move(opened).value());
  }
  // A second connection to the same file, for looking at what was stored.
  db::Connection peek() { return tallowind::testing::raw_connection(tmp.path() / "tallowind.db"); }

  TempFolder tmp;
  std::unique_ptr<db::DbState> state;
};

// A new database answers every default. The dump checks values and key order at once, with the two
// timestamps spliced in.
TEST_F(SettingsTest, NewDatabaseAnswersTheDefaultsInDeclaredOrder) {
  auto s = state->call(&models::settings_get);
  ASSERT_TRUE(s.ok()) << s.error();
  nlohmann::ordered_json j = to_json(s.value());
  const std::string created = j["createdAt"], updated = j["updatedAt"];
  EXPECT_EQ(created, updated);
  EXPECT_EQ(created.size(), 24u) << created;  // 2024-05-01T12:34:56.789Z
  EXPECT_EQ(j.dump(),
            R"({"theme":"system","editorFont":"monospace","editorFontSize":16,"autosaveIntervalSeconds":30,)"
            R"("defaultAiProvider":"ollama","ollamaUrl":"http://localhost:11434","ollamaModel":"llama3.1:8b",)"
            R"("startMaximized":true,"uiFontSize":0,"dailyWordGoal":0,"typewriterMode":false,"aiTimeoutSeconds":0,)"
            R"("aiTemperatureOverride":null,"aiTopP":null,"onboardingCompleted":false,"createdAt":")" +
                created + R"(","updatedAt":")" + updated + R"("})");
}

// One update scenario: the steps run in order, changed lists the keys expected to differ from the
// defaults, and an optional SQL look at the stored row must give column_value.
struct UpdateCase {
  const char* name;
  std::vector<UpdateSettings> steps;           // applied one after another
  std::map<std::string, std::string> changed;  // JSON key -> the answer's value as JSON text
  std::string column_sql;                      // a look at the stored row, or empty
  std::string column_value;
};

void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.name; }

// Takes a plain function pointer; the captureless lambdas in the table convert to it.
UpdateSettings with(void (*set)(UpdateSettings&)) {
  UpdateSettings u;
  set(u);
  return u;
}

class SettingsUpdate : public SettingsTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(SettingsUpdate, MergesGivenFieldsAndKeepsTheRest) {
  const UpdateCase& c = GetParam();
  const nlohmann::ordered_json before = to_json(state->call(&models::settings_get).value());
  // The pause lets the final updatedAt compare strictly greater than the first read's.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // last starts as a read, so it always holds a value; each step must succeed before the next
  // runs.
  Result<Settings> last = state->call(&models::settings_get);
  for (const UpdateSettings& step : c.steps) {
    last = state->call(&models::settings_update, step);
    ASSERT_TRUE(last.ok()) << last.error();
  }
  const nlohmann::ordered_json after = to_json(last.value());
  for (const auto& [key, value] : before.items()) {
    if (key == "updatedAt") continue;
    const auto it = c.changed.find(key);
    EXPECT_EQ(after[key].dump(), it != c.changed.end() ? it->second : value.dump()) << key;
  }
  EXPECT_GT(after["updatedAt"].get<std::string>(), before["updatedAt"].get<std::string>());
  // The answer is the row as stored: reading again gives the same record.
  EXPECT_EQ(to_json(state->call(&models::settings_get).value()), after);
  if (!c.column_sql.empty()) {
    auto db = peek();
    // Reads through the second connection, so this sees what was written to the file, not only
    // what was answered.
    EXPECT_EQ(one(db.get(), c.column_sql), c.column_value);
  }
}

// every_plain_field shows values are kept as given, including a negative size, a padded URL and an
// empty model; booleans are stored as 0 or 1. A 0.7f override answers as 0.7 but is stored widened
// to 0.699999988079071. Zero or negative zero clears an override to NULL, while an unset field
// keeps it. A value narrowed to infinity is stored as an infinite real and answered as null.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsUpdate,
    ::testing::Values(
        UpdateCase{"empty_update_moves_only_updated_at", {UpdateSettings{}}, {}, "", ""},
        UpdateCase{"one_field", {with([](UpdateSettings& u) { u.ui_font_size = 18; })}, {{"uiFontSize", "18"}}, "", ""},
        UpdateCase{"every_plain_field",
                   {with([](UpdateSettings& u) {
                     // Sets every field except the two float overrides.
                     u.theme = "dark";
                     u.editor_font = "custom:My_Font.ttf";
                     u.editor_font_size = -3;
                     u.autosave_interval_seconds = 0;
                     u.default_ai_provider = "lmstudio";
                     u.ollama_url = " http://localhost:1234 ";
                     u.ollama_model = "";
                     u.start_maximized = false;
                     u.ui_font_size = 24;
                     u.daily_word_goal = 60000;
                     u.typewriter_mode = true;
                     u.ai_timeout_seconds = 300;
                     u.onboarding_completed = true;
                   })},
                   {{"theme", R"("dark")"},
                    {"editorFont", R"("custom:My_Font.ttf")"},
                    {"editorFontSize", "-3"},
                    {"autosaveIntervalSeconds", "0"},
                    {"defaultAiProvider", R"("lmstudio")"},
                    {"ollamaUrl", R"(" http://localhost:1234 ")"},
                    {"ollamaModel", R"("")"},
                    {"startMaximized", "false"},
                    {"uiFontSize", "24"},
                    {"dailyWordGoal", "60000"},
                    {"typewriterMode", "true"},
                    {"aiTimeoutSeconds", "300"},
                    {"onboardingCompleted", "true"}},
                   "SELECT start_maximized, typewriter_mode, onboarding_completed FROM settings",
                   "0|1|1"},
        UpdateCase{"override_written_shortest_and_stored_widened",
                   {with([](UpdateSettings& u) { u.ai_temperature_override = 0.7f; })},
                   {{"aiTemperatureOverride", "0.7"}},
                   "SELECT quote(ai_temperature_override) FROM settings",
                   "0.699999988079071"},
        UpdateCase{"whole_number_override_is_a_real",
                   {with([](UpdateSettings& u) { u.ai_top_p = 1.0f; })},
                   {{"aiTopP", "1.0"}},
                   "SELECT typeof(ai_top_p), ai_top_p FROM settings",
                   "real|1.0"},
        UpdateCase{"zero_clears_an_override",
                   {with([](UpdateSettings& u) { u.ai_temperature_override = 0.7f; }),
                    with([](UpdateSettings& u) { u.ai_temperature_override = 0.0f; })},
                   {},
                   "SELECT quote(ai_temperature_override) FROM settings",
                   "NULL"},
        UpdateCase{
            "negative_zero_clears_too",
            {with([](UpdateSettings& u) { u.ai_top_p = 0.9f; }), with([](UpdateSettings& u) { u.ai_top_p = -0.0f; })},
            {},
            "SELECT quote(ai_top_p) FROM settings",
            "NULL"},
        UpdateCase{"not_given_keeps_a_stored_override",
                   {with([](UpdateSettings& u) { u.ai_temperature_override = 0.7f; }),
                    with([](UpdateSettings& u) { u.ui_font_size = 12; })},
                   {{"aiTemperatureOverride", "0.7"}, {"uiFontSize", "12"}},
                   "",
                   ""},
        UpdateCase{"beyond_float_range_stored_infinite_answered_null",
                   {with([](UpdateSettings& u) { u.ai_temperature_override = narrow_to_f32(1e40); })},
                   {{"aiTemperatureOverride", "null"}},
                   "SELECT ai_temperature_override > 1e308 FROM settings",
                   "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case corrupts a fresh database's single settings row, then expects read and update to fail
// with the same error and the theme change never to reach the file.
TEST_F(SettingsTest, StoredValuesOfTheWrongKindFailTheReadAndWriteNothing) {
  struct Case {
    const char* name;
    const char* corrupt;
    const char* error;
  };
  const Case cases[] = {
      {"text in an integer column", "UPDATE settings SET editor_font_size = 'big'",
       "wrong type for column editor_font_size (index 2): found text"},
      {"integer beyond 32 bits", "UPDATE settings SET daily_word_goal = 3000000000",
       "integer 3000000000 out of range for column daily_word_goal (index 9)"},
      {"text in an override", "UPDATE settings SET ai_top_p = 'high'",
       "wrong type for column ai_top_p (index 13): found text"},
      {"missing row", "DELETE FROM settings", "Query returned no rows"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    auto opened = db::open_database(folder.path());
    ASSERT_TRUE(opened.ok());
    // The corruption is written on the raw connection before DbState takes it over.
    must_exec(opened.value().get(), c.corrupt);
    db::DbState db(std::move(opened).value());
    EXPECT_EQ(db.call(&models::settings_get).error(), c.error) << c.name;
    UpdateSettings u;
    u.theme = "dark";
    EXPECT_EQ(db.call(&models::settings_update, u).error(), c.error) << c.name;
    auto look = tallowind::testing::raw_connection(folder.path() / "tallowind.db");
    // Checked on a separate connection so the result reflects the file, not anything held by
    // DbState.
    EXPECT_EQ(one(look.get(), "SELECT count(*) FROM settings WHERE theme = 'dark'"), "0") << c.name;
  }
}

// Values beyond float range narrow to infinity of the same sign. Values at or just above the
// largest float that still round to it give max.
TEST(Float32, NarrowingFromDouble) {
  EXPECT_EQ(narrow_to_f32(1e40), std::numeric_limits<float>::infinity());
  EXPECT_EQ(narrow_to_f32(-1e40), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(narrow_to_f32(3.4028235e38), std::numeric_limits<float>::max());
  EXPECT_EQ(narrow_to_f32(3.40282356e38), std::numeric_limits<float>::max());  // above the largest, below the threshold
}

}  // namespace
}  // namespace tallowind::models
