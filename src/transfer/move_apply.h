#pragma once
// The second half of moving in from another computer: at the next start after a staging
// (move_staging.h), before the database is opened and while this process is alone over the data
// folder, apply_staged_move sets the current database aside under a backup name, puts the staged
// one in its place, copies the fonts and records the outcome in "last-move.json", which
// take_move_result hands to the interface once.
//
// Every step is flushed to disk and recorded in the staging folder before the next, so applying
// can be run again after a crash at any point and finishes the import or reports the truth.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "db/database.h"
#include "transfer/move_format.h"

struct sqlite3;

namespace tallowind::app {
struct AppState;
}

namespace tallowind::transfer {

// What an applied import left for the rest of the start: the manifest and the backup name, for a
// rollback when the imported database cannot be opened.
struct AppliedMove {
  std::optional<MoveManifest> manifest;
  std::optional<std::string> backup_file;
};

// Applies a ready staging in `data_dir` (the caller holds the data folder alone). Nothing when no
// import was applied; else this computer's kept settings values (possibly none). Never fails: the
// outcome goes to the result file. `applied` (optional) receives what a rollback needs.
std::optional<std::vector<db::KeptSetting>> apply_staged_move(const std::filesystem::path& data_dir,
                                                              int schema_version, AppliedMove* applied = nullptr);

// Puts the replaced database back after the imported one could not be opened or migrated: the
// imported file is set aside as "tallowind.db.failed-import-<time>" and the result file says the
// import failed with `why`.
Status undo_applied_move(const std::filesystem::path& data_dir, const AppliedMove& applied, const std::string& why);

// Writes the kept machine-local values into the settings row of the now open imported database.
Status restore_machine_local_settings(sqlite3* db, const std::vector<db::KeptSetting>& kept);

// Whether a staged import waits in the data folder (ready or not).
bool staged_move_waiting(const std::filesystem::path& data_dir);

// Writes "last-move.json", replacing an older one.
Status write_last_move_result(const std::filesystem::path& data_dir, const MoveResult& result);

// take_move_result: the result of the import applied at this start, once; the file is deleted
// whatever it held, so a second call answers null.
Result<std::optional<MoveResult>> take_move_result(app::AppState& app);

}  // namespace tallowind::transfer
