// The JSON writer must give the very bytes the earlier answers had: nlohmann's compact dump of an
// ordered tree with invalid UTF-8 replaced. Every case is written both ways and compared.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

#include "common/float32.h"
#include "common/json_writer.h"
#include "models/chapter.h"
#include "models/project.h"
#include "models/settings.h"

namespace tallowind {
namespace {

// A compact dump with ensure_ascii off and the replace error handler, so invalid UTF-8 becomes
// replacement characters instead of throwing. This is the reference every writer output must match
// byte for byte.
std::string tree_dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Every ASCII byte from NUL up, so every control character takes the escape path.
std::string all_bytes_below_0x80() {
  std::string s;
  for (int c = 0; c < 0x80; ++c) s += static_cast<char>(c);
  return s;
}

TEST(JsonWriter, StringsAreEscapedAndRepairedAsTheTreeDumpDoes) {
  // The explicit length of 12 keeps the NUL inside the text. The last entry is a long text with
  // controls and a bad byte at its end, so escaping and repair are checked past a long run of
  // plain bytes.
  const std::string cases[] = {
      "",
      "plain words",
      all_bytes_below_0x80(),
      "quote \" backslash \\ slash / tab \t newline \n return \r",
      std::string("nul \0 inside", 12),
      "\x7f delete and \x1f unit separator",
      "é ü ß — “quotes” 𝄞 emoji 😀",
      "\xEF\xBB\xBF byte order mark",
      "\xFF lone high byte",
      "cut at the end \xE2\x82",
      "cut in the middle \xE2\x82 then text",
      "overlong \xC0\xAF and \xE0\x80\xAF",
      "surrogate \xED\xA0\x80 half",
      "past the range \xF4\x90\x80\x80",
      "\x80\x80 stray continuation bytes",
      "mixed \xC3\xA9\xFF\xC3 end",
      "\xF0\x9F\x98",
      std::string(70'000, 'a') + "\n" + std::string(3, '\x01') + "\xFE",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(json_text(text), tree_dump(nlohmann::ordered_json(text))) << "text: " << text;
  }
}

TEST(JsonWriter, RandomBytesGiveTheTreeDumpsBytes) {
  // The fixed seed makes the 20,000 texts the same on every run, so a reported case number can be
  // replayed.
  std::mt19937 rng(7);
  // Bytes weighted toward the troublesome ranges: controls, UTF-8 lead and continuation bytes.
  const std::string alphabet = std::string("a\"\\\x01\x1f\x7f") + "\xC2\xC3\xE0\xE2\xED\xEF\xF0\xF4\xF5\x80\x82\xA0\xBF\xFF";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  // Lengths start at 0, so the empty text is among the random cases too.
  std::uniform_int_distribution<int> length(0, 24);
  for (int i = 0; i < 20'000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    // ASSERT stops at the first mismatch, which reports a single case instead of thousands.
    ASSERT_EQ(json_text(text), tree_dump(nlohmann::ordered_json(text))) << "case " << i;
  }
}

TEST(JsonWriter, NumbersNullsAndStoredJsonAsTheTree) {
  struct Case {
    const char* name;
    std::string written;
    nlohmann::ordered_json tree;
  };
  // Parsed into nlohmann::json, which keeps object keys sorted, so "a" comes before "z".
  // Converting to ordered_json carries that sorted order into the expected tree.
  const nlohmann::json stored = nlohmann::json::parse(R"({"z":[1,2.5,"\u0001"],"a":{"b":null},"m":"\u00e9"})");
  // Infinity, NaN and nullopt are all expected as null. The "int64 and unsigned" case joins two
  // outputs, which form no single JSON value, so its expected bytes are given directly as a
  // string.
  const Case cases[] = {
      {"int32 extremes",
       json_text(std::vector<std::optional<std::int32_t>>{std::numeric_limits<std::int32_t>::min(), 0,
                                                          std::numeric_limits<std::int32_t>::max(), std::nullopt}),
       nlohmann::ordered_json::array({std::numeric_limits<std::int32_t>::min(), 0,
                                      std::numeric_limits<std::int32_t>::max(), nullptr})},
      {"int64 and unsigned",
       json_text(std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min(), -1}) +
           json_text(std::numeric_limits<std::uint64_t>::max()),
       std::string(R"([-9223372036854775808,-1]18446744073709551615)")},
      {"floats in shortest form",
       json_text(std::vector<std::optional<float>>{0.7f, 1.0f, 0.1f, 1e-7f, 3.4e38f, -0.0f,
                                                   std::numeric_limits<float>::infinity(),
                                                   std::numeric_limits<float>::quiet_NaN(), std::nullopt}),
       nlohmann::ordered_json::array({f32_json(0.7f), f32_json(1.0f), f32_json(0.1f), f32_json(1e-7f),
                                      f32_json(3.4e38f), f32_json(-0.0f), nullptr, nullptr, nullptr})},
      {"stored JSON keeps its sorted keys", json_text(std::optional<nlohmann::json>(stored)),
       nlohmann::ordered_json(stored)},
      {"lists of texts", json_text(std::vector<std::string>{"a", "", "\xFF"}),
       nlohmann::ordered_json::array({"a", "", "\xFF"})},
  };
  for (const Case& c : cases) {
    // A string tree is taken as the literal expected bytes rather than dumped, since dumping it
    // would add quotes.
    const std::string expected = c.tree.is_string() ? c.tree.get<std::string>() : tree_dump(c.tree);
    EXPECT_EQ(c.written, expected) << c.name;
  }
}

// The records' trees as they were built before the writer, field by field.
nlohmann::ordered_json chapter_tree(const models::Chapter& c) {
  auto text_or_null = [](const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  // ordered_json keeps insertion order, so the order of these assignments fixes the key order that
  // the writer must reproduce.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = c.id;
  out["projectId"] = c.project_id;
  out["title"] = c.title;
  out["content"] = text_or_null(c.content);
  out["sceneRef"] = c.scene_ref ? nlohmann::ordered_json(*c.scene_ref) : nlohmann::ordered_json(nullptr);
  out["sortOrder"] = c.sort_order;
  out["nodeType"] = c.node_type;
  out["parentId"] = text_or_null(c.parent_id);
  out["collapsed"] = c.collapsed;
  out["outlineActId"] = text_or_null(c.outline_act_id);
  out["outlineSceneId"] = text_or_null(c.outline_scene_id);
  out["createdAt"] = c.created_at;
  out["updatedAt"] = c.updated_at;
  return out;
}

// The two optional floats go through f32_json when present and become null otherwise, as the
// writer must do too.
nlohmann::ordered_json settings_tree(const models::Settings& s) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["theme"] = s.theme;
  out["editorFont"] = s.editor_font;
  out["editorFontSize"] = s.editor_font_size;
  out["autosaveIntervalSeconds"] = s.autosave_interval_seconds;
  out["defaultAiProvider"] = s.default_ai_provider;
  out["ollamaUrl"] = s.ollama_url;
  out["ollamaModel"] = s.ollama_model;
  out["startMaximized"] = s.start_maximized;
  out["uiFontSize"] = s.ui_font_size;
  out["dailyWordGoal"] = s.daily_word_goal;
  out["typewriterMode"] = s.typewriter_mode;
  out["aiTimeoutSeconds"] = s.ai_timeout_seconds;
  out["aiTemperatureOverride"] = s.ai_temperature_override ? f32_json(*s.ai_temperature_override) : nullptr;
  out["aiTopP"] = s.ai_top_p ? f32_json(*s.ai_top_p) : nullptr;
  out["onboardingCompleted"] = s.onboarding_completed;
  out["createdAt"] = s.created_at;
  out["updatedAt"] = s.updated_at;
  return out;
}

nlohmann::ordered_json project_tree(const models::Project& p) {
  auto text_or_null = [](const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  auto json_or_null = [](const std::optional<nlohmann::json>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = p.id;
  out["title"] = p.title;
  out["idea"] = text_or_null(p.idea);
  out["style"] = json_or_null(p.style);
  out["outline"] = json_or_null(p.outline);
  out["provider"] = p.provider;
  out["ollamaModel"] = text_or_null(p.ollama_model);
  out["milestones"] = json_or_null(p.milestones);
  out["author"] = text_or_null(p.author);
  out["publisher"] = text_or_null(p.publisher);
  out["frontMatter"] = text_or_null(p.front_matter);
  out["acknowledgements"] = text_or_null(p.acknowledgements);
  out["deletedAt"] = text_or_null(p.deleted_at);
  out["selectedCharacterId"] = text_or_null(p.selected_character_id);
  out["consistencyDismissals"] = p.consistency_dismissals;
  out["seriesId"] = text_or_null(p.series_id);
  out["createdAt"] = p.created_at;
  out["updatedAt"] = p.updated_at;
  return out;
}

// The full chapter puts invalid bytes, controls, a 200,000-byte content, the smallest int32 and an
// empty but present parent_id through every field. The empty one leaves every optional unset.
TEST(JsonWriter, RecordsGiveTheBytesOfTheirEarlierTrees) {
  models::Chapter full;
  full.id = "c\xFF";
  full.project_id = "p";
  full.title = "Ch\x01" "apter \"one\"\n";
  full.content = std::string(200'000, 'x') + "\xE2\x82 \t\xED\xA0\x80";
  full.scene_ref = nlohmann::json::parse(R"({"sceneId":"s","actId":"a","n":1.5e-7,"u":"\u0000"})");
  full.sort_order = std::numeric_limits<std::int32_t>::min();
  full.node_type = "SCENE";
  full.parent_id = "";
  full.collapsed = true;
  full.outline_act_id = "act";
  full.created_at = "2026-01-01T00:00:00.000Z";
  full.updated_at = "\x7f";
  models::Chapter empty;  // every optional none, every text empty
  for (const models::Chapter& c : {full, empty}) {
    EXPECT_EQ(json_text(c), tree_dump(chapter_tree(c)));
  }
  // Lists must match the array dump element for element, and the same record may appear more than
  // once.
  EXPECT_EQ(json_text(std::vector<models::Chapter>{full, empty, full}),
            tree_dump(nlohmann::ordered_json::array({chapter_tree(full), chapter_tree(empty), chapter_tree(full)})));
  // An empty list writes "[]" and an absent record writes "null".
  EXPECT_EQ(json_text(std::vector<models::Chapter>{}), "[]");
  EXPECT_EQ(json_text(std::optional<models::Chapter>()), "null");

  models::Settings s;
  s.theme = "dark\xC0";
  s.ai_temperature_override = 0.7f;
  s.ai_top_p = 0.95f;
  EXPECT_EQ(json_text(s), tree_dump(settings_tree(s)));
  // A NaN override and an absent top_p must come out the same through both paths.
  s.ai_temperature_override = std::numeric_limits<float>::quiet_NaN();
  s.ai_top_p.reset();
  EXPECT_EQ(json_text(s), tree_dump(settings_tree(s)));

  models::Project p;
  p.id = "p";
  p.title = "T\xF5";
  // The keys come back sorted from the parse, so "a" is written before "b".
  p.style = nlohmann::json::parse(R"({"b":[true,null],"a":"\u001f"})");
  p.milestones = nlohmann::json::array();
  p.consistency_dismissals = {"x", "\xC3"};
  EXPECT_EQ(json_text(p), tree_dump(project_tree(p)));
}

}  // namespace
}  // namespace tallowind
