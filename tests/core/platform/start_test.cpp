// The start both hosts share, and the one mapping of answers to HTTP.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_config.h"
#include "app/instance_lock.h"
#include "models/settings.h"
#include "platform/http_answer.h"
#include "platform/start.h"

namespace tallowind::platform {
namespace {

// Gives each test a temporary folder named after the pid, removed before and after the test.
class CoreStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tallowind-start-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
};

// start_core points the state's lock and db at objects owned by CoreStart, so they stay valid for
// as long as start lives.
TEST_F(CoreStartTest, TakesTheLockOpensTheDatabaseAndRegistersBoth) {
  const auto folder = dir / "app.tallowind.desktop";
  app::AppState state{app::app_config(), folder};
  CoreStart start;
  ASSERT_TRUE(start_core(state, start).ok());

  ASSERT_NE(state.instance_lock, nullptr);
  // The registered lock is the very object held inside start, not a copy of it.
  EXPECT_EQ(state.instance_lock, &*start.lock);
  ASSERT_NE(state.db, nullptr);
  EXPECT_EQ(state.db, start.db.get());
  // Taking the lock creates the lock file in the data folder.
  EXPECT_TRUE(std::filesystem::exists(folder / "tallowind.lock"));
  // Reading the settings works only if the migrations created the settings table.
  EXPECT_TRUE(state.db->call(&models::settings_get).ok());  // migrated

  // The lock is held shared: a second process could share it, but not hold it alone.
  auto other = app::InstanceLock::acquire(folder);
  ASSERT_TRUE(other.ok()) << other.error();
  // Another holder can join the shared lock, but it cannot hold it alone while start holds it.
  EXPECT_FALSE(other.value().try_exclusive());
}

TEST_F(CoreStartTest, AFailedStepEndsTheStartWithItsTextAndRegistersNothingAfterIt) {
  struct Case {
    const char* name;
    bool resolved;          // whether the data folder was resolved
    bool not_a_database;    // whether "tallowind.db" holds something else
    const char* error_has;  // a fragment of the failure
    bool locked;            // whether the lock was registered before the failure
  };
  // The two cases fail at different steps: the unresolved folder before the lock is taken, the
  // broken database file after it.
  for (const Case& c : {
           Case{"unresolved data folder", false, false, "no home folder", false},
           Case{"file that is not a database", true, true, "file is not a database", true},
       }) {
    // Cleared for each case so that files made by one case cannot reach the next.
    std::filesystem::remove_all(dir);
    const auto folder = dir / "app.tallowind.desktop";
    if (c.not_a_database) {
      std::filesystem::create_directories(folder);
      std::ofstream(folder / "tallowind.db", std::ios::binary) << std::string(4096, '\x5a');
    }
    // The data folder is passed as a Result, so a failed lookup can be handed in.
    app::AppState state{app::app_config(), c.resolved ? Result<std::filesystem::path>(folder) : fail("no home folder")};
    CoreStart start;
    const Status s = start_core(state, start);
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_NE(s.error().find(c.error_has), std::string::npos) << c.name << ": " << s.error();
    EXPECT_EQ(state.db, nullptr) << c.name;
    // The lock stays registered when the failure comes after the lock was taken.
    EXPECT_EQ(state.instance_lock != nullptr, c.locked) << c.name;
  }
}

TEST(HttpAnswer, EachKindOfAnswerHasItsStatusTypeAndHeaders) {
  struct Case {
    const char* name;
    bridge::Reply reply;
    int status;
    const char* type;
    const char* channel_messages;  // the header's value, or null for none
  };
  // A reply that followed channel messages carries their count, which the answer sends as a
  // header.
  bridge::Reply streamed = bridge::Reply::null();
  streamed.channel_messages = 3;
  bridge::Reply refused_after_messages = bridge::Reply::error("gone");
  refused_after_messages.channel_messages = 2;
  for (const Case& c : {
           Case{"json", bridge::Reply::json({{"a", 1}}), 200, "application/json", nullptr},
           Case{"bytes", bridge::Reply::bytes(std::string("\0\x01", 2)), 200, "application/octet-stream", nullptr},
           Case{"error", bridge::Reply::error("Command x not found"), 400, "text/plain; charset=utf-8", nullptr},
           Case{"after channel messages", streamed, 200, "application/json", "3"},
           Case{"error after channel messages", refused_after_messages, 400, "text/plain; charset=utf-8", "2"},
       }) {
    const HttpAnswer a = http_answer(c.reply);
    EXPECT_EQ(a.status, c.status) << c.name;
    EXPECT_EQ(a.content_type, c.type) << c.name;
    EXPECT_EQ(a.body, c.reply.body) << c.name;
    // The header appears only for replies with channel messages, and its value is the count as
    // decimal text.
    if (c.channel_messages == nullptr) {
      EXPECT_TRUE(a.headers.empty()) << c.name;
    } else {
      ASSERT_EQ(a.headers.size(), 1u) << c.name;
      EXPECT_EQ(a.headers[0].first, "X-Tallowind-Channel-Messages") << c.name;
      EXPECT_EQ(a.headers[0].second, c.channel_messages) << c.name;
    }
  }
}

}  // namespace
}  // namespace tallowind::platform
