/*
 * Checks the frame/ bridge operations against a FakeFrame that records opened URLs, dialog
 * options, exit codes and flushes, and returns a fixed size, a fixed maximized state and a failing
 * restart. The FrameOps fixture points state.frame at the fake, then answer_of from test_core.h
 * sends a named operation through a one-thread runtime and returns its Reply. Tests that read the
 * fake's records call runtime.stop() first. A separate test builds a Core whose state has no frame
 * and expects a "not available in this host" answer.
 */
#include <gtest/gtest.h>

#include <future>

#include "app/frame.h"
#include "bridge/core.h"
#include "platform/threads/thread_runtime.h"
#include "test_core.h"

namespace tallowind::app {
namespace {

// Records what the frame operations asked of the desktop.
class FakeFrame : public Frame {
 public:
  // Records the URL and reports success at once with an empty Status, so the operation answers
  // null.
  void open_url(const std::string& url, std::function<void(Status)> done) override {
    opened.push_back(url);
    done({});
  }
  // Records the options and answers with the preset answer; an empty optional acts as a cancelled
  // dialog and gives "null".
  void choose_path(const DialogOptions& options, std::function<void(std::optional<std::string>)> done) override {
    dialogs.push_back(options);
    done(answer);
  }
  // Only records the code; nothing exits.
  void request_exit(int code) override { exits.push_back(code); }
  // Always fails, so frame/process_restart must answer with this text as an error.
  Status restart() override { return fail("restart failed: test"); }
  void flush_done() override { ++flushes; }
  // Fixed at 1280 by 800 to match the inner_size row's expected JSON.
  InnerSize inner_size() override { return {1280, 800}; }
  bool is_maximized() override { return false; }

  std::vector<std::string> opened;
  std::vector<DialogOptions> dialogs;
  std::optional<std::string> answer;
  std::vector<int> exits;
  int flushes = 0;
};

// Throws away every emitted and channel message, since these operations are checked only through
// their replies and the fake's records.
class NullOutlet : public bridge::Outlet {
 public:
  void emit(std::string_view, const nlohmann::json&) override {}
  void send(std::string_view, const nlohmann::json&, std::uint64_t) override {}
};

class FrameOps : public ::testing::Test {
 protected:
  // The constructor body runs after every member exists. frame is declared before state, so it is
  // destroyed after the state that points at it.
  FrameOps() { state.frame = &frame; }

  bridge::Reply call(const std::string& name, const std::string& body) {
    return bridge::testing::answer_of(core, name, body);
  }

  FakeFrame frame;
  AppState state{app_config(), fail("unknown path")};
  platform::ThreadRuntime runtime{1};
  NullOutlet outlet;
  // No command table is passed here, yet frame/ operations are answered, so they come from the
  // Core itself.
  bridge::Core core{state, runtime, outlet};
};

struct OpCase {
  const char* name;
  const char* op;
  const char* body;
  bridge::Reply::Kind kind;
  const char* answer;
};

void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

class FrameOpAnswers : public FrameOps, public ::testing::WithParamInterface<OpCase> {};

// Each row must get one reply whose kind and body match exactly.
TEST_P(FrameOpAnswers, AnswerOnce) {
  const OpCase& c = GetParam();
  const bridge::Reply reply = call(c.op, c.body);
  EXPECT_EQ(reply.kind, c.kind);
  EXPECT_EQ(reply.body, c.answer);
}

using K = bridge::Reply::Kind;
// Only some URLs may be opened: a mailto URL passes, file URLs and opening with a named program
// are refused. A missing key and a key of the wrong type give different texts. Choosing several
// files is refused, a filter needs extensions, 4294967296 (2^32) is outside the i32 range, the
// updater is not offered, and a top-level array is not an argument object.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameOpAnswers,
    ::testing::Values(
        OpCase{"inner_size", "frame/window_inner_size", "{}", K::json, R"({"width":1280,"height":800})"},
        OpCase{"is_maximized", "frame/window_is_maximized", "{}", K::json, "false"},
        OpCase{"open_mail", "frame/opener_open_url", R"({"url":"mailto:a@b?subject=x"})", K::json, "null"},
        OpCase{"open_file_url", "frame/opener_open_url", R"({"url":"file:///etc/passwd"})", K::error,
               "Not allowed to open url file:///etc/passwd"},
        OpCase{"open_with_program", "frame/opener_open_url", R"({"url":"file:///x","with":"firefox"})", K::error,
               "Not allowed to open url file:///x with firefox"},
        OpCase{"open_without_url", "frame/opener_open_url", "{}", K::error,
               "command frame/opener_open_url missing required key url"},
        OpCase{"open_url_not_text", "frame/opener_open_url", R"({"url":1})", K::error,
               "command frame/opener_open_url expected another type for key url"},
        OpCase{"cancelled_dialog", "frame/dialog_open", R"({"directory":true})", K::json, "null"},
        OpCase{"several_files", "frame/dialog_open", R"({"multiple":true})", K::error,
               "command frame/dialog_open chooses one path only"},
        OpCase{"bad_filters", "frame/dialog_open", R"({"filters":[{"name":"x"}]})", K::error,
               "command frame/dialog_open expected filters of {name, extensions}"},
        OpCase{"exit_code_too_big", "frame/process_exit", R"({"code":4294967296})", K::error,
               "command frame/process_exit expected an i32 exit code"},
        OpCase{"failed_restart", "frame/process_restart", "{}", K::error, "restart failed: test"},
        OpCase{"no_updater", "frame/updater_check", "{}", K::error,
               "command frame/updater_check is not available in this host"},
        OpCase{"not_an_object", "frame/dialog_save", "[]", K::error, "command frame/dialog_save expected an argument object"}),
    [](const auto& info) { return std::string(info.param.name); });

// Of the two URLs, only the https one reaches the opener; the javascript: URL is refused before it
// gets there.
TEST_F(FrameOps, OpenerReceivesOnlyAddressesInItsScope) {
  (void)call("frame/opener_open_url", R"({"url":"https://x/y"})");
  (void)call("frame/opener_open_url", R"j({"url":"javascript:alert(1)"})j");
  runtime.stop();
  EXPECT_EQ(frame.opened, std::vector<std::string>{"https://x/y"});
}

// answer is set before the open dialog, so its reply is the path as a quoted JSON string. It is
// reset before the save dialog, so that reply is null. The recorded options keep each dialog's
// kind, title, filters and defaultPath.
TEST_F(FrameOps, DialogsCarryTheirKindFiltersAndAnswerThePath) {
  frame.answer = "/home/u/books.tallowind";
  const auto reply = call("frame/dialog_open",
                          R"({"title":"Import","filters":[{"name":"Move file","extensions":["tallowind"]}]})");
  EXPECT_EQ(reply.body, R"("/home/u/books.tallowind")");
  frame.answer.reset();
  EXPECT_EQ(call("frame/dialog_save", R"({"defaultPath":"books.tallowind"})").body, "null");
  runtime.stop();
  ASSERT_EQ(frame.dialogs.size(), 2u);
  EXPECT_EQ(frame.dialogs[0].kind, DialogOptions::Kind::open_file);
  EXPECT_EQ(frame.dialogs[0].title, "Import");
  ASSERT_EQ(frame.dialogs[0].filters.size(), 1u);
  EXPECT_EQ(frame.dialogs[0].filters[0].extensions, std::vector<std::string>{"tallowind"});
  EXPECT_EQ(frame.dialogs[1].kind, DialogOptions::Kind::save_file);
  EXPECT_EQ(frame.dialogs[1].default_path, "books.tallowind");
}

// Exit code 3 is recorded rather than acted on, and the flush is counted once.
TEST_F(FrameOps, ExitAndFlushReachTheFrame) {
  EXPECT_EQ(call("frame/process_exit", R"({"code":3})").body, "null");
  EXPECT_EQ(call("frame/flush_done", "{}").body, "null");
  runtime.stop();
  EXPECT_EQ(frame.exits, std::vector<int>{3});
  EXPECT_EQ(frame.flushes, 1);
}

// state.frame is left unset here, and future.get() waits for the single reply.
TEST(FrameOpsWithoutFrame, AnswerThatTheHostHasNone) {
  AppState state{app_config(), fail("unknown path")};
  platform::ThreadRuntime runtime{1};
  NullOutlet outlet;
  bridge::Core core{state, runtime, outlet};
  std::promise<bridge::Reply> done;
  auto future = done.get_future();
  core.call("frame/window_is_maximized", "{}", false, [&done](bridge::Reply r) { done.set_value(std::move(r)); });
  EXPECT_EQ(future.get().body, "command frame/window_is_maximized is not available in this host");
}

}  // namespace
}  // namespace tallowind::app
