// The chat message and AI log commands as the page reaches them: by name, with JSON arguments,
// against a real database file in a temporary folder.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "app/app_state.h"
#include "bridge/core.h"
#include "db/database.h"
#include "command_fixture.h"

namespace tallowind::bridge {
namespace {

// Answers keep their declared key order.
using json = nlohmann::ordered_json;
using tallowind::testing::one;
using tallowind::testing::TempFolder;

// Before every test, two projects, p1 and p2, are seeded for the messages and logs to refer to.
class ChatCommands : public tallowind::testing::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    sql("INSERT INTO projects (id, title) VALUES ('p1', 'Moon'), ('p2', 'Tide')");
  }
  // Runs SQL on a connection of its own with foreign keys switched on, so direct writes obey the
  // same constraints the commands meet; it returns the first row.
  std::string sql(const std::string& text) {
    auto look = tallowind::testing::raw_connection(tmp.path() / "tallowind.db");
    tallowind::testing::must_exec(look.get(), "PRAGMA foreign_keys=ON");
    return one(look.get(), text);
  }
  // Rows written in the same millisecond have no defined order; keep the steps apart.
  static void next_millisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

};

TEST_F(ChatCommands, MessagesAreStoredListedAndClearedPerProject) {
  // The answer echoes the stored message; ok<json> keeps its keys in the order the core wrote
  // them.
  const json first = ok<json>("create_chat_message", {{"input", {{"projectId", "p1"}, {"role", "user"}, {"content", "Hi"}}}});
  // The new id must be a lowercase version-4 UUID.
  EXPECT_TRUE(std::regex_match(first["id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  std::vector<std::string> keys;
  for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "projectId", "role", "content", "modelUsed", "createdAt"}));
  // modelUsed comes back as null when the input leaves it out; createdAt is UTC with exactly three
  // decimal places of seconds.
  EXPECT_TRUE(first["modelUsed"].is_null());
  EXPECT_TRUE(
      std::regex_match(first["createdAt"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));

  next_millisecond();
  ok<json>("create_chat_message",
     {{"input", {{"projectId", "p1"}, {"role", "assistant"}, {"content", "Hello"}, {"modelUsed", "llama3.1:8b"}}}});
  next_millisecond();
  ok<json>("create_chat_message", {{"input", {{"projectId", "p2"}, {"role", "system"}, {"content", "Other"}}}});

  // Messages are listed oldest first, and the first one equals the answer of its own create. A
  // project with no messages, known or not, gives an empty array, not an error.
  const json listed = ok<json>("list_chat_messages", {{"projectId", "p1"}});
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], first);
  EXPECT_EQ(listed[1]["content"], "Hello");
  EXPECT_EQ(listed[1]["modelUsed"], "llama3.1:8b");
  EXPECT_EQ(ok<json>("list_chat_messages", {{"projectId", "none"}}), json::array());

  // A project in the trash keeps its messages; clearing one project leaves the other's.
  sql("UPDATE projects SET deleted_at = '2026-01-01T00:00:00.000Z' WHERE id = 'p1'");
  EXPECT_EQ(ok<json>("list_chat_messages", {{"projectId", "p1"}}).size(), 2u);
  // Clearing answers null and removes only that project's messages; clearing an already empty
  // project is not an error.
  EXPECT_TRUE(ok<json>("clear_chat_messages", {{"projectId", "p1"}}).is_null());
  EXPECT_EQ(ok<json>("list_chat_messages", {{"projectId", "p1"}}), json::array());
  EXPECT_EQ(ok<json>("list_chat_messages", {{"projectId", "p2"}}).size(), 1u);
  EXPECT_TRUE(ok<json>("clear_chat_messages", {{"projectId", "p1"}}).is_null());
}

// Each refused write must fail; where a text is given it must match exactly, whether it comes from
// a database constraint or from argument parsing. The over-32-bit token count only has to fail.
TEST_F(ChatCommands, RefusedWritesStoreNothing) {
  struct Case {
    const char* name;
    const char* command;
    json args;
    std::string error;
  };
  const Case cases[] = {
      {"role outside the three",
       "create_chat_message",
       {{"input", {{"projectId", "p1"}, {"role", "narrator"}, {"content", "x"}}}},
       "CHECK constraint failed: role IN ('user', 'assistant', 'system')"},
      {"message for no project",
       "create_chat_message",
       {{"input", {{"projectId", "ghost"}, {"role", "user"}, {"content", "x"}}}},
       "FOREIGN KEY constraint failed"},
      {"message without content",
       "create_chat_message",
       {{"input", {{"projectId", "p1"}, {"role", "user"}}}},
       "invalid args `input` for command `create_chat_message`: missing field `content`"},
      {"action outside the six",
       "create_ai_log",
       {{"input", {{"actionType", "POEM"}, {"modelUsed", "m"}}}},
       "CHECK constraint failed: action_type IN ('OUTLINE', 'CHAPTER_DRAFT', 'CHARACTER_GEN', 'REFINEMENT', "
       "'SCENE_SURGERY', 'CHAT')"},
      {"log for no project",
       "create_ai_log",
       {{"input", {{"projectId", "ghost"}, {"actionType", "CHAT"}, {"modelUsed", "m"}}}},
       "FOREIGN KEY constraint failed"},
      {"token count beyond 32 bits",
       "create_ai_log",
       {{"input", {{"actionType", "CHAT"}, {"modelUsed", "m"}, {"tokenCount", 3000000000LL}}}},
       ""},
  };
  for (const auto& c : cases) {
    const Reply r = call(c.command, c.args);
    EXPECT_EQ(r.kind, Reply::Kind::error) << c.name;
    if (!c.error.empty()) {
      EXPECT_EQ(r.body, c.error) << c.name;
    }
  }
  // Both tables stay empty, so no refused write left a partial row.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM chat_messages"), "0");
  EXPECT_EQ(sql("SELECT COUNT(*) FROM ai_generation_log"), "0");
}

// A log without a project stores a null project id, and a missing provider becomes "ollama".
TEST_F(ChatCommands, LogEntriesNewestFirstWithTheProviderDefault) {
  const json unassigned =
      ok<json>("create_ai_log", {{"input", {{"actionType", "CHAT"}, {"modelUsed", "llama3.1:8b"}, {"tokenCount", 1200}}}});
  EXPECT_EQ(unassigned["provider"], "ollama");
  EXPECT_TRUE(unassigned["projectId"].is_null());
  EXPECT_EQ(unassigned["tokenCount"], 1200);
  EXPECT_TRUE(unassigned["promptSummary"].is_null());

  // An explicit null provider also becomes "ollama", while an empty string is stored as it is.
  const json first = ok<json>("create_ai_log", {{"input",
                                           {{"projectId", "p1"},
                                            {"actionType", "OUTLINE"},
                                            {"modelUsed", "m"},
                                            {"provider", nullptr},
                                            {"promptSummary", "acts"}}}});
  next_millisecond();
  const json second =
      ok<json>("create_ai_log",
         {{"input",
           {{"projectId", "p1"}, {"actionType", "CHAPTER_DRAFT"}, {"modelUsed", "q"}, {"provider", "lmstudio"}}}});
  next_millisecond();
  const json empty_provider =
      ok<json>("create_ai_log",
         {{"input", {{"projectId", "p2"}, {"actionType", "REFINEMENT"}, {"modelUsed", "m"}, {"provider", ""}}}});

  EXPECT_EQ(first["provider"], "ollama");
  EXPECT_EQ(second["provider"], "lmstudio");
  EXPECT_EQ(empty_provider["provider"], "");
  // Logs are listed newest first, and each entry equals the answer of its own create.
  const json listed = ok<json>("list_ai_logs", {{"projectId", "p1"}});
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0], second);
  EXPECT_EQ(listed[1], first);
  std::vector<std::string> keys;
  for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "projectId", "actionType", "modelUsed", "provider", "tokenCount",
                                            "promptSummary", "createdAt"}));
  EXPECT_EQ(ok<json>("list_ai_logs", {{"projectId", "p2"}}).size(), 1u);
  // The log created without a project is the only one with a null project_id.
  EXPECT_EQ(sql("SELECT COUNT(*) FROM ai_generation_log WHERE project_id IS NULL"), "1");
}

}  // namespace
}  // namespace tallowind::bridge
