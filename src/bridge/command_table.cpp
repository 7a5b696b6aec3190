#include "bridge/command_table.h"

#include <algorithm>
#include <initializer_list>

#include "bridge/command.h"
#include "commands/chat_commands.h"
#include "commands/font_commands.h"
#include "commands/ollama_commands.h"
#include "commands/project_commands.h"
#include "commands/settings_commands.h"
#include "commands/stats_commands.h"
#include "models/character.h"
#include "models/character_relationship.h"
#include "models/consistency_item.h"
#include "models/story_compass.h"
#include "models/theme.h"
#include "models/timeline_event.h"
#include "models/worldbuilding_item.h"
#include "models/chapter.h"
#include "models/chapter_snapshot.h"
#include "models/scene_note.h"

namespace tallowind::bridge {

namespace {

// Font data answers raw bytes, not a JSON text.
Result<Bytes> custom_font_bytes(app::AppState& app, const std::string& file_name) {
  auto data = commands::get_custom_font_data(app, file_name);
  if (!data) return fail(data.error());
  return Bytes{std::move(data).value()};
}

// The commands whose bodies have landed. A subsystem adds one line per command in its group:
//   command<"get_project", &projects::get_project>(),
// with the header of its command functions included above. The decl of every command (arguments,
// injected values, result, mode) is in bridge/command_decls.h; the binding checks the body against it.
constexpr std::initializer_list<CommandEntry> kCommands = {
    // Storage, settings and fonts
    command<"get_settings", &commands::get_settings>(),
    command<"update_settings", &commands::update_settings>(),
    command<"list_custom_fonts", &commands::list_custom_fonts>(),
    command<"import_font", &commands::import_font>(),
    command<"get_custom_font_data", &custom_font_bytes>(),
    command<"delete_custom_font", &commands::delete_custom_font>(),
    // Projects, series and statistics
    command<"list_projects", &commands::list_projects>(),
    command<"get_project", &commands::get_project>(),
    command<"create_project", &commands::create_project>(),
    command<"update_project", &commands::update_project>(),
    command<"delete_project", &commands::delete_project>(),
    command<"restore_project", &commands::restore_project>(),
    command<"list_projects_in_series", &commands::list_projects_in_series>(),
    command<"leave_series", &commands::leave_series>(),
    command<"clone_project_batch", &commands::clone_project_batch>(),
    command<"populate_outline_batch", &commands::populate_outline_batch>(),
    command<"list_quick_ideas", &commands::list_quick_ideas>(),
    command<"list_quick_ideas_by_project", &commands::list_quick_ideas_by_project>(),
    command<"create_quick_idea", &commands::create_quick_idea>(),
    command<"update_quick_idea", &commands::update_quick_idea>(),
    command<"delete_quick_idea", &commands::delete_quick_idea>(),
    command<"get_project_stats", &commands::get_project_stats>(),
    // Manuscript
    command<"list_chapters", &commands::list_chapters>(),
    command<"get_chapter", &commands::get_chapter>(),
    command<"create_chapter", &commands::create_chapter>(),
    command<"update_chapter", &commands::update_chapter>(),
    command<"delete_chapter", &commands::delete_chapter>(),
    command<"move_chapter", &commands::move_chapter>(),
    command<"reorder_chapters", &commands::reorder_chapters>(),
    command<"toggle_collapsed", &commands::toggle_collapsed>(),
    command<"list_chapter_snapshots", &commands::list_chapter_snapshots>(),
    command<"get_chapter_snapshot", &commands::get_chapter_snapshot>(),
    command<"create_chapter_snapshot", &commands::create_chapter_snapshot>(),
    command<"delete_chapter_snapshot", &commands::delete_chapter_snapshot>(),
    command<"list_scene_notes", &commands::list_scene_notes>(),
    command<"create_scene_note", &commands::create_scene_note>(),
    command<"update_scene_note", &commands::update_scene_note>(),
    command<"toggle_scene_note_resolved", &commands::toggle_scene_note_resolved>(),
    command<"delete_scene_note", &commands::delete_scene_note>(),
    // Story bible
    command<"list_characters", &commands::list_characters>(),
    command<"get_character", &commands::get_character>(),
    command<"create_character", &commands::create_character>(),
    command<"update_character", &commands::update_character>(),
    command<"delete_character", &commands::delete_character>(),
    command<"reorder_characters", &commands::reorder_characters>(),
    command<"set_character_group", &commands::set_character_group>(),
    command<"list_relationships", &commands::list_relationships>(),
    command<"list_character_relationships", &commands::list_character_relationships>(),
    command<"create_relationship", &commands::create_relationship>(),
    command<"update_relationship", &commands::update_relationship>(),
    command<"delete_relationship", &commands::delete_relationship>(),
    command<"list_worldbuilding_items", &commands::list_worldbuilding_items>(),
    command<"list_worldbuilding_items_by_type", &commands::list_worldbuilding_items_by_type>(),
    command<"get_worldbuilding_item", &commands::get_worldbuilding_item>(),
    command<"create_worldbuilding_item", &commands::create_worldbuilding_item>(),
    command<"update_worldbuilding_item", &commands::update_worldbuilding_item>(),
    command<"delete_worldbuilding_item", &commands::delete_worldbuilding_item>(),
    command<"list_timeline_events", &commands::list_timeline_events>(),
    command<"list_timeline_events_by_mode", &commands::list_timeline_events_by_mode>(),
    command<"get_timeline_event", &commands::get_timeline_event>(),
    command<"create_timeline_event", &commands::create_timeline_event>(),
    command<"update_timeline_event", &commands::update_timeline_event>(),
    command<"delete_timeline_event", &commands::delete_timeline_event>(),
    command<"list_consistency_items", &commands::list_consistency_items>(),
    command<"list_consistency_items_by_category", &commands::list_consistency_items_by_category>(),
    command<"get_consistency_item", &commands::get_consistency_item>(),
    command<"create_consistency_item", &commands::create_consistency_item>(),
    command<"update_consistency_item", &commands::update_consistency_item>(),
    command<"delete_consistency_item", &commands::delete_consistency_item>(),
    command<"get_consistency_dismissals", &commands::get_consistency_dismissals>(),
    command<"update_consistency_dismissals", &commands::update_consistency_dismissals>(),
    command<"get_story_compass", &commands::get_story_compass>(),
    command<"upsert_story_compass", &commands::upsert_story_compass>(),
    command<"delete_story_compass", &commands::delete_story_compass>(),
    command<"list_themes", &commands::list_themes>(),
    command<"create_theme", &commands::create_theme>(),
    command<"update_theme", &commands::update_theme>(),
    command<"delete_theme", &commands::delete_theme>(),
    command<"reorder_themes", &commands::reorder_themes>(),
    // AI bridge and conversations
    command<"ai_proxy", &commands::ai_proxy_command>(),
    command<"ai_proxy_stream", &commands::ai_proxy_stream_command>(),
    command<"ollama_proxy", &commands::ai_proxy_command>(),
    command<"ollama_proxy_stream", &commands::ai_proxy_stream_command>(),
    command<"list_chat_messages", &commands::list_chat_messages>(),
    command<"create_chat_message", &commands::create_chat_message>(),
    command<"clear_chat_messages", &commands::clear_chat_messages>(),
    command<"list_ai_logs", &commands::list_ai_logs>(),
    command<"create_ai_log", &commands::create_ai_log>(),
    // Data exchange
};

}  // namespace

std::span<const CommandEntry> command_table() { return {kCommands.begin(), kCommands.size()}; }

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const CommandEntry& e) { return e.name == name; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace tallowind::bridge
