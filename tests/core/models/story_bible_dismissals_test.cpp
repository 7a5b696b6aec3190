// The project's list of dismissed consistency findings: a sorted set of trimmed keys, read, merged
// and written under one hold of the database lock.
#include <thread>

#include "models/consistency_item.h"
#include "story_bible_fixtures.h"

namespace tallowind::testing {
namespace {

class Dismissals : public StoryBibleTest {
 protected:
  void SetUp() override {
    StoryBibleTest::SetUp();
    project("p");
  }
};

TEST_F(Dismissals, AddThenRemoveTrimmedKeysAsASortedSet) {
  struct Case {
    const char* name;
    const char* stored;   // the column before the call, SQL text (NULL allowed)
    nlohmann::json args;  // add and remove
    nlohmann::json answer;
    const char* column;  // the column afterwards
  };
  const Case cases[] = {
      {"trimmed, blank skipped, duplicates once",
       "'[\"c\"]'",
       {{"add", {" b ", "a", "a", "   "}}},
       {"a", "b", "c"},
       R"(["a","b","c"])"},
      {"a key in both lists ends up absent",
       "'[\"c\"]'",
       {{"add", {"x", "c"}}, {"remove", {"c", " x"}}},
       nlohmann::json::array(),
       "[]"},
      {"removing an absent key is no error", "'[\"c\"]'", {{"remove", {"zz"}}}, {"c"}, R"(["c"])"},
      {"byte order, upper case first",
       "'[]'",
       {{"add", {"b", "B", "é", "a"}}},
       {"B", "a", "b", "é"},
       R"(["B","a","b","é"])"},
      {"neither list rewrites the stored list normalised",
       "'[\"z\",\"z\",\"a\"]'",
       nlohmann::json::object(),
       {"a", "z"},
       R"(["a","z"])"},
      {"stored keys are kept as they are",
       "'[\" padded \"]'",
       {{"add", {"padded"}}},
       {" padded ", "padded"},
       R"([" padded ","padded"])"},
      {"null lists are none", "'[\"k\"]'", {{"add", nullptr}, {"remove", nullptr}}, {"k"}, R"(["k"])"},
      {"NULL column reads as none", "NULL", {{"add", {"k"}}}, {"k"}, R"(["k"])"},
      {"corrupt column is replaced", "'not json'", {{"add", {"k"}}}, {"k"}, R"(["k"])"},
      {"a list of other things is corrupt too", "'[1,\"a\"]'", {{"add", {"k"}}}, {"k"}, R"(["k"])"},
  };
  for (const Case& c : cases) {
    sql(std::string("UPDATE projects SET consistency_dismissals = ") + c.stored +
        ", updated_at = '2000-01-01T00:00:00.000Z' WHERE id = 'p'");
    ::testing::internal::CaptureStderr();
    nlohmann::json args = c.args;
    args["projectId"] = "p";
    EXPECT_EQ(ok("update_consistency_dismissals", args), c.answer) << c.name;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stored("SELECT consistency_dismissals FROM projects WHERE id = 'p'"), c.column) << c.name;
    EXPECT_NE(stored("SELECT updated_at FROM projects WHERE id = 'p'"), "2000-01-01T00:00:00.000Z") << c.name;
    EXPECT_EQ(ok("get_consistency_dismissals", {{"projectId", "p"}}), c.answer) << c.name;
  }
  EXPECT_EQ(refused("update_consistency_dismissals", {{"projectId", "nope"}, {"add", {"k"}}}),
            "Query returned no rows");
}

TEST_F(Dismissals, ConcurrentChangesNeverLoseAKey) {
  constexpr int kPerThread = 40;
  auto adder = [&](const std::string& prefix) {
    for (int i = 0; i < kPerThread; ++i) {
      auto r = db->call(&models::consistency_dismissals_update, "p", std::vector<std::string>{prefix + std::to_string(i)},
                                                       std::nullopt);
      ASSERT_TRUE(r.ok()) << r.error();
    }
  };
  std::thread one(adder, "one-");
  std::thread two(adder, "two-");
  one.join();
  two.join();
  EXPECT_EQ(ok("get_consistency_dismissals", {{"projectId", "p"}}).size(), 2u * kPerThread);
}

}  // namespace
}  // namespace tallowind::testing
