/*
 * Records each written export as a row of export_history and reads those rows back. export_create
 * inserts under a fresh UUID and then re-reads the row with kGet, so the created_at filled in by
 * the table appears in the answer. kGet and kList select the same five columns, which
 * export_history_from_row reads by index.
 */
#include "models/export_history.h"

#include <string_view>

#include "common/uuid.h"
#include "db/row_reader.h"
#include "db/statement.h"

namespace tallowind::models {

namespace {

constexpr std::string_view kInsert =
    "INSERT INTO export_history (id, project_id, format, file_path) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kGet =
    "SELECT id, project_id, format, file_path, created_at FROM export_history WHERE id = ?1";
// Newest first, by the text of created_at.
constexpr std::string_view kList =
    "SELECT id, project_id, format, file_path, created_at FROM export_history WHERE project_id = ?1 "
    "ORDER BY created_at DESC";

}  // namespace

// ordered_json keeps the keys in the order they are assigned here, not sorted.
nlohmann::ordered_json to_json(const ExportHistory& e) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["id"] = e.id;
  out["projectId"] = e.project_id;
  out["format"] = e.format;
  out["filePath"] = e.file_path;
  out["createdAt"] = e.created_at;
  return out;
}

// Indexes 0 to 4 follow the select lists of kGet and kList. The error is checked once after all
// five reads.
Result<ExportHistory> export_history_from_row(const db::Statement& row) {
  db::RowReader r(row);
  ExportHistory e;
  e.id = r.text(0);
  e.project_id = r.text(1);
  e.format = r.text(2);
  e.file_path = r.text(3);
  e.created_at = r.text(4);
  if (r.error()) return *r.error();
  return e;
}

Result<ExportHistory> export_create(sqlite3* db, const CreateExportHistory& input) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  // A failed insert returns before the re-read.
  if (auto st = db::run(db, kInsert, id.value(), input.project_id, input.format, input.file_path); !st) {
    return fail(st.error());
  }
  return db::query_one<ExportHistory>(db, kGet, export_history_from_row, id.value());
}

Result<std::vector<ExportHistory>> export_list(sqlite3* db, const std::string& project_id) {
  return db::query_all<ExportHistory>(db, kList, export_history_from_row, project_id);
}

}  // namespace tallowind::models
