// Chapter snapshots and the core's word count. The counts come from the fixture the interface's
// tests read too (tests/fixtures/word-count.json), so both sides count alike.
#include "models/chapter_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "manuscript_fixtures.h"

namespace tallowind::testing {
namespace {

using nlohmann::json;

json word_count_fixture() {
  // TALLOWIND_FIXTURES names the shared fixture folder; binary mode reads the file's bytes as
  // stored.
  std::ifstream in(std::filesystem::path(TALLOWIND_FIXTURES) / "word-count.json", std::ios::binary);
  return json::parse(in);
}

TEST(WordCount, CountsTheSharedFixture) {
  const json fixture = word_count_fixture();
  // Guards against an empty case list, which would let the loop pass without checking anything.
  ASSERT_GT(fixture["cases"].size(), 0u);
  for (const json& c : fixture["cases"]) {
    // "core" overrides the count where the two sides differ by design; "interface" is the other side's.
    const int expected = c.contains("core") ? c["core"].get<int>() : c["words"].get<int>();
    EXPECT_EQ(models::count_words(c["text"].get<std::string>()), expected) << c["name"];
  }
}

TEST(WordCount, CjkToSpacesReplacesLettersAndPunctuationOnly) {
  const struct {
    const char* name;
    std::string text;
    std::string spaced;
  } cases[] = {
      {"letters", "Hello世界", "Hello  "},
      {"punctuation", "「こんにちは」。", "        "},
      {"full-width latin and hangul stay", "ＡＢ 한국", "ＡＢ 한국"},
      {"above the basic plane stays", "a😀b", "a😀b"},
      {"bytes that are not UTF-8 stay", "a\xff\xe3\x81", "a\xff\xe3\x81"},
  };
  for (const auto& c : cases) EXPECT_EQ(models::cjk_to_spaces(c.text), c.spaced) << c.name;
  // An invalid byte is part of a word, never a separator.
  EXPECT_EQ(models::count_words("a\xff"
                                "b c"),
            2);
}

class Snapshots : public ManuscriptDb {};

TEST_F(Snapshots, CreateCountsTheGivenTextAndTheCountStaysFrozen) {
  exec("UPDATE chapters SET content = 'one two three four' WHERE id = '" + id["C"] + "'");
  // The stored content has four words, but the count of 3 comes from the text given to the call.
  bridge::Reply r =
      call("create_chapter_snapshot", {{"input", {{"chapterId", id["C"]}, {"content", "Hello世界"}, {"label", "x"}}}});
  ASSERT_EQ(r.kind, bridge::Reply::Kind::json) << r.body;
  const auto made = nlohmann::ordered_json::parse(r.body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : made.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "chapterId", "content", "wordCount", "label", "createdAt"}));
  EXPECT_EQ(made["wordCount"], 3);
  EXPECT_EQ(made["label"], "x");

  // Changing the chapter afterwards leaves the snapshot equal to what creation returned, word
  // count included.
  call("update_chapter", {{"id", id["C"]}, {"input", {{"content", "changed"}}}});
  r = call("get_chapter_snapshot", {{"id", made["id"]}});
  EXPECT_EQ(nlohmann::ordered_json::parse(r.body), made);

  r = call("create_chapter_snapshot", {{"input", {{"chapterId", id["C"]}, {"content", ""}}}});
  // Empty content counts 0 words, and a label left out is stored as null.
  EXPECT_NE(r.body.find(R"("wordCount":0,"label":null,)"), std::string::npos) << r.body;
}

TEST_F(Snapshots, ListIsNewestFirstWithEqualTimesInInsertionOrder) {
  for (const char* text : {"first", "second", "third"}) {
    ASSERT_EQ(call("create_chapter_snapshot", {{"input", {{"chapterId", id["S1"]}, {"content", text}}}}).kind,
              bridge::Reply::Kind::json);
  }
  call("create_chapter_snapshot", {{"input", {{"chapterId", id["S2"]}, {"content", "elsewhere"}}}});
  const auto contents = [&] {
    std::vector<std::string> out;
    for (const json& s : json::parse(call("list_chapter_snapshots", {{"chapterId", id["S1"]}}).body)) {
      out.push_back(s["content"]);
    }
    return out;
  };
  // The first snapshot gets the earlier time and the other two share a later one; with equal
  // times, third comes before second.
  exec("UPDATE chapter_snapshots SET created_at = '2026-01-01T00:00:00.000Z' WHERE content = 'first'");
  exec("UPDATE chapter_snapshots SET created_at = '2026-01-02T00:00:00.000Z' WHERE content != 'first'");
  EXPECT_EQ(contents(), (std::vector<std::string>{"third", "second", "first"}));
  // An unknown chapter lists as an empty array; S2's snapshot never appears in S1's list.
  EXPECT_EQ(call("list_chapter_snapshots", {{"chapterId", "nope"}}).body, "[]");
}

TEST_F(Snapshots, RefusalsAndDeletes) {
  EXPECT_EQ(call("get_chapter_snapshot", {{"id", "nope"}}).body, "Query returned no rows");
  EXPECT_EQ(call("create_chapter_snapshot", {{"input", {{"chapterId", "nope"}, {"content", "x"}}}}).body,
            "FOREIGN KEY constraint failed");
  EXPECT_EQ(call("create_chapter_snapshot", {{"input", {{"chapterId", id["C"]}}}}).body,
            "invalid args `input` for command `create_chapter_snapshot`: missing field `content`");
  EXPECT_EQ(call("create_chapter_snapshot", {{"input", json::array({id["C"]})}}).body,
            "invalid args `input` for command `create_chapter_snapshot`: invalid length 1, expected struct "
            "CreateChapterSnapshot with 3 elements");

  const json made =
      json::parse(call("create_chapter_snapshot", {{"input", {{"chapterId", id["C"]}, {"content", "x"}}}}).body);
  EXPECT_EQ(call("delete_chapter_snapshot", {{"id", made["id"]}}).body, "null");
  // Deleting an id that is already gone still answers success.
  EXPECT_EQ(call("delete_chapter_snapshot", {{"id", made["id"]}}).body, "null");
  EXPECT_EQ(q("SELECT count(*) FROM chapter_snapshots"), "0");
}

}  // namespace
}  // namespace tallowind::testing
