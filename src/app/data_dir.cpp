/*
 * Chooses the data folder as identifier under an absolute XDG_DATA_HOME, or otherwise under HOME's
 * .local/share, falling back to the password database's home.
 */
#include "app/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tallowind::app {

Result<std::filesystem::path> resolve_data_dir(std::string_view identifier) {
  namespace fs = std::filesystem;
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / identifier;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr) home = pw->pw_dir;
  }
  // An empty or relative home from either source fails instead of resolving against the working
  // directory.
  if (home == nullptr || *home == '\0' || !fs::path(home).is_absolute()) return fail("unknown path");
  return fs::path(home) / ".local" / "share" / identifier;
}

}  // namespace tallowind::app
