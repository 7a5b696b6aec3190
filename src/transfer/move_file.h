#pragma once
// Moving everything to another computer, this computer's side: writing a move file of every
// project, the preferences and the custom fonts, and reading one that the writer chose to import.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/result.h"
#include "transfer/move_format.h"
#include "transfer/move_zip.h"

namespace tallowind::app {
struct AppState;
}
namespace tallowind::db {
class DbState;
}

namespace tallowind::transfer {

// A move file opened as an archive, with its entries as the directory lists them.
struct MoveArchive {
  std::unique_ptr<ZipReader> zip;
  std::vector<ZipEntryInfo> entries;
};

// Opens the archive of a move file and lists its entries; fails with the move file texts
// ("Could not open the file: " and the system's text, or not a move file or damaged).
Result<MoveArchive> open_move_archive(const std::string& path);

// Opens a move file, checks its manifest and that it holds a database, and closes it again; keeps
// nothing open and writes nothing. Fails with the move file texts (move_format.h).
Result<MoveManifest> open_move_file(const std::string& path);

// What an inspected move file holds and how many projects it would replace here.
struct MoveInspection {
  MoveManifest manifest;
  std::int64_t local_projects = 0;
};
// manifest, then localProjects.
nlohmann::ordered_json to_json(const MoveInspection& inspection);

// inspect_move_file: the file's manifest (read before the database lock is taken) and the number
// of projects here that are not in the trash.
Result<MoveInspection> inspect_move_file(db::DbState& db, const std::string& path);

// The fonts an export carries: regular files of the folder (links count by their target) whose
// names pass the font file-name rule and which an import would take, in byte order of the names.
// A missing or unreadable folder gives none.
std::vector<std::filesystem::path> list_export_fonts(const std::filesystem::path& fonts_dir);

// export_move_file: a snapshot of the database (this computer's AI server address reset in it)
// and the custom fonts into a move file at `dest_path`, which is replaced whole or not at all.
Result<MoveManifest> export_move_file(app::AppState& app, db::DbState& db, const std::string& dest_path);

// Deletes export snapshots ("move-export-*.db" and their journal files) left by an export that was
// cut off. Only safe while no other process uses the data folder.
void sweep_export_snapshots(const std::filesystem::path& data_dir);

}  // namespace tallowind::transfer
