/*
 * Runs HTTP exchanges for the AI proxy on one libcurl multi handle that a single I/O thread
 * drives. start configures a Transfer and queues it under the mutex, waking the thread; the loop
 * moves queued transfers into the active map, performs them, and finish hands each outcome to its
 * done callback once the Transfer is destroyed. The Transfer's static callbacks report the head,
 * stream body pieces to the sink, poll for abandonment and refuse non-loopback sockets. stop sets
 * the stopping flag, joins the thread, then ends everything left with kClientStoppedText; the
 * process-wide client is a function-local static that an earlier stop_ai_http_client call stops as
 * soon as it is built.
 */
#include "net/ai_http_client.h"

#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tallowind::net {

namespace {

// Only `text` is lowered, so `prefix` must be given in lower case, as every caller here does.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Strips spaces and tabs at the front and also CR and LF at the back, so the rest of a raw line
// "Content-Type: text/plain\r\n" after its name ends as "text/plain".
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::string timed_out_text(std::uint64_t timeout_ms, bool head_done) {
  return "Timed out after " + std::to_string(timeout_ms) + " ms " +
         (head_done ? "reading the answer" : "waiting for the answer");
}

bool is_loopback_peer(const sockaddr* address, socklen_t length) {
  if (address == nullptr) return false;
  if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
    sockaddr_in v4;
    // Copies into a typed local so the family's fields are read without reinterpreting the
    // caller's buffer; the length check before it keeps the copy within that buffer.
    std::memcpy(&v4, address, sizeof v4);
    return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
    sockaddr_in6 v6;
    std::memcpy(&v6, address, sizeof v6);
    return IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
  }
  return false;
}

// One exchange in flight: its curl handle and everything its callbacks need.
struct Transfer {
  // Freed by the destructor, which runs only after finish or give_up_all has removed it from the
  // multi handle.
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  // libcurl writes its detailed failure text here; description prefers it over the generic text
  // for the code.
  char error_buffer[CURL_ERROR_SIZE] = {};
  HttpRequest request;
  HttpHandlers handlers;
  // Moved out by finish or read once by give_up_all, so it runs at most once.
  std::function<void(HttpOutcome)> done;

  bool head_done = false;
  // Cleared at each status line, so an interim 1xx head's Content-Type never carries over to the
  // final head.
  std::string content_type;
  // Set when on_body fails; outcome ranks it above the curl code.
  std::optional<std::string> sink_error;
  // Set when the sink asks to stop, so the write error libcurl then reports still ends as a
  // success.
  bool sink_stopped = false;

  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    if (t->head_done) return length;  // trailers
    const std::string_view line(data, length);
    if (starts_with_ci(line, "http/")) {
      t->content_type.clear();
    } else if (starts_with_ci(line, "content-type:")) {
      t->content_type = std::string(trim(line.substr(13)));
    } else if (trim(line).empty()) {
      long status = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      // A 1xx status means another head follows; any other status, including 0 when none was read,
      // completes the head.
      if (status >= 200 || status < 100) {
        t->head_done = true;
        if (t->handlers.on_head) t->handlers.on_head(status, t->content_type);
      }
    }
    return length;
  }

  static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t length = size * count;
    // Empty pieces, and requests without a sink, are accepted whole so the transfer goes on.
    if (length == 0 || !t->handlers.on_body) return length;
    auto action = t->handlers.on_body(std::string_view(data, length));
    if (!action.ok()) {
      t->sink_error = action.error();
      // Returning a count other than `length` makes libcurl abort the transfer with a write error.
      return 0;
    }
    if (action.value() == SinkAction::stop) {
      t->sink_stopped = true;
      return 0;
    }
    return length;
  }

  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(self);
    // A nonzero return aborts the transfer; libcurl calls this repeatedly because start turns
    // progress reporting on.
    return t->handlers.abandoned && t->handlers.abandoned() ? 1 : 0;
  }

  static curl_socket_t on_open_socket(void*, curlsocktype, curl_sockaddr* address) {
    // Checked for each address libcurl tries, so a name that resolves elsewhere than loopback
    // fails to connect.
    if (!is_loopback_peer(&address->addr, address->addrlen)) return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype, address->protocol);
  }

  std::string description(CURLcode code) const {
    return error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(code);
  }

  // Order matters: a sink error wins, then a clean end or a sink stop counts as success, and only
  // then is the curl code turned into text; e.g. CURLE_OPERATION_TIMEDOUT with timeout_ms 5000
  // before the head gives "Timed out after 5000 ms waiting for the answer".
  HttpOutcome outcome(CURLcode code) const {
    HttpOutcome out;
    out.head_done = head_done;
    if (sink_error) {
      out.error = *sink_error;
    } else if (code == CURLE_OK || sink_stopped) {
      out.ok = true;
    } else {
      out.error = code == CURLE_OPERATION_TIMEDOUT ? timed_out_text(request.timeout_ms, head_done)
                  : head_done                        ? description(code)
                                                     : "Connection failed: " + description(code);
    }
    return out;
  }
};

struct AiHttpClient::Impl {
  CURLM* multi = nullptr;
  // Guards `pending` and `stopping`, the only state start and stop share with the loop.
  std::mutex mutex;
  std::vector<std::unique_ptr<Transfer>> pending;
  bool stopping = false;
  std::once_flag stopped;
  // Touched only by the I/O thread while it runs; keyed by easy handle so each completion message
  // finds its Transfer.
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
  std::thread io;

  // A handle not in the map is ignored; the Transfer is destroyed before done runs, so its curl
  // handle is already freed when done sees the outcome.
  void finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active.erase(it);
    // Must come before the easy cleanup that the Transfer's destructor performs.
    curl_multi_remove_handle(multi, easy);
    HttpOutcome out = t->outcome(code);
    auto done = std::move(t->done);
    t.reset();
    if (done) done(std::move(out));
  }

  void loop() {
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> fresh;
      {
        std::lock_guard lock(mutex);
        // Returning here leaves pending and active untouched for give_up_all, which runs after the
        // join.
        if (stopping) return;
        fresh.swap(pending);
      }
      for (auto& t : fresh) {
        CURL* easy = t->easy;
        active.emplace(easy, std::move(t));
        // A handle the multi refuses ends at once as "Connection failed: ..." since no head was
        // read.
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) finish(easy, CURLE_FAILED_INIT);
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
      }
      // Waits at most 1000 ms for socket activity; curl_multi_wakeup from start or stop cuts the
      // wait short.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  // Once the I/O thread has ended: every exchange still in flight or waiting ends as given up.
  // Removing an unfinished transfer closes its connection; the cleanup closes the idle ones.
  void give_up_all() {
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi, easy);
      // Moved into pending so the one loop below ends every exchange, each keeping its head_done.
      pending.push_back(std::move(t));
    }
    active.clear();
    for (auto& t : pending) {
      // Runs on the thread that called stop.
      if (t->done) t->done(HttpOutcome{false, t->head_done, std::string(kClientStoppedText)});
    }
    pending.clear();
    curl_multi_cleanup(multi);
    multi = nullptr;
  }
};

AiHttpClient::AiHttpClient() : impl_(std::make_unique<Impl>()) {
  // A throw here means the destructor never runs, so stop is never called on a half-built client.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("failed to build HTTP client");
  impl_->multi = curl_multi_init();
  if (impl_->multi == nullptr) throw std::runtime_error("failed to build HTTP client");
  // The idle-connection cache: all traffic goes to one or two loopback servers, so this is also the
  // per-host bound.
  curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, 4L);
  // The thread holds a raw Impl pointer, which stays valid because the destructor's stop joins the
  // thread before impl_ is freed.
  impl_->io = std::thread([impl = impl_.get()] { impl->loop(); });
}

AiHttpClient::~AiHttpClient() { stop(); }

void AiHttpClient::stop() {
  // std::call_once makes concurrent callers wait until the first has finished, so every call
  // returns after all done callbacks have run.
  std::call_once(impl_->stopped, [impl = impl_.get()] {
    {
      // Under the lock: a start that got in first has woken the thread already, and none comes after.
      std::lock_guard lock(impl->mutex);
      impl->stopping = true;
      curl_multi_wakeup(impl->multi);
    }
    // Joined before give_up_all so the I/O thread no longer touches active or the multi handle.
    impl->io.join();
    impl->give_up_all();
  });
}

void AiHttpClient::start(HttpRequest request, HttpHandlers handlers, std::function<void(HttpOutcome)> done) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->handlers = std::move(handlers);
  t->done = std::move(done);
  t->easy = curl_easy_init();
  if (t->easy == nullptr) {
    if (t->done) t->done(HttpOutcome{false, false, "Connection failed: could not create a request"});
    return;
  }
  CURL* e = t->easy;
  // libcurl reads a time-out of 0 as no limit, so 0 becomes 1 ms; larger values are clamped to fit
  // the long libcurl takes.
  const std::uint64_t timeout = t->request.timeout_ms == 0 ? 1 : t->request.timeout_ms;
  curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // An empty proxy plus "*" for no-proxy makes libcurl ignore proxy environment variables.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  // Keeps libcurl from using signals for name-lookup time-outs, which a multi-threaded process
  // needs.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min<std::uint64_t>(timeout, LONG_MAX)));
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error_buffer);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  // The callbacks get the Transfer's address, which stays fixed since only the unique_ptr moves.
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Transfer::on_open_socket);
  if (t->request.post) {
    t->headers = curl_slist_append(t->headers, "Content-Type: application/json");
    // An empty "Expect:" removes the Expect: 100-continue header libcurl would add to larger POST
    // bodies.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request.body.size()));
    // libcurl reads the body through this pointer without copying it, so request.body, held in the
    // Transfer, must not change while the transfer runs.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.c_str());
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->stopping) {
      impl_->pending.push_back(std::move(t));
      curl_multi_wakeup(impl_->multi);
      return;
    }
  }
  // Reached only when stopping: the Transfer is freed and done runs on the caller's thread.
  auto refused = std::move(t->done);
  t.reset();
  if (refused) refused(HttpOutcome{false, false, std::string(kClientStoppedText)});
}

HttpOutcome AiHttpClient::perform(HttpRequest request, HttpHandlers handlers) {
  std::promise<HttpOutcome> promise;
  auto future = promise.get_future();
  // The reference capture holds because future.get returns only after set_value; called from a
  // handler, this would block the very I/O thread that must fulfil the promise.
  start(std::move(request), std::move(handlers), [&promise](HttpOutcome out) { promise.set_value(std::move(out)); });
  return future.get();
}

namespace {

// The process-wide client once built, and whether it was stopped (before or after its build).
std::mutex g_client_mutex;
AiHttpClient* g_client = nullptr;
// Set by stop_ai_http_client even before the client exists, so a later build stops at once.
bool g_client_stopped = false;

}  // namespace

AiHttpClient& ai_http_client() {
  static AiHttpClient client;
  // Takes the same mutex as stop_ai_http_client, so a stop request either finds g_client set or is
  // seen here through g_client_stopped.
  static const bool registered = [] {
    std::lock_guard lock(g_client_mutex);
    g_client = &client;
    if (g_client_stopped) client.stop();
    return true;
  }();
  (void)registered;
  return client;
}

void stop_ai_http_client() {
  std::lock_guard lock(g_client_mutex);
  g_client_stopped = true;
  // Returns only after every done callback of the client has run.
  if (g_client != nullptr) g_client->stop();
}

}  // namespace tallowind::net
