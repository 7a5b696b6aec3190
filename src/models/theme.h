#pragma once
// Input records of the themes table.

#include <cstdint>
#include <optional>
#include <string>

namespace tallowind::models {

// A new theme.
struct CreateTheme {
  std::string project_id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> color;
};

// Changes to a theme.
struct UpdateTheme {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> color;
  std::optional<std::int32_t> sort_order;
};

}  // namespace tallowind::models
