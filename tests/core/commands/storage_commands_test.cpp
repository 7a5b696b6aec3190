// The storage commands as the page reaches them: through the core, by name, with JSON arguments.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app_state.h"
#include "bridge/core.h"
#include "db/database.h"
#include "command_fixture.h"

namespace tallowind::bridge {
namespace {

using tallowind::testing::one;
using tallowind::testing::TempFolder;

using StorageCommands = tallowind::testing::CommandTest;

// run sends a command name and a JSON body through the dispatcher, and the Reply says whether the
// answer is JSON, an error or raw bytes.
TEST_F(StorageCommands, SettingsThroughTheDispatcher) {
  const Reply got = run("get_settings");
  ASSERT_EQ(got.kind, Reply::Kind::json) << got.body;
  // rfind with position 0 is a starts-with test: the answer must begin with the default settings.
  EXPECT_EQ(got.body.rfind(R"({"theme":"system","editorFont":"monospace","editorFontSize":16,)", 0), 0u) << got.body;

  struct Case {
    const char* name;
    const char* body;
    const char* answer_has;  // a fragment of the answer, or of the error text
    bool ok;
    const char* column;  // quote() of ai_temperature_override afterwards
  };
  // The cases run in order on one settings row. 0.7 is kept as a float, so the answer writes it in
  // shortest form as 0.7, while the column holds the double nearest that float. Null or absent
  // keys leave the override alone, and zero clears it to NULL. In the array form the eighth
  // position sets startMaximized. A wrong type refuses the whole update: the "dark" theme sent
  // with the integer is never stored.
  const Case cases[] = {
      {"override written shortest", R"({"updates":{"aiTemperatureOverride":0.7}})", R"("aiTemperatureOverride":0.7,)",
       true, "0.699999988079071"},
      {"null keeps it", R"({"updates":{"aiTemperatureOverride":null}})", R"("aiTemperatureOverride":0.7,)", true,
       "0.699999988079071"},
      {"absent keeps it", R"({"updates":{"uiFontSize":18}})", R"("uiFontSize":18,)", true, "0.699999988079071"},
      {"array form by position",
       R"({"updates":[null,null,null,null,null,null,null,false,null,null,null,null,null,null,null]})",
       R"("startMaximized":false,)", true, "0.699999988079071"},
      {"zero clears it", R"({"updates":{"aiTemperatureOverride":0}})", R"("aiTemperatureOverride":null,)", true,
       "NULL"},
      {"integer for a boolean", R"({"updates":{"startMaximized":1,"theme":"dark"}})",
       "invalid args `updates` for command `update_settings`: invalid type: integer `1`, expected a boolean", false,
       "NULL"},
      {"fraction for an integer", R"({"updates":{"editorFontSize":14.5}})",
       "invalid args `updates` for command `update_settings`: invalid type: floating point `14.5`, expected i32", false,
       "NULL"},
      {"no updates at all", "{}",
       "invalid args `updates` for command `update_settings`: command update_settings missing required key updates",
       false, "NULL"},
  };
  for (const Case& c : cases) {
    const Reply r = run("update_settings", c.body);
    EXPECT_EQ(r.kind, c.ok ? Reply::Kind::json : Reply::Kind::error) << c.name << ": " << r.body;
    EXPECT_NE(r.body.find(c.answer_has), std::string::npos) << c.name << ": " << r.body;
    EXPECT_EQ(stored("SELECT quote(ai_temperature_override) FROM settings"), c.column) << c.name;
  }
  // The result of the whole sequence: the theme is still "system" because the refused update
  // stored nothing, 18 comes from the "absent keeps it" case, and 0 comes from the array form.
  EXPECT_EQ(stored("SELECT theme, ui_font_size, start_maximized FROM settings"), "system|18|0");
}

TEST_F(StorageCommands, FontsThroughTheDispatcher) {
  const auto source = tmp.path() / "My_Font-Bold.ttf";
  // The explicit length of 8 keeps the embedded NUL bytes, which a plain literal would cut off at
  // the first one.
  std::ofstream(source, std::ios::binary) << std::string("\0\1\0\0font", 8);

  // The answer is a family name made from the file name, with its underscore and hyphen turned
  // into spaces and the extension dropped.
  Reply r = run("import_font", nlohmann::json{{"sourcePath", source.string()}}.dump());
  EXPECT_EQ(r.body, R"("My Font Bold")");
  r = run("list_custom_fonts");
  EXPECT_EQ(r.body, R"([{"fileName":"My_Font-Bold.ttf","familyName":"My Font Bold"}])");
  r = run("get_custom_font_data", R"({"fileName":"My_Font-Bold.ttf"})");
  EXPECT_EQ(r.kind, Reply::Kind::bytes);
  EXPECT_EQ(r.body, std::string("\0\1\0\0font", 8));
  // A name that reaches outside the font folder is refused by name, before any file is read.
  r = run("get_custom_font_data", R"({"fileName":"../tallowind.db"})");
  EXPECT_EQ(r.kind, Reply::Kind::error);
  EXPECT_EQ(r.body, "Not a font file name");
  r = run("delete_custom_font", R"({"fileName":"My_Font-Bold.ttf"})");
  // A successful delete answers with the JSON null.
  EXPECT_EQ(r.body, "null");
  EXPECT_EQ(run("list_custom_fonts").body, "[]");
  r = run("import_font", R"({"sourcePath":"/no/such/font.ttf"})");
  EXPECT_EQ(r.kind, Reply::Kind::error);
  EXPECT_EQ(r.body, "Font file does not exist");
}

TEST_F(StorageCommands, PoisonedStateAnswersEveryDatabaseCommand) {
  // Throwing inside with_connection leaves the state poisoned. Every database command after this
  // answers with the poisoned-lock error instead of running.
  EXPECT_THROW(db->with_connection([](sqlite3*) -> Status { throw std::runtime_error("fault"); }), std::runtime_error);
  for (const auto& [name, body] :
       {std::pair{"get_settings", "{}"}, std::pair{"update_settings", R"({"updates":{}})"}}) {
    const Reply r = run(name, body);
    EXPECT_EQ(r.kind, Reply::Kind::error) << name;
    EXPECT_EQ(r.body, "poisoned lock: another task failed inside") << name;
  }
  // Font commands do not use the database.
  EXPECT_EQ(run("list_custom_fonts").body, "[]");
}

}  // namespace
}  // namespace tallowind::bridge
