#include "transfer/move_staging.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

#include "app/app_state.h"
#include "common/font_file_name.h"
#include "common/text.h"
#include "transfer/move_db.h"
#include "transfer/move_file.h"
#include "transfer/move_fs.h"
#include "transfer/move_zip.h"

namespace tallowind::transfer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNewerDatabase =
    "This file was made by a newer version of Tallowind. Update Tallowind on this computer, then try again.";
constexpr std::string_view kNotEnoughSpace =
    "There is not enough free space on this computer's disk to import this file.";
// Put before the system's text when the staging cannot be written on this computer.
constexpr std::string_view kCouldNotUnpack = "Could not unpack the move file on this computer: ";
// Free space kept beyond what the file unpacks to.
constexpr std::uint64_t kSpaceMargin = 64ULL << 20;

Error unpack_failed(const std::string& system) { return fail(std::string(kCouldNotUnpack) + system); }

// Removes a staging that failed half-way, whatever it holds.
struct StagingCleanup {
  fs::path folder;
  bool armed = true;
  ~StagingCleanup() {
    if (!armed) return;
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

struct StageTarget {
  const ZipEntryInfo* entry;
  fs::path file;
  std::uint64_t limit;
  bool font;
};

// Writes one entry into a new file of ours: never through a link, never with the archive's mode.
Status unpack_entry(ZipReader& zip, const StageTarget& target, std::uint64_t& font_total, const UnpackLimits& limits) {
  if (!zip.go_to(*target.entry)) return fail(std::string(kDamaged));
  const int fd = ::open(target.file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return unpack_failed(system_text(errno));
  std::string error;
  bool over_total = false;
  const EntryRead read = zip.read_current(
      target.limit,
      [&](const char* data, std::size_t n) -> Status {
        if (target.font) {
          font_total += n;
          if (font_total > limits.total_font_bytes) {
            over_total = true;
            return fail(std::string(kTooLarge));
          }
        }
        while (n > 0) {
          const ssize_t w = ::write(fd, data, n);
          if (w < 0 && errno == EINTR) continue;
          if (w <= 0) return unpack_failed(system_text(w < 0 ? errno : EIO));
          data += w;
          n -= static_cast<std::size_t>(w);
        }
        return {};
      },
      error);
  Status flushed = read == EntryRead::done && ::fsync(fd) != 0 ? Status(unpack_failed(system_text(errno))) : Status();
  if (::close(fd) != 0 && flushed && read == EntryRead::done) flushed = unpack_failed(system_text(errno));
  switch (read) {
    case EntryRead::done:
      return flushed;
    case EntryRead::too_large:
      return fail(std::string(kTooLarge));
    case EntryRead::sink_failed:
      return fail(over_total ? std::string(kTooLarge) : error);
    case EntryRead::damaged:
      break;
  }
  return fail(std::string(kDamaged));
}

// Chooses what of the archive is unpacked, refusing duplicates, too many fonts and a file that
// could not fit on the disk.
Result<std::vector<StageTarget>> plan_unpacking(const std::vector<ZipEntryInfo>& entries, const fs::path& folder,
                                                const UnpackLimits& limits) {
  std::vector<StageTarget> targets;
  std::set<std::string> font_names;
  bool database = false;
  std::uint64_t font_count = 0;
  std::uint64_t needed = 0;
  for (const ZipEntryInfo& e : entries) {
    // Only regular files are unpacked: a link, a folder or a device entry becomes nothing.
    if (e.unix_type != 0 && e.unix_type != S_IFREG) continue;
    if (e.name == kDatabaseEntry) {
      if (database) return fail(std::string(kDamaged));
      database = true;
      targets.push_back({&e, folder / kDatabaseEntry, limits.database_bytes, false});
      needed += std::min(e.declared_size, limits.database_bytes);
      continue;
    }
    if (e.name.rfind(kFontsPrefix, 0) != 0) continue;
    const std::string rest = e.name.substr(kFontsPrefix.size());
    if (!is_valid_font_file_name(rest) || to_valid_utf8(rest) != rest) continue;
    if (!font_names.insert(rest).second) return fail(std::string(kDamaged));
    if (++font_count > limits.font_entries) return fail(std::string(kTooLarge));
    targets.push_back({&e, folder / "fonts" / rest, limits.font_bytes, true});
    needed += std::min(e.declared_size, limits.font_bytes);
  }
  struct statvfs space {};
  if (::statvfs(folder.c_str(), &space) == 0) {
    const std::uint64_t available = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    if (needed + kSpaceMargin > available) return fail(std::string(kNotEnoughSpace));
  }
  return targets;
}

Status check_staged_database(const fs::path& file) {
  auto opened = open_arriving_database(file);
  if (!opened) return fail(std::string(kDamaged));
  sqlite3* db = opened.value().get();
  if (!quick_check(db)) return fail(std::string(kDamaged));
  // The database's own texts ("no such table ...") say nothing to the writer: a file whose
  // database cannot be read this far is damaged.
  auto version = read_move_user_version(db);
  if (!version) return fail(std::string(kDamaged));
  if (version.value() > db::SCHEMA_VERSION) return fail(std::string(kNewerDatabase));
  for (std::string_view table : {"projects", "settings"}) {
    auto found = table_exists(db, table);
    if (!found) return fail(std::string(kDamaged));
    if (!found.value()) return fail(std::string(kNotMoveFile));
  }
  // Triggers, views or tables of someone else's making would run against the writer's edits.
  if (!check_known_schema(db)) return fail(std::string(kNotMoveFile));
  // A file without the tables its version has would be applied and then fail at the next start.
  if (!check_version_tables(db, version.value())) return fail(std::string(kNotMoveFile));
  return {};
}

}  // namespace

Result<MoveManifest> stage_move_file(const fs::path& data_dir, const std::string& path, const UnpackLimits& limits) {
  auto manifest = open_move_file(path);
  if (!manifest) return fail(manifest.error());
  const fs::path folder = data_dir / kStagingFolder;
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (ec) return unpack_failed(ec.message());
  fs::create_directories(folder / "fonts", ec);
  if (ec) return unpack_failed(ec.message());
  StagingCleanup cleanup{folder};

  // Opened again for the unpacking: the file may have changed since it was checked.
  auto archive = open_move_archive(path);
  if (!archive) return fail(archive.error());
  ZipReader& zip = *archive.value().zip;
  auto targets = plan_unpacking(archive.value().entries, folder, limits);
  if (!targets) return fail(targets.error());
  std::uint64_t font_total = 0;
  for (const StageTarget& target : targets.value()) {
    if (auto st = unpack_entry(zip, target, font_total, limits); !st) return fail(st.error());
    move_step("stage:entry");
  }
  if (auto st = check_staged_database(folder / kDatabaseEntry); !st) return fail(st.error());
  if (auto st = write_file_atomically(folder / kManifestEntry, manifest_file_text(manifest.value())); !st) {
    return unpack_failed(st.error());
  }
  if (auto st = sync_path(folder / "fonts"); !st) return unpack_failed(st.error());
  move_step("stage:checked");
  // "ready" last: a staging without it is thrown away at the next start.
  if (auto st = write_file_atomically(folder / kReadyFile, "1"); !st) return unpack_failed(st.error());
  if (auto st = sync_path(data_dir); !st) return unpack_failed(st.error());
  cleanup.armed = false;
  move_step("stage:ready");
  return manifest;
}

Result<MoveManifest> stage_move_import(app::AppState& app, const std::string& path) {
  if (!app.data_dir) return fail("Failed to resolve app data dir: " + app.data_dir.error());
  return stage_move_file(app.data_dir.value(), path);
}

}  // namespace tallowind::transfer
