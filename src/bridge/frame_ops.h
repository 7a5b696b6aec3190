#pragma once
// The frame's own operations that the page may call (the application version and the like),
// reached through the same call path as the core's commands.

#include <string_view>

#include "bridge/command_table.h"

namespace tallowind::bridge {

struct FrameOp {
  std::string_view name;
  CommandBody body;
};

const FrameOp* find_frame_op(std::string_view name);

}  // namespace tallowind::bridge
