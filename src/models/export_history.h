#pragma once
// Input records of the export history table.

#include <string>
#include <string_view>
#include <tuple>

#include "common/record_descriptor.h"

namespace tallowind::models {

// A new entry of the export history.
struct CreateExportHistory {
  std::string project_id;
  std::string format;
  std::string file_path;
};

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
