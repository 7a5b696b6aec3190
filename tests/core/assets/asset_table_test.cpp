/*
 * Checks the embedded UI asset table against the built files, and checks serve() on it: how a
 * request path picks a key, a media type and a Content-Security-Policy, when the stored Brotli
 * stream is passed through, and how damaged streams are answered. The shell page's policy gets one
 * script hash per embedded script, computed by script_hash after line endings are normalised, and
 * policy_with_script_hashes merges those hashes into a policy. Small AssetTables built here from
 * Brotli-compressed text stand in for broken entries.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <brotli/encode.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/app_config.h"
#include "assets/asset_table.h"

namespace tallowind::assets {
namespace {

const AssetTable& table() { return AssetTable::embedded(); }
std::string_view policy() { return app::app_config().content_security_policy; }

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Returns the first key that starts with prefix and ends with ext, or an empty string when none
// does; callers assert it is not empty.
std::string key_with_prefix(std::string_view prefix, std::string_view ext) {
  for (const auto& e : table().entries()) {
    if (e.key.substr(0, prefix.size()) == prefix && e.key.size() > ext.size() &&
        e.key.substr(e.key.size() - ext.size()) == ext) {
      return std::string(e.key);
    }
  }
  return {};
}

TEST(AssetTable, EveryEntryRoundTripsToTheBuiltFile) {
  const std::filesystem::path dist = TALLOWIND_UI_DIST;
  ASSERT_FALSE(table().entries().empty());
  for (const auto& entry : table().entries()) {
    auto bytes = table().get_asset(entry.key);
    ASSERT_TRUE(bytes && bytes->ok()) << entry.key;
    // Drops the key's leading slash so it joins the build folder as a relative path.
    EXPECT_EQ(bytes->value(), read_file(dist / std::string(entry.key.substr(1)))) << entry.key;
  }
}

TEST(AssetTable, KeysFollowTheBuildNaming) {
  // A built asset is a name, a dash, an eight-character hash and one of the listed extensions.
  const std::regex built(R"(/assets/[A-Za-z0-9._-]+-[A-Za-z0-9_-]{8}\.(js|css|woff2?|ttf))");
  for (const auto& entry : table().entries()) {
    const std::string key(entry.key);
    // These three files are copied without a hash in their name.
    if (key == "/index.html" || key == "/theme-init.js" || key == "/favicon.svg") continue;
    EXPECT_TRUE(std::regex_match(key, built)) << key;
  }
  for (const char* fixed : {"/index.html", "/theme-init.js", "/favicon.svg"}) EXPECT_TRUE(table().contains(fixed));
  EXPECT_FALSE(key_with_prefix("/assets/opendyslexic-latin-400-normal-", ".woff2").empty());
  // The web view reads the .woff2; no .woff copy of the font is built or embedded.
  for (const auto& entry : table().entries()) EXPECT_FALSE(std::string(entry.key).ends_with(".woff")) << entry.key;
}

TEST(AssetTable, UnknownKeyHasNoAsset) { EXPECT_FALSE(table().get_asset("/nope.js").has_value()); }

struct ServeCase {
  const char* name;
  const char* path;
  const char* key;  // empty: any non-shell key
  const char* type;
  bool policy;
};

void PrintTo(const ServeCase& c, std::ostream* os) { *os << c.name; }

class ServeTable : public ::testing::TestWithParam<ServeCase> {};

TEST_P(ServeTable, ResolvesKeyTypeAndPolicy) {
  const ServeCase& c = GetParam();
  const auto served = serve(table(), c.path, policy());
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.key, c.key);
  EXPECT_EQ(served.content_type, c.type);
  // Only the shell page carries a policy; scripts, icons and fonts carry none.
  EXPECT_EQ(served.content_security_policy.has_value(), c.policy);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ServeTable,
    ::testing::Values(ServeCase{"root", "/", "/index.html", "text/html", true},
                      ServeCase{"bare_origin", "", "/index.html", "text/html", true},
                      ServeCase{"project_route", "/project/abc", "/index.html", "text/html", true},
                      ServeCase{"trailing_slash", "/settings/", "/index.html", "text/html", true},
                      ServeCase{"escaped_route", "/%73ettings", "/index.html", "text/html", true},
                      ServeCase{"page_name_without_extension", "/index", "/index.html", "text/html", true},
                      ServeCase{"letter_case_differs", "/INDEX.HTML", "/index.html", "text/html", true},
                      ServeCase{"theme_script", "/theme-init.js", "/theme-init.js", "text/javascript", false},
                      ServeCase{"escaped_script", "/theme%2Dinit.js", "/theme-init.js", "text/javascript", false},
                      ServeCase{"icon", "/favicon.svg", "/favicon.svg", "image/svg+xml", false},
                      // A missing script is answered with the shell, labelled by what is served.
                      ServeCase{"missing_script", "/assets/gone-12345678.js", "/index.html", "text/html", true},
                      ServeCase{"invalid_utf8_escape", "/%ff%fe", "/index.html", "text/html", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Serve, ThemeScriptKeepsItsCrlfLineEndings) {
  const auto served = serve(table(), "/theme-init.js", policy());
  // The body is served as stored, CRLF included; only the hashing normalises line endings.
  EXPECT_NE(served.body.find("\r\n"), std::string::npos);
}

TEST(Serve, FontsAndStyleSheetHaveTheirMediaTypes) {
  for (const auto& [key, type] : std::vector<std::pair<std::string, std::string>>{
           {key_with_prefix("/assets/opendyslexic-latin-400-normal-", ".woff2"), "application/font-woff"},
           {key_with_prefix("/assets/index-", ".css"), "text/css"},
           {key_with_prefix("/assets/index-", ".js"), "text/javascript"}}) {
    ASSERT_FALSE(key.empty());
    const auto served = serve(table(), key, policy());
    EXPECT_EQ(served.key, key);
    EXPECT_EQ(served.content_type, type) << key;
    EXPECT_FALSE(served.content_security_policy) << key;
  }
}

// Splits the policy on ';', takes the first word of each part as the directive and returns the
// rest of the first match; an absent directive gives an empty list. Example: "script-src 'self'
// 'h'; img-src data:" with "img-src" gives {"data:"}.
std::vector<std::string> directive_sources(const std::string& policy_text, const std::string& name) {
  std::stringstream parts(policy_text);
  std::string part;
  while (std::getline(parts, part, ';')) {
    std::stringstream words(part);
    std::string directive;
    words >> directive;
    if (directive != name) continue;
    std::vector<std::string> sources;
    for (std::string w; words >> w;) sources.push_back(w);
    return sources;
  }
  return {};
}

TEST(Serve, ShellPolicyHoldsSelfAndOneHashPerScript) {
  const auto served = serve(table(), "/", policy());
  ASSERT_TRUE(served.content_security_policy);
  const auto script_src = directive_sources(*served.content_security_policy, "script-src");
  std::size_t scripts = 0;
  for (const auto& e : table().entries()) scripts += e.key.ends_with(".js") ? 1 : 0;
  // One hash per embedded .js entry, plus 'self'.
  ASSERT_EQ(script_src.size(), scripts + 1);
  EXPECT_EQ(script_src.front(), "'self'");
  for (std::size_t i = 1; i < script_src.size(); ++i) {
    // 53 = 8 for "'sha256-" + 44 Base64 characters of a 32-byte digest + the closing quote.
    EXPECT_EQ(script_src[i].size(), 53u) << script_src[i];
    EXPECT_TRUE(script_src[i].starts_with("'sha256-")) << script_src[i];
  }
  for (const char* d : {"default-src", "connect-src", "style-src", "img-src"}) {
    // Directives other than script-src are copied unchanged from the configured policy.
    EXPECT_EQ(directive_sources(*served.content_security_policy, d), directive_sources(std::string(policy()), d)) << d;
  }
}

TEST(Serve, RecomputedHashesMatchAndTheUnnormalisedOneDoesNot) {
  const auto hashes = table().page_script_hashes("/index.html");
  const auto has = [&](const std::string& h) { return std::find(hashes.begin(), hashes.end(), h) != hashes.end(); };
  for (const auto& e : table().entries()) {
    if (!e.key.ends_with(".js")) continue;
    EXPECT_TRUE(has(script_hash(table().get_asset(e.key)->value()))) << e.key;
  }
  // Hashes the theme script's raw bytes, CRLF included, without normalising; this hash must be
  // absent from the page's list.
  const std::string theme = table().get_asset("/theme-init.js")->value();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(theme.data()), theme.size());
  // 44 Base64 characters plus the NUL fit in 64 bytes.
  char b64[64];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  EXPECT_FALSE(has("'sha256-" + std::string(b64) + "'"));
}

TEST(ScriptHash, NormalisesEveryLineEndingAlike) {
  // CRLF and a lone CR both count as LF.
  EXPECT_EQ(script_hash("a\r\nb\rc\n"), script_hash("a\nb\nc\n"));
  // Only line endings change; an empty line is kept and changes the hash.
  EXPECT_NE(script_hash("a\n\nb"), script_hash("a\nb"));
  // Known value: SHA-256 of the empty text.
  EXPECT_EQ(script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
}

TEST(Policy, ScriptSourceIsCreatedOrExtended) {
  // A policy without script-src gets one appended; an existing one is extended in place and the
  // other directives keep their order.
  EXPECT_EQ(policy_with_script_hashes("default-src 'self'", {"'sha256-x'"}),
            "default-src 'self'; script-src 'self' 'sha256-x'");
  EXPECT_EQ(policy_with_script_hashes("script-src 'self'; img-src data:", {"'h'"}),
            "script-src 'self' 'h'; img-src data:");
}

std::string brotli(const std::string& plain) {
  // Allocates the worst-case size, then shrinks to what the encoder wrote.
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                        reinterpret_cast<const uint8_t*>(plain.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

TEST(Serve, DamagedStreamAnswers500InsteadOfCrashing) {
  const std::string shell = brotli("<html></html>");
  const std::string good_script = brotli("x()");
  const std::string truncated = good_script.substr(0, good_script.size() / 2);
  // Each entry is a key, its Brotli stream and its decoded size: 13 is the length of
  // "<html></html>", 3 that of "x()".
  const AssetTable damaged({{"/index.html", shell, 13},
                            {"/a.js", truncated, 3},
                            {"/short.js", good_script, 10}},  // decodes to fewer bytes than recorded
                           {}, {});
  for (const char* path : {"/a.js", "/short.js"}) {
    const auto served = serve(damaged, path, "default-src 'self'");
    // Both a stream cut in half and one shorter than its recorded size give 500 with no policy.
    EXPECT_EQ(served.status, 500) << path;
    EXPECT_FALSE(served.content_security_policy);
  }
  // The damage stays with its entry; the shell still serves.
  EXPECT_EQ(serve(damaged, "/", "default-src 'self'").status, 200);
}

struct AcceptCase {
  const char* header;
  bool accepts;
};

class AcceptsBrotli : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptsBrotli, ReadsTheHeader) { EXPECT_EQ(accepts_brotli(GetParam().header), GetParam().accepts); }

// The br token matches regardless of case and spaces; q=0 in any written form refuses it, and
// neither "brotli", "sbr" nor "*" counts.
INSTANTIATE_TEST_SUITE_P(Headers, AcceptsBrotli,
                         ::testing::Values(AcceptCase{"gzip, deflate, br, zstd", true}, AcceptCase{"br", true},
                                           AcceptCase{" BR ;q=0.5", true}, AcceptCase{"br;q=1.0", true},
                                           AcceptCase{"", false}, AcceptCase{"gzip, deflate", false},
                                           AcceptCase{"brotli, sbr", false}, AcceptCase{"br;q=0", false},
                                           AcceptCase{"gzip, br; q=0.000", false}, AcceptCase{"*", false}));

TEST(Serve, AcceptedBrotliSendsTheStoredStreamExceptForPages) {
  for (const auto& entry : table().entries()) {
    const auto plain = serve(table(), entry.key, policy());
    const auto encoded = serve(table(), entry.key, policy(), true);
    EXPECT_EQ(encoded.status, 200) << entry.key;
    EXPECT_EQ(encoded.content_type, plain.content_type) << entry.key;
    EXPECT_EQ(encoded.content_security_policy, plain.content_security_policy) << entry.key;
    // Pages are always sent decoded, even when Brotli is accepted.
    if (entry.key.ends_with(".html")) {
      EXPECT_FALSE(encoded.content_encoding) << entry.key;
      EXPECT_EQ(encoded.body, plain.body) << entry.key;
    } else {
      EXPECT_EQ(encoded.content_encoding, "br") << entry.key;
      // Other entries are sent as the stored compressed stream, byte for byte.
      EXPECT_EQ(encoded.body, entry.compressed) << entry.key;
    }
    EXPECT_FALSE(plain.content_encoding) << entry.key;
  }
}

TEST(Serve, DamagedStreamAnswers500AlsoWhenBrotliIsAccepted) {
  const std::string script = brotli("x()");
  const AssetTable damaged({{"/index.html", brotli("<html></html>"), 13},
                            {"/a.js", script.substr(0, script.size() / 2), 3}},
                           {}, {});
  // The stream is checked even when it would be passed through unchanged.
  const auto served = serve(damaged, "/a.js", "default-src 'self'", true);
  EXPECT_EQ(served.status, 500);
  // An error answer carries a plain body, so it has no encoding.
  EXPECT_FALSE(served.content_encoding);
  EXPECT_EQ(served.body, "Internal error");
}

}  // namespace
}  // namespace tallowind::assets
