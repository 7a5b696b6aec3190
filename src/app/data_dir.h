#pragma once
// The application data folder: $XDG_DATA_HOME (or ~/.local/share) joined with the identifier.

#include <filesystem>
#include <string_view>

#include "common/result.h"

namespace tallowind::app {

// Resolves the folder without creating it; "unknown path" when no home can be found.
Result<std::filesystem::path> resolve_data_dir(std::string_view identifier);

}  // namespace tallowind::app
