#include "platform/children.h"

#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string_view>

namespace tallowind::platform {

std::vector<ChildProcess> child_processes() {
  std::vector<ChildProcess> found;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    const std::string_view name(entry->d_name);
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size()) continue;
    std::ifstream file("/proc/" + std::string(name) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) continue;  // it ended and was waited for meanwhile
    // "pid (comm) state ppid ...": the command may hold spaces and parentheses, so read after the last ")".
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const std::string_view rest = std::string_view(stat).substr(close + 1);
    if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') continue;  // " S ppid"
    pid_t ppid = -1;
    std::from_chars(rest.data() + 3, rest.data() + rest.size(), ppid);
    if (ppid == self) found.push_back({pid, stat.substr(open + 1, close - open - 1)});
  }
  closedir(proc);
  return found;
}

}  // namespace tallowind::platform
