/*
 * Serves the embedded interface files. The table indexes entries by key, and get_asset
 * decompresses a stored Brotli stream into a buffer of its recorded size. serve ties these
 * together: a path goes through resolve_key, which falls back to the page shell, and the file's
 * type comes from its leading bytes or its extension. HTML answers are made valid UTF-8 and given
 * a policy whose script-src gains the table's hashes; other files may go out as their stored
 * stream.
 */
#include "assets/asset_table.h"

#include <brotli/decode.h>
#include <sodium.h>

#include <cctype>
#include <cstdio>
#include <sstream>

#include "common/text.h"

namespace tallowind::assets {

namespace {

// The key that every unmatched path resolves to; serve answers 500 when it is absent from the
// table.
constexpr std::string_view kPageShell = "/index.html";

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Gives the suffix from the last dot, dot included, or empty when there is no dot or the dot sits
// in a directory name: "/app.js" gives ".js", "/a.b/c" gives empty.
std::string_view extension_of(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return key.substr(dot);
}

std::string_view trim_spaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A font is recognised by its WOFF or WOFF2 signature in the first four bytes, whatever its key's
// extension.
bool is_font(std::string_view body) {
  return body.size() >= 4 && (body.substr(0, 4) == "wOFF" || body.substr(0, 4) == "wOF2");
}

// A key without an extension is typed text/html, and any unlisted extension is typed
// application/octet-stream.
std::string media_type(std::string_view key, std::string_view body) {
  if (is_font(body)) return "application/font-woff";
  const auto ext = extension_of(key);
  if (ext == ".html" || ext.empty()) return "text/html";
  if (ext == ".js") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

// CRLF and a lone CR each become one LF, so "a\r\nb\rc" turns into "a\nb\nc"; the output is never
// longer than the input.
std::string normalise_line_endings(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

AssetTable::AssetTable(std::vector<AssetEntry> entries, std::vector<std::string> script_hashes,
                       std::unordered_map<std::string, std::vector<std::string>> page_hashes)
    : entries_(std::move(entries)),
      script_hashes_(std::move(script_hashes)),
      page_hashes_(std::move(page_hashes)) {
  // emplace ignores a repeated key, so with duplicate keys the first entry wins.
  index_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
}

bool AssetTable::contains(std::string_view key) const { return index_.count(key) != 0; }

std::optional<Result<std::string>> AssetTable::get_asset(std::string_view key) const {
  const auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  const AssetEntry& entry = entries_[it->second];
  // The buffer has exactly the recorded size; a stream that decodes to fewer bytes or needs more
  // room fails the check below.
  std::string out(entry.plain_size, '\0');
  std::size_t decoded = out.size();
  const auto status = BrotliDecoderDecompress(
      entry.compressed.size(), reinterpret_cast<const std::uint8_t*>(entry.compressed.data()), &decoded,
      reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.plain_size) {
    return Result<std::string>(fail("embedded asset " + std::string(key) + " is damaged"));
  }
  return Result<std::string>(std::move(out));
}

std::optional<std::string_view> AssetTable::stored_stream(std::string_view key) const {
  const auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  return entries_[it->second].compressed;
}

std::vector<std::string> AssetTable::page_script_hashes(std::string_view key) const {
  std::vector<std::string> out = script_hashes_;
  const auto it = page_hashes_.find(std::string(key));
  if (it != page_hashes_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  return out;
}

// Drops one trailing slash, percent-decodes, then drops a leading slash, and an empty path becomes
// index.html. For "/docs/" it tries "/docs", then "/docs.html", then "/docs/index.html", and
// finally the page shell.
std::string resolve_key(const AssetTable& table, std::string_view raw_path) {
  std::string_view path = raw_path;
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = to_valid_utf8(percent_decode(path));
  if (!decoded.empty() && decoded.front() == '/') decoded.erase(0, 1);
  if (decoded.empty()) decoded = "index.html";
  const std::string key = "/" + decoded;
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (table.contains(candidate)) return candidate;
  }
  return std::string(kPageShell);
}

// Splits the policy on ';' and each part on whitespace, skipping empty parts. The last script-src
// directive, or a new one appended at the end, gets 'self' when missing and then every hash. The
// output is rejoined with "; " and single spaces, so the original spacing is lost.
std::string policy_with_script_hashes(std::string_view policy, const std::vector<std::string>& hashes) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  std::stringstream parts{std::string(policy)};
  std::string part;
  while (std::getline(parts, part, ';')) {
    std::stringstream words(part);
    Directive d;
    if (!(words >> d.name)) continue;
    for (std::string w; words >> w;) d.sources.push_back(w);
    directives.push_back(std::move(d));
  }
  Directive* script = nullptr;
  for (auto& d : directives) {
    if (d.name == "script-src") script = &d;
  }
  if (script == nullptr) {
    directives.push_back({"script-src", {}});
    script = &directives.back();
  }
  bool has_self = false;
  for (const auto& s : script->sources) has_self = has_self || s == "'self'";
  if (!has_self) script->sources.push_back("'self'");
  script->sources.insert(script->sources.end(), hashes.begin(), hashes.end());

  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

std::string script_hash(std::string_view text) {
  const std::string normalised = normalise_line_endings(text);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(normalised.data()), normalised.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

// The first item named br, in any case, decides the answer: "gzip, br;q=0" gives false, while "BR"
// and "br;q=0.5" give true. When no item is br, the answer is false.
bool accepts_brotli(std::string_view accept_encoding) {
  std::size_t pos = 0;
  while (pos <= accept_encoding.size()) {
    std::size_t end = accept_encoding.find(',', pos);
    if (end == std::string_view::npos) end = accept_encoding.size();
    std::string_view item = accept_encoding.substr(pos, end - pos);
    pos = end + 1;
    std::string_view params;
    if (const auto semi = item.find(';'); semi != std::string_view::npos) {
      params = item.substr(semi + 1);
      item = item.substr(0, semi);
    }
    item = trim_spaces(item);
    if (item.size() != 2 || std::tolower(static_cast<unsigned char>(item[0])) != 'b' ||
        std::tolower(static_cast<unsigned char>(item[1])) != 'r') {
      continue;
    }
    // "q=0", "q=0.0", "q=0.000": refused; any other weight accepts.
    params = trim_spaces(params);
    // Only a q parameter written first is read, and a weight made only of zeros and dots counts as
    // a refusal.
    if (params.size() >= 2 && (params[0] == 'q' || params[0] == 'Q') && params[1] == '=') {
      const std::string_view weight = trim_spaces(params.substr(2));
      if (!weight.empty() && weight.find_first_not_of("0.") == std::string_view::npos) return false;
    }
    return true;
  }
  return false;
}

// A missing shell and a damaged stream both log to stderr and answer 500 with a fixed text, so the
// page never sees the detail.
ServedAsset serve(const AssetTable& table, std::string_view path, std::string_view policy, bool brotli_accepted) {
  ServedAsset out;
  out.key = resolve_key(table, path);
  auto bytes = table.get_asset(out.key);
  if (!bytes || !bytes->ok()) {
    const std::string why = bytes ? bytes->error() : "page shell missing from the embedded assets";
    std::fprintf(stderr, "[assets] %s\n", why.c_str());
    out.status = 500;
    out.content_type = "text/plain; charset=utf-8";
    out.body = "Internal error";
    return out;
  }
  out.body = std::move(*bytes).value();
  out.content_type = media_type(out.key, out.body);
  // Pages are the only answers given a policy, and their bodies are always sent decoded, never as
  // the stored stream.
  if (ends_with(out.key, ".html")) {
    out.body = to_valid_utf8(out.body);
    out.content_security_policy = policy_with_script_hashes(policy, table.page_script_hashes(out.key));
  } else if (brotli_accepted) {
    // get_asset has just found this key, so the stored stream is present here.
    out.body = std::string(*table.stored_stream(out.key));
    out.content_encoding = "br";
  }
  return out;
}

}  // namespace tallowind::assets
