/*
 * Holds the core's command table. Each entry pairs a name that the page sends with a subsystem
 * function, bound through command<"name", &function>() from bridge/command.h, which checks the
 * function against the command's declaration when this file compiles. The entries live in a
 * constexpr initializer_list inside an unnamed namespace. command_table hands out a span over that
 * list, and find_command scans the span by exact name. Core takes command_table() as its default
 * table and calls find_command for every call name that is not a frame operation. Adding a command
 * takes one line in its group plus the include of the header that declares its function.
 */
#include "bridge/command_table.h"

#include <algorithm>
#include <initializer_list>

#include "bridge/command.h"
#include "commands/font_commands.h"
#include "commands/ollama_commands.h"
#include "commands/stats_commands.h"
#include "models/ai_generation_log.h"
#include "models/character.h"
#include "models/character_relationship.h"
#include "models/consistency_item.h"
#include "models/export_history.h"
#include "models/story_compass.h"
#include "models/theme.h"
#include "models/timeline_event.h"
#include "models/worldbuilding_item.h"
#include "models/chapter.h"
#include "models/chat_message.h"
#include "models/chapter_snapshot.h"
#include "models/project.h"
#include "models/project_batch.h"
#include "models/quick_idea.h"
#include "models/scene_note.h"
#include "models/settings.h"
#include "transfer/move_apply.h"
#include "transfer/move_file.h"
#include "transfer/move_staging.h"
#include "transfer/scrivener_reader.h"

namespace tallowind::bridge {

namespace {

// Font data answers raw bytes, not a JSON text.
Result<Bytes> custom_font_bytes(app::AppState& app, const std::string& file_name) {
  // get_custom_font_data answers a result that tests as a bool. On failure its error text goes to
  // fail unchanged, so the page sees the font subsystem's own message rather than a generic one.
  auto data = commands::get_custom_font_data(app, file_name);
  if (!data) return fail(data.error());
  // On success the value is wrapped in Bytes. That gives this wrapper a result type of raw bytes,
  // which is the type the binding for get_custom_font_data is checked against.
  return Bytes{std::move(data).value()};
}

// The commands whose bodies have landed. A subsystem adds one line per command in its group:
//   command<"get_project", &projects::get_project>(),
// with the header of its command functions included above. The decl of every command (arguments,
// injected values, result, mode) is in bridge/command_decls.h; the binding checks the body against it.
constexpr std::initializer_list<CommandEntry> kCommands = {
    // Storage, settings and fonts
    command<"get_settings", &models::settings_get>(),
    command<"update_settings", &models::settings_update>(),
    command<"list_custom_fonts", &commands::list_custom_fonts>(),
    command<"import_font", &commands::import_font>(),
    command<"get_custom_font_data", &custom_font_bytes>(),
    command<"delete_custom_font", &commands::delete_custom_font>(),
    // Projects, series and statistics
    command<"list_projects", &models::project_list>(),
    command<"get_project", &models::project_get>(),
    command<"create_project", &models::project_create>(),
    command<"update_project", &models::project_update>(),
    command<"delete_project", &models::project_delete>(),
    command<"restore_project", &models::project_restore>(),
    command<"list_projects_in_series", &models::project_list_in_series>(),
    command<"leave_series", &models::project_leave_series>(),
    command<"clone_project_batch", &models::project_clone>(),
    command<"populate_outline_batch", &models::project_populate_outline>(),
    command<"list_quick_ideas", &models::quick_idea_list>(),
    command<"list_quick_ideas_by_project", &models::quick_idea_list_by_project>(),
    command<"create_quick_idea", &models::quick_idea_create>(),
    command<"update_quick_idea", &models::quick_idea_update>(),
    command<"delete_quick_idea", &models::quick_idea_delete>(),
    command<"get_project_stats", &commands::get_project_stats>(),
    // Manuscript
    command<"list_chapters", &models::chapter_list_json>(),
    command<"get_chapter", &models::chapter_get>(),
    command<"create_chapter", &models::chapter_create>(),
    command<"update_chapter", &models::chapter_update>(),
    command<"delete_chapter", &models::chapter_delete>(),
    command<"move_chapter", &models::chapter_move>(),
    command<"reorder_chapters", &models::chapter_reorder>(),
    command<"toggle_collapsed", &models::chapter_set_collapsed>(),
    command<"list_chapter_snapshots", &models::chapter_snapshot_list_by_chapter>(),
    command<"get_chapter_snapshot", &models::chapter_snapshot_get>(),
    command<"create_chapter_snapshot", &models::chapter_snapshot_create>(),
    command<"delete_chapter_snapshot", &models::chapter_snapshot_delete>(),
    command<"list_scene_notes", &models::scene_note_list_by_project>(),
    command<"create_scene_note", &models::scene_note_create>(),
    command<"update_scene_note", &models::scene_note_update>(),
    command<"toggle_scene_note_resolved", &models::scene_note_toggle_resolved>(),
    command<"delete_scene_note", &models::scene_note_delete>(),
    // Story bible
    command<"list_characters", &models::character_list_with_series>(),
    command<"get_character", &models::character_get>(),
    command<"create_character", &models::character_create>(),
    command<"update_character", &models::character_update_payload>(),
    command<"delete_character", &models::character_delete>(),
    command<"reorder_characters", &models::character_reorder>(),
    command<"set_character_group", &models::character_set_group>(),
    command<"list_relationships", &models::character_relationship_list_by_project>(),
    command<"list_character_relationships", &models::character_relationship_list_by_character>(),
    command<"create_relationship", &models::character_relationship_create>(),
    command<"update_relationship", &models::character_relationship_update>(),
    command<"delete_relationship", &models::character_relationship_delete>(),
    command<"list_worldbuilding_items", &models::worldbuilding_item_list_with_series>(),
    command<"list_worldbuilding_items_by_type", &models::worldbuilding_item_list_by_type>(),
    command<"get_worldbuilding_item", &models::worldbuilding_item_get>(),
    command<"create_worldbuilding_item", &models::worldbuilding_item_create>(),
    command<"update_worldbuilding_item", &models::worldbuilding_item_update>(),
    command<"delete_worldbuilding_item", &models::worldbuilding_item_delete>(),
    command<"list_timeline_events", &models::timeline_event_list_by_project>(),
    command<"list_timeline_events_by_mode", &models::timeline_event_list_by_mode>(),
    command<"get_timeline_event", &models::timeline_event_get>(),
    command<"create_timeline_event", &models::timeline_event_create>(),
    command<"update_timeline_event", &models::timeline_event_update>(),
    command<"delete_timeline_event", &models::timeline_event_delete>(),
    command<"list_consistency_items", &models::consistency_item_list_with_series>(),
    command<"list_consistency_items_by_category", &models::consistency_item_list_by_category>(),
    command<"get_consistency_item", &models::consistency_item_get>(),
    command<"create_consistency_item", &models::consistency_item_create>(),
    command<"update_consistency_item", &models::consistency_item_update>(),
    command<"delete_consistency_item", &models::consistency_item_delete>(),
    command<"get_consistency_dismissals", &models::consistency_dismissals_get>(),
    command<"update_consistency_dismissals", &models::consistency_dismissals_update>(),
    command<"get_story_compass", &models::story_compass_get>(),
    command<"upsert_story_compass", &models::story_compass_upsert>(),
    command<"delete_story_compass", &models::story_compass_delete>(),
    command<"list_themes", &models::theme_list>(),
    command<"create_theme", &models::theme_create>(),
    command<"update_theme", &models::theme_update>(),
    command<"delete_theme", &models::theme_delete>(),
    command<"reorder_themes", &models::theme_reorder>(),
    // AI bridge and conversations
    command<"ai_proxy", &commands::ai_proxy_command>(),
    command<"ai_proxy_stream", &commands::ai_proxy_stream_command>(),
    command<"ollama_proxy", &commands::ai_proxy_command>(),
    command<"ollama_proxy_stream", &commands::ai_proxy_stream_command>(),
    command<"list_chat_messages", &models::chat_messages_list>(),
    command<"create_chat_message", &models::chat_message_create>(),
    command<"clear_chat_messages", &models::chat_messages_clear>(),
    command<"list_ai_logs", &models::ai_logs_list>(),
    command<"create_ai_log", &models::ai_log_create>(),
    // Data exchange
    command<"export_move_file", &transfer::export_move_file>(),
    command<"inspect_move_file", &transfer::inspect_move_file>(),
    command<"stage_move_import", &transfer::stage_move_import>(),
    command<"take_move_result", &transfer::take_move_result>(),
    command<"list_exports", &models::export_list>(),
    command<"create_export", &models::export_create>(),
    command<"parse_scrivener_project", &transfer::parse_scrivener_project>(),
};

}  // namespace

// The list's backing array is constant data with static storage, so this span stays valid for the
// whole program. Core keeps it in commands_ for that reason. Entries come out in written order,
// including the ai_proxy and ollama_proxy pairs, which bind the same two functions under different
// names.
std::span<const CommandEntry> command_table() { return {kCommands.begin(), kCommands.size()}; }

// This is a linear scan in table order with an exact byte comparison, so "Get_project" or
// "get_project " with a trailing space finds nothing. If two entries ever shared a name, the
// earlier one would always win and the later one could never be reached.
const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  // The table is scanned once per call. Moving an entry changes only which entry wins on a
  // duplicate name, never which commands exist.
  const auto it = std::find_if(table.begin(), table.end(), [&](const CommandEntry& e) { return e.name == name; });
  // The pointer addresses the table's own storage, so it stays valid as long as the table does. A
  // nullptr is Core's cue to answer "Command ... not found".
  return it == table.end() ? nullptr : &*it;
}

}  // namespace tallowind::bridge
