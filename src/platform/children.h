#pragma once
// The processes this process started and has not yet waited for (the web engine's helpers), read
// from /proc: the window waits for the helpers a previous run left behind, and its test probe
// finds the page's process among them.

#include <sys/types.h>

#include <string>
#include <vector>

namespace tallowind::platform {

struct ChildProcess {
  pid_t pid;
  std::string name;  // the command name the kernel keeps (at most 15 characters)
};

// The children of this process, ended ones that were not waited for included; none when /proc
// cannot be read.
std::vector<ChildProcess> child_processes();

}  // namespace tallowind::platform
