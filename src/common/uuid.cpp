/*
 * Makes random version-4 identifiers: sixteen libsodium random bytes, version and variant bits
 * forced, written as 32 lower-case hex digits.
 */
#include "common/uuid.h"

#include <sodium.h>

#include <array>
#include <cstdint>

namespace tallowind {

Result<std::string> new_uuid_v4() {
  if (sodium_init() < 0) return fail("no random source is available to make an identifier");
  std::array<std::uint8_t, 16> b{};
  randombytes_buf(b.data(), b.size());
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < b.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 36-character 8-4-4-4-12 form.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

}  // namespace tallowind
