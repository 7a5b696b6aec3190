#pragma once
// The window's own origin, tallowind://localhost/: the embedded interface by GET and the page's
// calls by POST /__ipc/<name>, answered through the core.

#include <webkit2/webkit2.h>

#include <string_view>

namespace tallowind::bridge {
class Core;
}

namespace tallowind::platform {

inline constexpr const char* kScheme = "tallowind";
inline constexpr std::string_view kOrigin = "tallowind://localhost/";

// Whether an address lies in our origin.
bool is_own_address(std::string_view uri);

// An object address ("blob:") the page of our origin made.
bool is_own_object_address(std::string_view uri);

// Whether the view shows a page of our origin.
bool shows_own_page(WebKitWebView* view);

// What a request is answered against: the one web view allowed to ask, the core that takes its
// calls, and the content security policy sent with the pages.
struct SchemeTarget {
  WebKitWebView* view;
  bridge::Core& core;
  std::string_view content_security_policy;
};

// Answers one request of our scheme exactly once: 403 for another view, and for a call while the
// view shows another origin; a call answered on a worker is finished back on the main loop.
void serve_scheme_request(WebKitURISchemeRequest* req, const SchemeTarget& target);

}  // namespace tallowind::platform
