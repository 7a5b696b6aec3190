#pragma once
// Input records of the timeline events table.

#include <cstdint>
#include <optional>
#include <string>

namespace tallowind::models {

// A new timeline event.
struct CreateTimelineEvent {
  std::string project_id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  std::optional<std::string> mode;
  std::optional<std::string> linked_chapter_id;
  std::optional<std::string> linked_character_id;
  std::optional<std::int32_t> sort_order;
};

// Changes to a timeline event.
struct UpdateTimelineEvent {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  std::optional<std::string> mode;
  std::optional<std::string> linked_chapter_id;
  std::optional<std::string> linked_character_id;
  std::optional<std::int32_t> sort_order;
};

}  // namespace tallowind::models
