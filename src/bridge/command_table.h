#pragma once
// The one table of the core's named commands. Each entry names its body, made by binding a
// subsystem's function to the command's declaration (bridge/command.h), and whether it runs on the main
// executor or the worker pool.

#include <span>
#include <string_view>

#include "app/app_state.h"
#include "bridge/call.h"
#include "bridge/command_decl.h"

namespace tallowind::bridge {

namespace binding {
struct Signature;
}

// A command body reads its arguments from the call and answers it exactly once.
using CommandBody = void (*)(const Call& call, app::AppState& state);

struct CommandEntry {
  std::string_view name;
  Mode mode;
  CommandBody body;
  // The declared shape the body was bound to and the shape of the bound function; none for an
  // entry written by hand (tests of the dispatcher only).
  const CommandDecl* decl = nullptr;
  const binding::Signature* signature = nullptr;
};

// Every command of the core whose body has landed, in table order.
std::span<const CommandEntry> command_table();

// The entry named exactly `name` (byte for byte), or none.
const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name);

}  // namespace tallowind::bridge
