/*
 * Stores and reads frozen copies of a binder node's text, and holds the word count saved with each
 * copy. A small UTF-8 decoder feeds the character tests, and cjk_to_spaces and count_words both
 * walk the text one decoded character at a time. count_words also runs over the output of
 * cjk_to_spaces. chapter_snapshot_create counts the words, inserts the row and reads it back
 * through chapter_snapshot_get; that read and the list both map rows with
 * chapter_snapshot_from_row over the six columns of kColumns in record order.
 */
#include "models/chapter_snapshot.h"

#include <sqlite3.h>

#include <limits>

#include "common/uuid.h"
#include "db/database.h"
#include "db/row_reader.h"
#include "db/statement.h"

namespace tallowind::models {

namespace {

constexpr std::string_view kColumns = "SELECT id, chapter_id, content, word_count, label, created_at ";

bool is_cjk_letter(char32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF66 && c <= 0xFF9F);
}

bool is_cjk_punctuation(char32_t c) {
  return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE10 && c <= 0xFE19) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
         (c >= 0xFF5B && c <= 0xFF65);
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// One character of UTF-8 text: its scalar value and byte length. A byte that does not start a
// valid sequence is one character of its own that is neither white space nor CJK.
struct Decoded {
  char32_t value;
  std::size_t length;
};
constexpr char32_t kInvalid = 0xFFFD;

// Reads one character starting at byte i, which must be below s.size(). Every return has a length
// of at least 1, so the callers' loops always advance.
Decoded decode(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t min = 0;
  // The lead byte gives the sequence length, its payload bits and the smallest value that length
  // may encode. A continuation byte, or any byte from 0xF8 up, in lead position is invalid.
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, value = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, value = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, value = b0 & 0x07, min = 0x10000;
  } else {
    return {kInvalid, 1};
  }
  // A sequence cut off by the end of the text, or one whose following byte lacks the 10xxxxxx
  // continuation pattern, gives only its first byte as an invalid character; the next call starts
  // at the byte after it.
  if (i + length > s.size()) return {kInvalid, 1};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {kInvalid, 1};
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, values past the Unicode range and surrogates are refused. For example, C0 80
  // decodes to 0, which is below the two-byte minimum 0x80, so it gives an invalid one-byte
  // character.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {kInvalid, 1};
  return {value, length};
}

}  // namespace

std::string cjk_to_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode(text, i);
    // A CJK character of three bytes becomes one space, so the output can be shorter than the
    // input. Everything else, invalid bytes included, is copied byte for byte.
    if (is_cjk_letter(d.value) || is_cjk_punctuation(d.value)) {
      out += ' ';
    } else {
      out.append(text.substr(i, d.length));
    }
    i += d.length;
  }
  return out;
}

std::int32_t count_words(std::string_view text) {
  std::int64_t letters = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Decoded d = decode(text, i);
    if (is_cjk_letter(d.value)) ++letters;
    i += d.length;
  }
  // Spacing the CJK characters first splits the runs around them, so a CJK letter counts once as a
  // letter and never as part of a run.
  const std::string spaced = cjk_to_spaces(text);
  std::int64_t runs = 0;
  bool in_run = false;
  for (std::size_t i = 0; i < spaced.size();) {
    const Decoded d = decode(spaced, i);
    const bool space = is_white_space(d.value);
    if (!space && !in_run) ++runs;
    in_run = !space;
    i += d.length;
  }
  // For example, "Hello 世界" has 2 CJK letters and, once spaced, one non-space run "Hello", which
  // gives 3.
  const std::int64_t total = letters + runs;
  return total > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                          : static_cast<std::int32_t>(total);
}

void write_json(JsonWriter& out, const ChapterSnapshot& s) {
  out.begin_object();
  out.field("id", s.id);
  out.field("chapterId", s.chapter_id);
  out.field("content", s.content);
  out.field("wordCount", s.word_count);
  out.field("label", s.label);
  out.field("createdAt", s.created_at);
  out.end_object();
}

Result<ChapterSnapshot> chapter_snapshot_from_row(const db::Statement& row) {
  db::RowReader r(row);
  ChapterSnapshot s;
  s.id = r.text(0);
  s.chapter_id = r.text(1);
  s.content = r.text(2);
  s.word_count = r.i32(3);
  s.label = r.optional_text(4);
  s.created_at = r.text(5);
  if (r.error()) return *r.error();
  return s;
}

Result<ChapterSnapshot> chapter_snapshot_get(sqlite3* db, const std::string& id) {
  return db::query_one<ChapterSnapshot>(db, std::string(kColumns) + "FROM chapter_snapshots WHERE id = ?1",
                                        chapter_snapshot_from_row, id);
}

Result<std::vector<ChapterSnapshot>> chapter_snapshot_list_by_chapter(sqlite3* db, const std::string& chapter_id) {
  // Two snapshots taken within one millisecond (a restore saves the current text first) keep
  // their order of insertion.
  auto stmt = db::Statement::prepare(
      db, std::string(kColumns) + "FROM chapter_snapshots WHERE chapter_id = ?1 ORDER BY created_at DESC, rowid DESC");
  if (!stmt) return fail(stmt.error());
  stmt.value().bind_text(1, chapter_id);
  return db::collect_rows<ChapterSnapshot>(stmt.value(), chapter_snapshot_from_row);
}

Result<ChapterSnapshot> chapter_snapshot_create(sqlite3* db, const CreateChapterSnapshot& in) {
  auto id = new_uuid_v4();
  if (!id) return fail(id.error());
  auto stmt = db::Statement::prepare(
      db, "INSERT INTO chapter_snapshots (id, chapter_id, content, word_count, label) VALUES (?1, ?2, ?3, ?4, ?5)");
  if (!stmt) return fail(stmt.error());
  db::Statement& w = stmt.value();
  w.bind_text(1, id.value());
  w.bind_text(2, in.chapter_id);
  w.bind_text(3, in.content);
  w.bind_int(4, count_words(in.content));
  if (in.label) {
    w.bind_text(5, *in.label);
  } else {
    w.bind_null(5);
  }
  // The insert leaves created_at to the table, so the row is read back to answer with it.
  if (auto st = w.run(); !st) return fail(st.error());
  return chapter_snapshot_get(db, id.value());
}

Status chapter_snapshot_delete(sqlite3* db, const std::string& id) {
  return db::run(db, "DELETE FROM chapter_snapshots WHERE id = ?1", id);
}

}  // namespace tallowind::models
