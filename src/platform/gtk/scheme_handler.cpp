/*
 * Answers requests of the window's own scheme. It refuses any web view but the target's, sends
 * POSTs under /__ipc/ to the core as named calls, and serves other GETs from the embedded asset
 * table. Every answer goes through `finish`, which wraps the body in a memory stream and adds
 * Content-Type, no-cache and any extra headers. A call keeps a reference on its request until its
 * reply finishes it, and the reply is finished on the main loop even when it came from a worker.
 */
#include "platform/gtk/scheme_handler.h"

#include <exception>
#include <map>
#include <string>
#include <utility>

#include "assets/asset_table.h"
#include "bridge/core.h"
#include "platform/gtk/main_loop.h"
#include "platform/http_answer.h"

namespace tallowind::platform {

namespace {

constexpr std::string_view kIpcPrefix = "/__ipc/";

// Any status outside this list gets "Internal Server Error" as its phrase, but the number sent is
// kept: a 500 and a 418 both read "Internal Server Error".
std::string reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Internal Server Error";
  }
}

// Finishes a scheme request with a status, a media type, extra headers and a body.
void finish(WebKitURISchemeRequest* req, int status, const std::string& type, const std::string& body,
            const std::map<std::string, std::string>& headers = {}) {
  // g_bytes_new copies the body, so the stream does not depend on `body` outliving this call; the
  // stream holds its own references, so ours are dropped at once.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* resp = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(resp, static_cast<guint>(status), reason_phrase(status).c_str());
  webkit_uri_scheme_response_set_content_type(resp, type.c_str());
  // The content type must also be a header for the page to read it.
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(h, "Content-Type", type.c_str());
  soup_message_headers_append(h, "Cache-Control", "no-cache");
  for (const auto& [name, value] : headers) soup_message_headers_append(h, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(resp, h);  // takes ownership of h
  webkit_uri_scheme_request_finish_with_response(req, resp);
  g_object_unref(resp);
}

void finish_text(WebKitURISchemeRequest* req, int status, const std::string& text) {
  finish(req, status, "text/plain; charset=utf-8", text);
}

// A missing body and a failed splice both give an empty string, so the core cannot tell them from
// an empty body.
std::string read_body(WebKitURISchemeRequest* req) {
  GInputStream* in = webkit_uri_scheme_request_get_http_body(req);
  if (in == nullptr) return {};
  GOutputStream* out = g_memory_output_stream_new_resizable();
  std::string body;
  if (g_output_stream_splice(out, in, static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                                                          G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
                             nullptr, nullptr) >= 0) {
    auto* mem = G_MEMORY_OUTPUT_STREAM(out);
    body.assign(static_cast<const char*>(g_memory_output_stream_get_data(mem)),
                g_memory_output_stream_get_data_size(mem));
  }
  g_object_unref(out);
  g_object_unref(in);
  return body;
}

}  // namespace

bool is_own_address(std::string_view uri) { return uri.substr(0, kOrigin.size()) == kOrigin; }

bool is_own_object_address(std::string_view uri) {
  constexpr std::string_view kBlob = "blob:";
  return uri.substr(0, kBlob.size()) == kBlob && is_own_address(uri.substr(kBlob.size()));
}

bool shows_own_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && is_own_address(uri);
}

void serve_scheme_request(WebKitURISchemeRequest* req, const SchemeTarget& target) {
  // Only our own web view may ask anything of our origin.
  if (webkit_uri_scheme_request_get_web_view(req) != target.view) return finish_text(req, 403, "Forbidden");
  const char* raw_path = webkit_uri_scheme_request_get_path(req);
  // When WebKit gives no path or method, the request is taken as a GET of "/".
  const std::string path = raw_path ? raw_path : "/";
  const char* raw_method = webkit_uri_scheme_request_get_http_method(req);
  const std::string method = raw_method ? raw_method : "GET";

  // rfind at position 0 only tests for the prefix, so it never scans the rest of the path.
  if (path.rfind(kIpcPrefix, 0) == 0) {
    // Calls only from a page of our own origin (the web view sends no Origin header for them).
    if (!shows_own_page(target.view)) return finish_text(req, 403, "Forbidden");
    if (method != "POST") return finish_text(req, 405, "Method Not Allowed");
    // The call's name is the percent-decoded rest of the path: "/__ipc/open%20file" gives "open
    // file". A malformed escape makes the result null, which is answered with 400.
    gchar* decoded = g_uri_unescape_string(path.c_str() + kIpcPrefix.size(), nullptr);
    if (decoded == nullptr) return finish_text(req, 400, "Bad Request");
    std::string name = decoded;
    g_free(decoded);
    // A Content-Type starting with application/octet-stream hands the body to the core as raw
    // bytes.
    bool raw = false;
    if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(req)) {
      const char* type = soup_message_headers_get_one(h, "Content-Type");
      raw = type != nullptr && g_str_has_prefix(type, "application/octet-stream");
    }
    // This reference keeps the request alive until `answer` has finished it; `answer` then
    // releases it.
    g_object_ref(req);
    const bridge::Responder respond = bridge::first_answer_only([req](bridge::Reply reply) {
      auto answer = [req, reply = std::move(reply)] {
        const HttpAnswer a = http_answer(reply);
        finish(req, a.status, a.content_type, a.body, {a.headers.begin(), a.headers.end()});
        g_object_unref(req);
      };
      // Answers that finish on a worker travel back to the main loop.
      if (on_main_thread()) {
        answer();
      } else {
        post_to_main(std::move(answer));
      }
    });
    // Nothing thrown while the core takes the call may leave the handler: it runs on the main loop.
    try {
      target.core.call(name, read_body(req), raw, respond);
    } catch (...) {
      // A throw becomes a reply built from the exception, so the request is still finished and its
      // reference released.
      respond(bridge::thrown_reply(name, std::current_exception()));
    }
    return;
  }

  if (method != "GET") return finish_text(req, 405, "Method Not Allowed");
  const auto served = assets::serve(assets::AssetTable::embedded(), path, target.content_security_policy);
  std::map<std::string, std::string> headers;
  // The Content-Security-Policy header is sent only when the asset table returns a policy for the
  // path.
  if (served.content_security_policy) headers["Content-Security-Policy"] = *served.content_security_policy;
  finish(req, served.status, served.content_type, served.body, headers);
}

}  // namespace tallowind::platform
