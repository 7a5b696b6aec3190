#include "platform/testhost/test_host.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <list>
#include <mutex>

#include "app/app_state.h"
#include "app/data_dir.h"
#include "app/frame.h"
#include "assets/asset_table.h"
#include "bridge/core.h"
#include "common/text.h"
#include "db/database.h"
#include "net/ai_http_client.h"
#include "platform/http_answer.h"
#include "platform/start.h"
#include "platform/threads/thread_runtime.h"

namespace tallowind::platform {

namespace {

constexpr const char* kTokenHeader = "X-Tallowind-Token";
constexpr std::string_view kTokenCookie = "tallowind_token";
constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;
// Longer than the browser keeps a connection that never carried a request.
constexpr int kFirstRequestWaitSeconds = 120;
constexpr int kListenBacklog = 128;

// Events and channel messages for every page connected to "/__events".
class EventHub : public bridge::Outlet {
 public:
  struct Client {
    std::deque<std::string> queue;
  };

  void emit(std::string_view event, const nlohmann::json& payload) override {
    broadcast({{"kind", "event"}, {"event", event}, {"payload", payload}});
  }
  void send(std::string_view channel_id, const nlohmann::json& message, std::uint64_t seq) override {
    broadcast({{"kind", "channel"}, {"id", channel_id}, {"seq", seq}, {"message", message}});
  }

  std::shared_ptr<Client> connect() {
    auto client = std::make_shared<Client>();
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
    return client;
  }
  void disconnect(const std::shared_ptr<Client>& client) {
    std::lock_guard lock(mutex_);
    clients_.remove(client);
  }
  // The next message for a client, waiting at most `wait`; empty on time-out or stop.
  std::optional<std::string> next(Client& client, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, wait, [&] { return stopping_ || !client.queue.empty(); });
    if (client.queue.empty()) return std::nullopt;
    std::string msg = std::move(client.queue.front());
    client.queue.pop_front();
    return msg;
  }
  bool stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
  }
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
  }

 private:
  void broadcast(const nlohmann::json& message) {
    const std::string data = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    {
      std::lock_guard lock(mutex_);
      for (auto& c : clients_) c->queue.push_back(data);
    }
    ready_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::list<std::shared_ptr<Client>> clients_;
  bool stopping_ = false;
};

// The desktop facilities as tests drive them: the opener records addresses, file dialogs take the
// answers queued by a test, exit and restart are recorded.
class TestFrame : public app::Frame {
 public:
  explicit TestFrame(const app::WindowSpec& window) : window_(window) {}

  void open_url(const std::string& url, std::function<void(Status)> done) override {
    {
      std::lock_guard lock(mutex_);
      opened_.push_back(url);
    }
    done({});
  }
  void choose_path(const app::DialogOptions&, std::function<void(std::optional<std::string>)> done) override {
    std::optional<std::string> answer;
    {
      std::lock_guard lock(mutex_);
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
    }
    done(answer);  // no queued answer: the dialog was cancelled
  }
  void request_exit(int code) override { record({{"kind", "exit"}, {"code", code}}); }
  Status restart() override {
    record({{"kind", "restart"}});
    return {};
  }
  void flush_done() override { record({{"kind", "flush_done"}}); }
  app::InnerSize inner_size() override { return {window_.width, window_.height}; }
  bool is_maximized() override { return false; }

  void queue_answer(std::optional<std::string> answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
  }
  nlohmann::json opened() {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  nlohmann::json process_log() {
    std::lock_guard lock(mutex_);
    return process_log_;
  }

 private:
  void record(nlohmann::json entry) {
    std::lock_guard lock(mutex_);
    process_log_.push_back(std::move(entry));
  }
  const app::WindowSpec& window_;
  std::mutex mutex_;
  std::vector<std::string> opened_;
  std::deque<std::optional<std::string>> answers_;
  nlohmann::json process_log_ = nlohmann::json::array();
};

std::string cookie_value(const std::string& header, std::string_view name) {
  std::size_t pos = 0;
  while (pos < header.size()) {
    std::size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string_view part(header.data() + pos, end - pos);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=') {
      return std::string(part.substr(name.size() + 1));
    }
    pos = end + 1;
  }
  return {};
}

// Sets the answer's body as it goes out on the wire. The library would Brotli-compress every text
// answer at its highest quality when the client accepts it, which costs far more on loopback than
// it saves (a second for the main script in the sanitizer build); an answer with a content provider
// is written as it is.
void send_body(httplib::Response& res, std::string body, const std::string& content_type) {
  if (body.empty()) return res.set_content(body, content_type);
  auto shared = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(shared->size(), content_type,
                           [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             return sink.write(shared->data() + offset, length);
                           });
}

void send_text(httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  send_body(res, text, "text/plain; charset=utf-8");
}

}  // namespace

struct TestHost::Impl {
  explicit Impl(TestHostOptions o)
      : options(std::move(o)),
        state{app::app_config(), app::resolve_data_dir(app::app_config().identifier)},
        frame(app::app_config().window),
        core(state, runtime, hub) {
    state.frame = &frame;
    if (options.updater) {
      updater = std::make_unique<app::Updater>(*options.updater);
      state.updater = updater.get();
    }
  }

  TestHostOptions options;
  app::AppState state;
  CoreStart start;  // the data folder's lock and the database, once started
  ThreadRuntime runtime;
  EventHub hub;
  TestFrame frame;
  bridge::Core core;
  // Declared after the outlet and the core: its jobs end before those go.
  std::unique_ptr<app::Updater> updater;
  httplib::Server server;
  int port = 0;
  int listen_socket = -1;

  std::string self_origin() const { return "http://127.0.0.1:" + std::to_string(port); }

  // Host must be the test host itself, given once; so must Origin where the browser sends one. A
  // repeated header is refused: its other copy could name anyone.
  bool same_host(const httplib::Request& req) const {
    if (req.get_header_value_count("Host") != 1 || req.get_header_value_count("Origin") > 1) return false;
    if (req.get_header_value("Host") != "127.0.0.1:" + std::to_string(port)) return false;
    return !req.has_header("Origin") || req.get_header_value("Origin") == self_origin();
  }

  bool authorised(const httplib::Request& req) const {
    if (!same_host(req)) return false;
    const std::string header = req.get_header_value(kTokenHeader);
    if (!header.empty()) return constant_time_equal(header, options.token);
    const std::string cookie = cookie_value(req.get_header_value("Cookie"), kTokenCookie);
    return !cookie.empty() && constant_time_equal(cookie, options.token);
  }

  void routes() {
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Header and body of an answer go out in two writes; without this each keep-alive answer waits
    // for the client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    // A browser may open a connection and only send its request seconds later, when it is short of
    // CPU; the server would take the silence for an idle connection and close it, and the browser
    // does not send a request again over a connection that never carried one. The kernel hands a
    // connection over only once its first request has arrived, so the idle wait starts from there.
    server.set_socket_options([this](socket_t sock) {
      httplib::default_socket_options(sock);
      const int wait_seconds = kFirstRequestWaitSeconds;
      ::setsockopt(sock, IPPROTO_TCP, TCP_DEFER_ACCEPT, &wait_seconds, sizeof wait_seconds);
      listen_socket = sock;
    });
    // Bodies above the cap are answered 413 unread: far above any call the page makes (a font
    // travels to the core by path, not as a body).
    server.set_payload_max_length(kMaxBodyBytes);
    // The gate runs on the head alone, before any body is read: a caller without the token never
    // gets the host to read its body.
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      const bool guarded = req.path.rfind("/__ipc/", 0) == 0 || req.path.rfind("/__test/", 0) == 0 ||
                           req.path == "/__events";
      if (guarded ? authorised(req) : same_host(req)) return httplib::Server::HandlerResponse::Unhandled;
      res.set_header("Connection", "close");
      send_text(res, 403, "Forbidden");
      return httplib::Server::HandlerResponse::Handled;
    });

    server.Get(R"(/__login/([0-9a-f]+))", [this](const httplib::Request& req, httplib::Response& res) {
      if (!same_host(req) || !constant_time_equal(req.matches[1].str(), options.token)) {
        return send_text(res, 403, "Forbidden");
      }
      res.set_header("Set-Cookie", std::string(kTokenCookie) + "=" + options.token +
                                       "; Path=/; HttpOnly; SameSite=Strict");
      res.set_redirect("/");
    });

    server.Post(R"(/__ipc/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      if (!authorised(req)) return send_text(res, 403, "Forbidden");
      std::promise<bridge::Reply> answered;
      auto reply_future = answered.get_future();
      auto shared = std::make_shared<std::promise<bridge::Reply>>(std::move(answered));
      const bool raw = req.get_header_value("Content-Type").rfind("application/octet-stream", 0) == 0;
      const std::string name = req.matches[1].str();
      const bridge::Responder respond =
          bridge::first_answer_only([shared](bridge::Reply r) { shared->set_value(std::move(r)); });
      // Nothing thrown while the core takes the call may leave the handler unanswered.
      try {
        core.call(name, req.body, raw, respond);
      } catch (...) {
        respond(bridge::thrown_reply(name, std::current_exception()));
      }
      HttpAnswer answer = http_answer(reply_future.get());
      res.status = answer.status;
      for (const auto& [header, value] : answer.headers) res.set_header(header, value);
      send_body(res, std::move(answer.body), answer.content_type);
    });

    server.Get("/__events", [this](const httplib::Request& req, httplib::Response& res) {
      if (!authorised(req)) return send_text(res, 403, "Forbidden");
      auto client = hub.connect();
      res.set_header("Cache-Control", "no-store");
      res.set_chunked_content_provider(
          "text/event-stream",
          [this, client, first = true](std::size_t, httplib::DataSink& sink) mutable {
            if (first) {
              first = false;
              const std::string hello = ": connected\n\n";
              return sink.write(hello.data(), hello.size());
            }
            if (hub.stopping()) return false;
            auto msg = hub.next(*client, std::chrono::milliseconds(1000));
            const std::string chunk = msg ? "data: " + *msg + "\n\n" : ": keep-alive\n\n";
            return sink.write(chunk.data(), chunk.size());
          },
          [this, client](bool) { hub.disconnect(client); });
    });

    // Test-only controls: drive what a person or the desktop would do.
    server.Post("/__test/emit", [this](const httplib::Request& req, httplib::Response& res) {
      if (!authorised(req)) return send_text(res, 403, "Forbidden");
      try {
        const auto body = nlohmann::json::parse(req.body);
        hub.emit(body.at("event").get<std::string>(), body.value("payload", nlohmann::json()));
        send_body(res, "null", "application/json");
      } catch (const std::exception& e) {
        send_text(res, 400, e.what());
      }
    });

    // The next file dialog answers this path (or, for null, is cancelled).
    server.Post("/__test/dialog", [this](const httplib::Request& req, httplib::Response& res) {
      if (!authorised(req)) return send_text(res, 403, "Forbidden");
      try {
        const auto body = nlohmann::json::parse(req.body);
        const auto& answer = body.at("answer");
        frame.queue_answer(answer.is_null() ? std::nullopt : std::optional<std::string>(answer.get<std::string>()));
        send_body(res, "null", "application/json");
      } catch (const std::exception& e) {
        send_text(res, 400, e.what());
      }
    });
    server.Get("/__test/opened", [this](const httplib::Request& req, httplib::Response& res) {
      if (!authorised(req)) return send_text(res, 403, "Forbidden");
      send_body(res, frame.opened().dump(), "application/json");
    });
    server.Get("/__test/process", [this](const httplib::Request& req, httplib::Response& res) {
      if (!authorised(req)) return send_text(res, 403, "Forbidden");
      send_body(res, frame.process_log().dump(), "application/json");
    });

    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      if (!same_host(req)) return send_text(res, 403, "Forbidden");
      // A browser accepts Brotli: the stored stream goes out as it is, with its encoding.
      auto served = assets::serve(assets::AssetTable::embedded(), req.path, state.config.content_security_policy,
                                  assets::accepts_brotli(req.get_header_value("Accept-Encoding")));
      res.status = served.status;
      if (served.content_security_policy) res.set_header("Content-Security-Policy", *served.content_security_policy);
      if (served.content_encoding) res.set_header("Content-Encoding", *served.content_encoding);
      res.set_header("Vary", "Accept-Encoding");
      res.set_header("Cache-Control", "no-cache");
      send_body(res, std::move(served.body), served.content_type);
    });
  }
};

TestHost::TestHost(TestHostOptions options) : impl_(std::make_unique<Impl>(std::move(options))) { impl_->routes(); }

TestHost::~TestHost() {
  stop();
  impl_->runtime.stop();
}

Status TestHost::open_storage() {
  return start_core(impl_->state, impl_->start);
}

int TestHost::bind() {
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  // Connections waiting for their first request count against the backlog, which the library sets
  // at 5: a browser opening several pages at once would find it full.
  if (impl_->port > 0) ::listen(impl_->listen_socket, kListenBacklog);
  return impl_->port > 0 ? impl_->port : 0;
}

bool TestHost::serve() { return impl_->server.listen_after_bind(); }

void TestHost::stop() {
  // A call waiting for a model keeps its server thread, and the server's stop waits for every one:
  // the model's requests are given up first.
  net::stop_ai_http_client();
  impl_->hub.stop();
  impl_->server.stop();
}

}  // namespace tallowind::platform
