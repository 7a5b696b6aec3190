/*
 * Checks minisign verification against fixture files in the updater fixtures folder. The
 * configured updater key must parse, both signature forms must verify, and each kind of mismatch
 * must fail with its own message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_config.h"
#include "app/minisign.h"

namespace tallowind::app {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(TALLOWIND_FIXTURES) / "updater" / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Parses the fixture key afresh on each call; .value() makes a broken fixture fail the test at
// once.
MinisignPublicKey test_key() { return parse_minisign_public_key(fixture("test.pub")).value(); }

TEST(Minisign, ConfiguredKeyParses) {
  EXPECT_TRUE(parse_minisign_public_key_base64(app_config().updater.pubkey).ok());
}

TEST(Minisign, VerifiesPrehashedAndLegacySignatures) {
  const std::string data = fixture("package.bin");
  // The two fixtures are the prehashed and the legacy signature forms over the same data; both
  // carry the file name in the comment the signature covers.
  for (const char* sig : {"package.bin.minisig", "package.legacy.minisig"}) {
    auto trusted = verify_minisign(test_key(), data, fixture(sig));
    ASSERT_TRUE(trusted.ok()) << sig << ": " << trusted.error();
    EXPECT_NE(trusted.value().find("file:package.bin"), std::string::npos);
  }
}

TEST(Minisign, RefusesWhatDoesNotVerify) {
  const std::string data = fixture("package.bin");
  const std::string sig = fixture("package.bin.minisig");
  std::string tampered_comment = sig;
  // Both strings are 16 characters long, so the signature file keeps its layout and only the
  // covered comment changes.
  tampered_comment.replace(tampered_comment.find("file:package.bin"), 16, "file:package.exe");
  struct Case {
    const char* name;
    std::string data;
    std::string signature;
    MinisignPublicKey key;
    const char* error;
  };
  MinisignPublicKey other_id = test_key();
  // Flipping the lowest bit of the first byte gives a key that differs by one bit, either in its
  // id or in the key itself.
  other_id.key_id[0] ^= 1;
  MinisignPublicKey other_key = test_key();
  other_key.key[0] ^= 1;
  for (const auto& c : std::vector<Case>{
           {"changed data", data + "x", sig, test_key(), "signature verification failed"},
           {"changed trusted comment", data, tampered_comment, test_key(), "trusted comment verification failed"},
           {"other key id", data, sig, other_id, "the signature was made with another key"},
           {"other key", data, sig, other_key, "signature verification failed"},
           {"not a signature file", data, "hello", test_key(), "invalid signature file"},
       }) {
    auto result = verify_minisign(c.key, c.data, c.signature);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

TEST(Minisign, RefusesMalformedKeys) {
  for (const char* text : {"", "untrusted comment: x\n", "untrusted comment: x\nnot base64!\n", "RWQ=\nRWQ=\n"}) {
    EXPECT_FALSE(parse_minisign_public_key(text).ok()) << text;
  }
}

}  // namespace
}  // namespace tallowind::app
