/*
 * Routes each named call either to a frame operation, after a permission check, or to a command of
 * the table, and queues its body on the main executor or the worker pool. run turns anything a
 * body throws into an error answer. first_answer_only and thrown_reply serve hosts that answer
 * calls themselves.
 */
#include "bridge/core.h"

#include <atomic>
#include <exception>
#include <memory>

#include "app/permissions.h"
#include "bridge/frame_ops.h"
#include "bridge/value_text.h"
#include "common/text.h"

namespace tallowind::bridge {

Core::Core(app::AppState& state, Runtime& runtime, Outlet& outlet, std::span<const CommandEntry> commands)
    : state_(state), runtime_(runtime), outlet_(outlet), commands_(commands) {}

void Core::run(const Call& call, CommandBody body) {
  // A body that throws still yields an answer, so the page never waits on a call whose command
  // threw.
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
  // rfind at position 0 is a prefix test: "frame/app_version" yields the op "app_version".
  if (call.name().rfind(kFramePrefix, 0) == 0) {
    const std::string op = call.name().substr(kFramePrefix.size());
    // Hosts let only pages of our own origin in the window "main" reach the core.
    if (Status allowed = app::check_frame_op(app::main_window_grants(), call.name(), op, app::main_window_caller());
        !allowed) {
      call.answer(Reply::error(allowed.error()));
      return;
    }
    if (const FrameOp* entry = find_frame_op(op)) {
      // Frame operations always queue on the main executor, whatever the op.
      runtime_.run_on_main([this, call, entry] { run(call, entry->body); });
    } else {
      call.answer(Reply::error("Command " + text_prefix(op, kQuotedChars) + " not found"));
    }
    return;
  }
  const CommandEntry* entry = find_command(commands_, call.name());
  if (entry == nullptr) {
    call.answer(Reply::error("Command " + text_prefix(call.name(), kQuotedChars) + " not found"));
    return;
  }
  // call is captured by value, so it survives until the queued work runs.
  auto work = [this, call, body = entry->body] { run(call, body); };
  if (entry->mode == Mode::sync) {
    runtime_.run_on_main(std::move(work));
  } else {
    runtime_.run_on_worker(std::move(work));
  }
}

Responder first_answer_only(Responder respond) {
  auto answered = std::make_shared<std::atomic<bool>>(false);
  return [answered, respond = std::move(respond)](Reply reply) {
    // exchange returns the old flag, so only the first reply passes, even if two threads answer at
    // once. The shared_ptr gives every copy of the responder the same flag.
    if (!answered->exchange(true)) respond(std::move(reply));
  };
}

Reply thrown_reply(std::string_view name, std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& e) {
    return Reply::error(to_valid_utf8(e.what()));
  } catch (...) {
  }
  return Reply::error("command " + text_prefix(name, kQuotedChars) + " failed");
}

}  // namespace tallowind::bridge
