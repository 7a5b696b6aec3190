#pragma once
// The embedded interface: every file of the built interface, Brotli-compressed, with the
// content-security-policy hash of every script file, and the rules for serving a path of the
// page's origin from it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.h"

namespace tallowind::assets {

// One file: its key ("/" + path below the interface folder) and its compressed bytes.
struct AssetEntry {
  std::string_view key;
  std::string_view compressed;  // one complete Brotli stream
  std::size_t plain_size;
};

// The table of files, script hashes and per-page inline-script hash lists.
class AssetTable {
 public:
  AssetTable(std::vector<AssetEntry> entries, std::vector<std::string> script_hashes,
             std::unordered_map<std::string, std::vector<std::string>> page_hashes);

  // The table compiled into this executable.
  static const AssetTable& embedded();

  bool contains(std::string_view key) const;
  // The file's bytes, decompressed into a new buffer; none for a key not in the table; an error
  // text when the stored stream does not decompress to its recorded size.
  std::optional<Result<std::string>> get_asset(std::string_view key) const;
  // The file's stored Brotli stream as it is; none for a key not in the table.
  std::optional<std::string_view> stored_stream(std::string_view key) const;
  // All script hashes followed by the page's own inline-script hashes.
  std::vector<std::string> page_script_hashes(std::string_view key) const;

  const std::vector<AssetEntry>& entries() const { return entries_; }
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }

 private:
  std::vector<AssetEntry> entries_;
  std::unordered_map<std::string_view, std::size_t> index_;
  std::vector<std::string> script_hashes_;
  std::unordered_map<std::string, std::vector<std::string>> page_hashes_;
};

// The answer to a request of the web view for a path of the page's origin.
struct ServedAsset {
  int status = 200;
  std::string key;  // the key actually served
  std::string content_type;
  std::string body;
  std::optional<std::string> content_security_policy;  // HTML answers only
  // "br" when `body` is the stored Brotli stream itself rather than the file's bytes.
  std::optional<std::string> content_encoding;
};

// Serves one path: a path that names no file is answered with the page shell, so client-side
// routes survive a reload. `policy` is the configured content-security policy. With
// `brotli_accepted`, a file other than a page goes out as its stored Brotli stream, unchanged
// (it is still decoded once, so that a damaged stream answers 500 either way).
ServedAsset serve(const AssetTable& table, std::string_view path, std::string_view policy,
                  bool brotli_accepted = false);

// Whether an Accept-Encoding header value accepts "br" (named, and not with q=0).
bool accepts_brotli(std::string_view accept_encoding);

// The key a path resolves to (the page shell when nothing else matches).
std::string resolve_key(const AssetTable& table, std::string_view path);

// The policy with `script-src` holding 'self' and every hash added.
std::string policy_with_script_hashes(std::string_view policy, const std::vector<std::string>& hashes);

// "'sha256-<Base64 of SHA-256>'" over the text with CRLF and lone CR turned into LF.
std::string script_hash(std::string_view text);

}  // namespace tallowind::assets
