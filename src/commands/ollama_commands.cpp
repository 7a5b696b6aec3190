/*
 * Sends the interface's AI requests to a language-model server and refuses any host that is not
 * this computer. Both paths check the address with ensure_localhost_url, build a net::HttpRequest
 * and give head and body callbacks to the shared AI HTTP client. exchange_error then reduces the
 * ended exchange to one error, in this order: a transport failure before the head, then a non-2xx
 * status quoting the kept body, then a failure while reading the body. The one-shot path collects
 * the body in locals, because perform returns only when the exchange is over. The streaming path
 * shares a heap block with the client's I/O thread and drains decoded chunks on the caller's
 * thread under a mutex and condition variable until the outcome arrives.
 */
#include "commands/ollama_commands.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

#include "common/text.h"
#include "common/utf8.h"
#include "net/ai_http_client.h"

namespace tallowind::commands {

namespace {

// The rejected address is appended to this prefix.
constexpr std::string_view kBlocked = "Blocked: AI requests can only go to this computer (localhost). Got: ";

bool is_success(long status) { return status >= 200 && status <= 299; }

// The message names the byte limit, so the page can show it.
std::string too_large() { return "Response too large (max " + std::to_string(kAiResponseLimit) + " bytes)"; }

// The charset parameter of a Content-Type value, lower-cased; empty when there is none.
std::string charset_of(std::string_view content_type) {
  std::string lowered(content_type);
  for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  const std::size_t at = lowered.find("charset=");
  if (at == std::string::npos) return "";
  // 8 is the length of "charset=". For "Text/HTML; Charset=\"UTF-8\"; x" the lowered rest is
  // "\"utf-8\"; x"; it is cut at ";" and its quotes are trimmed, giving "utf-8".
  std::string value = lowered.substr(at + 8);
  value = value.substr(0, value.find(';'));
  while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\'')) value.pop_back();
  while (!value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\'')) value.erase(0, 1);
  return value;
}

// The body of an error answer as text, read by its declared charset (UTF-8 when none), never failing.
std::string error_body_text(std::string_view bytes, std::string_view content_type) {
  const std::string charset = charset_of(content_type);
  // Each of these single-byte labels is decoded as Windows-1252.
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "l1" || charset == "us-ascii" ||
      charset == "ascii" || charset == "windows-1252" || charset == "cp1252" || charset == "iso8859-1") {
    return windows1252_to_utf8(bytes);
  }
  // Valid UTF-8 passes through unchanged, and anything else goes through to_valid_utf8, so this
  // branch never returns an error.
  if (!utf8_error(bytes)) return std::string(bytes);
  return to_valid_utf8(bytes);
}

// Keeps the start of an error answer's body, up to the size limit.
net::SinkAction keep_error_body(std::string& kept, std::string_view bytes) {
  // kept never grows past the limit, so this subtraction cannot wrap. With 10 bytes of room and a
  // 30-byte piece, 10 bytes are kept, the size reaches the limit and the transfer is told to stop.
  const std::size_t room = kAiResponseLimit - kept.size();
  kept.append(bytes.substr(0, room));
  return kept.size() >= kAiResponseLimit ? net::SinkAction::stop : net::SinkAction::more;
}

// The error an ended exchange reports, if any: failures before the head, then the status, then a
// failure while reading the body.
std::optional<std::string> exchange_error(const net::HttpOutcome& outcome, long status, const std::string& error_body,
                                          std::string_view content_type) {
  // There is no head and the exchange failed, for example the connection was refused; the client's
  // own error text is returned.
  if (!outcome.head_done && !outcome.ok) return outcome.error;
  if (!is_success(status)) {
    // The body is quoted only when the transfer ended without error.
    const std::string body = outcome.ok ? error_body_text(error_body, content_type) : std::string();
    return "AI provider error: " + std::to_string(status) + " " + body;
  }
  // The status was 2xx but reading the body failed, for example when on_body returned the
  // too-large error.
  if (!outcome.ok) return outcome.error;
  return std::nullopt;
}

}  // namespace

constexpr std::size_t kQuotedUrlChars = 200;

Result<net::WebUrl> ensure_localhost_url(std::string_view url) {
  // Only the host and the absence of credentials are checked, so any port is allowed.
  auto parsed = net::parse_web_url(url);
  if (parsed && parsed->username.empty() && parsed->password.empty() &&
      (parsed->host == "localhost" || parsed->host == "127.0.0.1" || parsed->host == "[::1]")) {
    return *parsed;
  }
  // The address is the page's own text: quote a short prefix, as valid UTF-8.
  return fail(std::string(kBlocked) + text_prefix(url, kQuotedUrlChars));
}

Result<std::string> ai_proxy(const AiProxyRequest& request) {
  auto url = ensure_localhost_url(request.url);
  if (!url) return fail(url.error());
  // Without a timeout, 30000 ms is used.
  const std::uint64_t timeout = request.timeout_ms.value_or(kAiDefaultTimeoutMs);
  if (timeout == 0) return fail(net::timed_out_text(0, false));  // nothing is sent

  std::string method = request.method;
  // The method is upper-cased in ASCII so that "post" counts as a POST; any other method leaves
  // post false.
  for (char& c : method) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  net::HttpRequest http;
  http.url = url.value().request_url();
  http.post = method == "POST";
  // A body sent with any method other than POST is dropped.
  if (http.post) http.body = request.body.value_or("");
  http.timeout_ms = timeout;

  // Only the I/O thread touches these until `perform` returns.
  long status = 0;
  std::string content_type;
  std::string body;
  net::HttpHandlers handlers;
  handlers.on_head = [&](long code, std::string_view type) {
    status = code;
    content_type = type;
  };
  handlers.on_body = [&](std::string_view bytes) -> Result<net::SinkAction> {
    // An error answer is kept up to the limit instead of failing, so that exchange_error can quote
    // it.
    if (!is_success(status)) return keep_error_body(body, bytes);
    // The limit is checked before appending: 52428790 bytes held plus 20 arriving makes 52428810,
    // which fails; a body of exactly the limit passes.
    if (body.size() + bytes.size() > kAiResponseLimit) return fail(too_large());
    body.append(bytes);
    return net::SinkAction::more;
  };
  const net::HttpOutcome outcome = net::ai_http_client().perform(std::move(http), std::move(handlers));
  if (auto error = exchange_error(outcome, status, body, content_type)) return fail(std::move(*error));
  // A 2xx body is returned as text only when it is valid UTF-8.
  if (auto error = utf8_error(body)) return fail(std::move(*error));
  return body;
}

Status ai_proxy_stream(const AiProxyRequest& request, const std::function<void(std::string)>& on_chunk) {
  auto url = ensure_localhost_url(request.url);
  if (!url) return fail(url.error());
  // The method is ignored here; the request is always a POST, and the default timeout is 600000
  // ms.
  const std::uint64_t timeout = request.timeout_ms.value_or(kAiDefaultStreamTimeoutMs);
  if (timeout == 0) return fail(net::timed_out_text(0, false));  // nothing is sent

  net::HttpRequest http;
  http.url = url.value().request_url();
  http.post = true;
  http.body = request.body.value_or("");
  http.timeout_ms = timeout;

  // Shared with the client's I/O thread, which may outlive this call when the caller gives up.
  struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    long status = 0;
    std::string content_type;
    std::string error_body;
    // seam holds a UTF-8 sequence split across two network reads, so each chunk handed over ends
    // on a whole character.
    Utf8Seam seam;
    std::deque<std::string> chunks;
    std::optional<net::HttpOutcome> outcome;
    // This flag is atomic so on_body and the client's abandoned check can read it without the
    // mutex.
    std::atomic<bool> abandoned{false};
  };
  auto shared = std::make_shared<Shared>();

  net::HttpHandlers handlers;
  handlers.on_head = [shared](long code, std::string_view type) {
    std::lock_guard lock(shared->mutex);
    shared->status = code;
    shared->content_type = type;
  };
  handlers.on_body = [shared](std::string_view bytes) -> Result<net::SinkAction> {
    if (shared->abandoned) return net::SinkAction::stop;
    std::lock_guard lock(shared->mutex);
    if (!is_success(shared->status)) return keep_error_body(shared->error_body, bytes);
    std::string text = shared->seam.feed(bytes);
    // The result is empty when the bytes only extend a pending sequence; no empty chunk is queued.
    if (!text.empty()) {
      shared->chunks.push_back(std::move(text));
      shared->ready.notify_one();
    }
    return net::SinkAction::more;
  };
  handlers.abandoned = [shared] { return shared->abandoned.load(); };
  net::ai_http_client().start(std::move(http), std::move(handlers), [shared](net::HttpOutcome outcome) {
    std::lock_guard lock(shared->mutex);
    // The seam is flushed only for a 2xx answer, because an error body never passes through it.
    if (is_success(shared->status)) {
      std::string rest = shared->seam.finish();
      if (!rest.empty()) shared->chunks.push_back(std::move(rest));
    }
    // outcome is set after the last chunk is queued, and the loop empties the queue before it
    // reads outcome, so no chunk is lost.
    shared->outcome = std::move(outcome);
    shared->ready.notify_one();
  });

  // Hand every chunk over in order on this thread, then report how the exchange ended.
  for (;;) {
    std::unique_lock lock(shared->mutex);
    shared->ready.wait(lock, [&] { return !shared->chunks.empty() || shared->outcome.has_value(); });
    if (!shared->chunks.empty()) {
      std::string chunk = std::move(shared->chunks.front());
      shared->chunks.pop_front();
      // The lock is released before on_chunk runs, so the I/O thread can keep queuing during the
      // callback.
      lock.unlock();
      try {
        on_chunk(std::move(chunk));
      } catch (const std::exception& e) {
        // on_body stops the transfer once this flag is set; the function returns without waiting
        // for the outcome.
        shared->abandoned = true;
        return fail(e.what());
      }
      continue;
    }
    // The queue is empty and outcome is set; the fields are read while the lock is still held.
    if (auto error = exchange_error(*shared->outcome, shared->status, shared->error_body, shared->content_type)) {
      return fail(std::move(*error));
    }
    return {};
  }
}

Result<std::string> ai_proxy_command(const std::string& url, const std::string& method,
                                     const std::optional<std::string>& body, std::optional<std::uint64_t> timeout_ms) {
  // The aggregate's fields are, in order, url, method, body and timeout_ms.
  return ai_proxy({url, method, body, timeout_ms});
}

Status ai_proxy_stream_command(const std::string& url, const std::string& body, std::optional<std::uint64_t> timeout_ms,
                               std::function<void(std::string)> on_chunk) {
  // The method is left empty because ai_proxy_stream never reads it.
  return ai_proxy_stream({url, "", body, timeout_ms}, on_chunk);
}

}  // namespace tallowind::commands
