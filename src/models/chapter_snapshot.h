#pragma once
// Chapter snapshots: frozen copies of a binder node's text with the word count it had when taken.
// Snapshots are created, listed, read and deleted, never changed. This module also holds the core's
// word count; the interface counts by the same rule (ui/src/lib/word-count.ts).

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

// A saved copy of a chapter's text.
struct CreateChapterSnapshot {
  std::string chapter_id;
  std::string content;
  std::optional<std::string> label;
};

// One snapshot as stored; fields in the order of the JSON record.
struct ChapterSnapshot {
  std::string id;
  std::string chapter_id;
  std::string content;
  std::int32_t word_count = 0;
  std::optional<std::string> label;
  std::string created_at;
};

void write_json(JsonWriter& out, const ChapterSnapshot& snapshot);

// The text with every CJK letter and every CJK or full-width punctuation character replaced by a
// space. Bytes that are not valid UTF-8 are kept as they are.
std::string cjk_to_spaces(std::string_view text);

// The word count: one word per CJK letter, plus the runs of characters that are not Unicode white
// space once CJK letters and punctuation are spaces.
std::int32_t count_words(std::string_view text);

// Maps a row of the six columns in record order.
Result<ChapterSnapshot> chapter_snapshot_from_row(const db::Statement& row);

// One snapshot by id; "Query returned no rows" when there is none.
Result<ChapterSnapshot> chapter_snapshot_get(sqlite3* db, const std::string& id);

// The snapshots of a node, newest first (equal times: the later insert first).
Result<std::vector<ChapterSnapshot>> chapter_snapshot_list_by_chapter(sqlite3* db, const std::string& chapter_id);

// Inserts a snapshot of the given text with its word count and returns it as stored.
Result<ChapterSnapshot> chapter_snapshot_create(sqlite3* db, const CreateChapterSnapshot& input);

// Deletes a snapshot; an unknown id is no error.
Status chapter_snapshot_delete(sqlite3* db, const std::string& id);

}  // namespace tallowind::models

// How the bridge reads these input records (common/record_descriptor.h).
namespace tallowind {

template <>
struct RecordDescriptor<models::CreateChapterSnapshot> {
  static constexpr std::string_view name = "CreateChapterSnapshot";
  static constexpr auto fields = std::make_tuple(field("chapterId", &models::CreateChapterSnapshot::chapter_id),
                                                 field("content", &models::CreateChapterSnapshot::content),
                                                 field("label", &models::CreateChapterSnapshot::label));
};

}  // namespace tallowind
