/*
 * Generates 200 identifiers and checks two things: each one matches the lowercase, hyphenated
 * version-4 form with a variant digit of 8, 9, a or b, and none of them repeats.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "common/uuid.h"

namespace tallowind {
namespace {

TEST(Uuid, VersionFourHyphenatedAndDistinct) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto id = new_uuid_v4();
    ASSERT_TRUE(id.ok());
    EXPECT_TRUE(std::regex_match(id.value(), form)) << id.value();
    seen.insert(id.value());
  }
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace tallowind
