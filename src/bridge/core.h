#pragma once
// The transport-independent entry of the core: a host hands it a call by name with its body, and
// the core answers it exactly once through the responder, on whichever thread the work finishes.

#include <span>
#include <string>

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

}  // namespace tallowind::bridge
