/*
 * Bounds nesting depth with a bracket scan before the text reaches nlohmann's parser, and turns
 * each parser exception into an error text.
 */
#include "common/json_text.h"

#include <exception>
#include <new>

#include "common/text.h"

namespace tallowind {

namespace {

// Parser texts quote what they read ("last read: '…'"), which may be a whole string of the input.
constexpr std::size_t kParserTextChars = 300;

}  // namespace

std::string json_too_deep_text() { return "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

bool json_nested_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        // The escape flag keeps \" from ending the string.
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        // With a limit of 512, the 513th opener still open returns true without reading further.
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        // A closer with nothing open is ignored, so the unsigned count never wraps.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return false;
}

Result<nlohmann::json> parse_json(std::string_view text) {
  if (json_nested_deeper_than(text)) return fail(json_too_deep_text());
  try {
    return nlohmann::json::parse(text);
  } catch (const std::bad_alloc&) {
    return fail("JSON text too large to read");
  } catch (const std::exception& e) {
    return fail(text_prefix(to_valid_utf8(e.what()), kParserTextChars));
  }
}

}  // namespace tallowind
