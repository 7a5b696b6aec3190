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
    // Story bible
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
