/*
 * Applies an import waiting in the data folder's staging folder. apply_staged_move checks the
 * staged database, checkpoints the live one and reads this computer's settings from it, and
 * records those settings and the chosen backup name in the staging folder. It then renames the
 * live database and its log files aside and puts the staged database in place. Every path past the
 * ready check ends in Applying's failed or succeeded. failed puts any backup back, deletes the
 * staging folder and records a failed result; succeeded writes the kept settings into the new
 * database, copies staged fonts, records success and deletes the staging folder. undo_applied_move
 * later reverses an applied import, and take_move_result reads the result file and deletes it.
 */
#include "transfer/move_apply.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "app/app_state.h"
#include "common/font_file_name.h"
#include "db/statement.h"
#include "transfer/move_db.h"
#include "transfer/move_fs.h"

namespace tallowind::transfer {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStagedNewer = "The staged import was made by a newer version of Tallowind.";
constexpr std::string_view kStagedDamaged = "The staged import is damaged.";
constexpr std::string_view kDatabaseInUse =
    "The current database is in use by another program, so the import was not applied.";

// Files of the staging folder besides the format's own: the backup name chosen before the live
// database was set aside (empty when there was none), and this computer's kept settings.
constexpr std::string_view kBackupNameFile = "backup-name";
constexpr std::string_view kKeptFile = "kept.json";
// The name a copied-in database has until it is complete.
constexpr std::string_view kCopyingName = "tallowind.db.move-copy";

fs::path staging(const fs::path& data_dir) { return data_dir / kStagingFolder; }

// Fifteen characters, the date digits, a dash and the time digits, well inside the 32-byte buffer;
// localtime_r fills the caller's tm instead of a shared static one.
std::string local_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y%m%d-%H%M%S", &tm);
  return out;
}

// symlink_status does not follow links, so a dangling link counts as present; an error gives an
// unknown status, which exists reports as absent.
bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Appends to the whole name, not as an extension: a.db with suffix -wal gives a.db-wal.
fs::path with_suffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

// A name "<prefix><time>" in the folder, with "-2", "-3"... when taken (by it or its log files).
fs::path free_name(const fs::path& dir, std::string_view prefix) {
  // The stamp is taken once, so candidates share one time and differ only by counter; checking
  // -wal and -shm keeps a renamed database from landing beside log files of an older one.
  const std::string base = std::string(prefix) + local_stamp();
  for (int n = 1;; ++n) {
    const fs::path candidate = dir / (n == 1 ? base : base + "-" + std::to_string(n));
    if (!present(candidate) && !present(with_suffix(candidate, "-wal")) && !present(with_suffix(candidate, "-shm"))) {
      return candidate;
    }
  }
}

// Deletes the staging folder; "ready" goes first, so a cut-off deletion is never applied.
void discard_staging(const fs::path& data_dir) {
  std::error_code ec;
  const fs::path folder = staging(data_dir);
  // Syncing the folder right after the unlink makes the removal of the ready file durable before
  // any other staged file is deleted.
  if (::unlink((folder / kReadyFile).c_str()) == 0) (void)sync_path(folder);
  fs::remove_all(folder, ec);
  (void)sync_path(data_dir);
}

// Each value becomes an object of column, type and value; text is stored as CBOR binary like a
// blob, so bytes that are not valid UTF-8 survive, and only the type tells them apart. A null has
// no value key.
nlohmann::json kept_to_json(const std::vector<db::KeptSetting>& kept) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& k : kept) {
    nlohmann::json item = {{"column", k.column}};
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            item["type"] = "null";
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            item["type"] = "integer";
            item["value"] = v;
          } else if constexpr (std::is_same_v<T, double>) {
            item["type"] = "real";
            item["value"] = v;
          } else if constexpr (std::is_same_v<T, std::string>) {
            item["type"] = "text";
            item["value"] = nlohmann::json::binary_t(std::vector<std::uint8_t>(v.begin(), v.end()));
          } else {
            item["type"] = "blob";
            item["value"] = nlohmann::json::binary_t(std::vector<std::uint8_t>(v.bytes.begin(), v.bytes.end()));
          }
        },
        k.value);
    out.push_back(std::move(item));
  }
  return out;
}

// A non-array gives no settings, missing keys give an empty column name, and an unknown type keeps
// a null value; a wrong value type throws from at or get, which read_kept catches.
std::vector<db::KeptSetting> kept_from_json(const nlohmann::json& doc) {
  std::vector<db::KeptSetting> out;
  if (!doc.is_array()) return out;
  for (const auto& item : doc) {
    const std::string type = item.value("type", "");
    db::KeptSetting k{item.value("column", ""), std::monostate{}};
    if (type == "integer") k.value = item.at("value").get<std::int64_t>();
    if (type == "real") k.value = item.at("value").get<double>();
    if (type == "text" || type == "blob") {
      const auto& bytes = item.at("value").get_binary();
      std::string s(bytes.begin(), bytes.end());
      if (type == "text") {
        k.value = std::move(s);
      } else {
        k.value = db::Blob{std::move(s)};
      }
    }
    out.push_back(std::move(k));
  }
  return out;
}

// The kept values as a file: CBOR, so text of any bytes goes back unchanged.
Status write_kept(const fs::path& file, const std::vector<db::KeptSetting>& kept) {
  const auto bytes = nlohmann::json::to_cbor(kept_to_json(kept));
  return write_file_atomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<db::KeptSetting>> read_kept(const fs::path& file) {
  // The size limit passed is 1 << 20 bytes; nullopt covers both an unreadable file and undecodable
  // content, and callers then fall back to no kept settings.
  auto bytes = read_small_file(file, 1 << 20);
  if (!bytes) return std::nullopt;
  try {
    return kept_from_json(nlohmann::json::from_cbor(bytes.value()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Copies column i of the current row by its storage type, so restore_machine_local_settings can
// bind it back with the same type.
db::SqlValue column_value(const db::Statement& row, int i) {
  switch (row.column_type(i)) {
    case SQLITE_INTEGER:
      return row.column_int64(i);
    case SQLITE_FLOAT:
      return row.column_double(i);
    case SQLITE_TEXT:
      return row.column_text(i);
    case SQLITE_BLOB: {
      // sqlite3_column_blob gives null for a zero-length blob, so the empty-string fallback with
      // length 0 yields an empty Blob; the length is read after the pointer.
      const auto* data = static_cast<const char*>(sqlite3_column_blob(row.handle(), i));
      return db::Blob{std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(row.handle(), i)))};
    }
    default:
      return std::monostate{};
  }
}

// Checkpoints the live database and reads this computer's own settings from it.
Result<std::vector<db::KeptSetting>> prepare_live(const fs::path& live) {
  auto opened = db::open_connection(live);
  if (!opened) return fail(opened.error());
  sqlite3* db = opened.value().get();
  // Every committed page must be in the main file before it is set aside under another name.
  {
    // A TRUNCATE checkpoint answers one row of busy flag, log frames and checkpointed frames;
    // anything but busy 0 with every frame checkpointed is reported as in use, before any file is
    // moved.
    auto stmt = db::Statement::prepare(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (!stmt) return fail(stmt.error());
    auto row = stmt.value().step();
    if (!row || !row.value()) return fail(std::string(kDatabaseInUse));
    const auto busy = stmt.value().column_int64(0);
    const auto log = stmt.value().column_int64(1);
    const auto done = stmt.value().column_int64(2);
    if (busy != 0 || log != done) return fail(std::string(kDatabaseInUse));
  }
  std::vector<db::KeptSetting> kept;
  auto columns = read_settings_columns(db);
  // Settings columns that cannot be read give no kept settings rather than a failure.
  if (!columns) return kept;
  // Only columns the live table has are read, so a database lacking one of them still works.
  for (std::string_view name : kMachineLocalSettings) {
    if (std::find(columns.value().begin(), columns.value().end(), name) == columns.value().end()) continue;
    // The column name is one of our own constants, never outside text.
    auto stmt = db::Statement::prepare(db, "SELECT " + std::string(name) + " FROM settings LIMIT 1");
    if (!stmt) return fail(stmt.error());
    auto row = stmt.value().step();
    if (!row) return fail(row.error());
    // An empty settings table has no row, so that column is not kept.
    if (!row.value()) continue;
    kept.push_back({std::string(name), column_value(stmt.value(), 0)});
  }
  return kept;
}

// Renames the database's log files along with it; absent ones are no failure.
Status move_logs(const fs::path& from, const fs::path& to) {
  for (std::string_view suffix : {"-wal", "-shm"}) {
    const fs::path f = with_suffix(from, suffix);
    if (!present(f)) continue;
    if (auto st = rename_no_replace(f, with_suffix(to, suffix)); !st) return st;
  }
  return {};
}

// Puts a set-aside database (and its log files) back under the live name, when the live name is free.
void restore_backup(const fs::path& data_dir, const std::string& backup) {
  const fs::path live = data_dir / db::kDatabaseFileName;
  const fs::path b = data_dir / backup;
  // Does nothing without a backup name, without the backup file, or when a live database is
  // already there, so it never replaces one and a repeated call is harmless.
  if (backup.empty() || !present(b) || present(live)) return;
  std::error_code ec;
  // Log files left under the live name are removed first, so the restored database is not paired
  // with logs of another file.
  for (std::string_view suffix : {"-wal", "-shm"}) fs::remove(with_suffix(live, suffix), ec);
  // The logs move only once the main file's rename has succeeded.
  if (rename_no_replace(b, live)) (void)move_logs(b, live);
  (void)sync_path(data_dir);
}

void copy_staged_fonts(const fs::path& data_dir) {
  const fs::path from = staging(data_dir) / "fonts";
  std::error_code ec;
  // A staging without a fonts folder means nothing to copy.
  if (!fs::is_directory(fs::symlink_status(from, ec))) return;
  const fs::path to = data_dir / "fonts";
  fs::create_directories(to, ec);
  fs::directory_iterator it(from, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().native();
    std::error_code entry_ec;
    // Names rejected by is_valid_font_file_name and anything not a regular file, links included,
    // are skipped.
    if (!is_valid_font_file_name(name) || !fs::is_regular_file(fs::symlink_status(entry.path(), entry_ec))) continue;
    // Copied beside its place and renamed over it: a font is never seen half-written.
    const fs::path temp = to / ("." + name + ".moving");
    // A temp file left by a cut-off run is cleared first; its error is cleared too, so it does not
    // count as a copy failure.
    fs::remove(temp, entry_ec);
    entry_ec.clear();
    fs::copy_file(entry.path(), temp, fs::copy_options::overwrite_existing, entry_ec);
    // A font that fails to copy, sync or rename is dropped and its temp removed; the rest still
    // go, and fonts never make the import fail.
    if (entry_ec || !sync_path(temp) || std::rename(temp.c_str(), (to / name).c_str()) != 0) {
      fs::remove(temp, entry_ec);
      continue;
    }
  }
  (void)sync_path(to);
}

// A missing, oversize or unparsable manifest gives nullopt; the import still goes on, and its
// result then carries no manifest.
std::optional<MoveManifest> read_staged_manifest(const fs::path& folder) {
  auto text = read_small_file(folder / kManifestEntry, kMaxManifestBytes);
  if (!text) return std::nullopt;
  auto manifest = parse_move_manifest(text.value());
  if (!manifest) return std::nullopt;
  return std::move(manifest).value();
}

// Puts the staged database in the live place: a rename, or a complete copy renamed into place.
Status place_staged(const fs::path& staged, const fs::path& live, const fs::path& data_dir) {
  // When the rename fails, a copy under kCopyingName is synced and then renamed in, so the live
  // name never holds a partial file.
  if (rename_no_replace(staged, live)) return sync_path(data_dir);
  const fs::path copying = data_dir / kCopyingName;
  std::error_code ec;
  // A partial copy from a cut-off run is removed before copying again.
  fs::remove(copying, ec);
  fs::copy_file(staged, copying, ec);
  if (ec) return fail(ec.message());
  if (auto st = sync_path(copying); !st) return st;
  if (auto st = rename_no_replace(copying, live); !st) return st;
  fs::remove(staged, ec);
  return sync_path(data_dir);
}

// The exits of one apply run: data_dir and manifest go into the recorded result, and applied, when
// not null, is filled on success only.
struct Applying {
  fs::path data_dir;
  std::optional<MoveManifest> manifest;
  AppliedMove* applied;

  // The backup goes back before the staging folder holding its name is deleted, and the result
  // file is written last; nullopt tells the caller that no import was applied.
  std::optional<std::vector<db::KeptSetting>> failed(const std::string& error, const std::string& backup) {
    restore_backup(data_dir, backup);
    discard_staging(data_dir);
    (void)write_last_move_result(data_dir, {false, error, manifest, std::nullopt});
    return std::nullopt;
  }

  std::optional<std::vector<db::KeptSetting>> succeeded(std::vector<db::KeptSetting> kept, const std::string& backup) {
    // Written back here already, while the staging folder still holds the values: the start
    // writes them again after the migrations, but a start cut off before that must not lose them.
    if (!kept.empty()) {
      auto placed = db::open_connection(data_dir / db::kDatabaseFileName);
      if (placed) (void)restore_machine_local_settings(placed.value().get(), kept);
    }
    move_step("apply:kept");
    copy_staged_fonts(data_dir);
    move_step("apply:fonts");
    std::optional<std::string> backup_file;
    if (!backup.empty()) backup_file = backup;
    // A failure to record the result is only logged: the imported database is already in place, so
    // the run still ends as applied.
    if (auto st = write_last_move_result(data_dir, {true, std::nullopt, manifest, backup_file}); !st) {
      std::cerr << "[move] could not record the import's result: " << st.error() << "\n" << std::flush;
    }
    move_step("apply:recorded-result");
    discard_staging(data_dir);
    // The same manifest and backup name written to the result file go to the caller for a possible
    // undo_applied_move.
    if (applied != nullptr) *applied = AppliedMove{manifest, backup_file};
    return kept;
  }
};

}  // namespace

bool staged_move_waiting(const fs::path& data_dir) { return present(staging(data_dir)); }

std::optional<std::vector<db::KeptSetting>> apply_staged_move(const fs::path& data_dir, int schema_version,
                                                              AppliedMove* applied) {
  const fs::path folder = staging(data_dir);
  if (!present(folder)) return std::nullopt;
  // A staging without the ready file was never finished, so it is removed without being applied or
  // reported.
  if (!present(folder / kReadyFile)) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    return std::nullopt;
  }
  Applying run{data_dir, read_staged_manifest(folder), applied};
  const fs::path staged = folder / kDatabaseEntry;
  const fs::path live = data_dir / db::kDatabaseFileName;
  const fs::path backup_file = folder / kBackupNameFile;
  const fs::path kept_file = folder / kKeptFile;

  // A run cut off earlier recorded the backup name before it set the live database aside.
  std::optional<std::string> recorded;
  // Present only when an earlier run got past writing it; an empty text means there was no live
  // database to set aside.
  if (auto text = read_small_file(backup_file, 4096)) recorded = text.value();

  if (!present(staged)) {
    // The staged database went into place before the run was cut off: finish it.
    if (recorded && present(live)) {
      auto kept = read_kept(kept_file);
      return run.succeeded(kept.value_or(std::vector<db::KeptSetting>{}), *recorded);
    }
    // Without a recorded run the staging is incomplete; failed puts any recorded backup back.
    return run.failed("The staged import could not be opened: its database is missing.", recorded.value_or(""));
  }

  {
    // The checks run in their own scope, so the staged database's connection object is gone before
    // the file is renamed or copied.
    auto opened = open_arriving_database(staged);
    if (!opened) return run.failed("The staged import could not be opened: " + opened.error(), recorded.value_or(""));
    sqlite3* db = opened.value().get();
    if (!quick_check(db) || !check_known_schema(db)) return run.failed(std::string(kStagedDamaged), recorded.value_or(""));
    auto version = read_move_user_version(db);
    if (!version) return run.failed(std::string(kStagedDamaged), recorded.value_or(""));
    // A staged schema newer than schema_version is refused; an older one is left for the start's
    // migrations.
    if (version.value() > schema_version) return run.failed(std::string(kStagedNewer), recorded.value_or(""));
    if (!check_version_tables(db, version.value())) return run.failed(std::string(kStagedDamaged), recorded.value_or(""));
  }

  std::string backup;
  std::vector<db::KeptSetting> kept;
  // A recorded name with no live file means an earlier run set the live database aside; its
  // settings come from the kept file, not the backup.
  if (recorded && !present(live)) {
    // The live database was set aside already; its log files may still be under the live name.
    backup = *recorded;
    kept = read_kept(kept_file).value_or(std::vector<db::KeptSetting>{});
  } else if (present(live)) {
    auto prepared = prepare_live(live);
    // Nothing has moved yet, so failed gets no backup name to restore.
    if (!prepared) return run.failed(prepared.error(), "");
    kept = std::move(prepared).value();
    // free_name avoids earlier backups, including the one from a cut-off run.
    const fs::path b = free_name(data_dir, kBackupPrefix);
    backup = b.filename().native();
    // Both files are written before the rename, so a rerun cut off at any later point knows the
    // backup name and the settings.
    if (auto st = write_kept(kept_file, kept); !st) return run.failed(st.error(), "");
    if (auto st = write_file_atomically(backup_file, backup); !st) return run.failed(st.error(), "");
    move_step("apply:recorded");
    if (auto st = rename_no_replace(live, b); !st) {
      return run.failed("Could not set aside the current database: " + st.error(), "");
    }
    (void)sync_path(data_dir);
    move_step("apply:set-aside");
  } else {
    // No live database: an empty backup name and no settings are recorded, so a rerun takes the
    // first branch with the same outcome.
    if (auto st = write_kept(kept_file, kept); !st) return run.failed(st.error(), "");
    if (auto st = write_file_atomically(backup_file, ""); !st) return run.failed(st.error(), "");
  }

  // The old log files go with the backup, never deleted; without a backup they belong to nothing.
  if (!backup.empty()) {
    // The live name is now free, so its leftover -wal and -shm files follow the main file to the
    // backup name.
    if (auto st = move_logs(live, data_dir / backup); !st) {
      return run.failed("Could not set aside the current database: " + st.error(), backup);
    }
  } else {
    std::error_code ec;
    for (std::string_view suffix : {"-wal", "-shm"}) fs::remove(with_suffix(live, suffix), ec);
  }
  (void)sync_path(data_dir);
  move_step("apply:logs-moved");

  // On failure the backup is passed to failed, which puts it back only while the live name is
  // free.
  if (auto st = place_staged(staged, live, data_dir); !st) {
    return run.failed("Could not put the imported projects in place: " + st.error(), backup);
  }
  move_step("apply:placed");
  return run.succeeded(std::move(kept), backup);
}

Status undo_applied_move(const fs::path& data_dir, const AppliedMove& applied, const std::string& why) {
  const fs::path live = data_dir / db::kDatabaseFileName;
  if (present(live)) {
    // The imported file and its logs move to a fresh failed-import name, freeing the live name for
    // restore_backup; without a backup_file no live database is left.
    const fs::path failed = free_name(data_dir, kFailedImportPrefix);
    if (auto st = rename_no_replace(live, failed); !st) return st;
    if (auto st = move_logs(live, failed); !st) return st;
    (void)sync_path(data_dir);
  }
  if (applied.backup_file) restore_backup(data_dir, *applied.backup_file);
  return write_last_move_result(
      data_dir, {false, "The imported projects could not be opened: " + why, applied.manifest, std::nullopt});
}

// Each kept value whose column exists here is written with an UPDATE of every settings row, bound
// with its own type; columns missing on either side are skipped, and the first failure stops the
// rest.
Status restore_machine_local_settings(sqlite3* db, const std::vector<db::KeptSetting>& kept) {
  auto columns = read_settings_columns(db);
  if (!columns) return fail(columns.error());
  for (std::string_view name : kMachineLocalSettings) {
    if (std::find(columns.value().begin(), columns.value().end(), name) == columns.value().end()) continue;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const db::KeptSetting& k) { return k.column == name; });
    if (it == kept.end()) continue;
    auto stmt = db::Statement::prepare(db, "UPDATE settings SET " + std::string(name) + " = ?1");
    if (!stmt) return fail(stmt.error());
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            stmt.value().bind_null(1);
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            stmt.value().bind_int(1, v);
          } else if constexpr (std::is_same_v<T, double>) {
            stmt.value().bind_double(1, v);
          } else if constexpr (std::is_same_v<T, std::string>) {
            stmt.value().bind_text(1, v);
          } else {
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so they need not outlive the call.
            sqlite3_bind_blob64(stmt.value().handle(), 1, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
          }
        },
        it->value);
    if (auto st = stmt.value().run(); !st) return st;
  }
  return {};
}

Status write_last_move_result(const fs::path& data_dir, const MoveResult& result) {
  return write_file_atomically(data_dir / kResultFile, to_json(result).dump(2));
}

// The file is deleted before its text is checked, so an oversize or unparsable file answers null
// like a missing one; only an unresolved data folder is an error.
Result<std::optional<MoveResult>> take_move_result(app::AppState& app) {
  if (!app.data_dir) return fail("Failed to resolve app data dir: " + app.data_dir.error());
  const fs::path file = app.data_dir.value() / kResultFile;
  auto text = read_small_file(file, 2 * kMaxManifestBytes);
  std::error_code ec;
  fs::remove(file, ec);
  if (!text) return std::optional<MoveResult>();
  auto parsed = parse_move_result(text.value());
  if (!parsed) return std::optional<MoveResult>();
  return std::optional<MoveResult>(std::move(parsed).value());
}

}  // namespace tallowind::transfer
