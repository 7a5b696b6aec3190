/*
 * UTF-8 helpers that each step by valid_sequence_length, which treats a bad or truncated sequence
 * as one invalid byte, so repair, trimming and prefixing agree on where characters start.
 */
#include "common/text.h"

namespace tallowind {

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when it is invalid.
std::size_t valid_sequence_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t len = 0;
  // lo and hi bound only the second byte: E0 needs A0..BF and F0 needs 90..BF against overlong
  // forms, ED stops at 9F against surrogates, F4 stops at 8F to stay within U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid here: a lone C3 as the last byte
  // gives 0.
  if (i + len > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return len;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of the valid sequence of `len` bytes at s[i].
char32_t decode_at(std::string_view s, std::size_t i, std::size_t len) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
  if (len == 1) return byte(i);
  // The lead keeps 5, 4 or 3 payload bits and each continuation adds 6: C2 A0 gives (0x02 << 6) |
  // 0x20 = 0xA0, which the white-space test accepts.
  char32_t cp = byte(i) & (len == 2 ? 0x1Fu : len == 3 ? 0x0Fu : 0x07u);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  return cp;
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string trim_unicode_whitespace(std::string_view text) {
  // first starts at the size as a not-yet-seen mark and end follows the last non-space character,
  // so empty or all-space text leaves first >= end.
  std::size_t first = text.size();
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = valid_sequence_length(text, i);
    const bool space = len != 0 && is_unicode_whitespace(decode_at(text, i, len));
    const std::size_t next = i + (len == 0 ? 1 : len);
    if (!space) {
      if (first == text.size()) first = i;
      end = next;
    }
    i = next;
  }
  if (first >= end) return {};
  return std::string(text.substr(first, end - first));
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t len = valid_sequence_length(bytes, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string text_prefix(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t i = 0;
  std::size_t chars = 0;
  while (i < text.size()) {
    // The limit is checked before the next character is read, so "…" is added only when something
    // is left: with max_chars 2, "abc" gives "ab…" and "ab" stays "ab".
    if (chars == max_chars) {
      out += "\xE2\x80\xA6";  // …
      return out;
    }
    const std::size_t len = valid_sequence_length(text, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
    ++chars;
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      // Both digits must be hex: "%41" gives "A", while "%4g" and a "%" too near the end are
      // copied byte by byte.
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Differences are ORed together with no early exit; only the length check returns sooner.
    diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return diff == 0;
}

}  // namespace tallowind
