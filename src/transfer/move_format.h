#pragma once
// The formats shared by the steps of moving to another computer: the move file's entry names and
// limits, the manifest record, the result record of an applied import, and the names of the files
// the move keeps in the data folder while it works.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tallowind::transfer {

// The move file: a ZIP archive "<name>.tallowind-move".
inline constexpr std::string_view kMoveExtension = "tallowind-move";
inline constexpr std::string_view kManifestEntry = "manifest.json";
inline constexpr std::string_view kDatabaseEntry = "tallowind.db";
inline constexpr std::string_view kFontsPrefix = "fonts/";

inline constexpr std::uint32_t kMoveFormatVersion = 1;
// The system the file was made on; readers show it and accept any text.
inline constexpr std::string_view kMovePlatform = "linux";

// Reading limits, in bytes. The manifest is read at most this far; the unpacked database and each
// unpacked font at most so far.
inline constexpr std::uint64_t kMaxManifestBytes = 1'048'576;
inline constexpr std::uint64_t kMaxDatabaseBytes = 4'294'967'296;
inline constexpr std::uint64_t kMaxFontBytes = 67'108'864;
// At most this many fonts, together at most this many bytes: a file of overlapping entries must not
// fill the disk that holds the writer's projects.
inline constexpr std::uint64_t kMaxFontEntries = 1'000;
inline constexpr std::uint64_t kMaxTotalFontBytes = 1'073'741'824;

// Names in the data folder.
inline constexpr std::string_view kStagingFolder = "pending-move";
inline constexpr std::string_view kReadyFile = "ready";
inline constexpr std::string_view kResultFile = "last-move.json";
inline constexpr std::string_view kBackupPrefix = "tallowind.db.before-move-";
inline constexpr std::string_view kFailedImportPrefix = "tallowind.db.failed-import-";
inline constexpr std::string_view kSnapshotPrefix = "move-export-";

// The system's texts of move files.
inline constexpr std::string_view kNotMoveFileOrDamaged = "This is not a Tallowind move file, or it is damaged.";
inline constexpr std::string_view kNotMoveFile = "This is not a Tallowind move file.";
inline constexpr std::string_view kDamaged = "This move file is damaged.";
inline constexpr std::string_view kTooLarge = "This move file is too large to be a Tallowind move file.";
inline constexpr std::string_view kNoDatabase = "This move file is damaged: it has no projects in it.";

// The description of one move file.
struct MoveManifest {
  std::uint32_t format_version = kMoveFormatVersion;
  std::string app_version;
  std::int32_t schema_version = 0;
  std::string created_at;
  std::string platform{kMovePlatform};
  std::int64_t projects = 0;
  std::int64_t chapters = 0;
  std::int64_t characters = 0;
  std::uint64_t fonts = 0;
  std::uint64_t database_bytes = 0;
};

// The ten keys in their fixed order.
nlohmann::ordered_json to_json(const MoveManifest& manifest);

// The manifest as the file "manifest.json" holds it: two spaces per level, one key per line.
std::string manifest_file_text(const MoveManifest& manifest);

// Reads a manifest: an object with all ten keys (each once, each of its type and range; other keys
// ignored) or an array of the ten values in order; white space may follow, nothing else.
Result<MoveManifest> parse_move_manifest(std::string_view text);

// The outcome of applying a staged import at start, handed to the interface once.
struct MoveResult {
  bool ok = false;
  std::optional<std::string> error;
  std::optional<MoveManifest> manifest;
  std::optional<std::string> backup_file;
};

// ok, error, manifest, backupFile; every key written, null where empty.
nlohmann::ordered_json to_json(const MoveResult& result);

// Reads a result: `ok` is required, the other keys may be missing or null.
Result<MoveResult> parse_move_result(std::string_view text);

// A moment in RFC 3339 form in UTC with the zone "+00:00"; the seconds carry a fraction of 3, 6 or 9
// digits only when it is not zero, as few as show it exactly.
std::string format_created_at(std::chrono::sys_time<std::chrono::nanoseconds> moment);

// Whether an archive whose database entry has this size marks its entries as large (ZIP64).
constexpr bool needs_zip64(std::uint64_t database_bytes) { return database_bytes >= 4'294'967'295ULL; }

// Where the export writes the archive before it takes its name: the destination with its extension
// replaced by "tallowind-move.partial" (All.zip and All.tallowind-move both give
// All.tallowind-move.partial; a name without extension gets it appended).
std::filesystem::path partial_path_for(const std::filesystem::path& destination);

}  // namespace tallowind::transfer
