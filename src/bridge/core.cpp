#include "bridge/core.h"

#include <exception>

#include "app/permissions.h"
#include "bridge/frame_ops.h"

namespace tallowind::bridge {

Core::Core(app::AppState& state, Runtime& runtime, Outlet& outlet, std::span<const CommandEntry> commands)
    : state_(state), runtime_(runtime), outlet_(outlet), commands_(commands) {}

void Core::run(const Call& call, CommandBody body) {
  try {
    body(call, state_);
  } catch (const std::exception& e) {
    call.answer(Reply::error(e.what()));
  } catch (...) {
    call.answer(Reply::error("command " + call.name() + " failed"));
  }
}

void Core::call(std::string name, std::string body, bool raw, Responder respond) {
  Call call(std::move(name), std::move(body), raw, std::move(respond), outlet_);
  if (call.name().rfind(kFramePrefix, 0) == 0) {
    const std::string op = call.name().substr(kFramePrefix.size());
    // Hosts let only pages of our own origin in the window "main" reach the core.
    if (Status allowed = app::check_frame_op(app::main_window_grants(), call.name(), op, app::main_window_caller());
        !allowed) {
      call.answer(Reply::error(allowed.error()));
      return;
    }
    if (const FrameOp* entry = find_frame_op(op)) {
      runtime_.run_on_main([this, call, entry] { run(call, entry->body); });
    } else {
      call.answer(Reply::error("Command " + op + " not found"));
    }
    return;
  }
  const CommandEntry* entry = find_command(commands_, call.name());
  if (entry == nullptr) {
    call.answer(Reply::error("Command " + call.name() + " not found"));
    return;
  }
  auto work = [this, call, body = entry->body] { run(call, body); };
  if (entry->mode == Mode::sync) {
    runtime_.run_on_main(std::move(work));
  } else {
    runtime_.run_on_worker(std::move(work));
  }
}

}  // namespace tallowind::bridge
