#include "net/web_url.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "commands/ollama_commands.h"
#include "common/utf8.h"
#include "net/ai_http_client.h"

namespace tallowind {
namespace {

constexpr std::string_view kBlocked = "Blocked: AI requests can only go to this computer (localhost). Got: ";

struct GuardCase {
  const char* name;
  std::string url;
  // The address the request is sent to; empty when the guard must block.
  std::string sent_to;
};

class GuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardTest, AcceptsOnlyThisComputerAndRebuildsTheAddress) {
  const auto& c = GetParam();
  auto result = commands::ensure_localhost_url(c.url);
  if (c.sent_to.empty()) {
    ASSERT_FALSE(result.ok()) << c.url;
    EXPECT_EQ(result.error(), std::string(kBlocked) + c.url);
  } else {
    ASSERT_TRUE(result.ok()) << c.url << ": " << result.error();
    EXPECT_EQ(result.value().request_url(), c.sent_to);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, GuardTest,
    ::testing::Values(
        GuardCase{"Localhost", "http://localhost:11434/api/chat", "http://localhost:11434/api/chat"},
        GuardCase{"HttpsDottedLoopback", "https://127.0.0.1:1234/v1/models", "https://127.0.0.1:1234/v1/models"},
        GuardCase{"Ipv6Loopback", "http://[::1]:11434/", "http://[::1]:11434/"},
        GuardCase{"CapitalSchemeAndHost", "HTTP://LOCALHOST:11434/api/tags", "http://localhost:11434/api/tags"},
        GuardCase{"ShortIpv4", "http://127.1:11434/", "http://127.0.0.1:11434/"},
        GuardCase{"HexIpv4", "http://0x7f000001/", "http://127.0.0.1/"},
        GuardCase{"DecimalIpv4", "http://2130706433/", "http://127.0.0.1/"},
        GuardCase{"OctalIpv4", "http://0177.0.0.1/", "http://127.0.0.1/"},
        GuardCase{"TrailingDotIpv4", "http://127.0.0.1.:11434/", "http://127.0.0.1:11434/"},
        GuardCase{"FullIpv6Loopback", "http://[0:0:0:0:0:0:0:1]:11434/", "http://[::1]:11434/"},
        GuardCase{"PercentEncodedHost", "http://loc%61lhost/", "http://localhost/"},
        GuardCase{"NoSlashes", "http:localhost:11434/api/tags", "http://localhost:11434/api/tags"},
        GuardCase{"Backslashes", "http:\\\\localhost\\api", "http://localhost/api"},
        GuardCase{"EmptyUserinfo", "http://@localhost/", "http://localhost/"},
        GuardCase{"DefaultPortDropped", "http://localhost:80/x", "http://localhost/x"},
        GuardCase{"DotSegmentsQueryAndFragment", "http://localhost/a/./b/../c?q=1 2#frag",
                  "http://localhost/a/c?q=1%202"},
        GuardCase{"BackslashBeforeAtStaysInPath", "http://localhost\\@evil.example/",
                  "http://localhost/@evil.example/"},
        GuardCase{"SurroundingSpaceAndTabs", "  http://local\thost:11434/\n", "http://localhost:11434/"},
        GuardCase{"LocalhostTrailingDot", "http://localhost./", ""},
        GuardCase{"OtherLoopbackAddress", "http://127.0.0.2/", ""}, GuardCase{"AnyAddress", "http://0.0.0.0/", ""},
        GuardCase{"MappedIpv6Loopback", "http://[::ffff:127.0.0.1]/", ""},
        GuardCase{"OtherName", "http://example.com/", ""},
        GuardCase{"LookalikeName", "http://localhost.example.com/", ""},
        GuardCase{"UserBeforeAt", "http://localhost@evil/", ""},
        GuardCase{"UserAtLocalhost", "http://user@localhost/", ""},
        GuardCase{"UserAndPassword", "http://user:pw@localhost/", ""},
        GuardCase{"PasswordOnly", "http://:pw@localhost/", ""},
        GuardCase{"LastAtWins", "http://localhost@127.0.0.1@evil/", ""},
        GuardCase{"OtherScheme", "ftp://localhost/", ""}, GuardCase{"WebSocketScheme", "ws://localhost/", ""},
        GuardCase{"NoScheme", "localhost:11434", ""}, GuardCase{"RelativePath", "/api/tags", ""},
        GuardCase{"Empty", "", ""}, GuardCase{"PortOutOfRange", "http://localhost:99999/", ""},
        GuardCase{"PortNotANumber", "http://localhost:11a/", ""},
        GuardCase{"Ipv4PartTooBig", "http://127.0.0.256/", ""},
        GuardCase{"Ipv4TooManyParts", "http://127.0.0.0.1/", ""}, GuardCase{"Ipv4Overflow", "http://4294967423/", ""},
        GuardCase{"EncodedNul", "http://localhost%00.example/", ""},
        GuardCase{"FullWidthName",
                  "http://"
                  "\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x88\xEF\xBD\x8F\xEF\xBD\x93\xEF"
                  "\xBD\x94/",
                  ""},
        GuardCase{"UnclosedBracket", "http://[::1/", ""}, GuardCase{"HostMissingAfterAt", "http://user@/", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebUrl, SerialisesLikeTheBrowserStandard) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:0:2:0:0:3]/", "http://[1::2:0:0:3]/"},
      {"https://user:p%20w@Example.COM:443/a b?c'd#e f", "https://user:p%20w@example.com/a%20b?c%27d#e%20f"},
      {"http://h/%2e%2E/x/%2e", "http://h/x/"},
      {"http://h?x", "http://h/?x"},
  };
  for (const auto& [in, out] : cases) {
    auto url = net::parse_web_url(in);
    ASSERT_TRUE(url.has_value()) << in;
    EXPECT_EQ(url->href(), out) << in;
  }
}

TEST(LoopbackPeer, OnlyLoopbackAddressesPass) {
  const std::pair<const char*, bool> v4[] = {
      {"127.0.0.1", true}, {"127.255.0.9", true}, {"0.0.0.0", false}, {"10.0.0.1", false}, {"128.0.0.1", false}};
  for (const auto& [text, expected] : v4) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ASSERT_EQ(inet_pton(AF_INET, text, &a.sin_addr), 1);
    EXPECT_EQ(net::is_loopback_peer(reinterpret_cast<sockaddr*>(&a), sizeof a), expected) << text;
  }
  const std::pair<const char*, bool> v6[] = {
      {"::1", true}, {"::", false}, {"::ffff:10.0.0.1", false}, {"fe80::1", false}, {"2001:db8::1", false}};
  for (const auto& [text, expected] : v6) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    ASSERT_EQ(inet_pton(AF_INET6, text, &a.sin6_addr), 1);
    EXPECT_EQ(net::is_loopback_peer(reinterpret_cast<sockaddr*>(&a), sizeof a), expected) << text;
  }
  EXPECT_FALSE(net::is_loopback_peer(nullptr, 0));
}

struct SeamCase {
  const char* name;
  std::vector<std::string> pieces;
  std::vector<std::string> messages;  // what each piece yields; the last entry is what finish() yields
};

class Utf8SeamTest : public ::testing::TestWithParam<SeamCase> {};

TEST_P(Utf8SeamTest, CarriesSplitCharactersToTheNextPiece) {
  const auto& c = GetParam();
  Utf8Seam seam;
  std::vector<std::string> got;
  for (const auto& piece : c.pieces) got.push_back(seam.feed(piece));
  got.push_back(seam.finish());
  EXPECT_EQ(got, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf8SeamTest,
    ::testing::Values(SeamCase{"Ascii", {"ab", "cd"}, {"ab", "cd", ""}},
                      SeamCase{"TwoByteSplit", {"caf\xC3", "\xA9!"}, {"caf", "\xC3\xA9!", ""}},
                      SeamCase{"ThreeByteSplitTwice", {"\xE6", "\xBC", "\xA2"}, {"", "", "\xE6\xBC\xA2", ""}},
                      SeamCase{"FourByteSplit", {"x\xF0\x9F\x98", "\x80y"}, {"x", "\xF0\x9F\x98\x80y", ""}},
                      SeamCase{"InvalidByteReplaced", {"a\xFF", "b"}, {"a\xEF\xBF\xBD", "b", ""}},
                      SeamCase{"StrayContinuationReplaced", {"a\x80"}, {"a\xEF\xBF\xBD", ""}},
                      SeamCase{"BadSecondByteNotHeld", {"a\xE0\x80"}, {"a\xEF\xBF\xBD\xEF\xBF\xBD", ""}},
                      SeamCase{"CutOffAtTheEnd", {"a\xE6\xBC"}, {"a", "\xEF\xBF\xBD\xEF\xBF\xBD"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Error, NamesTheFirstBadSequence) {
  EXPECT_EQ(utf8_error("h\xC3\xA9llo \xE6\xBC\xA2"), std::nullopt);
  EXPECT_EQ(utf8_error("hello\xFFworld"), "invalid utf-8 sequence of 1 bytes from index 5");
  EXPECT_EQ(utf8_error("ab\xE6\xBC"
                       "c"),
            "invalid utf-8 sequence of 2 bytes from index 2");
  EXPECT_EQ(utf8_error("ab\xE6\xBC"), "incomplete utf-8 byte sequence from index 2");
}

TEST(Windows1252, MapsTheHighRange) {
  EXPECT_EQ(windows1252_to_utf8("caf\xE9 \x80 \x93x\x94"), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D");
}

TEST(AppendUtf8, EncodesEachLengthAndReplacesWhatIsNoCharacter) {
  const std::pair<char32_t, std::string_view> cases[] = {
      {U'A', "A"},          {0xE9, "\xC3\xA9"},         {0x20AC, "\xE2\x82\xAC"}, {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xEF\xBF\xBD"}, {0xDFFF, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [cp, utf8] : cases) {
    std::string out;
    append_utf8(out, cp);
    EXPECT_EQ(out, utf8) << static_cast<std::uint32_t>(cp);
    EXPECT_FALSE(utf8_error(out).has_value());
  }
}

}  // namespace
}  // namespace tallowind
