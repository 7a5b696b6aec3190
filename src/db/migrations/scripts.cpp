/*
 * Holds the SQL that builds and grows the schema, one script per schema version, gathered in
 * MIGRATIONS in version order. run_migrations reads the file's user_version N and runs only
 * scripts N+1 up to SCHEMA_VERSION, each in its own transaction together with setting user_version
 * to its number. A script therefore runs at most once per file, and changing a script alters only
 * files that have not yet reached it. The ON DELETE actions below take effect because
 * open_connection turns foreign_keys on for every connection.
 */
#include "db/migrations/scripts.h"

namespace tallowind::db {

namespace {

constexpr std::string_view k001 = R"sql(
CREATE TABLE IF NOT EXISTS settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    theme TEXT NOT NULL DEFAULT 'system',
    editor_font TEXT NOT NULL DEFAULT 'monospace',
    editor_font_size INTEGER NOT NULL DEFAULT 16,
    autosave_interval_seconds INTEGER NOT NULL DEFAULT 30,
    default_ai_provider TEXT NOT NULL DEFAULT 'ollama',
    ollama_url TEXT NOT NULL DEFAULT 'http://localhost:11434',
    ollama_model TEXT NOT NULL DEFAULT 'llama3.1:8b',
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
INSERT OR IGNORE INTO settings (id) VALUES (1);

CREATE TABLE IF NOT EXISTS projects (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    idea TEXT,
    style TEXT,
    outline TEXT,
    provider TEXT NOT NULL DEFAULT 'ollama',
    ollama_model TEXT,
    deleted_at TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_projects_deleted_at ON projects (deleted_at);
CREATE INDEX idx_projects_updated_at ON projects (updated_at);

CREATE TABLE IF NOT EXISTS chapters (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    content TEXT,
    scene_ref TEXT,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_chapters_project_id ON chapters (project_id);
CREATE INDEX idx_chapters_sort_order ON chapters (project_id, sort_order);

CREATE TABLE IF NOT EXISTS characters (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    payload TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_characters_project_id ON characters (project_id);

CREATE TABLE IF NOT EXISTS consistency_items (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    category TEXT NOT NULL CHECK (category IN ('CHARACTER', 'LOCATION', 'EVENT', 'RULE', 'ITEM', 'CUSTOM')),
    title TEXT NOT NULL,
    content TEXT NOT NULL,
    reference TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_consistency_items_project_id ON consistency_items (project_id);
CREATE INDEX idx_consistency_items_category ON consistency_items (project_id, category);

CREATE TABLE IF NOT EXISTS worldbuilding_items (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    type TEXT NOT NULL CHECK (type IN ('LOCATION', 'FACTION', 'MAGIC_SYSTEM', 'HISTORY', 'CULTURE', 'TECHNOLOGY')),
    name TEXT NOT NULL,
    data TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_worldbuilding_items_project_id ON worldbuilding_items (project_id);
CREATE INDEX idx_worldbuilding_items_type ON worldbuilding_items (project_id, type);

CREATE TABLE IF NOT EXISTS character_relationships (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    character_id_1 TEXT NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
    character_id_2 TEXT NOT NULL REFERENCES characters(id) ON DELETE CASCADE,
    type TEXT NOT NULL CHECK (type IN ('FAMILY', 'ROMANTIC', 'FRIENDSHIP', 'PROFESSIONAL', 'ANTAGONISTIC', 'MENTOR_STUDENT', 'RIVALRY', 'ACQUAINTANCE')),
    description TEXT,
    dynamics TEXT,
    history TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    CHECK (character_id_1 < character_id_2)
);
CREATE INDEX idx_char_rel_project_id ON character_relationships (project_id);
CREATE INDEX idx_char_rel_char1 ON character_relationships (character_id_1);
CREATE INDEX idx_char_rel_char2 ON character_relationships (character_id_2);
CREATE UNIQUE INDEX idx_char_rel_pair ON character_relationships (character_id_1, character_id_2);

CREATE TABLE IF NOT EXISTS timeline_events (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT,
    event_date TEXT,
    mode TEXT NOT NULL DEFAULT 'STORY' CHECK (mode IN ('STORY', 'HISTORICAL', 'COMBINED')),
    linked_chapter_id TEXT REFERENCES chapters(id) ON DELETE SET NULL,
    linked_character_id TEXT REFERENCES characters(id) ON DELETE SET NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_timeline_events_project_id ON timeline_events (project_id);
CREATE INDEX idx_timeline_events_sort_order ON timeline_events (project_id, sort_order);

CREATE TABLE IF NOT EXISTS story_compass (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL UNIQUE REFERENCES projects(id) ON DELETE CASCADE,
    theme TEXT,
    central_conflict TEXT,
    world_rules TEXT,
    character_goals TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE IF NOT EXISTS ai_generation_log (
    id TEXT PRIMARY KEY,
    project_id TEXT REFERENCES projects(id) ON DELETE SET NULL,
    action_type TEXT NOT NULL CHECK (action_type IN ('OUTLINE', 'CHAPTER_DRAFT', 'CHARACTER_GEN', 'REFINEMENT', 'SCENE_SURGERY', 'CHAT')),
    model_used TEXT NOT NULL,
    provider TEXT NOT NULL DEFAULT 'ollama',
    token_count INTEGER,
    prompt_summary TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_ai_gen_log_project_id ON ai_generation_log (project_id);
CREATE INDEX idx_ai_gen_log_created_at ON ai_generation_log (created_at);

CREATE TABLE IF NOT EXISTS chat_messages (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    role TEXT NOT NULL CHECK (role IN ('user', 'assistant', 'system')),
    content TEXT NOT NULL,
    model_used TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_chat_messages_project_id ON chat_messages (project_id);
CREATE INDEX idx_chat_messages_created_at ON chat_messages (project_id, created_at);

-- The Exports tab records text and e-book exports too, so the format list holds six kinds.
CREATE TABLE IF NOT EXISTS export_history (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    format TEXT NOT NULL CHECK (format IN ('MARKDOWN', 'PDF', 'DOCX', 'JSON', 'TXT', 'EPUB')),
    file_path TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_export_history_project_id ON export_history (project_id);
)sql";

// ADD COLUMN with NOT NULL needs a non-null default; the existing settings row takes 1 and 14.
constexpr std::string_view k002 = R"sql(
ALTER TABLE settings ADD COLUMN start_maximized INTEGER NOT NULL DEFAULT 1;
ALTER TABLE settings ADD COLUMN ui_font_size INTEGER NOT NULL DEFAULT 14;
)sql";

// Snapshots go with their chapter: deleting the chapter, or its project through the chapter
// cascade, removes them.
constexpr std::string_view k003 = R"sql(
CREATE TABLE IF NOT EXISTS chapter_snapshots (
    id TEXT PRIMARY KEY NOT NULL,
    chapter_id TEXT NOT NULL REFERENCES chapters(id) ON DELETE CASCADE,
    content TEXT NOT NULL,
    word_count INTEGER NOT NULL DEFAULT 0,
    label TEXT,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX IF NOT EXISTS idx_chapter_snapshots_chapter ON chapter_snapshots (chapter_id);
)sql";

// Scripts 004, 005, 006 and 015 hold no statement: they only move the version on.
constexpr std::string_view kEmpty = "";

// A note's chapter link becomes NULL when that chapter is deleted, so the note stays with its
// project; resolved holds 0 or 1.
constexpr std::string_view k007 = R"sql(
CREATE TABLE IF NOT EXISTS scene_notes (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    chapter_id TEXT REFERENCES chapters(id) ON DELETE SET NULL,
    content TEXT NOT NULL,
    note_type TEXT NOT NULL DEFAULT 'todo' CHECK (note_type IN ('todo', 'reminder', 'question', 'idea')),
    resolved INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_scene_notes_project_id ON scene_notes (project_id);
CREATE INDEX idx_scene_notes_chapter_id ON scene_notes (chapter_id);
CREATE INDEX idx_scene_notes_resolved ON scene_notes (project_id, resolved);
)sql";

// Themes belong to one project and are ordered by sort_order, with a default color for new rows.
constexpr std::string_view k008 = R"sql(
CREATE TABLE IF NOT EXISTS themes (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    color TEXT NOT NULL DEFAULT '#6366f1',
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_themes_project_id ON themes (project_id);
)sql";

// An idea may have no project, and deleting its project only clears the link, so ideas outlive
// projects; the triaged index serves lookups over all projects.
constexpr std::string_view k009 = R"sql(
CREATE TABLE IF NOT EXISTS quick_ideas (
    id TEXT PRIMARY KEY,
    project_id TEXT REFERENCES projects(id) ON DELETE SET NULL,
    content TEXT NOT NULL,
    idea_type TEXT NOT NULL DEFAULT 'general' CHECK (idea_type IN ('general', 'dialogue', 'scene', 'character', 'worldbuilding')),
    triaged INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX idx_quick_ideas_project_id ON quick_ideas (project_id);
CREATE INDEX idx_quick_ideas_triaged ON quick_ideas (triaged);
)sql";

// Every existing project gets '{}' as its milestones value.
constexpr std::string_view k010 = R"sql(
ALTER TABLE projects ADD COLUMN milestones TEXT NOT NULL DEFAULT '{}';
)sql";

// The existing settings row gets 0, as a new file does.
constexpr std::string_view k011 = R"sql(
ALTER TABLE settings ADD COLUMN onboarding_completed INTEGER NOT NULL DEFAULT 0;
)sql";

// Turns chapters into a tree: every existing row becomes a top-level CHAPTER with no parent and
// not collapsed. Because parent_id cascades, deleting a node deletes all its descendants. SQLite
// accepts a REFERENCES column in ADD COLUMN only with a NULL default, which parent_id has.
// run_migrations calls repair_binder_parent_links after the scripts.
constexpr std::string_view k012 = R"sql(
ALTER TABLE chapters ADD COLUMN node_type TEXT NOT NULL DEFAULT 'CHAPTER' CHECK (node_type IN ('FOLDER','PART','CHAPTER','SCENE'));
ALTER TABLE chapters ADD COLUMN parent_id TEXT REFERENCES chapters(id) ON DELETE CASCADE;
ALTER TABLE chapters ADD COLUMN collapsed INTEGER NOT NULL DEFAULT 0;
CREATE INDEX idx_chapters_parent_id ON chapters (parent_id);
)sql";

// Four optional text fields per project; existing projects get NULL in each.
constexpr std::string_view k013 = R"sql(
ALTER TABLE projects ADD COLUMN author TEXT;
ALTER TABLE projects ADD COLUMN publisher TEXT;
ALTER TABLE projects ADD COLUMN front_matter TEXT;
ALTER TABLE projects ADD COLUMN acknowledgements TEXT;
)sql";

// Both start at 0 for existing and new settings rows.
constexpr std::string_view k014 = R"sql(
ALTER TABLE settings ADD COLUMN daily_word_goal INTEGER NOT NULL DEFAULT 0;
ALTER TABLE settings ADD COLUMN typewriter_mode INTEGER NOT NULL DEFAULT 0;
)sql";

// Existing and new settings rows start at 0.
constexpr std::string_view k016 = R"sql(
ALTER TABLE settings ADD COLUMN ai_timeout_seconds INTEGER NOT NULL DEFAULT 0;
)sql";

// NULL means no override: the model profile's value applies.
constexpr std::string_view k017 = R"sql(
ALTER TABLE settings ADD COLUMN ai_temperature_override REAL DEFAULT NULL;
ALTER TABLE settings ADD COLUMN ai_top_p REAL DEFAULT NULL;
)sql";

// The column has no foreign key, so deleting the character it names does not clear it.
constexpr std::string_view k018 = R"sql(
ALTER TABLE projects ADD COLUMN selected_character_id TEXT DEFAULT NULL;
)sql";

// A JSON array of dismissal keys.
constexpr std::string_view k019 = R"sql(
ALTER TABLE projects ADD COLUMN consistency_dismissals TEXT DEFAULT '[]';
)sql";

// series_id carries no foreign key on any of the four tables; each column gets its own index, and
// existing rows get NULL.
constexpr std::string_view k020 = R"sql(
ALTER TABLE projects ADD COLUMN series_id TEXT;
CREATE INDEX projects_series_id_idx ON projects (series_id);
ALTER TABLE characters ADD COLUMN series_id TEXT;
CREATE INDEX characters_series_id_idx ON characters (series_id);
ALTER TABLE worldbuilding_items ADD COLUMN series_id TEXT;
CREATE INDEX worldbuilding_items_series_id_idx ON worldbuilding_items (series_id);
ALTER TABLE consistency_items ADD COLUMN series_id TEXT;
CREATE INDEX consistency_items_series_id_idx ON consistency_items (series_id);
)sql";

// sort_order NULL: no place in the custom order; group_name NULL: in no group.
constexpr std::string_view k021 = R"sql(
ALTER TABLE characters ADD COLUMN sort_order INTEGER;
ALTER TABLE characters ADD COLUMN group_name TEXT;
)sql";

// Both outline links are plain text without foreign keys; IF NOT EXISTS lets the index steps pass
// when an index of that name is already present.
constexpr std::string_view k022 = R"sql(
ALTER TABLE chapters ADD COLUMN outline_act_id TEXT;
ALTER TABLE chapters ADD COLUMN outline_scene_id TEXT;
CREATE INDEX IF NOT EXISTS idx_chapters_outline_scene_id ON chapters (outline_scene_id);
CREATE INDEX IF NOT EXISTS idx_chapters_outline_act_id ON chapters (outline_act_id);
)sql";

// 0 means an automatic interface text size; rows still on the old default become automatic. The
// column default stays 14.
constexpr std::string_view k023 = R"sql(
UPDATE settings SET ui_font_size = 0 WHERE ui_font_size = 14;
)sql";

}  // namespace

// Position i holds script i+1, so the empty entries at positions 3, 4, 5 and 14 are scripts 4, 5,
// 6 and 15. std::array value-initializes slots with no initializer to empty views, so a
// SCHEMA_VERSION larger than this list gives scripts that only move the version on; more entries
// than SCHEMA_VERSION do not compile.
const std::array<std::string_view, SCHEMA_VERSION> MIGRATIONS{
    k001, k002, k003, kEmpty, kEmpty, kEmpty, k007, k008, k009, k010, k011, k012,
    k013, k014, kEmpty, k016, k017, k018, k019, k020, k021, k022, k023,
};

}  // namespace tallowind::db
