#pragma once
// The one table of the core's named commands. Each entry names its body, a free function in the
// subsystem that owns its records, and whether it runs on the main executor or the worker pool.

#include <span>
#include <string_view>

#include "app/app_state.h"
#include "bridge/call.h"

namespace tallowind::bridge {

enum class Mode { sync, async };

// A command body reads its arguments from the call and answers it exactly once.
using CommandBody = void (*)(const Call& call, app::AppState& state);

struct CommandEntry {
  std::string_view name;
  Mode mode;
  CommandBody body;
};

// Every command of the core, in table order.
std::span<const CommandEntry> command_table();

// The entry named exactly `name` (byte for byte), or none.
const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name);

}  // namespace tallowind::bridge
