#pragma once
// Input records of the consistency items table.

#include <optional>
#include <string>

namespace tallowind::models {

// A new consistency item.
struct CreateConsistencyItem {
  std::string project_id;
  std::string category;
  std::string title;
  std::string content;
  std::optional<std::string> reference;
};

// Changes to a consistency item.
struct UpdateConsistencyItem {
  std::optional<std::string> category;
  std::optional<std::string> title;
  std::optional<std::string> content;
  std::optional<std::string> reference;
};

}  // namespace tallowind::models
