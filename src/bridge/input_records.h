/*
 * Specializes RecordDescriptor for each input record that the commands read from the page: a name,
 * plus a constexpr tuple of field entries that each pair a JSON key with a pointer to the member
 * it fills. The models headers are included because forming &Struct::member needs the complete
 * struct. Keys are camelCase and members are snake_case, but neither is derived from the other.
 * Each pair is written out by hand, so renaming a member leaves the wire key alone, and a typo in
 * a key changes what the page must send. Each name here spells its own struct's name.
 */
#pragma once
// How the bridge reads the input records of the core's tables: one descriptor per record, naming
// its fields in declaration order (see bridge/record_reader.h). The records themselves are plain
// structs in src/models. A record defined elsewhere gets its descriptor the same way, in any
// header seen where its command is bound.

#include <string_view>
#include <tuple>

#include "bridge/record_reader.h"
#include "models/ai_generation_log.h"
#include "models/chapter.h"
#include "models/chapter_snapshot.h"
#include "models/character.h"
#include "models/character_relationship.h"
#include "models/chat_message.h"
#include "models/consistency_item.h"
#include "models/export_history.h"
#include "models/project.h"
#include "models/project_batch.h"
#include "models/quick_idea.h"
#include "models/scene_note.h"
#include "models/settings.h"
#include "models/story_compass.h"
#include "models/theme.h"
#include "models/timeline_event.h"
#include "models/worldbuilding_item.h"

namespace tallowind::bridge {

// Fifteen keys cover the settings record. Each key is its member's name in camelCase: "aiTopP" for
// ai_top_p, "autosaveIntervalSeconds" for autosave_interval_seconds.
template <>
struct RecordDescriptor<models::UpdateSettings> {
  // This is the string a command spec's record argument gives for UpdateSettings, so any spec
  // naming it must change along with it.
  static constexpr std::string_view name = "UpdateSettings";
  // A new UpdateSettings member needs its field added here at the member's own position, since
  // fields follow declaration order. For example, "uiFontSize" sits between startMaximized and
  // dailyWordGoal because ui_font_size does.
  static constexpr auto fields = std::make_tuple(
      field("theme", &models::UpdateSettings::theme), field("editorFont", &models::UpdateSettings::editor_font),
      field("editorFontSize", &models::UpdateSettings::editor_font_size),
      field("autosaveIntervalSeconds", &models::UpdateSettings::autosave_interval_seconds),
      field("defaultAiProvider", &models::UpdateSettings::default_ai_provider),
      field("ollamaUrl", &models::UpdateSettings::ollama_url),
      field("ollamaModel", &models::UpdateSettings::ollama_model),
      field("startMaximized", &models::UpdateSettings::start_maximized),
      field("uiFontSize", &models::UpdateSettings::ui_font_size),
      field("dailyWordGoal", &models::UpdateSettings::daily_word_goal),
      field("typewriterMode", &models::UpdateSettings::typewriter_mode),
      field("aiTimeoutSeconds", &models::UpdateSettings::ai_timeout_seconds),
      field("aiTemperatureOverride", &models::UpdateSettings::ai_temperature_override),
      field("aiTopP", &models::UpdateSettings::ai_top_p),
      field("onboardingCompleted", &models::UpdateSettings::onboarding_completed));
};

// Five keys, and every one reappears in UpdateProject. outline, milestones and the publishing keys
// exist only on the update side.
template <>
struct RecordDescriptor<models::CreateProject> {
  static constexpr std::string_view name = "CreateProject";
  static constexpr auto fields = std::make_tuple(
      field("title", &models::CreateProject::title), field("idea", &models::CreateProject::idea),
      field("style", &models::CreateProject::style), field("provider", &models::CreateProject::provider),
      field("ollamaModel", &models::CreateProject::ollama_model));
};

// Twelve keys: CreateProject's five plus outline, milestones, author, publisher, frontMatter,
// acknowledgements and selectedCharacterId. No key names the project being updated.
template <>
struct RecordDescriptor<models::UpdateProject> {
  static constexpr std::string_view name = "UpdateProject";
  // outline sits between style and provider, following UpdateProject's member order rather than
  // CreateProject's list.
  static constexpr auto fields = std::make_tuple(
      field("title", &models::UpdateProject::title), field("idea", &models::UpdateProject::idea),
      field("style", &models::UpdateProject::style), field("outline", &models::UpdateProject::outline),
      field("provider", &models::UpdateProject::provider), field("ollamaModel", &models::UpdateProject::ollama_model),
      field("milestones", &models::UpdateProject::milestones), field("author", &models::UpdateProject::author),
      field("publisher", &models::UpdateProject::publisher), field("frontMatter", &models::UpdateProject::front_matter),
      field("acknowledgements", &models::UpdateProject::acknowledgements),
      field("selectedCharacterId", &models::UpdateProject::selected_character_id));
};

// sourceId and title come first, then nine include keys: outline, characters, worldbuilding,
// consistency, relationships, timeline, compass, style and chapters.
template <>
struct RecordDescriptor<models::CloneProjectInput> {
  static constexpr std::string_view name = "CloneProjectInput";
  // sharedWithSeries is the only key in this header read through field_or_false. Every other key,
  // including the nine include keys, goes through field.
  static constexpr auto fields = std::make_tuple(
      field("sourceId", &models::CloneProjectInput::source_id), field("title", &models::CloneProjectInput::title),
      field("includeOutline", &models::CloneProjectInput::include_outline),
      field("includeCharacters", &models::CloneProjectInput::include_characters),
      field("includeWorldbuilding", &models::CloneProjectInput::include_worldbuilding),
      field("includeConsistency", &models::CloneProjectInput::include_consistency),
      field("includeRelationships", &models::CloneProjectInput::include_relationships),
      field("includeTimeline", &models::CloneProjectInput::include_timeline),
      field("includeCompass", &models::CloneProjectInput::include_compass),
      field("includeStyle", &models::CloneProjectInput::include_style),
      field("includeChapters", &models::CloneProjectInput::include_chapters),
      field_or_false("sharedWithSeries", &models::CloneProjectInput::shared_with_series));
};

// Eight single-word keys (name, role, personality, motivations, background, arc, skills,
// weaknesses), each spelled exactly as its member, so no casing change applies.
template <>
struct RecordDescriptor<models::OutlineBatchCharacter> {
  static constexpr std::string_view name = "OutlineBatchCharacter";
  static constexpr auto fields = std::make_tuple(
      field("name", &models::OutlineBatchCharacter::name), field("role", &models::OutlineBatchCharacter::role),
      field("personality", &models::OutlineBatchCharacter::personality),
      field("motivations", &models::OutlineBatchCharacter::motivations),
      field("background", &models::OutlineBatchCharacter::background),
      field("arc", &models::OutlineBatchCharacter::arc), field("skills", &models::OutlineBatchCharacter::skills),
      field("weaknesses", &models::OutlineBatchCharacter::weaknesses));
};

// Three keys, name, type and description, each spelled exactly as its member.
template <>
struct RecordDescriptor<models::OutlineBatchWorldElement> {
  static constexpr std::string_view name = "OutlineBatchWorldElement";
  static constexpr auto fields = std::make_tuple(field("name", &models::OutlineBatchWorldElement::name),
                                                 field("type", &models::OutlineBatchWorldElement::type),
                                                 field("description", &models::OutlineBatchWorldElement::description));
};

// category, title and content: CreateConsistencyItem's keys without projectId and reference,
// spelled the same way.
template <>
struct RecordDescriptor<models::OutlineBatchConsistencyItem> {
  static constexpr std::string_view name = "OutlineBatchConsistencyItem";
  static constexpr auto fields = std::make_tuple(field("category", &models::OutlineBatchConsistencyItem::category),
                                                 field("title", &models::OutlineBatchConsistencyItem::title),
                                                 field("content", &models::OutlineBatchConsistencyItem::content));
};

// The three OutlineBatch descriptors just above come earlier in the same header, so they are
// already seen wherever this one is.
template <>
struct RecordDescriptor<models::PopulateOutlineInput> {
  static constexpr std::string_view name = "PopulateOutlineInput";
  // projectId and outline come first, then characters, worldElements and consistencyItems. The key
  // worldElements pairs with the member world_elements.
  static constexpr auto fields =
      std::make_tuple(field("projectId", &models::PopulateOutlineInput::project_id),
                      field("outline", &models::PopulateOutlineInput::outline),
                      field("characters", &models::PopulateOutlineInput::characters),
                      field("worldElements", &models::PopulateOutlineInput::world_elements),
                      field("consistencyItems", &models::PopulateOutlineInput::consistency_items));
};

// Three keys; ideaType pairs with idea_type. triaged is not a key here and appears only in
// UpdateQuickIdea.
template <>
struct RecordDescriptor<models::CreateQuickIdea> {
  static constexpr std::string_view name = "CreateQuickIdea";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateQuickIdea::project_id),
                                                 field("content", &models::CreateQuickIdea::content),
                                                 field("ideaType", &models::CreateQuickIdea::idea_type));
};

// Four keys. projectId comes last here but first in CreateQuickIdea, because each list follows its
// own struct's member order.
template <>
struct RecordDescriptor<models::UpdateQuickIdea> {
  static constexpr std::string_view name = "UpdateQuickIdea";
  static constexpr auto fields = std::make_tuple(
      field("content", &models::UpdateQuickIdea::content), field("ideaType", &models::UpdateQuickIdea::idea_type),
      field("triaged", &models::UpdateQuickIdea::triaged), field("projectId", &models::UpdateQuickIdea::project_id));
};

// Eight keys: projectId, title, content and sortOrder, then nodeType, parentId, outlineActId and
// outlineSceneId.
template <>
struct RecordDescriptor<models::CreateChapter> {
  static constexpr std::string_view name = "CreateChapter";
  static constexpr auto fields = std::make_tuple(
      field("projectId", &models::CreateChapter::project_id), field("title", &models::CreateChapter::title),
      field("content", &models::CreateChapter::content), field("sortOrder", &models::CreateChapter::sort_order),
      field("nodeType", &models::CreateChapter::node_type), field("parentId", &models::CreateChapter::parent_id),
      field("outlineActId", &models::CreateChapter::outline_act_id),
      field("outlineSceneId", &models::CreateChapter::outline_scene_id));
};

// Nine keys. Compared with CreateChapter, it drops projectId, adds sceneRef and collapsed, and
// places nodeType after collapsed.
template <>
struct RecordDescriptor<models::UpdateChapter> {
  static constexpr std::string_view name = "UpdateChapter";
  static constexpr auto fields = std::make_tuple(
      field("title", &models::UpdateChapter::title), field("content", &models::UpdateChapter::content),
      field("sceneRef", &models::UpdateChapter::scene_ref), field("sortOrder", &models::UpdateChapter::sort_order),
      field("parentId", &models::UpdateChapter::parent_id), field("collapsed", &models::UpdateChapter::collapsed),
      field("nodeType", &models::UpdateChapter::node_type),
      field("outlineActId", &models::UpdateChapter::outline_act_id),
      field("outlineSceneId", &models::UpdateChapter::outline_scene_id));
};

// chapterId, content and label. Unlike most Create records here, it carries no projectId.
template <>
struct RecordDescriptor<models::CreateChapterSnapshot> {
  static constexpr std::string_view name = "CreateChapterSnapshot";
  static constexpr auto fields = std::make_tuple(field("chapterId", &models::CreateChapterSnapshot::chapter_id),
                                                 field("content", &models::CreateChapterSnapshot::content),
                                                 field("label", &models::CreateChapterSnapshot::label));
};

// Four keys. chapterId appears both here and in UpdateSceneNote, while projectId appears only
// here.
template <>
struct RecordDescriptor<models::CreateSceneNote> {
  static constexpr std::string_view name = "CreateSceneNote";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateSceneNote::project_id),
                                                 field("chapterId", &models::CreateSceneNote::chapter_id),
                                                 field("content", &models::CreateSceneNote::content),
                                                 field("noteType", &models::CreateSceneNote::note_type));
};

// Four keys: content, noteType, chapterId and resolved. resolved exists only on the update side.
template <>
struct RecordDescriptor<models::UpdateSceneNote> {
  static constexpr std::string_view name = "UpdateSceneNote";
  static constexpr auto fields = std::make_tuple(
      field("content", &models::UpdateSceneNote::content), field("noteType", &models::UpdateSceneNote::note_type),
      field("chapterId", &models::UpdateSceneNote::chapter_id), field("resolved", &models::UpdateSceneNote::resolved));
};

// Only projectId and payload. How payload's value is read depends on the type of
// models::CreateCharacter::payload, not on anything in this descriptor.
template <>
struct RecordDescriptor<models::CreateCharacter> {
  static constexpr std::string_view name = "CreateCharacter";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateCharacter::project_id),
                                                 field("payload", &models::CreateCharacter::payload));
};

// Seven keys. In characterId1 and characterId2 the digit follows the word directly, while the
// members put an underscore before it, as in character_id_1.
template <>
struct RecordDescriptor<models::CreateCharacterRelationship> {
  static constexpr std::string_view name = "CreateCharacterRelationship";
  static constexpr auto fields =
      std::make_tuple(field("projectId", &models::CreateCharacterRelationship::project_id),
                      field("characterId1", &models::CreateCharacterRelationship::character_id_1),
                      field("characterId2", &models::CreateCharacterRelationship::character_id_2),
                      field("type", &models::CreateCharacterRelationship::type),
                      field("description", &models::CreateCharacterRelationship::description),
                      field("dynamics", &models::CreateCharacterRelationship::dynamics),
                      field("history", &models::CreateCharacterRelationship::history));
};

// type, description, dynamics and history only. projectId and the two character ids are not keys
// here, so this record cannot carry them.
template <>
struct RecordDescriptor<models::UpdateCharacterRelationship> {
  static constexpr std::string_view name = "UpdateCharacterRelationship";
  static constexpr auto fields =
      std::make_tuple(field("type", &models::UpdateCharacterRelationship::type),
                      field("description", &models::UpdateCharacterRelationship::description),
                      field("dynamics", &models::UpdateCharacterRelationship::dynamics),
                      field("history", &models::UpdateCharacterRelationship::history));
};

// Four keys: projectId, type, name and data, spelled as their members apart from projectId.
template <>
struct RecordDescriptor<models::CreateWorldbuildingItem> {
  static constexpr std::string_view name = "CreateWorldbuildingItem";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateWorldbuildingItem::project_id),
                                                 field("type", &models::CreateWorldbuildingItem::type),
                                                 field("name", &models::CreateWorldbuildingItem::name),
                                                 field("data", &models::CreateWorldbuildingItem::data));
};

// CreateWorldbuildingItem's keys without projectId, in the same order.
template <>
struct RecordDescriptor<models::UpdateWorldbuildingItem> {
  static constexpr std::string_view name = "UpdateWorldbuildingItem";
  static constexpr auto fields = std::make_tuple(field("type", &models::UpdateWorldbuildingItem::type),
                                                 field("name", &models::UpdateWorldbuildingItem::name),
                                                 field("data", &models::UpdateWorldbuildingItem::data));
};

// Eight keys. eventDate, linkedChapterId and linkedCharacterId pair with event_date,
// linked_chapter_id and linked_character_id.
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

// CreateTimelineEvent's other seven keys, in the same order, without projectId.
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

// Five keys: projectId, category, title, content and reference.
template <>
struct RecordDescriptor<models::CreateConsistencyItem> {
  static constexpr std::string_view name = "CreateConsistencyItem";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateConsistencyItem::project_id),
                                                 field("category", &models::CreateConsistencyItem::category),
                                                 field("title", &models::CreateConsistencyItem::title),
                                                 field("content", &models::CreateConsistencyItem::content),
                                                 field("reference", &models::CreateConsistencyItem::reference));
};

// CreateConsistencyItem's keys without projectId, in the same order.
template <>
struct RecordDescriptor<models::UpdateConsistencyItem> {
  static constexpr std::string_view name = "UpdateConsistencyItem";
  static constexpr auto fields = std::make_tuple(field("category", &models::UpdateConsistencyItem::category),
                                                 field("title", &models::UpdateConsistencyItem::title),
                                                 field("content", &models::UpdateConsistencyItem::content),
                                                 field("reference", &models::UpdateConsistencyItem::reference));
};

// Unlike the Update records here, it carries projectId, alongside theme and three other content
// keys.
template <>
struct RecordDescriptor<models::UpsertStoryCompass> {
  static constexpr std::string_view name = "UpsertStoryCompass";
  // centralConflict, worldRules and characterGoals pair with central_conflict, world_rules and
  // character_goals.
  static constexpr auto fields = std::make_tuple(
      field("projectId", &models::UpsertStoryCompass::project_id), field("theme", &models::UpsertStoryCompass::theme),
      field("centralConflict", &models::UpsertStoryCompass::central_conflict),
      field("worldRules", &models::UpsertStoryCompass::world_rules),
      field("characterGoals", &models::UpsertStoryCompass::character_goals));
};

// projectId, name, description and color. sortOrder is not a key here; it appears only in
// UpdateTheme.
template <>
struct RecordDescriptor<models::CreateTheme> {
  static constexpr std::string_view name = "CreateTheme";
  static constexpr auto fields = std::make_tuple(
      field("projectId", &models::CreateTheme::project_id), field("name", &models::CreateTheme::name),
      field("description", &models::CreateTheme::description), field("color", &models::CreateTheme::color));
};

// Four keys. sortOrder is the only one not shared with CreateTheme, and projectId is absent.
template <>
struct RecordDescriptor<models::UpdateTheme> {
  static constexpr std::string_view name = "UpdateTheme";
  static constexpr auto fields = std::make_tuple(
      field("name", &models::UpdateTheme::name), field("description", &models::UpdateTheme::description),
      field("color", &models::UpdateTheme::color), field("sortOrder", &models::UpdateTheme::sort_order));
};

// Four keys. modelUsed pairs with model_used, the same spelling that CreateAiGenerationLog uses.
template <>
struct RecordDescriptor<models::CreateChatMessage> {
  static constexpr std::string_view name = "CreateChatMessage";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateChatMessage::project_id),
                                                 field("role", &models::CreateChatMessage::role),
                                                 field("content", &models::CreateChatMessage::content),
                                                 field("modelUsed", &models::CreateChatMessage::model_used));
};

// Six keys: projectId, actionType, modelUsed, provider, tokenCount and promptSummary.
template <>
struct RecordDescriptor<models::CreateAiGenerationLog> {
  static constexpr std::string_view name = "CreateAiGenerationLog";
  // tokenCount pairs with token_count and promptSummary with prompt_summary, so the page must send
  // them in camelCase.
  static constexpr auto fields =
      std::make_tuple(field("projectId", &models::CreateAiGenerationLog::project_id),
                      field("actionType", &models::CreateAiGenerationLog::action_type),
                      field("modelUsed", &models::CreateAiGenerationLog::model_used),
                      field("provider", &models::CreateAiGenerationLog::provider),
                      field("tokenCount", &models::CreateAiGenerationLog::token_count),
                      field("promptSummary", &models::CreateAiGenerationLog::prompt_summary));
};

// Three keys; filePath pairs with file_path.
template <>
struct RecordDescriptor<models::CreateExportHistory> {
  static constexpr std::string_view name = "CreateExportHistory";
  static constexpr auto fields = std::make_tuple(field("projectId", &models::CreateExportHistory::project_id),
                                                 field("format", &models::CreateExportHistory::format),
                                                 field("filePath", &models::CreateExportHistory::file_path));
};

}  // namespace tallowind::bridge
