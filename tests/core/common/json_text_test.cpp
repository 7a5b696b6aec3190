// Reading outside JSON text: every parser failure is a text, nesting past the bound is refused
// before any tree is built; and quoting a value of unknown size in a message.
#include <gtest/gtest.h>

#include "common/json_text.h"
#include "common/text.h"

namespace tallowind {
namespace {

// Wraps inner in depth pairs of brackets, so nested(2) gives "[[]]".
std::string nested(std::size_t depth, char open = '[', char close = ']', std::string inner = "") {
  return std::string(depth, open) + inner + std::string(depth, close);
}

TEST(ParseJson, EveryFailureIsATextAndDeepNestingIsRefused) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // the start of the refusal; empty when the text reads
  };
  // The refusal text for nesting past kMaxJsonDepth, used below as the expected prefix.
  const std::string deep = json_too_deep_text();
  // Each error is matched by its start only. The last two cases check that the string scanner
  // finds the real end of a string: an escaped quote does not end it, so the brackets after it
  // stay text. An escaped backslash just before the quote does end it, so the outer array plus
  // kMaxJsonDepth nested arrays go one level past the bound.
  const Case cases[] = {
      {"number past the double range", R"({"id":1e400})", "[json.exception.out_of_range.406]"},
      {"negative number past the range", "[-1e400]", "[json.exception.out_of_range.406]"},
      {"syntax error", "{\"a\":", "[json.exception.parse_error.101]"},
      {"empty text", "", "[json.exception.parse_error.101]"},
      {"invalid UTF-8 in a string", "\"\xFF\"", "[json.exception.parse_error.101]"},
      {"arrays at the bound", nested(kMaxJsonDepth), ""},
      {"arrays one past the bound", nested(kMaxJsonDepth + 1), deep},
      {"objects past the bound", nested(1000, '{', '}'), deep},
      {"mixed, 50,000 deep and unclosed", std::string(25000, '[') + std::string(25000, '{'), deep},
      {"brackets inside strings do not count", "[\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"]",
       ""},
      {"escaped backslash ends before the quote", "[\"\\\\\"," + nested(kMaxJsonDepth) + "]", deep},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_json(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(parsed.ok()) << c.name << ": " << parsed.error();
      continue;
    }
    ASSERT_FALSE(parsed.ok()) << c.name;
    // rfind with position 0 tests that the error starts with the expected prefix.
    EXPECT_EQ(parsed.error().rfind(c.error, 0), 0u) << c.name << ": " << parsed.error();
    // Every error text must already be valid UTF-8, even when the input held invalid bytes.
    EXPECT_EQ(to_valid_utf8(parsed.error()), parsed.error()) << c.name;
  }
}

// The parser error must stay within 1000 bytes and valid UTF-8, even though the token it quotes is
// millions of bytes long.
TEST(ParseJson, TheParserQuoteOfAHugeInputIsCutShort) {
  // The parser quotes the token it stopped in, here a whole 5 MB string.
  const std::string text = "\"" + std::string(5'000'000, 'a') + "\xFF\"";
  const auto parsed = parse_json(text);
  ASSERT_FALSE(parsed.ok());
  EXPECT_LE(parsed.error().size(), 1000u);
  EXPECT_EQ(to_valid_utf8(parsed.error()), parsed.error());
}

// max counts characters, not bytes, and a cut adds an ellipsis. Invalid bytes come back as
// replacement characters and count toward max. A max of 0 on non-empty text leaves only the
// ellipsis.
TEST(TextPrefix, CutsBetweenCharactersAndReplacesInvalidBytes) {
  struct Case {
    const char* name;
    std::string in;
    std::size_t max;
    std::string out;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string ellipsis = "\xE2\x80\xA6";
  const Case cases[] = {
      {"short text whole", "abc", 5, "abc"},
      {"exact length whole", "abcde", 5, "abcde"},
      {"cut with an ellipsis", "abcdef", 5, "abcde" + ellipsis},
      {"multi-byte characters count once", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x", 3,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + ellipsis},
      {"never half a character", "a\xF0\x9F\x98\x80", 1, "a" + ellipsis},
      {"invalid bytes replaced", "a\xFF\xC3", 5, "a" + fffd + fffd},
      {"nothing at all", "abc", 0, ellipsis},
      {"empty", "", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(text_prefix(c.in, c.max), c.out) << c.name;
}

}  // namespace
}  // namespace tallowind
