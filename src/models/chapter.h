#pragma once
// The binder: every part, folder, chapter and scene of a project is one row of the chapters table,
// stored flat with a link to its parent and a sort order among its siblings. The interface builds
// the tree; the core keeps the links sound (no node inside itself, no parent of another project).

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

// The refusal of a move that would put a node inside itself or one of its descendants.
inline constexpr std::string_view kMoveInsideItself = "cannot move a binder item inside itself";
// The refusal of a parent that belongs to another project than the node.
inline constexpr std::string_view kParentInOtherProject = "the parent binder item belongs to another project";
// The refusal of a scene note pinned to a binder item of another project.
inline constexpr std::string_view kChapterInOtherProject = "the chapter belongs to another project";
// The refusal of a timeline event linked to a binder item of another project.
inline constexpr std::string_view kLinkedChapterInOtherProject = "the linked chapter belongs to another project";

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

// One binder node as stored; fields in the order of the JSON record.
struct Chapter {
  std::string id;
  std::string project_id;
  std::string title;
  std::optional<std::string> content;
  std::optional<nlohmann::json> scene_ref;  // none: NULL, or stored text that does not parse
  std::int32_t sort_order = 0;
  std::string node_type;
  std::optional<std::string> parent_id;  // none: top level
  bool collapsed = false;
  std::optional<std::string> outline_act_id;
  std::optional<std::string> outline_scene_id;
  std::string created_at;
  std::string updated_at;
};

// The record as the interface reads it: every key present in declared order, null for none,
// `sceneRef` with its object keys in ascending order.
void write_json(JsonWriter& out, const Chapter& chapter);

// Parses a stored scene_ref text; a text that does not parse is reported on standard error
// ("[WARN] Corrupt chapter scene_ref JSON: ...") and gives nothing.
std::optional<nlohmann::json> parse_chapter_scene_ref_json(std::string_view text);

// Maps a row of the thirteen columns in record order.
Result<Chapter> chapter_from_row(const db::Statement& row);

// One node by id; "Query returned no rows" when there is none.
Result<Chapter> chapter_get(sqlite3* db, const std::string& id);

// Every node of a project at every level, by ascending sort order (ties in insertion order).
Result<std::vector<Chapter>> chapter_list_by_project(sqlite3* db, const std::string& project_id);
// The same list written as the JSON array of its records while the rows are read, without a
// record in between (the Draft tab loads the whole book with its text).
Result<WrittenList<Chapter>> chapter_list_json(sqlite3* db, const std::string& project_id);

// The ids of every node below a node at any depth, in no particular order; a cycle ends the walk.
Result<std::vector<std::string>> chapter_descendant_ids(sqlite3* db, const std::string& id);

// Inserts a node (new id, type CHAPTER unless given, sort order one past its future siblings'
// highest unless given) and returns it as stored.
Result<Chapter> chapter_create(sqlite3* db, const CreateChapter& input);

// Merges the given fields over the stored node and writes it with a new updated_at. An empty
// `parent_id` moves the node to the top level; a new parent inside the node itself or in another
// project is refused and nothing is written.
Result<Chapter> chapter_update(sqlite3* db, const std::string& id, const UpdateChapter& input);

// Sets a node's parent (none: top level) and sort order; refuses a parent inside the node itself
// or in another project. Siblings are not renumbered.
Result<Chapter> chapter_move(sqlite3* db, const std::string& id, const std::optional<std::string>& new_parent_id,
                             std::int32_t sort_order);

// Deletes a node; the schema removes everything below it and its snapshots, and unpins its notes.
// An unknown id is no error.
Status chapter_delete(sqlite3* db, const std::string& id);

// Gives each listed child of `parent_id` (none: the top level) in the project its position in the
// list as sort order, all in one transaction. Ids that are not such children are passed over but
// use up their position; the first failing statement rolls everything back.
Status chapter_reorder(sqlite3* db, const std::string& project_id, const std::optional<std::string>& parent_id,
                       const std::vector<std::string>& chapter_ids);

// Stores a node's fold state, leaving updated_at alone; an unknown id is no error.
Status chapter_set_collapsed(sqlite3* db, const std::string& id, bool collapsed);

// A binder node as a copy into another project carries it: no scene reference or outline links.
// The id and parent are the source's, for mapping the links after every node is in.
struct ChapterCopy {
  std::string id;
  std::string title;
  std::optional<std::string> content;
  std::int32_t sort_order = 0;
  std::string node_type;
  std::optional<std::string> parent_id;
  bool collapsed = false;
};
// Every binder node of the project as one flat list, by sort order.
Result<std::vector<ChapterCopy>> chapter_copies_of_project(sqlite3* db, const std::string& project_id);
// Inserts a copy into `project_id` at the top level under a new id; answers the new id.
Result<std::string> chapter_insert_copy(sqlite3* db, const std::string& project_id, const ChapterCopy& copy);
// Links a copied node to its copied parent, without the checks of a move: the copier links only
// nodes it inserted, and repairs the table before it commits.
Status chapter_link_copy(sqlite3* db, const std::string& id, const std::string& parent_id);
// Refuses with `refusal` a node `chapter_id` of another project than `project_id`, so that a row
// of one book never names (and is never removed with) another book's node. An id that names no
// node is left to the foreign key.
Status check_chapter_in_project(sqlite3* db, const std::string& chapter_id, const std::string& project_id,
                                std::string_view refusal);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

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

}  // namespace tallowind
