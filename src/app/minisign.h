#pragma once
// Verification of update packages signed in the minisign format (Ed25519, with the file prehashed by
// BLAKE2b-512 or, in the older form, signed as it is), against the public key of the configuration.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tallowind::app {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads a public-key file ("untrusted comment: …" line, then the Base64 key line).
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);

// Reads the Base64 text of a public-key file, as the updater settings hold it.
Result<MinisignPublicKey> parse_minisign_public_key_base64(std::string_view base64);

// Verifies `data` against the text of its ".minisig" file: the key id must match, the signature must
// verify, and so must the global signature over the trusted comment. Answers the trusted comment.
Result<std::string> verify_minisign(const MinisignPublicKey& key, std::string_view data, std::string_view signature_file);

}  // namespace tallowind::app
