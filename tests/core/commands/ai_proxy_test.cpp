/*
 * Tests the one-shot and streaming AI proxy calls, and the two commands built on them, against one
 * FakeModelServer that the whole suite shares. Each test first scripts the server's next answer or
 * fault: status, body, delays, chunk splits, a stall or a dropped connection. It then sends
 * requests through ai_proxy or ai_proxy_stream and checks three things: the returned text or
 * error, the server's request log (method, headers, body, connection id), and its count of open
 * connections. The stream helper gathers chunks the way a page channel would, and RecordingOutlet
 * with to_sink routes them through a real bridge::Channel.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <set>
#include <stdexcept>
#include <thread>

#include "bridge/call.h"
#include "commands/ollama_commands.h"
#include "fake_model_server.h"
#include "net/ai_http_client.h"

namespace tallowind::commands {
namespace {

using nlohmann::json;
using testing::FakeModelServer;

// The guard's refusal text; each blocked case expects exactly this prefix followed by the URL as
// it was given.
constexpr std::string_view kBlocked = "Blocked: AI requests can only go to this computer (localhost). Got: ";

// Encodes raw bytes for the fake server's "bodyBase64" step, so a scripted body can carry bytes
// that a JSON string could not hold, such as invalid UTF-8.
std::string base64(std::string_view bytes) {
  static constexpr char kTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Each full group of three bytes becomes four output characters; the loop stops while one or two
  // bytes are left over.
  for (; i + 2 < bytes.size(); i += 3) {
    // Each byte is cast to unsigned char before shifting so that bytes above 0x7F do not
    // sign-extend into the high bits; the three bytes fill 24 bits, which are read as four 6-bit
    // table indexes.
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kTable[n >> 18], kTable[(n >> 12) & 63], kTable[(n >> 6) & 63], kTable[n & 63]};
  }
  // One leftover byte gives two characters plus "==", two leftover bytes give three plus "=", and
  // none adds nothing; e.g. a 4-byte input gives 4 + 4 = 8 characters.
  if (i + 1 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kTable[n >> 18], kTable[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += {kTable[n >> 18], kTable[(n >> 12) & 63], kTable[(n >> 6) & 63], '='};
  }
  return out;
}

// A port of 127.0.0.1 with nothing listening (bound, then closed).
int closed_port() {
  // The address is value-initialised, so the port is 0 and the system picks a free loopback port
  // on bind; getsockname then reads the chosen port back.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // A socket, bind or getsockname failure throws, which fails the test that asked for the port.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("could not reserve a port");
  }
  ::close(fd);
  // The port is converted from network byte order; once the socket is closed nothing listens on
  // it, so a connection attempt is refused.
  return ntohs(address.sin_port);
}

// One fake server lives for the whole suite, created before the first test and deleted after the
// last; SetUp resets its scripts, request log and counters so that no test sees another test's
// traffic.
class AiProxyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new FakeModelServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { server_->reset(); }

  FakeModelServer& server() { return *server_; }

  struct Streamed {
    Status status;
    std::vector<std::string> messages;
  };
  // Runs a streamed request and keeps each chunk in order. When the number of chunks already kept
  // equals refuse_at, the callback throws "channel closed" instead, as a closed page channel
  // would; with refuse_at 1, "one" is kept and the second chunk throws. The default -1 never
  // equals a size, so every chunk is kept.
  Streamed stream(AiProxyRequest request, int refuse_at = -1) {
    Streamed out;
    out.status = ai_proxy_stream(request, [&](std::string chunk) {
      if (static_cast<int>(out.messages.size()) == refuse_at) throw std::runtime_error("channel closed");
      out.messages.push_back(std::move(chunk));
    });
    return out;
  }

  static FakeModelServer* server_;
};

FakeModelServer* AiProxyTest::server_ = nullptr;

// With no script, the server's built-in model list comes back unchanged as the body.
TEST_F(AiProxyTest, OneShotReturnsTheBody) {
  auto result = ai_proxy({server().url("/api/tags"), "GET", std::nullopt, std::nullopt});
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(json::parse(result.value())["models"][0]["name"], "llama3.1:8b");
}

struct MethodCase {
  const char* name;
  std::string method;
  std::optional<std::string> body;
  std::string sent_method;
  std::optional<std::string> content_type;
  std::string sent_body;
};

// The method rule: "post" in any letter case is sent as POST with application/json, even without a
// body (sent empty). Every other method, PUT included, is sent as GET with no body and no content
// type. No Expect header is sent in any case.
TEST_F(AiProxyTest, MethodRule) {
  const MethodCase cases[] = {
      {"lower post", "post", R"({"a":1})", "POST", "application/json", R"({"a":1})"},
      {"mixed post", "Post", R"({"b":2})", "POST", "application/json", R"({"b":2})"},
      {"post without body", "POST", std::nullopt, "POST", "application/json", ""},
      {"put becomes get", "PUT", R"({"c":3})", "GET", std::nullopt, ""},
      {"get", "GET", std::nullopt, "GET", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // The reset keeps the log to the single request of this case, so log[0] is that request.
    server().reset();
    server().script(json{{"status", 200}, {"body", "ok"}});
    auto result = ai_proxy({server().url("/echo"), c.method, c.body, std::nullopt});
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
    const json log = server().requests();
    ASSERT_EQ(log.size(), 1u) << c.name;
    const json& seen = log[0];
    EXPECT_EQ(seen["method"], c.sent_method) << c.name;
    EXPECT_EQ(seen["body"], c.sent_body) << c.name;
    if (c.content_type) {
      EXPECT_EQ(seen["headers"].value("content-type", ""), *c.content_type) << c.name;
    } else {
      EXPECT_FALSE(seen["headers"].contains("content-type")) << c.name;
    }
    EXPECT_FALSE(seen["headers"].contains("expect")) << c.name;
  }
}

// A non-2xx status fails the call with "AI provider error: ", the status, a space and the body as
// sent.
TEST_F(AiProxyTest, NonSuccessStatusCarriesTheBody) {
  const std::string not_found = R"({"error":"model \"x\" not found, try pulling it first"})";
  server().script(json{{"status", 404}, {"body", not_found}});
  auto result = ai_proxy({server().url("/api/show"), "POST", "{}", std::nullopt});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "AI provider error: 404 " + not_found);

  // Here the body bytes are declared ISO-8859-1 in Content-Type, and the expected error holds them
  // as UTF-8, so the error body is decoded according to its declared charset.
  server().script(json{{"status", 500},
                       {"bodyBase64", base64("caf\xE9")},
                       {"headers", {{"Content-Type", "text/plain; charset=ISO-8859-1"}}}});
  result = ai_proxy({server().url("/api/tags"), "GET", std::nullopt, std::nullopt});
  EXPECT_EQ(result.error(), "AI provider error: 500 caf\xC3\xA9");
}

// A 302 pointing at a second server is returned as a provider error with its own body; the decoy's
// empty log shows the redirect was not followed, for one-shots and streams alike, and the stream
// delivers no chunk.
TEST_F(AiProxyTest, RedirectIsReportedAndNotFollowed) {
  FakeModelServer decoy;
  const std::string target = decoy.url("/api/tags");
  server().script(json{{"status", 302}, {"location", target}, {"body", "Found"}});
  auto result = ai_proxy({server().url("/redirect"), "GET", std::nullopt, std::nullopt});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "AI provider error: 302 Found");

  server().script(json{{"status", 302}, {"location", target}, {"body", "Found"}});
  auto streamed = stream({server().url("/redirect"), "", "{}", std::nullopt});
  EXPECT_EQ(streamed.status.error(), "AI provider error: 302 Found");
  EXPECT_TRUE(streamed.messages.empty());
  EXPECT_TRUE(decoy.requests().empty());
}

// Every address form below would reach the decoy on 127.0.0.1 if the guard let it through; tests
// never aim a request at any other host.
TEST_F(AiProxyTest, BlockedAddressSendsNothing) {
  // The forms are user info before the host, a trailing-dot host name, an IPv4-mapped IPv6
  // address, a non-http scheme and a missing scheme; each is refused before any connection, by
  // both calls.
  FakeModelServer decoy;
  const std::string port = std::to_string(decoy.port());
  for (const std::string& url :
       {"http://user@127.0.0.1:" + port + "/api/tags", "http://user:pw@localhost:" + port + "/api/tags",
        "http://localhost@127.0.0.1:" + port + "/", "http://localhost.:" + port + "/",
        "http://[::ffff:127.0.0.1]:" + port + "/", "ftp://127.0.0.1:" + port + "/", "127.0.0.1:" + port}) {
    auto result = ai_proxy({url, "GET", std::nullopt, std::nullopt});
    EXPECT_EQ(result.error(), std::string(kBlocked) + url);
    auto streamed = stream({url, "", "{}", std::nullopt});
    EXPECT_EQ(streamed.status.error(), std::string(kBlocked) + url);
    EXPECT_TRUE(streamed.messages.empty());
  }
  EXPECT_TRUE(decoy.requests().empty());
}

// A body of exactly kAiResponseLimit bytes passes whole; substr(0, 100) keeps a failure message
// short if the large body itself comes back.
TEST_F(AiProxyTest, SizeLimitAtTheBoundary) {
  server().script(json{{"bodySize", kAiResponseLimit}, {"fill", "a"}});
  auto result = ai_proxy({server().url("/big"), "GET", std::nullopt, std::nullopt});
  ASSERT_TRUE(result.ok()) << result.error().substr(0, 100);
  EXPECT_EQ(result.value().size(), kAiResponseLimit);

  // One byte over the limit fails; the expected text names 52428800, so it must follow
  // kAiResponseLimit if that changes.
  server().script(json{{"bodySize", kAiResponseLimit + 1}, {"fill", "a"}});
  result = ai_proxy({server().url("/big"), "GET", std::nullopt, std::nullopt});
  EXPECT_EQ(result.error().substr(0, 100), "Response too large (max 52428800 bytes)");
}

// An oversized error body does not fail with "Response too large": it is cut to exactly
// kAiResponseLimit bytes after the 23-character prefix, as the size check below works out.
TEST_F(AiProxyTest, ErrorBodyIsCappedAtTheLimit) {
  server().script(json{{"status", 500}, {"bodySize", kAiResponseLimit + 1000}, {"fill", "e"}});
  auto result = ai_proxy({server().url("/big"), "GET", std::nullopt, std::nullopt});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().substr(0, 30), "AI provider error: 500 eeeeeee");
  EXPECT_EQ(result.error().size(), std::string("AI provider error: 500 ").size() + kAiResponseLimit);
}

// The invalid byte sits right after "hello", at index 5. A one-shot fails with a text naming that
// index, while a stream keeps going with the byte replaced by the replacement-character sequence,
// in a single chunk, and ends ok.
TEST_F(AiProxyTest, InvalidUtf8FailsOneShotAndIsReplacedWhenStreamed) {
  const std::string bytes = "hello\xFFworld";
  server().script(json{{"bodyBase64", base64(bytes)}});
  auto result = ai_proxy({server().url("/bytes"), "GET", std::nullopt, std::nullopt});
  EXPECT_EQ(result.error(), "invalid utf-8 sequence of 1 bytes from index 5");

  server().script(json{{"bodyBase64", base64(bytes)}});
  auto streamed = stream({server().url("/bytes"), "", "{}", std::nullopt});
  ASSERT_TRUE(streamed.status.ok()) << streamed.status.error();
  ASSERT_EQ(streamed.messages.size(), 1u);
  EXPECT_EQ(streamed.messages[0], "hello\xEF\xBF\xBDworld");
}

// An empty prefix accepts any error text, since rfind of "" at 0 returns 0.
struct FailureCase {
  const char* name;
  json step;
  std::uint64_t timeout_ms;
  std::string prefix;  // the error must start with it
  bool connection_failed;
};

// A slow model is told apart from a missing one: a time-out, before or during the answer, names the
// time the request was given and never says "Connection failed".
TEST_F(AiProxyTest, FailuresBeforeAndAfterTheHead) {
  // The stalls use short time-outs (500 and 1500 ms) so that the time-out, not the fault, ends
  // them; the dropped connections use 5000 ms so they fail first.
  const FailureCase cases[] = {
      {"no head before the time-out", {{"fault", "stall-before-head"}}, 500,
       "Timed out after 500 ms waiting for the answer", false},
      {"connection dropped before the head", {{"fault", "close-before-head"}}, 5000, "Connection failed: ", true},
      {"stall after the head", {{"fault", "stall-after-head"}, {"segments", {"par", "tial"}}}, 1500,
       "Timed out after 1500 ms reading the answer", false},
      {"dropped mid-body", {{"fault", "close-mid-body"}, {"segments", {"par", "tial"}}}, 5000, "", false},
  };
  for (const auto& c : cases) {
    server().script(c.step);
    auto result = ai_proxy({server().url("/api/chat"), "POST", "{}", c.timeout_ms});
    ASSERT_FALSE(result.ok()) << c.name;
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(result.error().rfind(c.prefix, 0), 0u) << c.name << ": " << result.error();
    EXPECT_EQ(result.error().find("Connection failed") != std::string::npos, c.connection_failed)
        << c.name << ": " << result.error();

    server().script(c.step);
    auto streamed = stream({server().url("/api/chat"), "", "{}", c.timeout_ms});
    ASSERT_FALSE(streamed.status.ok()) << c.name;
    EXPECT_EQ(streamed.status.error().rfind(c.prefix, 0), 0u) << c.name << ": " << streamed.status.error();
    EXPECT_EQ(streamed.status.error().find("Connection failed") != std::string::npos, c.connection_failed)
        << c.name << ": " << streamed.status.error();
    // Only for failures that come after data: the stream must already have handed over the first
    // segment, "par", before it failed.
    if (!c.connection_failed && c.step.contains("segments")) {
      ASSERT_FALSE(streamed.messages.empty()) << c.name;
      EXPECT_EQ(streamed.messages[0], "par") << c.name;
    }
  }
}

// A refused connection counts as "Connection failed", unlike the time-outs above; the 2000 ms
// time-out bounds the wait if the port is somehow taken.
TEST_F(AiProxyTest, NothingListeningIsAConnectionFailure) {
  const std::string url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/api/tags";
  auto result = ai_proxy({url, "GET", std::nullopt, 2000});
  EXPECT_EQ(result.error().rfind("Connection failed: ", 0), 0u) << result.error();
  auto streamed = stream({url, "", "{}", 2000});
  EXPECT_EQ(streamed.status.error().rfind("Connection failed: ", 0), 0u) << streamed.status.error();
}

// A zero time-out fails with the waiting message and the server log stays empty, so the deadline
// is checked before anything is sent.
TEST_F(AiProxyTest, ZeroTimeoutTimesOutAtOnceAndSendsNothing) {
  auto result = ai_proxy({server().url("/api/tags"), "GET", std::nullopt, 0});
  EXPECT_EQ(result.error(), "Timed out after 0 ms waiting for the answer");
  auto streamed = stream({server().url("/api/chat"), "", "{}", 0});
  EXPECT_EQ(streamed.status.error(), "Timed out after 0 ms waiting for the answer");
  EXPECT_TRUE(server().requests().empty());
}

TEST_F(AiProxyTest, StreamDeliversEveryChunkInOrder) {
  // An Ollama chat stream whose lines the network splits mid-line and mid-character.
  const std::vector<std::string> pieces = {"Caf\xC3\xA9 ", "\xE6\xBC\xA2\xE5\xAD\x97 ", "done"};
  // The first request is a one-shot that returns the whole stream body, giving the exact wire
  // bytes the cut positions are taken from.
  server().script(json{{"path", "/api/chat"}, {"pieces", pieces}, {"chunkDelayMs", 0}});
  auto whole = ai_proxy({server().url("/api/chat"), "POST", R"({"stream":true})", std::nullopt});
  ASSERT_TRUE(whole.ok()) << whole.error();
  const std::string wire = whole.value();
  const std::size_t e_acute = wire.find("\xC3\xA9"), han = wire.find("\xE6\xBC\xA2");
  ASSERT_NE(han, std::string::npos);
  // Cuts fall at byte 10, inside the two-byte character, inside the three-byte character, right
  // after the first newline, and 5 bytes before the end.
  const std::vector<std::size_t> cuts = {10, e_acute + 1, han + 2, wire.find('\n') + 1, wire.size() - 5};

  // The 40 ms delay between the split pieces lets each piece arrive as a separate read.
  server().script(json{{"path", "/api/chat"}, {"pieces", pieces}, {"splitAt", cuts}, {"chunkDelayMs", 40}});
  auto streamed = stream({server().url("/api/chat"), "", R"({"model":"llama3.1:8b","stream":true})", std::nullopt});
  ASSERT_TRUE(streamed.status.ok()) << streamed.status.error();
  std::string joined;
  for (const auto& m : streamed.messages) {
    EXPECT_FALSE(m.empty());
    EXPECT_EQ(m.find("\xEF\xBF\xBD"), std::string::npos) << "replacement character in " << m;
    joined += m;
  }
  EXPECT_EQ(joined, wire);
  // Five cuts give six pieces and six messages, none empty and none holding a replacement
  // character, so a character split across reads is not damaged.
  EXPECT_EQ(streamed.messages.size(), cuts.size() + 1);
  const json log = server().requests();
  // The log holds the one-shot and then the stream; a stream given an empty method is still sent
  // as POST with application/json.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1]["method"], "POST");
  EXPECT_EQ(log[1]["headers"]["content-type"], "application/json");
  EXPECT_EQ(log[1]["body"], R"({"model":"llama3.1:8b","stream":true})");
}

// With a 500 status the streamed segments are gathered into the error text rather than given to
// the callback.
TEST_F(AiProxyTest, StreamErrorStatusSendsNoMessage) {
  server().script(json{{"status", 500}, {"segments", {"{\"error\":", "\"boom\"}"}}});
  auto streamed = stream({server().url("/v1/chat/completions"), "", R"({"stream":true})", std::nullopt});
  EXPECT_EQ(streamed.status.error(), R"(AI provider error: 500 {"error":"boom"})");
  EXPECT_TRUE(streamed.messages.empty());
}

// The callback's exception ends the stream and its message becomes the returned error; only the
// chunk taken before it is kept.
TEST_F(AiProxyTest, ChannelRefusalStopsTheStream) {
  server().script(json{{"segments", {"one", "two", "three", "four"}}, {"chunkDelayMs", 40}});
  auto streamed = stream({server().url("/v1/chat/completions"), "", R"({"stream":true})", std::nullopt}, 1);
  EXPECT_EQ(streamed.status.error(), "channel closed");
  EXPECT_EQ(streamed.messages, std::vector<std::string>{"one"});
}

// With no script, /v1/chat/completions answers with server-sent events, and each message holds
// whole events: the last one is the complete "data: [DONE]" event with its blank line.
TEST_F(AiProxyTest, ServerSentEventsArriveWhole) {
  auto streamed = stream({server().url("/v1/chat/completions"), "", R"({"stream":true})", std::nullopt});
  ASSERT_TRUE(streamed.status.ok()) << streamed.status.error();
  ASSERT_FALSE(streamed.messages.empty());
  EXPECT_EQ(streamed.messages.back(), "data: [DONE]\n\n");
  std::string joined;
  for (const auto& m : streamed.messages) joined += m;
  EXPECT_NE(joined.find(R"("delta":{"content":"Hello )"), std::string::npos) << joined;
}

// All eight sequential requests show the same connection id in the server log, so one kept-alive
// connection is reused.
TEST_F(AiProxyTest, SequentialRequestsReuseOneConnection) {
  for (int i = 0; i < 8; ++i) {
    auto result = ai_proxy({server().url("/api/tags"), "GET", std::nullopt, std::nullopt});
    ASSERT_TRUE(result.ok()) << result.error();
  }
  const json log = server().requests();
  ASSERT_EQ(log.size(), 8u);
  for (const auto& entry : log) EXPECT_EQ(entry["connection"], log[0]["connection"]);
}

// The stream's five chunks come 400 ms apart (about 2 s in all); 150 ms in, a health request must
// finish while the stream's future is still not ready, so it does not queue behind the stream.
TEST_F(AiProxyTest, LongStreamDoesNotHoldUpOtherRequests) {
  server().script(json{{"path", "/api/chat"}, {"segments", {"a", "b", "c", "d", "e"}}, {"chunkDelayMs", 400}});
  auto long_stream = std::async(std::launch::async, [&] {
    return stream({server().url("/api/chat"), "", R"({"stream":true})", std::nullopt});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const auto start = std::chrono::steady_clock::now();
  auto health = ai_proxy({server().url("/api/tags"), "GET", std::nullopt, 5000});
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(health.ok()) << health.error();
  EXPECT_EQ(long_stream.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the health request waited for the stream ("
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms)";
  auto streamed = long_stream.get();
  EXPECT_TRUE(streamed.status.ok()) << streamed.status.error();
  EXPECT_EQ(streamed.messages, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

// Eight requests whose heads are each held back 400 ms run at once and must use eight distinct
// connections; afterwards at most four idle ones may stay open.
TEST_F(AiProxyTest, AtMostFourIdleConnectionsStayOpen) {
  std::vector<std::future<Result<std::string>>> running;
  for (int i = 0; i < 8; ++i) {
    server().script(json{{"path", "/slow"}, {"body", "ok"}, {"headDelayMs", 400}});
  }
  for (int i = 0; i < 8; ++i) {
    running.push_back(std::async(std::launch::async, [&] {
      return ai_proxy({server().url("/slow"), "GET", std::nullopt, std::nullopt});
    }));
  }
  for (auto& r : running) EXPECT_TRUE(r.get().ok());
  std::set<int> connections;
  for (const auto& entry : server().requests()) connections.insert(entry["connection"].get<int>());
  EXPECT_EQ(connections.size(), 8u) << "the requests did not run side by side";
  // Starting at 99 makes the loop run at least once; it polls every 40 ms, 50 times at most (about
  // 2 s), and stops as soon as four or fewer connections are open.
  int open = 99;
  for (int i = 0; i < 50 && open > 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    open = server().stats()["open"].get<int>();
  }
  EXPECT_LE(open, 4);
}

// The fake server answers the requests the provider clients make, in both wire formats.
TEST_F(AiProxyTest, FakeServerSpeaksBothProviders) {
  struct Case {
    const char* name;
    std::string method, path, body;
    std::function<void(const json&)> check;
  };
  const Case cases[] = {
      {"ollama models", "GET", "/api/tags", "",
       [](const json& j) { EXPECT_EQ(j["models"][0]["name"], "llama3.1:8b"); }},
      {"ollama show", "POST", "/api/show", R"({"name":"llama3.1:8b"})",
       [](const json& j) { EXPECT_EQ(j["details"]["parameter_size"], "8.0B"); }},
      {"ollama chat", "POST", "/api/chat", R"({"stream":false})",
       [](const json& j) {
         EXPECT_EQ(j["message"]["content"], "Hello from the fake model.");
         EXPECT_TRUE(j["done"].get<bool>());
       }},
      {"lm studio models", "GET", "/v1/models", "",
       [](const json& j) { EXPECT_EQ(j["data"][0]["id"], "qwen2.5-7b-instruct"); }},
      {"lm studio chat", "POST", "/v1/chat/completions", R"({"stream":false})",
       [](const json& j) { EXPECT_EQ(j["choices"][0]["message"]["content"], "Hello from the fake model."); }},
  };
  // Each built-in endpoint of both formats must answer a one-shot with parseable JSON;
  // SCOPED_TRACE names the case in any failed check.
  for (const auto& c : cases) {
    auto result = ai_proxy({server().url(c.path), c.method, c.body, std::nullopt});
    ASSERT_TRUE(result.ok()) << c.name << ": " << result.error();
    SCOPED_TRACE(c.name);
    c.check(json::parse(result.value()));
  }

  // An Ollama stream arrives as one newline-terminated JSON line per message; the contents join
  // into the full reply, and the line with done true must be the last message, which the address
  // comparison checks.
  auto ollama = stream({server().url("/api/chat"), "", R"({"stream":true})", std::nullopt});
  ASSERT_TRUE(ollama.status.ok()) << ollama.status.error();
  std::string text;
  for (const auto& m : ollama.messages) {
    ASSERT_EQ(m.back(), '\n');
    const json line = json::parse(m);
    text += line["message"]["content"].get<std::string>();
    if (line["done"].get<bool>()) {
      EXPECT_EQ(&m, &ollama.messages.back());
    }
  }
  EXPECT_EQ(text, "Hello from the fake model.");
}

// Records what reaches the page through the host's outlet.
class RecordingOutlet : public bridge::Outlet {
 public:
  void emit(std::string_view, const nlohmann::json&) override {}
  // Throws once seq reaches refuse_from, as a page that has gone away would; 0 means never refuse.
  // Messages taken before that are kept with their channel and sequence number.
  void send(std::string_view channel, const nlohmann::json& message, std::uint64_t seq) override {
    if (refuse_from != 0 && seq >= refuse_from) throw std::runtime_error("channel is gone");
    sent.push_back({std::string(channel), message, seq});
  }
  struct Sent {
    std::string channel;
    json message;
    std::uint64_t seq;
  };
  std::vector<Sent> sent;
  std::uint64_t refuse_from = 0;
};

// The callback the command table makes of a channel argument.
std::function<void(std::string)> to_sink(bridge::Channel channel) {
  // The channel is captured by value, so the callback keeps its own copy for as long as the stream
  // runs.
  return [channel](std::string text) mutable { channel.send(std::move(text)); };
}

// Three pieces reach channel "7" as four sends numbered 1 to 4 from the shared counter. Each
// message is a JSON string holding one Ollama line, and their contents join to the full text.
TEST_F(AiProxyTest, StreamCommandSendsEachChunkOnTheChannel) {
  RecordingOutlet outlet;
  auto counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  server().script(json{{"path", "/api/chat"}, {"pieces", {"Once ", "upon ", "a time"}}});
  Status status = ai_proxy_stream_command(server().url("/api/chat"), R"({"stream":true})", std::nullopt,
                                          to_sink(bridge::Channel(outlet, "7", counter)));
  ASSERT_TRUE(status.ok()) << status.error();
  std::string text;
  for (std::size_t i = 0; i < outlet.sent.size(); ++i) {
    EXPECT_EQ(outlet.sent[i].channel, "7");
    EXPECT_EQ(outlet.sent[i].seq, i + 1);
    ASSERT_TRUE(outlet.sent[i].message.is_string());
    text += json::parse(outlet.sent[i].message.get<std::string>())["message"]["content"].get<std::string>();
  }
  EXPECT_EQ(outlet.sent.size(), 4u);
  EXPECT_EQ(text, "Once upon a time");

  // With a refusing outlet, the outlet's exception ends the command and its message comes back as
  // the command's error.
  RecordingOutlet refusing;
  refusing.refuse_from = 2;
  status = ai_proxy_stream_command(server().url("/api/chat"), R"({"stream":true})", std::nullopt,
                                   to_sink(bridge::Channel(refusing, "8", counter)));
  EXPECT_EQ(status.error(), "channel is gone");
}

// The command's arguments are URL, method, body and time-out; a lower-case "post" still sends the
// body exactly as given.
TEST_F(AiProxyTest, OneShotCommandTakesTheArgumentsInOrder) {
  auto result = ai_proxy_command(server().url("/api/chat"), "post", std::string(R"({"stream":false})"), 5000);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(json::parse(result.value())["message"]["content"], "Hello from the fake model.");
  EXPECT_EQ(server().requests()[0]["body"], R"({"stream":false})");
}

}  // namespace
}  // namespace tallowind::commands
