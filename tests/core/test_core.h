#pragma once
// A core on plain threads for tests: calls a name with a body and waits for its one answer.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/core.h"
#include "platform/threads/thread_runtime.h"

namespace tallowind::bridge::testing {

// Records what the core sent to the page.
class RecordingOutlet : public Outlet {
 public:
  void emit(std::string_view event, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex);
    events.push_back({std::string(event), payload});
  }
  void send(std::string_view id, const nlohmann::json& message, std::uint64_t seq) override {
    std::lock_guard lock(mutex);
    messages.push_back({std::string(id), message, seq});
  }
  struct Message {
    std::string id;
    nlohmann::json message;
    std::uint64_t seq;
  };
  std::mutex mutex;
  std::vector<std::pair<std::string, nlohmann::json>> events;
  std::vector<Message> messages;
};

// Sends one call and waits for its first answer; the runtime keeps running for further calls.
inline Reply answer_of(Core& core, const std::string& name, const std::string& body) {
  std::promise<Reply> done;
  auto future = done.get_future();
  auto answered = std::make_shared<std::once_flag>();
  core.call(name, body, false, [&done, answered](Reply r) {
    std::call_once(*answered, [&] { done.set_value(std::move(r)); });
  });
  return future.get();
}

// Sends one call and returns its answer, checking that it was answered exactly once.
inline Reply call_once(Core& core, platform::ThreadRuntime& runtime, const std::string& name, const std::string& body,
                       bool raw = false) {
  std::promise<Reply> done;
  auto future = done.get_future();
  auto answers = std::make_shared<std::atomic<int>>(0);
  core.call(name, body, raw, [&done, answers](Reply r) {
    if (answers->fetch_add(1) == 0) done.set_value(std::move(r));
  });
  Reply reply = future.get();
  runtime.stop();  // drain: a second answer would arrive before this returns
  EXPECT_EQ(answers->load(), 1) << name;
  return reply;
}

}  // namespace tallowind::bridge::testing
