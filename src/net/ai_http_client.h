#pragma once
// The one HTTP client of the AI proxy: a libcurl multi handle driven by its own I/O thread, shared by
// every request. It follows no redirects, keeps at most 4 idle connections, ignores the system's proxy
// settings and opens sockets only to loopback peers.

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tallowind::net {

// One request as the client sends it. `url` must already be checked and rebuilt by the caller.
struct HttpRequest {
  std::string url;
  bool post = false;  // POST with "Content-Type: application/json" and `body`; otherwise a bare GET
  std::string body;
  std::uint64_t timeout_ms = 30000;  // bounds the whole exchange; 0 is treated as 1 ms
};

// What a body sink tells the client after a piece of the body.
enum class SinkAction { more, stop };

// Callbacks of one request. They run on the client's I/O thread and must return quickly.
struct HttpHandlers {
  // The status and Content-Type of the final answer head (never of a 1xx head).
  std::function<void(long status, std::string_view content_type)> on_head;
  // A piece of the body in arrival order. `stop` ends the exchange as a success; an error ends it
  // with that text.
  std::function<Result<SinkAction>(std::string_view bytes)> on_body;
  // Polled while the exchange runs; true abandons it.
  std::function<bool()> abandoned;
};

// How an exchange ended. On failure `error` holds the final text: `timed_out_text` when the time-out
// ran out (before or after the head), else "Connection failed: {}" before the answer head, the HTTP
// layer's own description after it, or the sink's error.
struct HttpOutcome {
  bool ok = false;
  bool head_done = false;
  std::string error;
};

// The failure text of an exchange that ran out of time: "Timed out after <ms> ms waiting for the
// answer" before the answer head, "... reading the answer" after it. A slow model is not a missing
// one, so it never reads "Connection failed".
std::string timed_out_text(std::uint64_t timeout_ms, bool head_done);

// The failure of every exchange that a stopped client gave up or refused.
inline constexpr std::string_view kClientStoppedText = "Connection failed: the HTTP client stopped";

class AiHttpClient {
 public:
  AiHttpClient();
  ~AiHttpClient();
  AiHttpClient(const AiHttpClient&) = delete;
  AiHttpClient& operator=(const AiHttpClient&) = delete;

  // Starts a request; `done` runs once when it ends: on the I/O thread, or on the caller's thread
  // when the client is stopped.
  void start(HttpRequest request, HttpHandlers handlers, std::function<void(HttpOutcome)> done);
  // Runs a request and waits for its end.
  HttpOutcome perform(HttpRequest request, HttpHandlers handlers);
  // Gives up every exchange in flight or waiting (each connection is closed, each `done` runs with
  // `kClientStoppedText`) and ends the I/O thread; a later start fails at once with the same text.
  // Returns once every `done` has run. Any thread but the client's own (its callbacks) may call it,
  // any number of times.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The process-wide client, built on first use; concurrent first callers wait for the one build.
// Throws "failed to build HTTP client" when libcurl cannot be set up.
AiHttpClient& ai_http_client();

// Stops the process-wide client for good (see `AiHttpClient::stop`), and one built after the call
// as soon as it is built. For the end of the program: a window or test host that closes while a
// model is still answering must not wait for it. Does nothing more when called again.
void stop_ai_http_client();

// True for a peer address in 127.0.0.0/8 or ::1: the only sockets the client opens.
bool is_loopback_peer(const sockaddr* address, socklen_t length);

}  // namespace tallowind::net
