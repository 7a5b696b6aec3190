#pragma once
// Input records of the export history table.

#include <string>

namespace tallowind::models {

// A new entry of the export history.
struct CreateExportHistory {
  std::string project_id;
  std::string format;
  std::string file_path;
};

}  // namespace tallowind::models
