#pragma once
// The transport-independent entry of the core: a host hands it a call by name with its body, and
// the core answers it exactly once through the responder, on whichever thread the work finishes.

#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "bridge/call.h"
#include "bridge/command_table.h"
#include "bridge/outlet.h"

namespace tallowind::bridge {

// Names under this prefix are the frame's own operations, not commands of the core.
inline constexpr std::string_view kFramePrefix = "frame/";

class Core {
 public:
  Core(app::AppState& state, Runtime& runtime, Outlet& outlet,
       std::span<const CommandEntry> commands = command_table());

  // Routes one call: a frame operation, a command of the table, or "Command {} not found".
  void call(std::string name, std::string body, bool raw, Responder respond);

  Outlet& outlet() { return outlet_; }

 private:
  void run(const Call& call, CommandBody body);

  app::AppState& state_;
  Runtime& runtime_;
  Outlet& outlet_;
  std::span<const CommandEntry> commands_;
};

// A responder that passes on the first answer only: a host's catch-all may answer a call that the
// core has answered, or will still answer, itself.
Responder first_answer_only(Responder respond);

// The answer for an exception that a host caught while handing the call `name` to the core: its
// message, or "command {name} failed" for anything that is not a std::exception.
Reply thrown_reply(std::string_view name, std::exception_ptr thrown);

}  // namespace tallowind::bridge
