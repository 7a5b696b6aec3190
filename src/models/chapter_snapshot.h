#pragma once
// Input records of the chapter snapshots table.

#include <optional>
#include <string>

namespace tallowind::models {

// A saved copy of a chapter's text.
struct CreateChapterSnapshot {
  std::string chapter_id;
  std::string content;
  std::optional<std::string> label;
};

}  // namespace tallowind::models
