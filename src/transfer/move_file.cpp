/*
 * Writes a move file of this computer's data and reads one back before an import. Export holds the
 * database lock and copies the database with VACUUM INTO to a uniquely named snapshot in the data
 * folder. It then strips and counts that snapshot, picks the fonts, and streams manifest, database
 * and fonts into a partial file beside the destination, which one rename puts in place;
 * ExportLeftovers deletes the snapshot and any partial file on every return. Reading opens the
 * archive, refuses duplicate or missing entries and manifests of a newer format or schema, and
 * closes the archive when it goes out of scope. sweep_export_snapshots clears snapshots that an
 * interrupted export left.
 */
#include "transfer/move_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "app/app_state.h"
#include "common/font_file_name.h"
#include "common/text.h"
#include "common/uuid.h"
#include "db/database.h"
#include "db/migrations/scripts.h"
#include "db/statement.h"
#include "transfer/move_db.h"
#include "transfer/move_fs.h"
#include "transfer/move_zip.h"

namespace tallowind::transfer {

namespace fs = std::filesystem;

namespace {

// Only projects not in the trash count, and chapters and characters only when their project is one
// of those.
constexpr std::string_view kProjectsCount = "SELECT COUNT(*) FROM projects WHERE deleted_at IS NULL";
constexpr std::string_view kChaptersCount =
    "SELECT COUNT(*) FROM chapters WHERE project_id IN (SELECT id FROM projects WHERE deleted_at IS NULL)";
constexpr std::string_view kCharactersCount =
    "SELECT COUNT(*) FROM characters WHERE project_id IN (SELECT id FROM projects WHERE deleted_at IS NULL)";

constexpr std::string_view kDatabaseTooLarge =
    "Your projects are too large to move in one file: the database is over 4 GB.";
constexpr std::string_view kFontsTooLarge =
    "Your custom fonts are too many or too large to move in one file (at most 1,000 fonts, 1 GB together).";

// app_version comes from the file's manifest, so the message names the version that wrote the
// file.
std::string newer_version_text(const std::string& app_version) {
  return "This file was made by a newer version of Tallowind (" + app_version +
         "). Update Tallowind on this computer, then try again.";
}

// Text counts as valid when making it valid UTF-8 changes nothing.
bool valid_text(std::string_view s) { return to_valid_utf8(s) == s; }

// The snapshot and its journal files.
void remove_snapshot(const fs::path& snapshot) {
  std::error_code ec;
  // The empty suffix removes the snapshot itself; errors go to ec and are ignored, since any of
  // these files may not exist.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    fs::path p = snapshot;
    p += suffix;
    fs::remove(p, ec);
  }
}

// Deletes the partial archive and the snapshot on every way out of the export.
struct ExportLeftovers {
  fs::path partial;
  fs::path snapshot;
  // Members are destroyed in reverse order of declaration, and in export_move_file this runs
  // before the database lock is released. An empty path means nothing to delete, so clearing a
  // field after success keeps that file.
  ~ExportLeftovers() {
    std::error_code ec;
    if (!partial.empty()) fs::remove(partial, ec);
    if (!snapshot.empty()) remove_snapshot(snapshot);
  }
};

// The snapshot made by VACUUM INTO: reset this computer's own settings, read the schema version and
// the counts, and rebuild it without free pages.
Result<MoveManifest> prepare_snapshot(const fs::path& snapshot) {
  sqlite3* raw = nullptr;
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(snapshot.c_str(), &raw, kFlags, nullptr);
  db::Connection copy(raw);
  if (rc != SQLITE_OK) return fail(copy ? db::last_error(copy.get()) : std::string(sqlite3_errstr(rc)));
  // A rollback journal, so a cut-off export leaves no log files beside the snapshot.
  if (auto st = db::exec(copy.get(), "PRAGMA journal_mode=DELETE; PRAGMA trusted_schema=OFF;"); !st) {
    return fail(st.error());
  }
  // The UPDATE runs only when settings has an ollama_url column, and then it resets that column in
  // every row.
  auto columns = read_settings_columns(copy.get());
  if (!columns) return fail(columns.error());
  if (std::find(columns.value().begin(), columns.value().end(), "ollama_url") != columns.value().end()) {
    if (auto st = db::run(copy.get(), "UPDATE settings SET ollama_url = ?1", kDefaultOllamaUrl); !st) {
      return fail(st.error());
    }
  }
  MoveManifest m;
  auto version = read_move_user_version(copy.get());
  if (!version) return fail(version.error());
  m.schema_version = version.value();
  auto projects = count_rows(copy.get(), kProjectsCount);
  if (!projects) return fail(projects.error());
  auto chapters = count_rows(copy.get(), kChaptersCount);
  if (!chapters) return fail(chapters.error());
  auto characters = count_rows(copy.get(), kCharactersCount);
  if (!characters) return fail(characters.error());
  m.projects = projects.value();
  m.chapters = chapters.value();
  m.characters = characters.value();
  // Runs last, after the UPDATE and the counts, so the file that is measured and sent has no free
  // pages.
  if (auto st = db::exec(copy.get(), "VACUUM;"); !st) return fail(st.error());
  return m;
}

// Copies a file into the current archive entry as a stream.
Status copy_into(ZipWriter& zip, const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(system_text(errno));
  // One 1 MiB buffer per file; read is retried on EINTR, and the descriptor is closed on each way
  // out.
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return fail(system_text(err));
    }
    if (n == 0) break;
    if (auto st = zip.write(buffer.data(), static_cast<std::size_t>(n)); !st) {
      ::close(fd);
      return st;
    }
  }
  ::close(fd);
  return {};
}

Status write_archive(const fs::path& partial, const MoveManifest& manifest, const fs::path& snapshot,
                     const std::vector<fs::path>& fonts) {
  auto created = ZipWriter::create(partial);
  if (!created) return fail("Could not create the file: " + created.error());
  ZipWriter& zip = *created.value();
  // The database size decides zip64 for both the manifest and database entries. Entries go in a
  // fixed order: manifest, then database, then each font under kFontsPrefix with its file name.
  const bool zip64 = needs_zip64(manifest.database_bytes);
  const std::string manifest_text = manifest_file_text(manifest);
  if (auto st = zip.begin_entry(kManifestEntry, true, zip64); !st) return st;
  if (auto st = zip.write(manifest_text.data(), manifest_text.size()); !st) return st;
  if (auto st = zip.end_entry(); !st) return st;
  if (auto st = zip.begin_entry(kDatabaseEntry, true, zip64); !st) return st;
  if (auto st = copy_into(zip, snapshot); !st) return st;
  if (auto st = zip.end_entry(); !st) return st;
  for (const fs::path& font : fonts) {
    if (auto st = zip.begin_entry(std::string(kFontsPrefix) + font.filename().native(), false, false); !st) return st;
    if (auto st = copy_into(zip, font); !st) return st;
    if (auto st = zip.end_entry(); !st) return st;
  }
  // finish completes the archive. An entry error above returns without calling it and leaves the
  // partial file for ExportLeftovers to delete.
  return zip.finish();
}

}  // namespace

Result<MoveArchive> open_move_archive(const std::string& path) {
  auto opened = ZipReader::open(path);
  if (auto* error = std::get_if<ZipReader::OpenError>(&opened)) {
    // Only a failure to open the file at all keeps the system's text; every other failure reads as
    // not a move file or damaged.
    if (error->kind == ZipReader::OpenFailure::cannot_open) return fail("Could not open the file: " + error->text);
    return fail(std::string(kNotMoveFileOrDamaged));
  }
  MoveArchive archive{std::move(std::get<std::unique_ptr<ZipReader>>(opened)), {}};
  auto entries = archive.zip->entries();
  if (!entries) return fail(std::string(kNotMoveFileOrDamaged));
  archive.entries = std::move(entries).value();
  return archive;
}

Result<MoveManifest> open_move_file(const std::string& path) {
  auto archive = open_move_archive(path);
  if (!archive) return fail(archive.error());
  ZipReader& zip = *archive.value().zip;
  // Two entries of one of our names would let two readers see two different files.
  int manifests = 0, databases = 0;
  for (const ZipEntryInfo& e : archive.value().entries) {
    manifests += e.name == kManifestEntry;
    databases += e.name == kDatabaseEntry;
  }
  if (manifests > 1 || databases > 1) return fail(std::string(kDamaged));
  if (!zip.locate(kManifestEntry)) return fail(std::string(kNotMoveFile));
  std::string text;
  std::string sink_error;
  // kMaxManifestBytes bounds the read. too_large gets its own text, and any outcome other than
  // done reads as damaged.
  const EntryRead read = zip.read_current(
      kMaxManifestBytes,
      [&](const char* data, std::size_t n) -> Status {
        text.append(data, n);
        return {};
      },
      sink_error);
  if (read == EntryRead::too_large) return fail(std::string(kTooLarge));
  if (read != EntryRead::done) return fail(std::string(kDamaged));
  auto manifest = parse_move_manifest(text);
  if (!manifest) return fail(std::string(kDamaged));
  // Example: a manifest whose schemaVersion is one above db::SCHEMA_VERSION is refused with the
  // newer-version text naming its appVersion; equal or older versions pass.
  if (manifest.value().format_version > kMoveFormatVersion || manifest.value().schema_version > db::SCHEMA_VERSION) {
    return fail(newer_version_text(manifest.value().app_version));
  }
  // The database entry is only located here, not read; the archive closes when it goes out of
  // scope on return.
  if (!zip.locate(kDatabaseEntry)) return fail(std::string(kNoDatabase));
  return manifest;
}

nlohmann::ordered_json to_json(const MoveInspection& inspection) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["manifest"] = to_json(inspection.manifest);
  j["localProjects"] = inspection.local_projects;
  return j;
}

Result<MoveInspection> inspect_move_file(db::DbState& db, const std::string& path) {
  auto manifest = open_move_file(path);
  if (!manifest) return fail(manifest.error());
  // The manifest is read before the lock is taken, so the lock covers only the one count.
  auto held = db.lock();
  if (!held) return fail(held.error());
  auto local = count_rows(held.value().connection(), kProjectsCount);
  if (!local) return fail(local.error());
  return MoveInspection{std::move(manifest).value(), local.value()};
}

std::vector<fs::path> list_export_fonts(const fs::path& fonts_dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(fonts_dir, ec);
  if (ec) return out;
  for (const fs::directory_entry& entry : it) {
    std::error_code entry_ec;
    // is_regular_file follows links; an entry whose status cannot be read is skipped.
    if (!entry.is_regular_file(entry_ec) || entry_ec) continue;
    const std::string name = entry.path().filename().native();
    if (!valid_text(name) || !is_valid_font_file_name(name)) continue;
    // A font no import would take stays here (the served limit is smaller still).
    const auto size = entry.file_size(entry_ec);
    if (entry_ec || size > kMaxFontBytes) continue;
    out.push_back(entry.path());
  }
  // Sorted by the raw bytes of the paths, so the fonts enter the archive in the same order on each
  // run.
  std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return out;
}

Result<MoveManifest> export_move_file(app::AppState& app, db::DbState& db, const std::string& dest_path) {
  if (!app.data_dir) return fail("Failed to resolve app data dir: " + app.data_dir.error());
  const fs::path& data_dir = app.data_dir.value();
  const std::string app_version(app.config.version);
  const fs::path destination(dest_path);
  // The save dialog answers full paths; a relative one would land wherever the process happens to run.
  if (!destination.is_absolute() || destination.filename().empty()) {
    return fail("Could not create the file: the destination is not a full file path");
  }
  // Held until return, across the snapshot and the archive writing; leftovers is declared after
  // it, so its cleanup runs while the lock is still held.
  auto held = db.lock();
  if (!held) return fail(held.error());

  auto uuid = new_uuid_v4();
  if (!uuid) return fail(uuid.error());
  ExportLeftovers leftovers;
  // The uuid makes the name unique per export, and the kSnapshotPrefix start lets
  // sweep_export_snapshots find it after a crash.
  const fs::path snapshot = data_dir / (std::string(kSnapshotPrefix) + uuid.value() + ".db");
  // The path is bound as SQL text to VACUUM INTO, so it must be valid UTF-8.
  if (!valid_text(snapshot.native())) return fail("The app data folder path is not valid text.");
  // Set before VACUUM INTO runs, so a half-written snapshot is removed too.
  leftovers.snapshot = snapshot;

  if (auto st = db::run(held.value().connection(), "VACUUM INTO ?1", snapshot.native()); !st) {
    return fail("Could not snapshot your projects: " + st.error());
  }
  move_step("export:snapshot");
  auto prepared = prepare_snapshot(snapshot);
  if (!prepared) return fail(prepared.error());
  MoveManifest manifest = std::move(prepared).value();

  const std::vector<fs::path> fonts = list_export_fonts(data_dir / "fonts");
  std::error_code ec;
  std::uint64_t font_bytes = 0;
  for (const fs::path& font : fonts) font_bytes += fs::file_size(font, ec);
  // A file that every import would refuse is not written at all.
  if (fonts.size() > kMaxFontEntries || font_bytes > kMaxTotalFontBytes) return fail(std::string(kFontsTooLarge));

  manifest.format_version = kMoveFormatVersion;
  manifest.app_version = app_version;
  manifest.created_at = format_created_at(std::chrono::time_point_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now()));
  manifest.platform = std::string(kMovePlatform);
  manifest.fonts = fonts.size();
  const auto db_size = fs::file_size(snapshot, ec);
  manifest.database_bytes = ec ? 0 : db_size;
  // The limit is checked on the snapshot after its own VACUUM, which is the size that goes into
  // the archive.
  if (manifest.database_bytes > kMaxDatabaseBytes) return fail(std::string(kDatabaseTooLarge));

  // The partial file sits in the destination's folder, so the one rename below can move it into
  // place.
  const fs::path partial = partial_path_for(destination);
  leftovers.partial = partial;
  if (auto st = write_archive(partial, manifest, snapshot, fonts); !st) return fail(st.error());
  // Synced before the rename, so the destination name does not come to point at data not yet
  // written out.
  if (auto st = sync_path(partial); !st) return fail(st.error());
  move_step("export:written");
  // One rename replaces an older file of that name whole: it stays until the new one takes its place.
  if (std::rename(partial.c_str(), destination.c_str()) != 0) {
    return fail("Could not save the file: " + system_text(errno));
  }
  // After the rename the partial name no longer exists; clearing it leaves only the snapshot for
  // the destructor.
  leftovers.partial.clear();
  (void)sync_path(destination.has_parent_path() ? destination.parent_path() : fs::path("."));
  move_step("export:saved");
  return manifest;
}

void sweep_export_snapshots(const fs::path& data_dir) {
  std::error_code ec;
  fs::directory_iterator it(data_dir, ec);
  if (ec) return;
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().native();
    if (name.rfind(kSnapshotPrefix, 0) != 0) continue;
    // A name must start with kSnapshotPrefix and end with .db or one of the journal suffixes
    // remove_snapshot deletes after it, and it must be longer than that suffix.
    for (const char* suffix : {".db", ".db-journal", ".db-wal", ".db-shm"}) {
      const std::string_view s(suffix);
      if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
        stale.push_back(entry.path());
        break;
      }
    }
  }
  // Removal waits until the iteration ends, so the folder is not changed while it is being read.
  for (const fs::path& p : stale) fs::remove(p, ec);
}

}  // namespace tallowind::transfer
