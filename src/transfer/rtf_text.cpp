#include "transfer/rtf_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/text.h"
#include "common/utf8.h"

namespace tallowind::transfer {

namespace {

// Collects the text: raw bytes wait in `pending_` and are decoded as one run, so a run of UTF-8
// stays UTF-8 and a run with a stray high byte reads as Windows-1252.
class RtfTextBuilder {
 public:
  void add_byte(char byte) { pending_ += byte; }

  void flush_pending_bytes() {
    if (pending_.empty()) return;
    out_ += decode_text_bytes(pending_);
    pending_.clear();
  }

  void push_char(char32_t cp) {
    flush_pending_bytes();
    has_high_ = false;
    append_utf8(out_, cp);
  }

  void push_text(std::string_view utf8) {
    flush_pending_bytes();
    has_high_ = false;
    out_ += utf8;
  }

  void push_unicode_escape(std::int64_t n) {
    const std::int64_t value = n < 0 ? n + 65536 : n;
    if (value >= 0xDC00 && value <= 0xDFFF) {
      if (has_high_) {
        const char32_t combined = static_cast<char32_t>((high_ - 0xD800) * 0x400 + (value - 0xDC00) + 0x10000);
        has_high_ = false;
        push_char(combined);
      }
      has_high_ = false;
      return;
    }
    if (value >= 0xD800 && value <= 0xDBFF) {
      flush_pending_bytes();
      has_high_ = true;
      high_ = value;
      return;
    }
    if (value >= 0 && value < 0x110000) push_char(static_cast<char32_t>(value));
  }

  void clear_surrogate() { has_high_ = false; }

  // The end of a table row: the separators of its empty last cells are left out and the row
  // becomes one line; a row that left nothing on its line (an empty row, or the outer row around a
  // nested table, whose rows are lines already) adds no blank line.
  void end_row() {
    flush_pending_bytes();
    has_high_ = false;
    while (!out_.empty() && out_.back() == '\t') out_.pop_back();
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  }

  bool ends_line() const { return pending_.empty() && (out_.empty() || out_.back() == '\n'); }

  std::string finish() {
    flush_pending_bytes();
    return std::move(out_);
  }

 private:
  std::string out_;
  std::string pending_;
  bool has_high_ = false;
  std::int64_t high_ = 0;
};

constexpr std::array<std::string_view, 15> kDroppedGroups = {
    "\\fonttbl", "\\colortbl", "\\stylesheet", "\\info", "\\*", "\\themedata", "\\datastore", "\\pict",
    "\\object", "\\nonshppict", "\\listtable", "\\listoverridetable", "\\rsidtbl", "\\generator", "\\xmlnstbl"};

bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Page headers and page footers are not body text: a page-number footer would put its number in
// front of every document. Matched as whole words, because margins such as \headery and \footery
// begin with the same letters and belong to the body's formatting. The plain-paragraph copy of a
// nested table, written for readers that cannot show one, would repeat its row ends.
constexpr std::array<std::string_view, 9> kDroppedDestinations = {
    "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "nonesttables"};

// The control word that opens a group, after an optional "\*": "footnote" for "{\*\footnote ".
std::string_view opening_word(std::string_view rest) {
  if (rest.substr(0, 2) == "\\*") rest.remove_prefix(2);
  if (rest.empty() || rest[0] != '\\') return {};
  std::size_t end = 1;
  while (end < rest.size() && is_letter(static_cast<unsigned char>(rest[end]))) ++end;
  return rest.substr(1, end - 1);
}

enum class GroupKind { Body, Dropped, Note };

// Footnotes (and endnotes, written as footnotes) are kept, with or without "\*". So are the row
// properties of a nested table: they hold no text but the end of the nested row.
GroupKind group_kind(std::string_view rest) {
  const std::string_view word = opening_word(rest);
  if (word == "footnote") return GroupKind::Note;
  if (word == "nesttableprops") return GroupKind::Body;
  for (auto opener : kDroppedGroups) {
    if (rest.substr(0, opener.size()) == opener) return GroupKind::Dropped;
  }
  return std::find(kDroppedDestinations.begin(), kDroppedDestinations.end(), word) != kDroppedDestinations.end()
             ? GroupKind::Dropped
             : GroupKind::Body;
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// After "\\bin" at `pos` (the position of the backslash): the end of the control word's N raw
// bytes of binary data, which are never text and may hold braces; none when it is not \binN.
std::optional<std::size_t> binary_data_end(std::string_view rtf, std::size_t pos) {
  if (rtf.substr(pos, 4) != "\\bin") return std::nullopt;
  std::size_t j = pos + 4;
  const std::size_t digits = j;
  while (j < rtf.size() && is_digit(static_cast<unsigned char>(rtf[j]))) ++j;
  if (j == digits || j - digits > 18) return std::nullopt;
  std::uint64_t count = 0;
  std::from_chars(rtf.data() + digits, rtf.data() + j, count);
  if (j < rtf.size() && rtf[j] == ' ') ++j;
  const std::size_t left = rtf.size() - j;
  return j + static_cast<std::size_t>(count < left ? count : left);
}

// Carriage returns removed, runs of three or more line feeds shortened to two, white space trimmed.
std::string clean_output(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t feeds = 0;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (++feeds > 2) continue;
    } else {
      feeds = 0;
    }
    out += c;
  }
  return trim_unicode_whitespace(out);
}

}  // namespace

std::string decode_windows_1252(std::string_view bytes) { return windows1252_to_utf8(bytes); }

std::string decode_text_bytes(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (!utf8_error(bytes)) return std::string(bytes);
  return decode_windows_1252(bytes);
}

std::string rtf_bytes_to_text(std::string_view rtf) {
  RtfTextBuilder text;
  // While a footnote is read, `text` collects the note and the body waits in `body`; each note's
  // text then waits in `notes` for the end of the paragraph that cites it.
  RtfTextBuilder body;
  bool in_note = false;
  std::size_t note_depth = 0;
  std::vector<std::string> notes;
  std::size_t depth = 0;
  bool skipping = false;
  std::size_t skip_depth = 0;
  // The \uc value of each open group: how many fallback characters follow a \u escape.
  std::vector<std::uint8_t> fallback{1};
  std::int64_t pending_skip = 0;
  const std::size_t n = rtf.size();
  std::size_t i = 0;

  // At the end of a paragraph or table row of the body, the notes it cites follow as paragraphs.
  auto place_notes = [&]() {
    if (in_note) return;
    for (const auto& cited : notes) {
      if (!text.ends_line()) text.push_char('\n');
      text.push_text(cited);
      text.push_char('\n');
    }
    notes.clear();
  };
  auto end_note = [&]() {
    std::string cited = clean_output(text.finish());
    if (!cited.empty()) notes.push_back(std::move(cited));
    text = std::move(body);
    in_note = false;
  };

  // A fallback character after \u is discarded instead of kept.
  auto swallow_fallback = [&]() {
    if (pending_skip > 0) {
      --pending_skip;
      return true;
    }
    return false;
  };

  while (i < n) {
    const auto c = static_cast<unsigned char>(rtf[i]);
    if (c == '{') {
      fallback.push_back(fallback.back());
      pending_skip = 0;
      ++depth;
      ++i;
      if (!skipping) {
        const GroupKind kind = group_kind(rtf.substr(i, 18));
        if (kind == GroupKind::Dropped) {
          skipping = true;
          skip_depth = depth;
        } else if (kind == GroupKind::Note && !in_note) {
          body = std::move(text);
          text = RtfTextBuilder();
          in_note = true;
          note_depth = depth;
        }
      }
      continue;
    }
    if (c == '}') {
      if (fallback.size() > 1) fallback.pop_back();
      pending_skip = 0;
      if (skipping && depth == skip_depth) skipping = false;
      if (in_note && depth == note_depth) end_note();
      if (depth > 0) --depth;
      ++i;
      continue;
    }
    if (c == '\\') {
      if (auto end = binary_data_end(rtf, i)) {
        i = *end;
        continue;
      }
    }
    if (skipping) {
      i += (c == '\\') ? 2 : 1;
      continue;
    }
    if (c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '<' && (rtf.substr(i, 6) == "<$Scr_" || rtf.substr(i, 7) == "<!$Scr_")) {
      const auto close = rtf.find('>', i);
      i = close == std::string_view::npos ? n : close + 1;
      continue;
    }
    if (c != '\\') {
      ++i;
      if (depth < 1) continue;
      if (swallow_fallback()) continue;
      text.add_byte(static_cast<char>(c));
      continue;
    }
    // A backslash.
    if (i + 1 >= n) break;
    const auto next = static_cast<unsigned char>(rtf[i + 1]);
    if (next == '\n' || next == '\r') {
      if (depth >= 1) {
        text.flush_pending_bytes();
        text.clear_surrogate();
        text.push_char('\n');
        place_notes();
      }
      i += 2;
      continue;
    }
    if (next == '\'') {
      const int hi = i + 2 < n ? hex_value(static_cast<unsigned char>(rtf[i + 2])) : -1;
      const int lo = i + 3 < n ? hex_value(static_cast<unsigned char>(rtf[i + 3])) : -1;
      if (hi < 0 || lo < 0) {
        i += 2;
        continue;
      }
      i += 4;
      if (swallow_fallback()) continue;
      const char byte = static_cast<char>(hi * 16 + lo);
      text.push_text(decode_windows_1252(std::string_view(&byte, 1)));
      continue;
    }
    if (next == '\\' || next == '{' || next == '}') {
      i += 2;
      if (swallow_fallback()) continue;
      text.add_byte(static_cast<char>(next));
      continue;
    }
    if (next == '_') {
      text.push_char(0x2011);
      i += 2;
      continue;
    }
    if (next == '~') {
      text.push_char(0x00A0);
      i += 2;
      continue;
    }
    if (!is_letter(next)) {
      i += 2;
      continue;
    }
    // A control word, its optional signed parameter and one delimiting space.
    std::size_t j = i + 1;
    while (j < n && is_letter(static_cast<unsigned char>(rtf[j]))) ++j;
    const std::string_view word = rtf.substr(i + 1, j - i - 1);
    bool has_param = false;
    std::int64_t param = 0;
    if (j < n && (rtf[j] == '-' || is_digit(static_cast<unsigned char>(rtf[j])))) {
      std::size_t k = j + 1;
      while (k < n && is_digit(static_cast<unsigned char>(rtf[k]))) ++k;
      const auto [end, ec] = std::from_chars(rtf.data() + j, rtf.data() + k, param);
      has_param = ec == std::errc() && end == rtf.data() + k;
      j = k;
    }
    if (j < n && rtf[j] == ' ') ++j;
    i = j;

    if (word == "u") {
      if (has_param) {
        text.push_unicode_escape(param);
        pending_skip = fallback.back();
      }
    } else if (word == "uc") {
      if (has_param) fallback.back() = static_cast<std::uint8_t>(param < 0 ? 0 : (param > 16 ? 16 : param));
    } else if (word == "par") {
      text.push_char('\n');
      place_notes();
    } else if (word == "line" || word == "page" || word == "sect") {
      text.push_char('\n');
    } else if (word == "cell" || word == "nestcell") {
      text.push_char('\t');
    } else if (word == "row" || word == "nestrow") {
      text.end_row();
      place_notes();
    } else if (word == "tab") {
      text.push_char('\t');
    } else if (word == "bullet") {
      text.push_char(0x2022);
    } else if (word == "endash") {
      text.push_char(0x2013);
    } else if (word == "emdash") {
      text.push_char(0x2014);
    } else if (word == "lquote") {
      text.push_char(0x2018);
    } else if (word == "rquote") {
      text.push_char(0x2019);
    } else if (word == "ldblquote") {
      text.push_char(0x201C);
    } else if (word == "rdblquote") {
      text.push_char(0x201D);
    } else if (word == "emspace" || word == "enspace" || word == "qmspace") {
      text.push_char(' ');
    }
  }
  // A note cited in the last paragraph, which no paragraph mark closed (nor its group, when the
  // document is cut short).
  if (in_note) end_note();
  place_notes();
  return clean_output(text.finish());
}

}  // namespace tallowind::transfer
