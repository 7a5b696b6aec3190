#pragma once
// Small text helpers shared by the core.

#include <string>
#include <string_view>

namespace tallowind {

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// At most `max_chars` characters of the text, cut between two characters and followed by "…" when
// anything was left out; invalid UTF-8 sequences become U+FFFD (each counts as one character). For
// quoting a value of unknown size in a message.
std::string text_prefix(std::string_view text, std::size_t max_chars);

// Decodes %XX escapes; a malformed escape is kept as it stands. The result may be invalid UTF-8.
std::string percent_decode(std::string_view text);

// The text without Unicode white space (U+0009-000D, U+0020, U+0085, U+00A0, U+1680, U+2000-200A,
// U+2028, U+2029, U+202F, U+205F, U+3000) at either end. Invalid UTF-8 counts as other text.
std::string trim_unicode_whitespace(std::string_view text);

// Compares two texts in time that depends only on their lengths (for secrets).
bool constant_time_equal(std::string_view a, std::string_view b);

}  // namespace tallowind
