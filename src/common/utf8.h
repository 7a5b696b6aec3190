#pragma once
// UTF-8 helpers for text that arrives in pieces or from outside: a strict check that names the first
// bad sequence, a carry for characters split between pieces, and decoding of legacy single-byte text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallowind {

// The first invalid or incomplete sequence of `bytes`, described with its byte index and length;
// none when the text is valid UTF-8.
std::optional<std::string> utf8_error(std::string_view bytes);

// Turns a byte stream cut at arbitrary points into valid UTF-8 text piece by piece: a character
// whose bytes are split between two pieces is held back and completed by the next piece. Invalid
// bytes become U+FFFD.
class Utf8Seam {
 public:
  // The text of `bytes` (with what was held from before), minus an incomplete character at the end.
  std::string feed(std::string_view bytes);
  // What is still held at the end of the stream, as U+FFFD; empty when nothing is held.
  std::string finish();

 private:
  std::string held_;
};

// Appends the UTF-8 form of `cp`; a surrogate or a value past U+10FFFF becomes U+FFFD.
void append_utf8(std::string& out, char32_t cp);

// Decodes windows-1252 bytes (which the web reads for the latin1, iso-8859-1 and ascii labels too).
std::string windows1252_to_utf8(std::string_view bytes);

}  // namespace tallowind
