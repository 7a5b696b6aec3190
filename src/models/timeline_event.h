#pragma once
// Timeline events: dated happenings of the story world in the story's own chronology, its historical
// backdrop or both, optionally linked to a binder node and a character. Per project, never shared.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/json_writer.h"
#include "common/record_descriptor.h"
#include "common/result.h"

struct sqlite3;

namespace tallowind::db {
class Statement;
}  // namespace tallowind::db

namespace tallowind::models {

// A new timeline event. A link given as an empty text means no link.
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

// Changes to a timeline event: a field not given keeps the stored value; a link given as an empty
// text removes the link.
struct UpdateTimelineEvent {
  std::optional<std::string> title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  std::optional<std::string> mode;
  std::optional<std::string> linked_chapter_id;
  std::optional<std::string> linked_character_id;
  std::optional<std::int32_t> sort_order;
};

// A stored timeline event.
struct TimelineEvent {
  std::string id;
  std::string project_id;
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  std::string mode;
  std::optional<std::string> linked_chapter_id;
  std::optional<std::string> linked_character_id;
  std::int32_t sort_order = 0;
  std::string created_at;
  std::string updated_at;
};

void write_json(JsonWriter& out, const TimelineEvent& event);

Result<TimelineEvent> timeline_event_from_row(const db::Statement& row);
Result<TimelineEvent> timeline_event_get(sqlite3* db, const std::string& id);
// The project's events by sort order.
Result<std::vector<TimelineEvent>> timeline_event_list_by_project(sqlite3* db, const std::string& project_id);
// The project's events of one mode by sort order.
Result<std::vector<TimelineEvent>> timeline_event_list_by_mode(sqlite3* db, const std::string& project_id,
                                                               const std::string& mode);
// Inserts with a new id, mode STORY when none is given and, without a sort order, one past the
// project's highest; answers the row re-read.
Result<TimelineEvent> timeline_event_create(sqlite3* db, const CreateTimelineEvent& input);
// Merges the given fields over the stored event; answers the row re-read.
Result<TimelineEvent> timeline_event_update(sqlite3* db, const std::string& id, const UpdateTimelineEvent& input);
Status timeline_event_delete(sqlite3* db, const std::string& id);

// A timeline event as a copy into another project carries it: no linked chapter or character.
struct TimelineEventCopy {
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> event_date;
  std::string mode;
  std::int32_t sort_order = 0;
};
// The project's events by sort order.
Result<std::vector<TimelineEventCopy>> timeline_event_copies_of_project(sqlite3* db, const std::string& project_id);
// Inserts a copy into `project_id` under a new id; answers the new id.
Result<std::string> timeline_event_insert_copy(sqlite3* db, const std::string& project_id,
                                               const TimelineEventCopy& copy);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateTimelineEvent> {
  static constexpr std::string_view name = "CreateTimelineEvent";
  static constexpr auto fields = std::make_tuple(
      field("projectId", &models::CreateTimelineEvent::project_id), field("title", &models::CreateTimelineEvent::title),
      field("description", &models::CreateTimelineEvent::description),
      field("eventDate", &models::CreateTimelineEvent::event_date), field("mode", &models::CreateTimelineEvent::mode),
      field("linkedChapterId", &models::CreateTimelineEvent::linked_chapter_id),
      field("linkedCharacterId", &models::CreateTimelineEvent::linked_character_id),
      field("sortOrder", &models::CreateTimelineEvent::sort_order));
};

template <>
struct RecordDescriptor<models::UpdateTimelineEvent> {
  static constexpr std::string_view name = "UpdateTimelineEvent";
  static constexpr auto fields = std::make_tuple(
      field("title", &models::UpdateTimelineEvent::title),
      field("description", &models::UpdateTimelineEvent::description),
      field("eventDate", &models::UpdateTimelineEvent::event_date), field("mode", &models::UpdateTimelineEvent::mode),
      field("linkedChapterId", &models::UpdateTimelineEvent::linked_chapter_id),
      field("linkedCharacterId", &models::UpdateTimelineEvent::linked_character_id),
      field("sortOrder", &models::UpdateTimelineEvent::sort_order));
};

}  // namespace tallowind
