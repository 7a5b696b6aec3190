/*
 * Builds the core's command table as one constant array, which command<Name, Body>() in
 * bridge/command.h searches by default. Each binding is found here by decl_index on its exact
 * name, and a missing name or a body that departs from its entry stops the build. Entries use the
 * short spellings of namespace decl. A using-directive brings those spellings into a detail
 * namespace only, so names such as db, sync or text stay out of tallowind::bridge. Lookup scans
 * front to back and takes the first entry whose name matches, so a repeated name would hide its
 * later entry.
 */
#pragma once
// Every command of the core as data: name, mode, injected values, arguments in read order and
// result. A subsystem's body is bound to its entry here by name (see bridge/command.h), and the
// binding is checked against it at compile time. Grouped by the subsystem that owns the bodies.

#include <array>

#include "bridge/command_decl.h"

namespace tallowind::bridge {

namespace command_decls_detail {
using namespace decl;
// clang-format off
constexpr auto all() {
  // std::to_array takes the array's length from the list, so adding an entry changes no count.
  // Each entry gives name, mode, uses, args and result in that order, and uses then args are
  // matched by position against the body's parameters. For example, move_chapter injects db and
  // reads three arguments, so its body takes four parameters: DbState& or sqlite3*, std::string,
  // std::optional<std::string>, std::int32_t. ai_proxy already reads kMaxArgs (four) arguments,
  // and export_move_file injects kMaxInjected (two) values. mismatch compares only the result
  // kind, not the record name given for the result.
  return std::to_array<CommandDecl>({
    // Storage, settings and fonts
    {"get_settings", sync, {db}, {}, one("Settings")},
    {"update_settings", sync, {db}, {record("updates", "UpdateSettings")}, one("Settings")},
    {"list_custom_fonts", async, {app}, {}, list("CustomFont")},
    {"import_font", async, {app}, {text("sourcePath")}, text()},
    {"get_custom_font_data", async, {app}, {text("fileName")}, bytes()},
    {"delete_custom_font", async, {app}, {text("fileName")}, null()},

    // Projects, series and statistics
    {"list_projects", sync, {db}, {}, list("Project")},
    {"get_project", sync, {db}, {text("id")}, one("Project")},
    {"create_project", sync, {db}, {record("input", "CreateProject")}, one("Project")},
    {"update_project", sync, {db}, {text("id"), record("input", "UpdateProject")}, one("Project")},
    {"delete_project", sync, {db}, {text("id")}, null()},
    {"restore_project", sync, {db}, {text("id")}, one("Project")},
    {"list_projects_in_series", sync, {db}, {text("seriesId")}, list("Project")},
    {"leave_series", sync, {db}, {text("projectId")}, one("Project")},
    {"clone_project_batch", sync, {db}, {record("input", "CloneProjectInput")}, one("CloneProjectResult")},
    {"populate_outline_batch", sync, {db}, {record("input", "PopulateOutlineInput")}, one("PopulateOutlineResult")},
    {"list_quick_ideas", sync, {db}, {}, list("QuickIdea")},
    {"list_quick_ideas_by_project", sync, {db}, {text("projectId")}, list("QuickIdea")},
    {"create_quick_idea", sync, {db}, {record("input", "CreateQuickIdea")}, one("QuickIdea")},
    {"update_quick_idea", sync, {db}, {text("id"), record("input", "UpdateQuickIdea")}, one("QuickIdea")},
    {"delete_quick_idea", sync, {db}, {text("id")}, null()},
    {"get_project_stats", sync, {db}, {text("projectId")}, one("ProjectStats")},

    // Manuscript
    {"list_chapters", sync, {db}, {text("projectId")}, list("Chapter")},
    {"get_chapter", sync, {db}, {text("id")}, one("Chapter")},
    {"create_chapter", sync, {db}, {record("input", "CreateChapter")}, one("Chapter")},
    {"update_chapter", sync, {db}, {text("id"), record("input", "UpdateChapter")}, one("Chapter")},
    {"delete_chapter", sync, {db}, {text("id")}, null()},
    {"move_chapter", sync, {db}, {text("id"), opt_text("newParentId"), i32("sortOrder")}, one("Chapter")},
    {"reorder_chapters", sync, {db}, {text("projectId"), opt_text("parentId"), text_list("chapterIds")}, null()},
    {"toggle_collapsed", sync, {db}, {text("id"), boolean("collapsed")}, null()},
    {"list_chapter_snapshots", sync, {db}, {text("chapterId")}, list("ChapterSnapshot")},
    {"get_chapter_snapshot", sync, {db}, {text("id")}, one("ChapterSnapshot")},
    {"create_chapter_snapshot", sync, {db}, {record("input", "CreateChapterSnapshot")}, one("ChapterSnapshot")},
    {"delete_chapter_snapshot", sync, {db}, {text("id")}, null()},
    {"list_scene_notes", sync, {db}, {text("projectId")}, list("SceneNote")},
    {"create_scene_note", sync, {db}, {record("input", "CreateSceneNote")}, one("SceneNote")},
    {"update_scene_note", sync, {db}, {text("id"), record("input", "UpdateSceneNote")}, one("SceneNote")},
    {"toggle_scene_note_resolved", sync, {db}, {text("id")}, one("SceneNote")},
    {"delete_scene_note", sync, {db}, {text("id")}, null()},

    // Story bible
    {"list_characters", sync, {db}, {text("projectId")}, list("Character")},
    {"get_character", sync, {db}, {text("id")}, one("Character")},
    {"create_character", sync, {db}, {record("input", "CreateCharacter")}, one("Character")},
    {"update_character", sync, {db}, {text("id"), json("payload")}, one("Character")},
    {"delete_character", sync, {db}, {text("id")}, null()},
    {"reorder_characters", sync, {db}, {text_list("orderedIds")}, null()},
    {"set_character_group", sync, {db}, {text("id"), opt_text("groupName")}, one("Character")},
    {"list_relationships", sync, {db}, {text("projectId")}, list("CharacterRelationship")},
    {"list_character_relationships", sync, {db}, {text("characterId")}, list("CharacterRelationship")},
    {"create_relationship", sync, {db}, {record("input", "CreateCharacterRelationship")}, one("CharacterRelationship")},
    {"update_relationship", sync, {db}, {text("id"), record("input", "UpdateCharacterRelationship")},
     one("CharacterRelationship")},
    {"delete_relationship", sync, {db}, {text("id")}, null()},
    {"list_worldbuilding_items", sync, {db}, {text("projectId")}, list("WorldbuildingItem")},
    {"list_worldbuilding_items_by_type", sync, {db}, {text("projectId"), text("itemType")}, list("WorldbuildingItem")},
    {"get_worldbuilding_item", sync, {db}, {text("id")}, one("WorldbuildingItem")},
    {"create_worldbuilding_item", sync, {db}, {record("input", "CreateWorldbuildingItem")}, one("WorldbuildingItem")},
    {"update_worldbuilding_item", sync, {db}, {text("id"), record("input", "UpdateWorldbuildingItem")},
     one("WorldbuildingItem")},
    {"delete_worldbuilding_item", sync, {db}, {text("id")}, null()},
    {"list_timeline_events", sync, {db}, {text("projectId")}, list("TimelineEvent")},
    {"list_timeline_events_by_mode", sync, {db}, {text("projectId"), text("mode")}, list("TimelineEvent")},
    {"get_timeline_event", sync, {db}, {text("id")}, one("TimelineEvent")},
    {"create_timeline_event", sync, {db}, {record("input", "CreateTimelineEvent")}, one("TimelineEvent")},
    {"update_timeline_event", sync, {db}, {text("id"), record("input", "UpdateTimelineEvent")}, one("TimelineEvent")},
    {"delete_timeline_event", sync, {db}, {text("id")}, null()},
    {"list_consistency_items", sync, {db}, {text("projectId")}, list("ConsistencyItem")},
    {"list_consistency_items_by_category", sync, {db}, {text("projectId"), text("category")}, list("ConsistencyItem")},
    {"get_consistency_item", sync, {db}, {text("id")}, one("ConsistencyItem")},
    {"create_consistency_item", sync, {db}, {record("input", "CreateConsistencyItem")}, one("ConsistencyItem")},
    {"update_consistency_item", sync, {db}, {text("id"), record("input", "UpdateConsistencyItem")},
     one("ConsistencyItem")},
    {"delete_consistency_item", sync, {db}, {text("id")}, null()},
    {"get_consistency_dismissals", sync, {db}, {text("projectId")}, text_list()},
    {"update_consistency_dismissals", sync, {db}, {text("projectId"), opt_text_list("add"), opt_text_list("remove")},
     text_list()},
    {"get_story_compass", sync, {db}, {text("projectId")}, maybe("StoryCompass")},
    {"upsert_story_compass", sync, {db}, {record("input", "UpsertStoryCompass")}, one("StoryCompass")},
    {"delete_story_compass", sync, {db}, {text("projectId")}, null()},
    {"list_themes", sync, {db}, {text("projectId")}, list("Theme")},
    {"create_theme", sync, {db}, {record("input", "CreateTheme")}, one("Theme")},
    {"update_theme", sync, {db}, {text("id"), record("input", "UpdateTheme")}, one("Theme")},
    {"delete_theme", sync, {db}, {text("id")}, null()},
    {"reorder_themes", sync, {db}, {text("projectId"), text_list("themeIds")}, null()},

    // AI bridge and conversations
    {"ai_proxy", async, {}, {text("url"), text("method"), opt_text("body"), opt_u64("timeoutMs")}, text()},
    {"ai_proxy_stream", async, {}, {text("url"), text("body"), opt_u64("timeoutMs"), channel("onChunk")}, null()},
    {"ollama_proxy", async, {}, {text("url"), text("method"), opt_text("body"), opt_u64("timeoutMs")}, text()},
    {"ollama_proxy_stream", async, {}, {text("url"), text("body"), opt_u64("timeoutMs"), channel("onChunk")}, null()},
    {"list_chat_messages", sync, {db}, {text("projectId")}, list("ChatMessage")},
    {"create_chat_message", sync, {db}, {record("input", "CreateChatMessage")}, one("ChatMessage")},
    {"clear_chat_messages", sync, {db}, {text("projectId")}, null()},
    {"list_ai_logs", sync, {db}, {text("projectId")}, list("AiGenerationLog")},
    {"create_ai_log", sync, {db}, {record("input", "CreateAiGenerationLog")}, one("AiGenerationLog")},

    // Data exchange
    {"export_move_file", sync, {app, db}, {text("destPath")}, one("MoveManifest")},
    {"inspect_move_file", sync, {db}, {text("path")}, one("MoveInspection")},
    {"stage_move_import", sync, {app}, {text("path")}, one("MoveManifest")},
    {"take_move_result", sync, {app}, {}, maybe("MoveResult")},
    // Reading a project folder can take seconds: on the pool, so every other command keeps answering.
    {"parse_scrivener_project", async, {}, {text("folderPath")}, one("ScrivenerProject")},
    {"list_exports", sync, {db}, {text("projectId")}, list("ExportHistory")},
    {"create_export", sync, {db}, {record("input", "CreateExportHistory")}, one("ExportHistory")},
  });
}
// clang-format on
}  // namespace command_decls_detail

// The declared shape of all 95 commands of the core.
inline constexpr std::array kCommandDecls = command_decls_detail::all();

}  // namespace tallowind::bridge
