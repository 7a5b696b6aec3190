#include "bridge/command_table.h"

#include <algorithm>
#include <initializer_list>

#include "bridge/command.h"
#include "commands/font_commands.h"
#include "commands/settings_commands.h"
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
// with the header of its command functions included above. The spec of every command (arguments,
// injected values, result, mode) is in bridge/command_specs.h; the binding checks the body against it.
constexpr std::initializer_list<CommandEntry> kCommands = {
    // Storage, settings and fonts
    command<"get_settings", &commands::get_settings>(),
    command<"update_settings", &commands::update_settings>(),
    command<"list_custom_fonts", &commands::list_custom_fonts>(),
    command<"import_font", &commands::import_font>(),
    command<"get_custom_font_data", &custom_font_bytes>(),
    command<"delete_custom_font", &commands::delete_custom_font>(),
    // Projects, series and statistics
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
    // AI bridge and conversations
    // Data exchange
};

}  // namespace

std::span<const CommandEntry> command_table() { return {kCommands.begin(), kCommands.size()}; }

const CommandEntry* find_command(std::span<const CommandEntry> table, std::string_view name) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const CommandEntry& e) { return e.name == name; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace tallowind::bridge
