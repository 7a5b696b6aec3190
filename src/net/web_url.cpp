/*
 * Parses an http or https URL by the browser URL standard's rules and rebuilds it in normal form.
 * parse_web_url trims and cleans the input, reads the scheme, then the authority with credentials,
 * host and port, then the path, query and fragment, percent-encoding each part with its own encode
 * set. parse_host turns bracketed text into a compressed IPv6 form, numeric hosts into dotted IPv4
 * and other hosts into lower-case ASCII names, refusing what it cannot read. request_url gives the
 * form sent over HTTP, without credentials or fragment; href gives all of it.
 */
#include "net/web_url.h"

#include <array>
#include <cstdint>
#include <vector>

#include "common/text.h"

namespace tallowind::net {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Expects a character for which is_hex holds; any other falls into the upper-case branch.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Lowers ASCII letters only; other bytes pass through unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

enum class EncodeSet { fragment, query, special_query, path };

// Bytes outside 0x20..0x7E are always encoded, so a multi-byte UTF-8 character becomes one escape
// per byte.
bool needs_encoding(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (c) {
    case ' ':
    case '"':
    case '<':
    case '>':
      return true;
    // The set differences: "`" only in fragment and path, "#" everywhere but the fragment, "'"
    // only in a special query, and "?", "{", "}" only in the path.
    case '`':
      return set == EncodeSet::fragment || set == EncodeSet::path;
    case '#':
      return set != EncodeSet::fragment;
    case '\'':
      return set == EncodeSet::special_query;
    case '?':
    case '{':
    case '}':
      return set == EncodeSet::path;
    default:
      return false;
  }
}

// E.g. a space gives "%20" and byte 0xC3 gives "%C3", with upper-case hex digits.
void append_encoded(std::string& out, char c, EncodeSet set) {
  const auto byte = static_cast<unsigned char>(c);
  if (!needs_encoding(byte, set)) {
    out += c;
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// The browser standard's IPv4 number: decimal, 0x hexadecimal or 0-led octal. Saturates far above
// 2^32 so that overflow cannot wrap into a valid address.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  // "0x1F" reads as 31 and "010" as 8; a lone "0" stays decimal because the prefix needs two
  // characters, and "0x" alone reads as 0 since no digits remain.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : s) {
    int digit = -1;
    if (radix == 16 && is_hex(c)) digit = hex_value(c);
    if (radix == 10 && is_digit(c)) digit = c - '0';
    if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Capping at 2^40 keeps the next multiply-and-add far inside 64 bits.
    if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
  }
  return value;
}

// Never returns an empty list: "" gives one empty part and "a.b." gives "a", "b" and "", so
// callers may call back() freely.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '.') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool ends_in_a_number(std::string_view host) {
  auto parts = split_dots(host);
  // One trailing dot is ignored ("1.2.3.4." still ends in a number); a host of only "" or "." does
  // not.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // The all-digits test catches labels such as "09" that the octal reading would refuse, so the
  // host still goes to parse_ipv4 and fails there instead of passing as a name.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
  auto parts = split_dots(host);
  // An empty part elsewhere, as in "1..2", makes parse_ipv4_number fail and refuses the host.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
         std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view s) {
  // Pieces accumulate in 32 bits while parsing; each ends within 16 bits.
  std::array<std::uint32_t, 8> address{};
  int piece = 0;
  // The piece index where "::" stands, or -1 when there is none.
  int compress = -1;
  std::size_t p = 0;
  const auto at = [&](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
  // A leading ":" must be "::"; e.g. "::1" sets compress to 1, stores 1 in piece 1, and the move
  // after the loop shifts it to piece 7.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (p < s.size()) {
    // A ninth piece is refused.
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress >= 0) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && p < s.size() && is_hex(at(p))) {
      value = value * 16 + static_cast<std::uint32_t>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // Embedded IPv4 needs two pieces, so it may start no later than piece 6; the hex digits just
      // read are re-read as decimal.
      if (length == 0 || piece > 6) return std::nullopt;
      p -= length;
      int numbers_seen = 0;
      while (p < s.size()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (p < s.size() && is_digit(at(p))) {
          const int number = at(p) - '0';
          if (ipv4_piece < 0) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A number led by 0 and followed by more digits, such as "01", is refused.
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        address[static_cast<std::size_t>(piece)] =
            address[static_cast<std::size_t>(piece)] * 0x100 + static_cast<std::uint32_t>(ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    // A ":" ending the text, as in "1:", is refused.
    if (at(p) == ':') {
      ++p;
      if (p >= s.size()) return std::nullopt;
    } else if (p < s.size()) {
      return std::nullopt;
    }
    address[static_cast<std::size_t>(piece)] = value;
    ++piece;
  }
  // The pieces written after "::" are moved to the end and zeros left in their place.
  if (compress >= 0) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece)], address[static_cast<std::size_t>(compress + swaps - 1)]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  std::array<std::uint16_t, 8> out{};
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint16_t>(address[i]);
  return out;
}

std::string serialise_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is written as "::".
  int compress = -1, best = 1;
  // best starts at 1, so only runs of two or more zero pieces qualify, and the strict ">" keeps
  // the first of equal runs.
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && address[static_cast<std::size_t>(j)] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore_zero = false;
  for (int i = 0; i < 8; ++i) {
    const auto value = address[static_cast<std::size_t>(i)];
    if (ignore_zero && value == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // At index 0 both colons are written; elsewhere the previous piece already wrote one. E.g.
      // 1,0,0,0,0,0,0,2 gives "[1::2]" and seven zeros then 1 give "[::1]".
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string piece;
    // Lower-case hex without leading zeros; a zero piece is written as "0".
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (value >> shift) & 0xF;
      if (digit != 0 || !piece.empty() || shift == 0) piece += kHex[digit];
    }
    out += piece;
    if (i != 7) out += ':';
  }
  return out + "]";
}

bool is_forbidden_domain_byte(unsigned char c) {
  // Controls, space and DEL are refused along with the listed delimiters.
  if (c <= 0x20 || c == 0x7F) return true;
  switch (c) {
    case '#':
    case '%':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

std::optional<std::string> parse_host(std::string_view input) {
  // A bracketed host must be a valid IPv6 address and comes back in its compressed bracketed form.
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialise_ipv6(*address);
  }
  const std::string decoded = percent_decode(input);
  // A host that decodes to nothing is refused.
  if (decoded.empty()) return std::nullopt;
  // Only plain ASCII names are read; international names and their ASCII forms ("xn--") would need
  // the full domain-name mapping, so they are refused rather than guessed at.
  for (char c : decoded) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || is_forbidden_domain_byte(byte)) return std::nullopt;
  }
  const std::string domain = lower(decoded);
  // A label beginning "xn--" is refused even though it is plain ASCII.
  for (auto label : split_dots(domain)) {
    if (label.substr(0, 4) == "xn--") return std::nullopt;
  }
  if (ends_in_a_number(domain)) return parse_ipv4(domain);
  return domain;
}

// "%2e" counts as a dot in either case, so "%2E" and ".%2e" are dot segments too.
bool is_single_dot(std::string_view segment) { return segment == "." || lower(segment) == "%2e"; }
bool is_double_dot(std::string_view segment) {
  const std::string s = lower(segment);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

}  // namespace

std::optional<WebUrl> parse_web_url(std::string_view raw) {
  // Leading and trailing C0 controls and spaces go; tabs and line breaks go anywhere.
  while (!raw.empty() && static_cast<unsigned char>(raw.front()) <= 0x20) raw.remove_prefix(1);
  while (!raw.empty() && static_cast<unsigned char>(raw.back()) <= 0x20) raw.remove_suffix(1);
  std::string input;
  for (char c : raw) {
    if (c != '\t' && c != '\n' && c != '\r') input += c;
  }

  WebUrl url;
  std::size_t p = 0;
  // A scheme begins with a letter and goes on with letters, digits, "+", "-" or "."; only http and
  // https are accepted.
  if (input.empty() || !is_alpha(input[0])) return std::nullopt;
  while (p < input.size() &&
         (is_alpha(input[p]) || is_digit(input[p]) || input[p] == '+' || input[p] == '-' || input[p] == '.')) {
    ++p;
  }
  // Without a ":" after the scheme characters there is no scheme and the input is refused.
  if (p >= input.size() || input[p] != ':') return std::nullopt;
  url.scheme = lower(std::string_view(input).substr(0, p));
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  ++p;

  // Special schemes skip any run of slashes and backslashes before the authority.
  while (p < input.size() && (input[p] == '/' || input[p] == '\\')) ++p;

  // The authority ends at the first "/", "\", "?" or "#"; any run of slashes before it was
  // skipped, so "http:host" and "http:\\host" both read "host".
  std::size_t end = p;
  while (end < input.size() && input[end] != '/' && input[end] != '\\' && input[end] != '?' && input[end] != '#') {
    ++end;
  }
  std::string_view authority = std::string_view(input).substr(p, end - p);
  p = end;

  // Credentials run up to the last "@"; an earlier "@" belongs to them.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view userinfo = authority.substr(0, at);
    // Only the first ":" splits name from password; later ones are escaped in the password.
    const std::size_t colon = userinfo.find(':');
    const auto encode_userinfo = [](std::string_view s) {
      std::string out;
      for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        // Beyond the path set this also escapes "/", ":", ";", "=", "@" and "[" through "^", so in
        // "a@b@host" the name becomes "a%40b".
        const bool extra = c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
                           c == '|' || c == '?' || c == '`' || c == '{' || c == '}';
        if (extra || needs_encoding(byte, EncodeSet::path)) {
          static constexpr char kHex[] = "0123456789ABCDEF";
          out += '%';
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
      }
      return out;
    };
    url.username = encode_userinfo(userinfo.substr(0, colon));
    if (colon != std::string_view::npos) url.password = encode_userinfo(userinfo.substr(colon + 1));
    authority.remove_prefix(at + 1);
    // Credentials with no host after them refuse the URL.
    if (authority.empty()) return std::nullopt;
  }

  // The host ends at a ":" outside brackets; what follows is the port.
  std::size_t host_end = 0;
  bool inside_brackets = false;
  while (host_end < authority.size()) {
    const char c = authority[host_end];
    // A ":" inside brackets belongs to the IPv6 host, so "[::1]:8080" splits at the colon after
    // "]".
    if (c == ':' && !inside_brackets) break;
    if (c == '[') inside_brackets = true;
    if (c == ']') inside_brackets = false;
    ++host_end;
  }
  const std::string_view host_text = authority.substr(0, host_end);
  if (host_text.empty()) return std::nullopt;
  auto host = parse_host(host_text);
  if (!host) return std::nullopt;
  url.host = *host;
  if (host_end < authority.size()) {
    const std::string_view port_text = authority.substr(host_end + 1);
    // An empty port, as in "host:", is allowed and leaves no port.
    if (!port_text.empty()) {
      std::uint32_t port = 0;
      for (char c : port_text) {
        if (!is_digit(c)) return std::nullopt;
        port = port * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit so the value cannot grow past 65535 and wrap.
        if (port > 65535) return std::nullopt;
      }
      const unsigned default_port = url.scheme == "http" ? 80 : 443;
      if (port != default_port) url.port = port;
    }
  }

  // Path: segments split at "/" or "\", dot segments resolved, then the query and fragment.
  std::vector<std::string> segments;
  // One leading separator is skipped so the first segment starts after it.
  if (p < input.size() && (input[p] == '/' || input[p] == '\\')) ++p;
  std::string buffer;
  for (;; ++p) {
    const bool at_end = p >= input.size();
    const char c = at_end ? '\0' : input[p];
    if (at_end || c == '/' || c == '\\' || c == '?' || c == '#') {
      const bool slash = !at_end && (c == '/' || c == '\\');
      // ".." drops the previous segment, if any; at the end it leaves an empty segment so the path
      // keeps a trailing "/": "/a/b/.." gives "/a/".
      if (is_double_dot(buffer)) {
        if (!segments.empty()) segments.pop_back();
        if (!slash) segments.emplace_back();
      } else if (is_single_dot(buffer)) {
        if (!slash) segments.emplace_back();
      } else {
        segments.push_back(buffer);
      }
      buffer.clear();
      // A "?", "#" or the end stops the path with p still on that character.
      if (!slash) break;
      continue;
    }
    append_encoded(buffer, c, EncodeSet::path);
  }
  for (const auto& segment : segments) url.path += "/" + segment;
  if (url.path.empty()) url.path = "/";

  if (p < input.size() && input[p] == '?') {
    std::string query;
    for (++p; p < input.size() && input[p] != '#'; ++p) append_encoded(query, input[p], EncodeSet::special_query);
    url.query = std::move(query);
  }
  if (p < input.size() && input[p] == '#') {
    std::string fragment;
    for (++p; p < input.size(); ++p) append_encoded(fragment, input[p], EncodeSet::fragment);
    url.fragment = std::move(fragment);
  }
  return url;
}

// The URL sent over HTTP: credentials and fragment are left out.
std::string WebUrl::request_url() const {
  std::string out = scheme + "://" + host;
  if (port) out += ":" + std::to_string(*port);
  out += path;
  if (query) out += "?" + *query;
  return out;
}

std::string WebUrl::href() const {
  std::string out = scheme + "://";
  // Credentials appear when either part is set; a password alone still gives ":" and "@" after an
  // empty name.
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += "@";
  }
  out += host;
  if (port) out += ":" + std::to_string(*port);
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

}  // namespace tallowind::net
