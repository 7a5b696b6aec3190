#include "transfer/move_db.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>
#include <utility>

#include "db/migrations/scripts.h"
#include "db/statement.h"

namespace tallowind::transfer {

namespace {

using Entry = std::pair<std::string, std::string>;  // type, name

// Every row of sqlite_master as a (type, name) pair; the set orders them and drops repeats, and
// any step error aborts the whole read.
Result<std::set<Entry>> schema_entries(sqlite3* db) {
  auto stmt = db::Statement::prepare(db, "SELECT type, name FROM sqlite_master");
  if (!stmt) return fail(stmt.error());
  std::set<Entry> out;
  for (;;) {
    auto row = stmt.value().step();
    if (!row) return fail(row.error());
    if (!row.value()) break;
    out.emplace(stmt.value().column_text(0), stmt.value().column_text(1));
  }
  return out;
}

// The tables of a database, each with the names of its columns (SQLite's own tables aside).
using Tables = std::map<std::string, std::set<std::string>>;

Result<Tables> table_columns(sqlite3* db) {
  auto stmt = db::Statement::prepare(
      db,
      "SELECT m.name, c.name FROM sqlite_master AS m, pragma_table_info(m.name) AS c"
      " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  if (!stmt) return fail(stmt.error());
  Tables out;
  for (;;) {
    auto row = stmt.value().step();
    if (!row) return fail(row.error());
    if (!row.value()) break;
    out[stmt.value().column_text(0)].insert(stmt.value().column_text(1));
  }
  return out;
}

// What the scripts made: every table and index any version of our schema has had, and the tables
// of each version with their columns. A scratch database in memory is taken through the scripts
// one by one and read after each.
struct Schemas {
  std::set<Entry> known;
  std::vector<Tables> tables_at;  // [v]: the tables after the first v scripts
};

const Schemas& schemas() {
  // Filled once under call_once and not changed after, so callers on any thread share the same
  // reference.
  static Schemas schemas;
  static std::once_flag once;
  std::call_once(once, [] {
    // Slot 0 is the empty schema before any script, so tables_at[v] lines up with a user_version
    // of v.
    schemas.tables_at.emplace_back();
    sqlite3* raw = nullptr;
    // If the scratch database cannot be opened, only slot 0 exists: check_version_tables then
    // refuses every version above 0 and check_known_schema knows no entry.
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(raw);
      return;
    }
    db::Connection scratch(raw);
    for (std::string_view script : db::MIGRATIONS) {
      // A failing script stops the walk, and versions from there on get no slot.
      if (!db::exec(scratch.get(), script)) break;
      if (auto entries = schema_entries(scratch.get())) {
        schemas.known.insert(entries.value().begin(), entries.value().end());
      }
      auto tables = table_columns(scratch.get());
      // A step whose tables cannot be read still takes a slot, empty, so later slots stay aligned
      // with the script count.
      schemas.tables_at.push_back(tables ? std::move(tables).value() : Tables{});
    }
  });
  return schemas;
}

}  // namespace

Result<std::int64_t> count_rows(sqlite3* db, std::string_view sql) {
  auto stmt = db::Statement::prepare(db, sql);
  if (!stmt) return fail(stmt.error());
  if (auto st = db::step_one_row(stmt.value()); !st) return fail(st.error());
  return stmt.value().column_int64(0);
}

Result<std::int32_t> read_move_user_version(sqlite3* db) {
  auto v = count_rows(db, "PRAGMA user_version");
  if (!v) return fail(v.error());
  return static_cast<std::int32_t>(v.value());
}

Result<std::vector<std::string>> read_settings_columns(sqlite3* db) {
  auto stmt = db::Statement::prepare(db, "SELECT name FROM pragma_table_info('settings')");
  if (!stmt) return fail(stmt.error());
  std::vector<std::string> out;
  for (;;) {
    auto row = stmt.value().step();
    if (!row) return fail(row.error());
    if (!row.value()) break;
    out.push_back(stmt.value().column_text(0));
  }
  return out;
}

Result<bool> table_exists(sqlite3* db, std::string_view name) {
  auto stmt = db::Statement::prepare(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, name);
  if (auto st = db::step_one_row(stmt.value()); !st) return fail(st.error());
  return stmt.value().column_int64(0) > 0;
}

Result<db::Connection> open_arriving_database(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  db::Connection db(raw);
  // sqlite3_open_v2 can hand back a handle even when it fails; its message is used when there is
  // one, and the Connection owns it either way.
  if (rc != SQLITE_OK) return fail(db ? db::last_error(db.get()) : std::string(sqlite3_errstr(rc)));
  sqlite3_extended_result_codes(db.get(), 1);
  // Defensive mode blocks writes to the schema itself, trusted_schema off lets views, triggers and
  // defaults call only functions SQLite marks innocuous, and the next two lines switch triggers
  // and views off outright.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  return db;
}

Status check_known_schema(sqlite3* db) {
  auto entries = schema_entries(db);
  if (!entries) return fail(entries.error());
  const auto& known = schemas().known;
  for (const auto& [type, name] : entries.value()) {
    // rfind(x, 0) == 0 tests a prefix: an internal sqlite_autoindex_ index or sqlite_sequence
    // table passes, while a trigger or view of any name, or a table no script made, falls through
    // to the failure.
    if ((type == "table" || type == "index") && name.rfind("sqlite_", 0) == 0) continue;
    if ((type == "table" || type == "index") && known.count({type, name}) > 0) continue;
    return fail("unknown schema entry");
  }
  return {};
}

Status check_version_tables(sqlite3* db, std::int32_t version) {
  const auto& expected = schemas().tables_at;
  // Example with three scripts: tables_at has four slots, so versions 1 to 3 are checked, 4 and
  // above fail, and 0 or a negative version passes without reading the file.
  if (version <= 0) return {};
  if (static_cast<std::size_t>(version) >= expected.size()) return fail("no schema of this version");
  auto tables = table_columns(db);
  if (!tables) return fail(tables.error());
  // Only what this version expects is looked for; extra tables or columns in the file do not fail
  // here.
  for (const auto& [table, columns] : expected[static_cast<std::size_t>(version)]) {
    const auto found = tables.value().find(table);
    if (found == tables.value().end()) return fail("the table " + table + " is missing");
    for (const auto& column : columns) {
      if (found->second.count(column) == 0) return fail("the column " + table + "." + column + " is missing");
    }
  }
  return {};
}

Status quick_check(sqlite3* db) {
  auto stmt = db::Statement::prepare(db, "PRAGMA quick_check");
  if (!stmt) return fail(stmt.error());
  auto row = stmt.value().step();
  if (!row) return fail(row.error());
  // quick_check answers a single ok row when it finds nothing; any other first row, or no row,
  // fails.
  if (!row.value() || stmt.value().column_text(0) != "ok") return fail("quick_check failed");
  return {};
}

}  // namespace tallowind::transfer
