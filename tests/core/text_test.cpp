/*
 * Checks the text helpers: to_valid_utf8 keeps valid characters and puts U+FFFD in place of
 * invalid bytes, as the surrogate case shows with three replacements, while percent_decode decodes
 * escapes and keeps malformed ones as they are.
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
  // "%zz" has no hex digits and "%4" is cut short, so both stay as written.
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(percent_decode("a%2Fb%20c"), "a/b c");
  EXPECT_EQ(percent_decode("%"), "%");
}

}  // namespace
}  // namespace tallowind
