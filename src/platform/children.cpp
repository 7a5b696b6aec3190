#include "platform/gtk/children.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tallowind::platform {

std::vector<ChildProcess> child_processes() {
  std::vector<ChildProcess> found;
  const pid_t self = getpid();
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (proc == nullptr) return found;
  while (const char* name = g_dir_read_name(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(name, &end, 10);
    if (end == name || *end != '\0') continue;
    gchar* stat = nullptr;
    if (!g_file_get_contents((std::string("/proc/") + name + "/stat").c_str(), &stat, nullptr, nullptr)) continue;
    // "pid (comm) state ppid ...": the command may hold spaces and parentheses, so read after the last ")".
    const char* open = std::strchr(stat, '(');
    const char* close = std::strrchr(stat, ')');
    long ppid = -1;
    if (open != nullptr && close != nullptr && close > open) {
      std::sscanf(close + 1, " %*c %ld", &ppid);
      if (ppid == self) found.push_back({static_cast<pid_t>(pid), std::string(open + 1, close)});
    }
    g_free(stat);
  }
  g_dir_close(proc);
  return found;
}

}  // namespace tallowind::platform
