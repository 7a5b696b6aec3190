#pragma once
// Input records of the chapters table (the binder's nodes).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tallowind::models {

// A new binder node.
struct CreateChapter {
  std::string project_id;
  std::string title;
  std::optional<std::string> content;
  std::optional<std::int32_t> sort_order;
  std::optional<std::string> node_type;
  std::optional<std::string> parent_id;
  std::optional<std::string> outline_act_id;
  std::optional<std::string> outline_scene_id;
};

// Changes to a binder node.
struct UpdateChapter {
  std::optional<std::string> title;
  std::optional<std::string> content;
  std::optional<nlohmann::json> scene_ref;
  std::optional<std::int32_t> sort_order;
  std::optional<std::string> parent_id;
  std::optional<bool> collapsed;
  std::optional<std::string> node_type;
  std::optional<std::string> outline_act_id;
  std::optional<std::string> outline_scene_id;
};

}  // namespace tallowind::models
