#pragma once
// The export history: one row per file the Exports tab has written (project, format, file name).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/record_descriptor.h"
#include "common/result.h"

struct sqlite3;

namespace tallowind::db {
class Statement;
}

namespace tallowind::models {

// An export as stored.
struct ExportHistory {
  std::string id;
  std::string project_id;
  std::string format;
  std::string file_path;
  std::string created_at;
};

// A new entry of the export history.
struct CreateExportHistory {
  std::string project_id;
  std::string format;
  std::string file_path;
};

// The record in declared order: id, projectId, format, filePath, createdAt.
nlohmann::ordered_json to_json(const ExportHistory& entry);

// Maps one row of the select list "id, project_id, format, file_path, created_at", every column as text.
Result<ExportHistory> export_history_from_row(const db::Statement& row);

// Records an export; a format outside the table's six or an unknown project fails with the
// database's constraint text and stores nothing.
Result<ExportHistory> export_create(sqlite3* db, const CreateExportHistory& input);

// The exports of one project, newest first.
Result<std::vector<ExportHistory>> export_list(sqlite3* db, const std::string& project_id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateExportHistory> {
  static constexpr std::string_view name = "CreateExportHistory";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateExportHistory::project_id),
                                                 field("format", &models::CreateExportHistory::format),
                                                 field("filePath", &models::CreateExportHistory::file_path));
};

}  // namespace tallowind
