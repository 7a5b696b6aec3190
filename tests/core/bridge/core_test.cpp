/*
 * Drives the bridge Core through a small table of test commands and checks that each call yields
 * exactly one Reply: echoed JSON, errors for unknown or case-mismatched names, thrown exceptions
 * and missing answers, raw bytes, and channel messages captured by a RecordingOutlet. The CoreTest
 * fixture builds state, runtime, outlet and Core in member order, so the Core is built last from
 * references to the others. call() hands the work to call_once from test_core.h and returns the
 * Reply. Some tests build Call objects directly to check channel references and body parsing
 * without running any command.
 */
#include <gtest/gtest.h>

#include <array>
#include <future>
#include <mutex>
#include <thread>

#include "bridge/core.h"
#include "platform/threads/thread_runtime.h"
#include "test_core.h"

namespace tallowind::bridge {
namespace {

using testing::call_once;
using testing::RecordingOutlet;

// Sends the parsed arguments back, so for compact JSON input the reply body equals the request
// body.
void echo(const Call& call, app::AppState&) { call.answer(Reply::json(*call.args())); }
// Answers twice; the table expects only "first" to reach the caller, so any later answer is
// dropped.
void twice(const Call& call, app::AppState&) {
  call.answer(Reply::json("first"));
  call.answer(Reply::json("second"));
}
// The exception's message becomes the body of an error reply, as the throwing_body row expects.
void throws(const Call&, app::AppState&) { throw std::runtime_error("disk full"); }
// Registered as async and never answers; the core must still reply with an "ended without an
// answer" error.
void forgets(const Call&, app::AppState&) {}
// Built with an explicit length of 3 so the leading NUL byte is kept instead of ending the string.
void bytes(const Call& call, app::AppState&) { call.answer(Reply::bytes(std::string("\0\1\2", 3))); }
void streams(const Call& call, app::AppState&) {
  // The channel reference comes from the onChunk argument; a reference that is not well formed
  // yields an empty optional.
  auto channel = call.channel(call.args()->at("onChunk").get<std::string>());
  if (!channel) return call.answer(Reply::error("not a channel"));
  // Three messages go out before the answer, which is why the reply's channel_messages count is 3.
  for (int i = 0; i < 3; ++i) channel->send("chunk " + std::to_string(i));
  call.answer(Reply::null());
}
// Reports the running thread's id as text so calls can be compared for which thread ran them.
void main_thread_id(const Call& call, app::AppState&) {
  std::ostringstream id;
  id << std::this_thread::get_id();
  call.answer(Reply::json(id.str()));
}

// Names are matched exactly, so "Echo" is not found. The table holds only these seven commands,
// yet the frame/ rows below are still answered.
constexpr std::array<CommandEntry, 7> kTestCommands{{
    {"echo", Mode::sync, &echo},
    {"twice", Mode::sync, &twice},
    {"throws", Mode::sync, &throws},
    {"forgets", Mode::async, &forgets},
    {"bytes", Mode::async, &bytes},
    {"streams", Mode::async, &streams},
    {"main_thread_id", Mode::sync, &main_thread_id},
}};

class CoreTest : public ::testing::Test {
 protected:
  // body defaults to an empty JSON object; raw marks the body as bytes that are not parsed as
  // JSON.
  Reply call(const std::string& name, const std::string& body = "{}", bool raw = false) {
    return call_once(core, runtime, name, body, raw);
  }

  app::AppState state{app::app_config(), fail("unknown path")};
  platform::ThreadRuntime runtime{2};
  RecordingOutlet outlet;
  // Declared last so it is built after, and destroyed before, the state, runtime and outlet it
  // holds references to.
  Core core{state, runtime, outlet, kTestCommands};
};

// One row of the answer table: name labels the generated test, and answer is the exact expected
// reply body.
struct AnswerCase {
  const char* name;
  const char* command;
  const char* body;
  Reply::Kind kind;
  const char* answer;
};

// Makes gtest print a row by its name alone when a case fails.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class CoreAnswers : public CoreTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CoreAnswers, EveryCallIsAnsweredExactlyOnce) {
  const AnswerCase& c = GetParam();
  const Reply reply = call(c.command, c.body);
  EXPECT_EQ(reply.kind, c.kind);
  EXPECT_EQ(reply.body, c.answer);
}

// Besides the test commands, rows cover frame/ operations: an ungranted one is refused by the ACL
// before it runs. The lambda turns each row's name into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(
    Calls, CoreAnswers,
    ::testing::Values(
        AnswerCase{"echo", "echo", R"({"id":"a"})", Reply::Kind::json, R"({"id":"a"})"},
        AnswerCase{"unknown", "nope", "{}", Reply::Kind::error, "Command nope not found"},
        AnswerCase{"case_matters", "Echo", "{}", Reply::Kind::error, "Command Echo not found"},
        AnswerCase{"second_answer_dropped", "twice", "{}", Reply::Kind::json, R"("first")"},
        AnswerCase{"throwing_body", "throws", "{}", Reply::Kind::error, "disk full"},
        AnswerCase{"unanswered_body", "forgets", "{}", Reply::Kind::error, "command forgets ended without an answer"},
        AnswerCase{"frame_version", "frame/app_version", "{}", Reply::Kind::json, R"("1.4.30")"},
        AnswerCase{"ungranted_frame_op", "frame/window_set_title", "{}", Reply::Kind::error,
                   "Command frame/window_set_title not allowed by ACL"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bytes reply must keep all three bytes, the NUL bytes included.
TEST_F(CoreTest, BytesTravelUnchanged) {
  const Reply reply = call("bytes");
  EXPECT_EQ(reply.kind, Reply::Kind::bytes);
  EXPECT_EQ(reply.body, std::string("\0\1\2", 3));
}

// The id is the text after the "__CHANNEL__:" prefix, here abc123. Sequence numbers start at 1
// while the chunk texts start at 0, so message i has seq i + 1.
TEST_F(CoreTest, ChannelMessagesAreNumberedAndCountedInTheAnswer) {
  const Reply reply = call("streams", R"({"onChunk":"__CHANNEL__:abc123"})");
  EXPECT_EQ(reply.body, "null");
  EXPECT_EQ(reply.channel_messages, 3u);
  ASSERT_EQ(outlet.messages.size(), 3u);
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(outlet.messages[i].id, "abc123");
    EXPECT_EQ(outlet.messages[i].seq, i + 1);
    EXPECT_EQ(outlet.messages[i].message, "chunk " + std::to_string(i));
  }
}

TEST_F(CoreTest, ChannelReferenceMustBeWellFormed) {
  // Each is refused: no prefix, an empty id, an id with a space, and an id with dots and a slash.
  for (const char* bad : {"abc", "__CHANNEL__:", "__CHANNEL__:a b", "__CHANNEL__:../x"}) {
    Call c("x", "{}", false, [](Reply) {}, outlet);
    EXPECT_FALSE(c.channel(bad).has_value()) << bad;
  }
}

// Each call waits on its own promise before the next starts, so the three calls never overlap and
// must all report the same thread id.
TEST_F(CoreTest, SynchronousCommandsShareOneThread) {
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    std::promise<Reply> done;
    auto f = done.get_future();
    // The callback captures done by reference; f.get() blocks until the callback has set it, so
    // done is still alive when it is used.
    core.call("main_thread_id", "{}", false, [&done](Reply r) { done.set_value(std::move(r)); });
    ids.push_back(f.get().body);
  }
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(ids[1], ids[2]);
}

// Text that is not JSON gives null args and a stored parse error; a raw body also gives null args
// but no error, because it is never parsed.
TEST_F(CoreTest, BodyThatIsNotJsonKeepsItsParseError) {
  Call c("echo", "{not json", false, [](Reply) {}, outlet);
  EXPECT_EQ(c.args(), nullptr);
  EXPECT_TRUE(c.body_error().has_value());
  Call raw("echo", "\x01\x02", true, [](Reply) {}, outlet);
  EXPECT_EQ(raw.args(), nullptr);
  EXPECT_FALSE(raw.body_error().has_value());
}

}  // namespace
}  // namespace tallowind::bridge
