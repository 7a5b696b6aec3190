// The writer's input, menu commands and closing reach the page in the order they were made: what
// could overtake input still on its way waits, with everything after it, until the page has it.
#include "platform/input_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tallowind::platform {
namespace {

using Kind = InputOrder::Kind;
using Lane = InputOrder::Lane;

// Records what the order asks of the page; the test plays the page's answers.
class FakePage : public InputOrder::Page {
 public:
  std::vector<std::string> asked;
  void confirm(Lane lane, std::uint64_t fence) override {
    asked.push_back(std::string(lane == Lane::keys      ? "keys "
                                : lane == Lane::pointer ? "pointer "
                                                        : "none ") +
                    std::to_string(fence));
  }
  void resume_after(std::uint32_t ms) override { asked.push_back("pause " + std::to_string(ms)); }
};

class InputOrderTest : public ::testing::Test {
 protected:
  FakePage page;
  InputOrder order{page};
  std::vector<std::string> sent;  // what reached the view or ran, in order

  // Input of the writer; returns whether it went on at once (it is then recorded as sent).
  bool input(Kind kind, const std::string& name, std::uint32_t time = 0) {
    const bool now = order.arrive(kind, time, [this, name] { sent.push_back(name); });
    if (now) sent.push_back(name);
    return now;
  }
  void work(const std::string& name) {
    order.after_input([this, name] { sent.push_back(name); });
  }
  using Names = std::vector<std::string>;
};

TEST_F(InputOrderTest, InputThatCannotOvertakeAnythingGoesOnAtOnce) {
  struct Row {
    const char* name;
    std::vector<Kind> before;  // went on at once
    Kind next;
    bool at_once;
  };
  const Row rows[] = {
      {"the first key", {}, Kind::key, true},
      {"a key after keys", {Kind::key, Kind::key}, Kind::key, true},
      {"a click with nothing before it", {}, Kind::button, true},
      {"a release after its press", {Kind::button}, Kind::button, true},
      {"a press after keys", {Kind::key}, Kind::button, false},
      {"a key after a click", {Kind::button, Kind::button}, Kind::key, false},
      {"the pointer passing while keys are on their way", {Kind::key}, Kind::hover, true},
      {"a drag step after its press", {Kind::button}, Kind::drag, true},
      {"scrolling after keys", {Kind::key}, Kind::scroll, true},
  };
  for (const Row& row : rows) {
    FakePage fresh;
    InputOrder own{fresh};
    for (const Kind kind : row.before) ASSERT_TRUE(own.arrive(kind, 0, [] {})) << row.name;
    EXPECT_EQ(own.arrive(row.next, 0, [] {}), row.at_once) << row.name;
    EXPECT_EQ(own.holding(), !row.at_once) << row.name;
  }
}

TEST_F(InputOrderTest, AClickAfterTypingWaitsForTheKeysAndWhatFollowsWaitsBehindIt) {
  ASSERT_TRUE(input(Kind::key, "Z"));
  ASSERT_TRUE(input(Kind::key, "q"));
  EXPECT_FALSE(input(Kind::button, "press"));
  EXPECT_FALSE(input(Kind::button, "release"));
  EXPECT_FALSE(input(Kind::key, "x"));  // typed while the click waits: it goes after the click
  EXPECT_EQ(page.asked, Names{"keys 1"});
  EXPECT_EQ(sent, (Names{"Z", "q"}));

  // The page has the keys: the click goes, then the key after it waits until the page has the click.
  order.passed(1);
  EXPECT_EQ(sent, (Names{"Z", "q", "press", "release"}));
  EXPECT_EQ(page.asked, (Names{"keys 1", "pointer 2"}));
  EXPECT_FALSE(input(Kind::key, "y"));

  order.passed(2);
  EXPECT_EQ(sent, (Names{"Z", "q", "press", "release", "x", "y"}));
  EXPECT_FALSE(order.holding());
  EXPECT_EQ(order.unconfirmed(), Lane::keys);
  EXPECT_TRUE(input(Kind::key, "z"));
}

TEST_F(InputOrderTest, MenuCommandsRunInTheirTurnAndKeysAfterThemWait) {
  work("nothing to wait for");
  EXPECT_EQ(sent, Names{"nothing to wait for"});
  EXPECT_TRUE(page.asked.empty());

  // Copy after typing, then End, more typing and Paste: each in its place.
  input(Kind::key, "Kilo");
  work("copy");
  EXPECT_FALSE(input(Kind::key, "End"));
  EXPECT_FALSE(input(Kind::key, "P"));
  work("paste");
  EXPECT_EQ(sent, (Names{"nothing to wait for", "Kilo"}));
  order.passed(1);
  // Copy reaches the page directly, behind the keys: End and P may follow it at once, and Paste
  // waits for them.
  EXPECT_EQ(sent, (Names{"nothing to wait for", "Kilo", "copy", "End", "P"}));
  EXPECT_EQ(page.asked, (Names{"keys 1", "keys 2"}));
  order.passed(2);
  EXPECT_EQ(sent.back(), "paste");
  EXPECT_EQ(order.unconfirmed(), Lane::none);
}

TEST_F(InputOrderTest, AnswersForAFenceNoLongerWaitedForChangeNothing) {
  input(Kind::key, "a");
  work("close");
  order.passed(7);  // no such fence
  EXPECT_TRUE(sent.size() == 1 && order.holding());
  order.passed(1);
  EXPECT_EQ(sent, (Names{"a", "close"}));
  order.passed(1);  // a second answer for the same fence
  EXPECT_EQ(sent, (Names{"a", "close"}));
}

TEST_F(InputOrderTest, AGonePageGetsEverythingHeldInOrderWithoutWaiting) {
  input(Kind::key, "a");
  input(Kind::button, "press");
  input(Kind::key, "b");
  work("close");
  input(Kind::button, "late press");
  order.page_gone();
  EXPECT_EQ(sent, (Names{"a", "press", "b", "close", "late press"}));
  EXPECT_EQ(page.asked, Names{"keys 1"});
  EXPECT_FALSE(order.holding());
  EXPECT_FALSE(order.fencing());
  // The new page has nothing on its way yet, and the old fence's answer is ignored.
  order.passed(1);
  EXPECT_TRUE(input(Kind::button, "click"));
  EXPECT_TRUE(input(Kind::button, "click up"));
}

TEST_F(InputOrderTest, WorkThatStartsWorkKeepsTheOrder) {
  // A menu command whose own work holds again (Quit asking to close) runs it in its turn; work
  // started while a gone page's input goes out goes out too.
  input(Kind::key, "a");
  order.after_input([this] {
    sent.push_back("quit");
    work("close");
  });
  input(Kind::key, "b");
  order.passed(1);
  EXPECT_EQ(sent, (Names{"a", "quit", "b"}));
  order.passed(2);
  EXPECT_EQ(sent, (Names{"a", "quit", "b", "close"}));

  input(Kind::key, "c");
  order.after_input([this] {
    sent.push_back("quit again");
    work("close again");
  });
  order.page_gone();
  EXPECT_EQ(sent.back(), "close again");
  EXPECT_FALSE(order.holding());
}

TEST_F(InputOrderTest, HeldPointerInputGoesBackAtThePaceItWasMade) {
  input(Kind::key, "a", 1000);
  input(Kind::button, "press", 2000);
  input(Kind::drag, "drag 1", 2030);
  input(Kind::drag, "drag 2", 2060);
  input(Kind::drag, "drag 3", 2900);  // a long stop mid-drag
  input(Kind::button, "release", 2910);
  order.passed(1);
  EXPECT_EQ(sent, (Names{"a", "press"}));
  EXPECT_EQ(page.asked.back(), "pause 30");
  order.resume();
  EXPECT_EQ(sent.back(), "drag 1");
  EXPECT_EQ(page.asked.back(), "pause 30");
  order.resume();
  EXPECT_EQ(page.asked.back(), "pause 250");  // at most
  order.resume();
  EXPECT_EQ(page.asked.back(), "pause 10");
  EXPECT_FALSE(input(Kind::key, "b", 2950));  // arrives during the pause: waits behind the release
  order.resume();
  EXPECT_EQ(sent, (Names{"a", "press", "drag 1", "drag 2", "drag 3", "release"}));
  EXPECT_EQ(page.asked.back(), "pointer 2");
  order.passed(2);
  EXPECT_EQ(sent.back(), "b");
}

TEST_F(InputOrderTest, WhereThePointerMerelyPassedOnlyItsLastPlaceIsKept) {
  input(Kind::key, "a");
  input(Kind::button, "press");
  input(Kind::button, "release");
  input(Kind::hover, "here");
  input(Kind::hover, "there");
  input(Kind::scroll, "wheel 1");
  input(Kind::scroll, "wheel 2");  // every step of a scroll counts
  order.passed(1);
  EXPECT_EQ(sent, (Names{"a", "press", "release", "there", "wheel 1", "wheel 2"}));
}

}  // namespace
}  // namespace tallowind::platform
