#pragma once
// How the core reaches the page outside of answers: events and channel messages. Each host (the
// window, the test host) provides one.

#include <cstdint>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallowind::bridge {

class Outlet {
 public:
  virtual ~Outlet() = default;
  // An event such as "menu-action" to every listener of the page.
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
  // One message on a channel the page created; `seq` counts from 1 per channel.
  virtual void send(std::string_view channel_id, const nlohmann::json& message, std::uint64_t seq) = 0;
};

// Runs work where the core wants it: synchronous commands one after the other on the main
// executor, asynchronous ones on the worker pool.
class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual void run_on_main(std::function<void()> work) = 0;
  virtual void run_on_worker(std::function<void()> work) = 0;
};

}  // namespace tallowind::bridge
