#pragma once
// The processes this process started and has not yet waited for (the web engine's helpers), read
// from /proc.

#include <sys/types.h>

#include <string>
#include <vector>

namespace tallowind::platform {

struct ChildProcess {
  pid_t pid;
  std::string name;  // the command name the kernel keeps (at most 15 characters)
};

std::vector<ChildProcess> child_processes();

}  // namespace tallowind::platform
