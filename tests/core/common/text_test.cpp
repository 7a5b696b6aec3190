/*
 * Checks three text helpers against tables of inputs and expected outputs. to_valid_utf8 replaces
 * invalid UTF-8, percent_decode decodes escapes but keeps malformed ones as written, and
 * trim_unicode_whitespace removes Unicode white space at both ends only. No test needs setup or
 * shared state.
 */
#include <gtest/gtest.h>

#include "common/text.h"

namespace tallowind {
namespace {

TEST(Utf8, InvalidSequencesAreReplaced) {
  struct Case {
    std::string in, out;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // Each bad byte is replaced on its own: the surrogate sequence becomes three replacement
  // characters, one per byte, and a cut sequence at the end becomes one.
  for (const auto& [in, out] : std::vector<Case>{{"plain", "plain"},
                                                 {"caf\xC3\xA9", "caf\xC3\xA9"},
                                                 {"\xFF", fffd},
                                                 {"a\xC3", "a" + fffd},
                                                 {"\xED\xA0\x80", fffd + fffd + fffd},  // surrogate
                                                 {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}}) {
    EXPECT_EQ(to_valid_utf8(in), out);
  }
}

TEST(PercentDecode, DecodesEscapesAndKeepsMalformedOnes) {
  EXPECT_EQ(percent_decode("/%73ettings"), "/settings");
  // Neither "%zz" (not hex) nor the trailing "%4" (one digit short) is decoded. Both are copied as
  // typed.
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(percent_decode("a%2Fb%20c"), "a/b c");
  EXPECT_EQ(percent_decode("%"), "%");
}

TEST(TrimUnicodeWhitespace, TrimsEveryWhiteSpaceOfUnicodeAtBothEnds) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  for (const auto& c : std::vector<Case>{
           {"ascii", " \t\n\v\f\rkey \r\n", "key"},
           {"no-break and ideographic", "\xC2\xA0\xE3\x80\x80key\xE2\x80\xAF", "key"},
           {"next line, ogham, line and paragraph", "\xC2\x85\xE1\x9A\x80k\xE2\x80\xA8\xE2\x80\xA9", "k"},
           {"en quad to hair space, math space", "\xE2\x80\x80\xE2\x80\x8Ak\xE2\x81\x9F", "k"},
           {"inside kept", "  a  b  ", "a  b"},
           {"zero width space is no white space", "\xE2\x80\x8Bk", "\xE2\x80\x8Bk"},
           {"only space", " \xC2\xA0 ", ""},
           {"empty", "", ""},
           {"invalid bytes are text", " \xFF ", "\xFF"},
           {"letters of other scripts", " Zo\xC3\xAB ", "Zo\xC3\xAB"},
       }) {
    // Only the ends are trimmed: inner spaces, the zero width space and invalid bytes all stay as
    // text.
    EXPECT_EQ(trim_unicode_whitespace(c.in), c.out) << c.name;
  }
}

}  // namespace
}  // namespace tallowind
