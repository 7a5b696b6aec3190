/*
 * Validates, repairs and re-encodes UTF-8. Unlike the check behind to_valid_utf8, classify tells a
 * sequence cut off by the end of the text from a bad one, which lets utf8_error say which it found
 * and lets Utf8Seam hold back a split character across feed calls until finish flushes it.
 */
#include "common/utf8.h"

#include "common/text.h"

namespace tallowind {

namespace {

// What the bytes from `i` hold: a complete character, an invalid sequence or the start of a
// character cut off by the end of the text. `length` is the character's or the bad sequence's
// byte count.
struct Sequence {
  enum Kind { valid, invalid, incomplete } kind;
  std::size_t length;
};

Sequence classify(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return {Sequence::valid, 1};
  std::size_t length = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return {Sequence::invalid, 1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    // length is the count of bytes present, all in range so far; an invalid result's length is the
    // lead plus the good continuations before the bad byte, so E2 41 gives invalid with length 1.
    if (i + k >= s.size()) return {Sequence::incomplete, k};
    const unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
    if (byte(i + k) < low || byte(i + k) > high) return {Sequence::invalid, k};
  }
  return {Sequence::valid, length};
}

constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF become U+FFFD, so the output is always valid; 0xE9, for
  // one, encodes as C3 A9.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<std::string> utf8_error(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const Sequence seq = classify(bytes, i);
    if (seq.kind == Sequence::invalid) {
      return "invalid utf-8 sequence of " + std::to_string(seq.length) + " bytes from index " + std::to_string(i);
    }
    if (seq.kind == Sequence::incomplete) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
    i += seq.length;
  }
  return std::nullopt;
}

std::string Utf8Seam::feed(std::string_view bytes) {
  std::string data = std::move(held_);
  held_.clear();
  data.append(bytes);
  std::size_t keep = data.size();
  // Walks back over at most three continuation bytes to the last lead byte; an ASCII byte, or a
  // lead that is complete or invalid, ends the look with nothing held. Data ending in E2 82 holds
  // both bytes for the next call.
  for (std::size_t back = 1; back <= 3 && back <= data.size(); ++back) {
    const std::size_t i = data.size() - back;
    const auto c = static_cast<unsigned char>(data[i]);
    if (c < 0x80) break;
    if (c >= 0xC0) {
      if (classify(data, i).kind == Sequence::incomplete) keep = i;
      break;
    }
  }
  held_ = data.substr(keep);
  return to_valid_utf8(std::string_view(data).substr(0, keep));
}

std::string Utf8Seam::finish() {
  // Held bytes are an incomplete sequence, so each becomes U+FFFD: E2 82 left at the end gives
  // two.
  std::string rest = to_valid_utf8(held_);
  held_.clear();
  return rest;
}

std::string windows1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    // Only 0x80..0x9F go through the table; every other byte is the code point of the same number,
    // so the output is valid UTF-8.
    if (c >= 0x80 && c < 0xA0) {
      append_utf8(out, kWindows1252High[c - 0x80]);
    } else {
      append_utf8(out, c);
    }
  }
  return out;
}

}  // namespace tallowind
