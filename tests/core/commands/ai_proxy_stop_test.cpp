// Stopping the process's AI client, as the window and the test host do when they close: requests to
// a model that never answers end at once with the client's failure, their connections are closed,
// and a request made afterwards fails without being sent. The stop is for good, so each test runs
// in a process of its own (a death test), apart from the other tests of its shard.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "commands/ollama_commands.h"
#include "fake_model_server.h"
#include "net/ai_http_client.h"

namespace tallowind::commands {
namespace {

using nlohmann::json;
using testing::FakeModelServer;

// Far longer than any step here takes, far shorter than the requests' own time-outs: a request
// still waiting after it was not ended by the stop.
constexpr auto kHangGuard = std::chrono::seconds(20);
constexpr std::uint64_t kLongTimeoutMs = 600000;

struct Waiting {
  const char* name;
  const char* path;
  json step;
  bool streamed;
  bool chunk_first;  // the request has handed over a chunk before the stop
};

// Polls `done` until it holds or the guard runs out.
template <typename F>
bool eventually(F done) {
  const auto end = std::chrono::steady_clock::now() + kHangGuard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Runs the scene in this process and answers what went wrong, nothing when all held.
std::string stop_while_the_model_never_answers() {
  const Waiting cases[] = {
      {"one-shot without a head", "/api/show", {{"fault", "stall-before-head"}}, false, false},
      {"stream without a head", "/api/chat", {{"fault", "stall-before-head"}}, true, false},
      {"stream stalled after its first chunk",
       "/v1/chat/completions",
       {{"fault", "stall-after-head"}, {"segments", {"par", "tial"}}},
       true,
       true},
  };
  std::string problems;
  auto problem = [&](const std::string& text) { problems += text + "\n"; };

  // Declared before the server, so that a request the stop left waiting ends with the server's
  // end rather than holding this process until its time-out.
  std::vector<std::future<std::string>> ended;
  std::vector<std::shared_ptr<std::promise<void>>> first_chunks;
  FakeModelServer server;
  for (const Waiting& c : cases) {
    json step = c.step;
    step["path"] = c.path;
    server.script(step);
    auto chunk = std::make_shared<std::promise<void>>();
    first_chunks.push_back(chunk);
    const AiProxyRequest request{server.url(c.path), "POST", "{}", kLongTimeoutMs};
    ended.push_back(std::async(std::launch::async, [request, streamed = c.streamed, chunk]() -> std::string {
      if (!streamed) {
        auto result = ai_proxy(request);
        return result.ok() ? "ok" : result.error();
      }
      bool first = true;
      Status status = ai_proxy_stream(request, [&](std::string) {
        if (first) chunk->set_value();
        first = false;
      });
      return status.ok() ? "ok" : status.error();
    }));
  }
  if (!eventually([&] { return server.requests().size() == std::size(cases); })) {
    return "the server never saw every request";
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].chunk_first && first_chunks[i]->get_future().wait_for(kHangGuard) != std::future_status::ready) {
      return std::string(cases[i].name) + ": no chunk before the stop";
    }
  }
  if (server.stats()["open"] != std::size(cases)) problem("the requests' connections were not open before the stop");

  net::stop_ai_http_client();

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (ended[i].wait_for(kHangGuard) != std::future_status::ready) {
      problem(std::string(cases[i].name) + ": still waiting after the stop");
      continue;
    }
    const std::string error = ended[i].get();
    if (error != net::kClientStoppedText) problem(std::string(cases[i].name) + ": ended with \"" + error + "\"");
  }
  if (!eventually([&] { return server.stats()["open"] == 0; })) problem("a connection stayed open after the stop");

  // Later requests fail at once, and nothing reaches the server.
  auto one_shot = ai_proxy({server.url("/api/tags"), "GET", std::nullopt, std::nullopt});
  if (one_shot.ok() || one_shot.error() != net::kClientStoppedText) problem("a one-shot after the stop was not refused");
  Status streamed = ai_proxy_stream({server.url("/api/chat"), "", "{}", std::nullopt}, [](std::string) {});
  if (streamed.ok() || streamed.error() != net::kClientStoppedText) problem("a stream after the stop was not refused");
  net::stop_ai_http_client();  // again: nothing more happens
  if (server.requests().size() != std::size(cases)) problem("a request after the stop reached the server");
  return problems;
}

// Whether the client may be stopped before anything built it: the first request then fails too.
std::string stop_before_the_first_request() {
  FakeModelServer server;
  net::stop_ai_http_client();
  auto result = ai_proxy({server.url("/api/tags"), "GET", std::nullopt, std::nullopt});
  if (result.ok() || result.error() != net::kClientStoppedText) return "the first request after an early stop was sent";
  if (!server.requests().empty()) return "the server saw a request";
  return "";
}

[[noreturn]] void report_and_exit(const std::string& problems) {
  std::fputs(problems.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(problems.empty() ? 0 : 1);
}

TEST(AiProxyStopTest, StopEndsRequestsToAModelThatNeverAnswersAndRefusesLaterOnes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no client of earlier tests in it
  EXPECT_EXIT(report_and_exit(stop_while_the_model_never_answers()), ::testing::ExitedWithCode(0), "");
}

TEST(AiProxyStopTest, StopBeforeTheClientIsBuiltRefusesItsFirstRequest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(report_and_exit(stop_before_the_first_request()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tallowind::commands
