#include "db/migrate.h"

#include <sqlite3.h>

#include <iostream>
#include <string>

#include "db/repair.h"
#include "db/statement.h"

namespace tallowind::db {

namespace {

Status apply_script(sqlite3* db, int number, std::string_view script) {
  auto tx = Transaction::begin(db);
  if (!tx) return fail(tx.error());
  if (auto st = exec(db, script); !st) return st;
  // The version is a number of the program, never outside text.
  if (auto st = exec(db, "PRAGMA user_version = " + std::to_string(number)); !st) return st;
  return tx.value().commit();
}

// Files whose export_history was created with the older four-format list cannot record text or
// e-book exports. Rebuilds that table with the current definition, rows kept; the version stays.
Status widen_export_formats(sqlite3* db) {
  {
    // Finalized before the rebuild: an open read of the schema would lock the table.
    auto stmt =
        Statement::prepare(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'export_history'");
    if (!stmt) return fail(stmt.error());
    auto row = stmt.value().step();
    if (!row) return fail(row.error());
    if (!row.value()) return {};
    const std::string sql = stmt.value().column_text(0);
    if (sql.find("'TXT'") != std::string::npos && sql.find("'EPUB'") != std::string::npos) return {};
  }

  auto tx = Transaction::begin(db);
  if (!tx) return fail(tx.error());
  const char* steps[] = {
      "ALTER TABLE export_history RENAME TO export_history_widening",
      "CREATE TABLE IF NOT EXISTS export_history (\n"
      "    id TEXT PRIMARY KEY,\n"
      "    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,\n"
      "    format TEXT NOT NULL CHECK (format IN ('MARKDOWN', 'PDF', 'DOCX', 'JSON', 'TXT', 'EPUB')),\n"
      "    file_path TEXT NOT NULL,\n"
      "    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))\n"
      ")",
      "INSERT INTO export_history (id, project_id, format, file_path, created_at)"
      " SELECT id, project_id, format, file_path, created_at FROM export_history_widening",
      "DROP TABLE export_history_widening",
      "CREATE INDEX idx_export_history_project_id ON export_history (project_id)",
  };
  for (const char* sql : steps) {
    if (auto st = exec(db, sql); !st) return st;
  }
  return tx.value().commit();
}

}  // namespace

Result<int> read_user_version(sqlite3* db) {
  auto stmt = Statement::prepare(db, "PRAGMA user_version");
  if (!stmt) return fail(stmt.error());
  auto row = stmt.value().step();
  if (!row) return fail(row.error());
  if (!row.value()) return fail(std::string(kNoRows));
  return static_cast<int>(stmt.value().column_int64(0));
}

Status run_migrations(sqlite3* db) {
  auto version = read_user_version(db);
  if (!version) return fail(version.error());
  for (int i = 0; i < SCHEMA_VERSION; ++i) {
    if (i < version.value()) continue;
    if (auto st = apply_script(db, i + 1, MIGRATIONS[static_cast<std::size_t>(i)]); !st) return st;
  }
  // A file of a newer version keeps its own schema.
  if (version.value() <= SCHEMA_VERSION) {
    if (auto st = widen_export_formats(db); !st) return st;
  }
  auto repaired = repair_binder_parent_links(db);
  if (!repaired) return fail(repaired.error());
  if (repaired.value() > 0) {
    std::cerr << "[db] repaired " + std::to_string(repaired.value()) + " binder parent link(s)\n" << std::flush;
  }
  return {};
}

}  // namespace tallowind::db
