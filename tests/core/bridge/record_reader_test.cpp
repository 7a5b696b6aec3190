// Reading input records from objects and arrays: field rules, the array form's lengths, the order
// in which the first failure is chosen, and the descriptions of refused values.

#include "bridge/record_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "models/ai_generation_log.h"
#include "models/chapter.h"
#include "models/chapter_snapshot.h"
#include "models/character.h"
#include "models/character_relationship.h"
#include "models/chat_message.h"
#include "models/consistency_item.h"
#include "models/export_history.h"
#include "models/project.h"
#include "models/project_batch.h"
#include "models/quick_idea.h"
#include "models/scene_note.h"
#include "models/settings.h"
#include "models/story_compass.h"
#include "models/theme.h"
#include "models/timeline_event.h"
#include "models/worldbuilding_item.h"
#include "bridge/value_text.h"

namespace tallowind::bridge {

// A record described outside the core's own records, with the one field type none of them uses.
struct Sampling {
  // Optional, so a missing topP leaves it empty.
  std::optional<float> top_p;
  float temperature = 0;
};

}  // namespace tallowind::bridge

// name is the struct name quoted in refusals such as "expected struct CreateQuickIdea". The fields
// tuple fixes the declared order, which sets the array form's slot positions and which missing
// field is reported first.
template <>
struct tallowind::RecordDescriptor<tallowind::bridge::Sampling> {
  static constexpr std::string_view name = "Sampling";
  // Keys are the camelCase names given here. A snake_case key such as project_id is treated as
  // unknown and ignored.
  static constexpr auto fields = std::make_tuple(field("topP", &bridge::Sampling::top_p),
                                                 field("temperature", &bridge::Sampling::temperature));
};

namespace tallowind::bridge {

namespace {

using nlohmann::json;

// Reads the text as record R: "ok" or the failure's text.
template <class R>
std::string outcome(const std::string& text) {
  // json::parse throws on text that is not JSON, so every input in these tables is valid JSON.
  const Result<R> r = read_record<R>(json::parse(text));
  return r ? "ok" : r.error();
}

// read is the outcome function for the record under test, so one table can mix record types.
struct Case {
  const char* name;
  std::function<std::string(const std::string&)> read;
  const char* input;
  const char* expected;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RecordRule : public ::testing::TestWithParam<Case> {};

TEST_P(RecordRule, ReadsOrRefusesWithItsText) { EXPECT_EQ(GetParam().read(GetParam().input), GetParam().expected); }

// Each alias fixes outcome to one record type so a table row can name it briefly.
const auto quick = outcome<models::CreateQuickIdea>;
const auto chapter = outcome<models::CreateChapter>;
const auto update_chapter = outcome<models::UpdateChapter>;
const auto character = outcome<models::CreateCharacter>;
const auto clone = outcome<models::CloneProjectInput>;
const auto outline = outcome<models::PopulateOutlineInput>;
const auto sampling = outcome<Sampling>;

// Object form rules. A value of the wrong type is reported before any missing field. Of two wrong
// values, the smaller key is reported (projectId before title). Missing fields are reported in
// declared order. For i32, 2.0 is refused as a float, 2147483648 (one above the maximum) is
// refused, and -2147483648 is read. A required JSON field accepts null but not absence. A
// defaulted boolean refuses null. Lists refuse maps and null, and their elements may mix object
// and array forms.
INSTANTIATE_TEST_SUITE_P(
    ObjectForm, RecordRule,
    ::testing::Values(
        Case{"empty_object_missing_required", quick, R"({})", "missing field `content`"},
        Case{"required_null", quick, R"({"content":null})", "invalid type: null, expected a string"},
        Case{"optional_null", quick, R"({"content":"c","projectId":null})", "ok"},
        Case{"snake_case_key_ignored", quick, R"({"content":"c","project_id":5})", "ok"},
        Case{"unknown_key_any_value", quick, R"({"content":"c","zzz":{"a":[1,2.5]}})", "ok"},
        Case{"update_empty_object", update_chapter, R"({})", "ok"},
        Case{"wrong_value_before_missing", chapter, R"({"sortOrder":"2"})", "invalid type: string \"2\", expected i32"},
        Case{"smallest_wrong_key_first", chapter, R"({"title":1,"projectId":2})",
             "invalid type: integer `2`, expected a string"},
        Case{"missing_in_declared_order", chapter, R"({})", "missing field `projectId`"},
        Case{"i32_whole_float", chapter, R"({"projectId":"p","title":"t","sortOrder":2.0})",
             "invalid type: floating point `2.0`, expected i32"},
        Case{"i32_above", chapter, R"({"projectId":"p","title":"t","sortOrder":2147483648})",
             "invalid value: integer `2147483648`, expected i32"},
        Case{"i32_min", chapter, R"({"projectId":"p","title":"t","sortOrder":-2147483648})", "ok"},
        Case{"json_required_null_is_value", character, R"({"projectId":"p","payload":null})", "ok"},
        Case{"json_required_absent", character, R"({"projectId":"p"})", "missing field `payload`"},
        Case{"both_absent_first_declared", character, R"({})", "missing field `projectId`"},
        Case{"defaulted_null_refused", clone,
             R"({"sourceId":"s","title":"t","includeOutline":true,"includeCharacters":true,"includeWorldbuilding":true,
                 "includeConsistency":true,"includeRelationships":true,"includeTimeline":true,"includeCompass":true,
                 "includeStyle":true,"includeChapters":true,"sharedWithSeries":null})",
             "invalid type: null, expected a boolean"},
        Case{"list_of_map", outline,
             R"({"projectId":"p","outline":{},"characters":{},"worldElements":[],"consistencyItems":[]})",
             "invalid type: map, expected a sequence"},
        Case{"list_null", outline,
             R"({"projectId":"p","outline":{},"characters":null,"worldElements":[],"consistencyItems":[]})",
             "invalid type: null, expected a sequence"},
        Case{"list_absent", outline, R"({"projectId":"p","outline":null,"worldElements":[],"consistencyItems":[]})",
             "missing field `characters`"},
        Case{"list_element_string", outline,
             R"({"projectId":"p","outline":{},"characters":["x"],"worldElements":[],"consistencyItems":[]})",
             "invalid type: string \"x\", expected struct OutlineBatchCharacter"},
        Case{
            "list_element_missing_field", outline,
            R"({"projectId":"p","outline":{},"characters":[{"name":"a"},["b",null,null,null,null,null,null,null],{"role":"r"}],"worldElements":[],"consistencyItems":[]})",
            "missing field `name`"},
        Case{"list_mixed_forms", outline,
             R"({"projectId":"p","outline":{},"characters":[{"name":"a"},["b",null,null,null,null,null,null,"w"]],
                 "worldElements":[["n","t",null]],"consistencyItems":[{"category":"c","title":"t","content":"x"}]})",
             "ok"},
        Case{"real_from_integer", sampling, R"({"temperature":1})", "ok"},
        Case{"real_refuses_string", sampling, R"({"temperature":"1"})", "invalid type: string \"1\", expected f32"},
        Case{"not_object_or_array", quick, R"("content")",
             "invalid type: string \"content\", expected struct CreateQuickIdea"},
        Case{"null_record", chapter, R"(null)", "invalid type: null, expected struct CreateChapter"}),
    [](const auto& info) { return std::string(info.param.name); });

// Array form: slots follow declared field order, and CreateQuickIdea has three. Too few or too
// many elements are refused, with different texts. Element types are checked before the length, so
// [null,5] reports the 5. CloneProjectInput takes 11 or 12 elements, because its last, defaulted
// field may be left out but not given as null.
INSTANTIATE_TEST_SUITE_P(
    ArrayForm, RecordRule,
    ::testing::Values(
        Case{"all_slots", quick, R"([null,"c",null])", "ok"},
        Case{"too_short", quick, R"(["a","b"])", "invalid length 2, expected struct CreateQuickIdea with 3 elements"},
        Case{"empty", quick, R"([])", "invalid length 0, expected struct CreateQuickIdea with 3 elements"},
        Case{"too_long", quick, R"([null,"c",null,1])", "invalid length 4, expected fewer elements in array"},
        Case{"wrong_element_before_length", quick, R"([null,5])", "invalid type: integer `5`, expected a string"},
        Case{"required_null_element", quick, R"([null,null,null])", "invalid type: null, expected a string"},
        Case{"clone_without_last", clone, R"(["s","t",true,true,true,true,true,true,true,true,true])", "ok"},
        Case{"clone_with_last", clone, R"(["s","t",true,true,true,true,true,true,true,true,true,true])", "ok"},
        Case{"clone_last_null", clone, R"(["s","t",true,true,true,true,true,true,true,true,true,null])",
             "invalid type: null, expected a boolean"},
        Case{"clone_too_long", clone, R"(["s","t",true,true,true,true,true,true,true,true,true,false,1])",
             "invalid length 13, expected fewer elements in array"},
        Case{"clone_too_short", clone, R"(["s","t",true,true,true,true,true,true,true,true])",
             "invalid length 10, expected struct CloneProjectInput with 12 elements"}),
    [](const auto& info) { return std::string(info.param.name); });

// In the 11-element array the eleventh slot (true) fills include_chapters, and the missing twelfth
// leaves shared_with_series false.
TEST(RecordValues, FieldsTakeTheValuesSent) {
  const auto clone_record = read_record<models::CloneProjectInput>(
      json::parse(R"(["s","t",true,false,true,false,true,false,true,false,true])"));
  ASSERT_TRUE(clone_record);
  EXPECT_FALSE(clone_record.value().shared_with_series);
  EXPECT_TRUE(clone_record.value().include_chapters);

  // An empty string counts as a given value and is kept, while null for the optional sceneRef
  // leaves it unset.
  const auto c = read_record<models::UpdateChapter>(json::parse(R"({"parentId":"","sceneRef":null,"collapsed":true})"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c.value().parent_id, std::optional<std::string>(""));
  EXPECT_FALSE(c.value().scene_ref.has_value());  // an optional JSON field: null is not given
  EXPECT_EQ(c.value().collapsed, std::optional<bool>(true));

  // A required JSON field given null is stored as a JSON null value.
  const auto ch = read_record<models::CreateCharacter>(json::parse(R"({"projectId":"p","payload":null})"));
  ASSERT_TRUE(ch);
  EXPECT_TRUE(ch.value().payload.is_null());

  // The integer 1 is accepted for a float field and becomes 1.0f.
  const auto s = read_record<Sampling>(json::parse(R"({"topP":1,"temperature":0.7})"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s.value().top_p, std::optional<float>(1.0f));
  EXPECT_EQ(s.value().temperature, 0.7f);

  // 1e40 is beyond the float range; it is read as infinity rather than refused.
  const auto big = read_record<Sampling>(json::parse(R"({"temperature":1e40})"));
  ASSERT_TRUE(big);
  EXPECT_TRUE(std::isinf(big.value().temperature));

  // An array-form list element fills fields by position: "b" fills the first field and "w" in the
  // eighth slot fills the last, while the null slots, role among them, stay empty.
  const auto batch = read_record<models::PopulateOutlineInput>(json::parse(
      R"({"projectId":"p","outline":null,"characters":[["b",null,null,null,null,null,null,"w"]],"worldElements":[],"consistencyItems":[]})"));
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch.value().characters.size(), 1u);
  EXPECT_EQ(batch.value().characters[0].weaknesses, std::optional<std::string>("w"));
  EXPECT_FALSE(batch.value().characters[0].role.has_value());
}

// With a repeated key, the later value is the one read.
TEST(RecordValues, RepeatedKeyKeepsTheLaterValue) {
  const auto r = read_record<models::CreateQuickIdea>(json::parse(R"({"content":"first","content":"second"})"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value().content, "second");
}

struct Description {
  const char* name;
  const char* value;
  const char* text;
};
void PrintTo(const Description& d, std::ostream* os) { *os << d.name; }

class ValueDescription : public ::testing::TestWithParam<Description> {};

// describe_value gives the text that follows "invalid type:" in refusals, such as integer `5` or
// map.
TEST_P(ValueDescription, NamesWhatWasMet) { EXPECT_EQ(describe_value(json::parse(GetParam().value)), GetParam().text); }

// Floats always show a fraction or a shortest form, so 5e0 becomes 5.0 and 0.1 stays 0.1. The
// largest unsigned 64-bit integer is printed in full. Strings are quoted with their escapes
// written out, arrays are "sequence" and objects are "map".
INSTANTIATE_TEST_SUITE_P(
    Values, ValueDescription,
    ::testing::Values(Description{"null", "null", "null"}, Description{"true", "true", "boolean `true`"},
                      Description{"false", "false", "boolean `false`"}, Description{"integer", "5", "integer `5`"},
                      Description{"negative", "-42", "integer `-42`"},
                      Description{"large", "18446744073709551615", "integer `18446744073709551615`"},
                      Description{"whole_float", "2.0", "floating point `2.0`"},
                      Description{"fraction", "1.5", "floating point `1.5`"},
                      Description{"shortest", "0.1", "floating point `0.1`"},
                      Description{"exponent_whole", "5e0", "floating point `5.0`"},
                      Description{"negative_float", "-0.25", "floating point `-0.25`"},
                      Description{"string", R"("a b")", R"(string "a b")"},
                      Description{"escapes", R"("q\"b\\n\nr\rt\t")", R"(string "q\"b\\n\nr\rt\t")"},
                      Description{"array", "[1]", "sequence"}, Description{"object", R"({"a":1})", "map"}),
    [](const auto& info) { return std::string(info.param.name); });

// f32_json writes a float in its shortest form, so 0.7f gives 0.7 and 1.0f keeps ".0". Infinity
// and NaN have no JSON number form and become null.
TEST(FloatOutput, ThirtyTwoBitFloatsInShortestForm) {
  EXPECT_EQ(f32_json(0.7f).dump(), "0.7");
  EXPECT_EQ(f32_json(1.0f).dump(), "1.0");
  EXPECT_EQ(f32_json(INFINITY).dump(), "null");
  EXPECT_EQ(f32_json(NAN).dump(), "null");
}

}  // namespace
}  // namespace tallowind::bridge
