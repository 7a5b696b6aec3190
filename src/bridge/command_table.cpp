#include "bridge/command_table.h"

#include <algorithm>
#include <initializer_list>

#include "bridge/command.h"

namespace tallowind::bridge {

namespace {

// The commands whose bodies have landed. A subsystem adds one line per command in its group:
//   command<"get_project", &projects::get_project>(),
// with the header of its command functions included above. The spec of every command (arguments,
// injected values, result, mode) is in bridge/command_specs.h; the binding checks the body against it.
constexpr std::initializer_list<CommandEntry> kCommands = {
    // Storage, settings and fonts
    // Projects, series and statistics
    // Manuscript
    // Story bible
    // AI bridge and conversations
    // Data exchange
};

}  // namespace

std::span<const CommandEntry> command_table() { return {kCommands.begin(), kCommands.size()}; }

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const CommandEntry& e) { return e.name == name; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace tallowind::bridge
