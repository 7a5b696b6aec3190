#include "bridge/command_table.h"

#include <algorithm>
#include <array>

namespace tallowind::bridge {

namespace {

// Commands are added here as their subsystems land.
constexpr std::array<CommandEntry, 0> kCommands{};

}  // namespace

std::span<const CommandEntry> command_table() {
  return kCommands;
}

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const CommandEntry& e) { return e.name == name; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace tallowind::bridge
