/*
 * Parses minisign public keys and signature files and checks signatures with libsodium. Text is
 * split into lines with any CR removed, Base64 lines are decoded with the original alphabet, and
 * fixed byte offsets pick out the algorithm tag, the key id and the key or signature. Verification
 * checks the key id, then the signature over the data (taken directly or over its BLAKE2b hash),
 * then the global signature over the signature and the trusted comment, and answers that comment.
 */
#include "app/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace tallowind::app {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

// Splits on LF and drops one trailing CR from each line. A final newline adds no empty line, but
// an empty line in the middle is kept. For "a\r\nb\n" this gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  // Base64 never decodes to more bytes than its text has characters, so this buffer is large
  // enough; it is cut down to the decoded length afterwards.
  std::vector<std::uint8_t> out(text.size());
  std::size_t len = 0;
  // libsodium must be initialized before use; any later call after the first success returns 1 and
  // passes this check. No characters are marked as ignorable, so a space inside the line makes
  // decoding fail.
  if (sodium_init() < 0 ||
      sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return fail("invalid Base64 text");
  }
  out.resize(len);
  return out;
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  // Only the prefix of the first line is checked; the comment text after it is not read.
  if (lines.size() < 2 || lines[0].substr(0, kUntrusted.size()) != kUntrusted) {
    return fail("invalid public key: expected a comment line and a key line");
  }
  auto raw = base64_decode(lines[1]);
  // A key decodes to 42 bytes: the two-byte algorithm tag "Ed", then an 8-byte key id at offset 2,
  // then the 32-byte Ed25519 key at offset 10.
  if (!raw || raw.value().size() != 42 || raw.value()[0] != 'E' || raw.value()[1] != 'd') {
    return fail("invalid public key: not an Ed25519 minisign key");
  }
  MinisignPublicKey key;
  std::copy_n(raw.value().begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw.value().begin() + 10, 32, key.key.begin());
  return key;
}

// The Base64 wraps the whole key file text, comment line included, which is decoded first and then
// parsed as text.
Result<MinisignPublicKey> parse_minisign_public_key_base64(std::string_view base64) {
  auto file = base64_decode(base64);
  if (!file) return fail("invalid public key: " + file.error());
  return parse_minisign_public_key(
      std::string_view(reinterpret_cast<const char*>(file.value().data()), file.value().size()));
}

Result<std::string> verify_minisign(const MinisignPublicKey& key, std::string_view data,
                                    std::string_view signature_file) {
  const auto lines = lines_of(signature_file);
  // Four lines are expected: the untrusted comment, the signature, the trusted comment and the
  // global signature. Any lines after these are not read.
  if (lines.size() < 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
      lines[2].substr(0, kTrusted.size()) != kTrusted) {
    return fail("invalid signature file");
  }
  auto sig = base64_decode(lines[1]);
  // 74 bytes make up a 2-byte algorithm tag, an 8-byte key id and a 64-byte signature (2 + 8 +
  // 64).
  if (!sig || sig.value().size() != 74) return fail("invalid signature file");
  const auto& s = sig.value();
  // "ED" marks a signature over the BLAKE2b-512 hash of the data; "Ed" marks one over the data
  // itself.
  const bool prehashed = s[0] == 'E' && s[1] == 'D';
  const bool legacy = s[0] == 'E' && s[1] == 'd';
  if (!prehashed && !legacy) return fail("unsupported signature algorithm");
  if (!std::equal(key.key_id.begin(), key.key_id.end(), s.begin() + 2)) {
    return fail("the signature was made with another key");
  }
  const std::uint8_t* signature = s.data() + 10;

  int verified = -1;
  if (prehashed) {
    // crypto_generichash_BYTES_MAX is 64, so the digest is the unkeyed 64-byte BLAKE2b hash of the
    // whole data.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                       nullptr, 0);
    verified = crypto_sign_verify_detached(signature, digest.data(), digest.size(), key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signature, reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                                           key.key.data());
  }
  if (verified != 0) return fail("signature verification failed");

  // The trusted comment is the rest of the third line after "trusted comment: ", without its line
  // end.
  const std::string_view trusted = lines[2].substr(kTrusted.size());
  auto global = base64_decode(lines[3]);
  if (!global || global.value().size() != crypto_sign_BYTES) return fail("invalid signature file");
  // The global signature covers the 64 signature bytes followed by the trusted comment, so a
  // comment cannot be moved onto another signature.
  std::vector<std::uint8_t> signed_comment(signature, signature + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global.value().data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0) {
    return fail("trusted comment verification failed");
  }
  return std::string(trusted);
}

}  // namespace tallowind::app
