#pragma once
// A parser for absolute http and https addresses that follows the browser URL standard (the subset
// that these two schemes use), so that the core reads an address the way the interface does.

#include <optional>
#include <string>
#include <string_view>

namespace tallowind::net {

// An http or https address split into its normalised parts.
struct WebUrl {
  std::string scheme;                   // "http" or "https"
  std::string username;                 // percent-encoded, as the standard serialises it
  std::string password;                 // percent-encoded; empty means none
  std::string host;                     // lower-case name, dotted IPv4, or "[v6]" in shortest form
  std::optional<unsigned> port;         // none when absent or the scheme's default
  std::string path;                     // always starts with "/"
  std::optional<std::string> query;     // without the "?"
  std::optional<std::string> fragment;  // without the "#"

  // The full serialisation, as the standard writes it.
  std::string href() const;
  // What a request is sent to: scheme, host, port, path and query; never user info or fragment.
  std::string request_url() const;
};

// Parses `text` as an absolute http or https address. None for any other scheme, for input the
// standard rejects, and (failing closed) for host names that are not plain ASCII.
std::optional<WebUrl> parse_web_url(std::string_view text);

}  // namespace tallowind::net
