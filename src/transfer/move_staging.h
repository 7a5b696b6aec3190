#pragma once
// Moving everything in from another computer. The import runs in two halves with a restart
// between them: stage_move_import unpacks and checks a move file into the staging folder
// "pending-move" (the live data untouched); at the next start apply_staged_move (move_apply.h)
// puts it in place.

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/result.h"
#include "transfer/move_format.h"

namespace tallowind::app {
struct AppState;
}

namespace tallowind::transfer {

// Bounds on what one move file may unpack to (the defaults are the format's; tests shrink them).
struct UnpackLimits {
  std::uint64_t database_bytes = kMaxDatabaseBytes;
  std::uint64_t font_bytes = kMaxFontBytes;
  std::uint64_t font_entries = kMaxFontEntries;
  std::uint64_t total_font_bytes = kMaxTotalFontBytes;
};

// Unpacks and checks the move file at `path` into `data_dir`/pending-move, replacing an earlier
// staging, and marks it ready. The live database, fonts and settings are never touched; a failure
// after the unpacking began leaves no staging folder.
Result<MoveManifest> stage_move_file(const std::filesystem::path& data_dir, const std::string& path,
                                     const UnpackLimits& limits = {});

// stage_move_import: stage_move_file into the application's data folder.
Result<MoveManifest> stage_move_import(app::AppState& app, const std::string& path);

}  // namespace tallowind::transfer
