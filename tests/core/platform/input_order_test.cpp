// Work that must not overtake the writer's keys (a click, a menu command, the exit's request to save)
// waits for the page's answer for a marker put behind them.
#include "platform/input_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tallowind::platform {
namespace {

using Answer = InputOrder::Answer;

// Records what the order asks of the page; the test plays the page's answers.
class FakePage : public InputOrder::Page {
 public:
  std::vector<std::string> asked;
  void send_marker(std::uint64_t fence) override { asked.push_back("marker " + std::to_string(fence)); }
  void ask(std::uint64_t fence) override { asked.push_back("ask " + std::to_string(fence)); }
};

class InputOrderTest : public ::testing::Test {
 protected:
  FakePage page;
  InputOrder order{page};
  std::vector<std::string> done;

  void work(const std::string& name) {
    order.after_keys([this, name] { done.push_back(name); });
  }
};

TEST_F(InputOrderTest, WorkRunsAtOnceWhenNoKeyWasTyped) {
  work("click");
  EXPECT_EQ(done, std::vector<std::string>{"click"});
  EXPECT_TRUE(page.asked.empty());
  EXPECT_FALSE(order.holding());
}

TEST_F(InputOrderTest, WorkWaitsUntilThePageHasHandledTheKeysBeforeIt) {
  order.key_sent();
  order.key_sent();
  work("click");
  work("release");
  EXPECT_TRUE(done.empty());
  EXPECT_TRUE(order.holding());
  EXPECT_EQ(page.asked, std::vector<std::string>{"marker 1"});

  // The page works through the keys: each answer is followed by the question again.
  order.answered(1, Answer::progress);
  order.answered(1, Answer::progress);
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(page.asked, (std::vector<std::string>{"marker 1", "ask 1", "ask 1"}));

  order.answered(1, Answer::handled);
  EXPECT_EQ(done, (std::vector<std::string>{"click", "release"}));
  EXPECT_FALSE(order.holding());
  EXPECT_FALSE(order.keys_may_wait());

  // Every key before was handled: the next click needs no marker.
  work("next click");
  EXPECT_EQ(done.back(), "next click");
  EXPECT_EQ(page.asked.size(), 3u);
}

TEST_F(InputOrderTest, KeysTypedWhileWaitingAreWaitedForToo) {
  order.key_sent();
  work("close");
  order.key_sent();  // typed while the page worked through the others
  order.answered(1, Answer::handled);
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(page.asked, (std::vector<std::string>{"marker 1", "marker 2"}));
  order.answered(1, Answer::handled);  // a second answer for the first marker changes nothing
  EXPECT_TRUE(done.empty());
  order.answered(2, Answer::handled);
  EXPECT_EQ(done, std::vector<std::string>{"close"});
}

// However the wait ends without the marker, the held work runs, in order, exactly once.
TEST_F(InputOrderTest, AWaitThatEndsWithoutTheMarkerLetsTheWorkGo) {
  struct Row {
    const char* name;
    void (*end)(InputOrder&);
  };
  const Row rows[] = {
      {"no page answers (another address, a reload)", [](InputOrder& o) { o.answered(1, Answer::gone); }},
      {"the page stopped handling keys", [](InputOrder& o) { o.stalled(1); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePage fake;
    InputOrder o{fake};
    std::vector<std::string> ran;
    o.key_sent();
    o.after_keys([&] { ran.push_back("click"); });
    o.after_keys([&] { ran.push_back("quit"); });
    row.end(o);
    EXPECT_EQ(ran, (std::vector<std::string>{"click", "quit"}));
    EXPECT_FALSE(o.holding());
    // Late words about the marker given up on change nothing.
    o.answered(1, Answer::handled);
    o.stalled(1);
    EXPECT_EQ(ran.size(), 2u);
    // The next typing is fenced afresh, and an old marker's answer does not end the new wait.
    o.key_sent();
    o.after_keys([&] { ran.push_back("later"); });
    EXPECT_EQ(fake.asked.back(), "marker 2");
    o.answered(1, Answer::handled);
    EXPECT_EQ(ran.size(), 2u);
    o.answered(2, Answer::handled);
    EXPECT_EQ(ran.back(), "later");
  }
}

TEST_F(InputOrderTest, WorkStartedByHeldWorkRunsAtOnceInItsPlace) {
  order.key_sent();
  // Quit from the menu asks the page to save as it runs; the click held after it keeps its place.
  order.after_keys([this] {
    done.push_back("quit");
    order.after_keys([this] { done.push_back("save request"); });
  });
  work("click");
  order.answered(1, Answer::handled);
  EXPECT_EQ(done, (std::vector<std::string>{"quit", "save request", "click"}));
  EXPECT_EQ(page.asked, std::vector<std::string>{"marker 1"});
}

}  // namespace
}  // namespace tallowind::platform
