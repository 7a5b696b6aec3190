#include "common/json_writer.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/float32.h"

namespace tallowind {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (first byte not ASCII), or 0
// when it is not one: no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8_sequence(const unsigned char* s, std::size_t left) {
  const unsigned char b0 = s[0];
  auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < left && s[i] >= lo && s[i] <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (b0 == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (b0 == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (b0 >= 0xF1 && b0 <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (b0 == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

#ifndef __SSE2__
// Whether none of the 8 bytes of `word` needs a look: all in 0x20..0x7F except '"' and '\\'.
bool plain_word(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t control = (word - kOnes * 0x20) & ~word & kHigh;  // a byte below 0x20
  const std::uint64_t high = word & kHigh;                               // a byte from 0x80
  return (control | high | has_zero(word ^ (kOnes * '"')) | has_zero(word ^ (kOnes * '\\'))) == 0;
}
#endif

// What a byte below 0x80 becomes inside a string: nothing (kept as it is), or its escape.
struct EscapeTable {
  char kind[128]{};  // 0: kept; 'u': \u00xx; otherwise the letter after the backslash
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) kind[c] = 'u';
    kind['\b'] = 'b';
    kind['\t'] = 't';
    kind['\n'] = 'n';
    kind['\f'] = 'f';
    kind['\r'] = 'r';
    kind['"'] = '"';
    kind['\\'] = '\\';
  }
};
constexpr EscapeTable kEscapes;

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  const std::size_t mark = out.size();
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  const char* data = text.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  const std::size_t n = text.size();
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < n) {
#ifdef __SSE2__
    // 16 bytes at a time: none below 0x20 (as signed bytes, those from 0x80 too), no '"', no '\\';
    // else straight to the first byte that needs a look.
    if (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      const __m128i special = _mm_or_si128(
          _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
      const int mask = _mm_movemask_epi8(special);
      if (mask == 0) {
        i += 16;
        continue;
      }
      i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#else
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      if (plain_word(word)) {
        i += 8;
        continue;
      }
    }
#endif
    const unsigned char c = bytes[i];
    if (c >= 0x80) {
      const std::size_t len = utf8_sequence(bytes + i, n - i);
      if (len == 0) {
        // Rare (a file written by another program): nlohmann's own replacement of the bad bytes.
        out.resize(mark);
        out += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
      }
      i += len;
      continue;
    }
    const char kind = kEscapes.kind[c];
    if (kind == 0) {
      ++i;
      continue;
    }
    out.append(data + run, i - run);
    run = ++i;
    if (kind == 'u') {
      static constexpr char kHex[] = "0123456789abcdef";
      const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(escape, 6);
    } else {
      const char escape[2] = {'\\', kind};
      out.append(escape, 2);
    }
  }
  out.append(data + run, n - run);
  out += '"';
}

void JsonWriter::integer(std::int64_t value) {
  separate();
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, end);
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  separate();
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, end);
}

void JsonWriter::f32(float value) {
  // Rare (two settings): the float goes through the same double and dump as before.
  json(f32_json(value));
}

void JsonWriter::string(std::string_view text) {
  separate();
  append_json_string(out_, text);
}

void JsonWriter::json(const nlohmann::json& value) {
  separate();
  out_ += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonWriter::json(const nlohmann::ordered_json& value) {
  separate();
  out_ += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace tallowind
