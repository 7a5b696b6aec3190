/*
 * Fuzz entry points that each take raw bytes, run one part of the program on them and abort when a
 * checked property fails. call_body sends the bytes as a command call through the bridge core. It
 * runs against a harness built on first use, made of an inline runtime, a discarding outlet and a
 * database seeded with a few rows. The other entries drive standalone functions: the URL parser
 * and loopback guard, the UTF-8 repair and splitting helpers, the RTF converter and the Scrivener
 * project reader. Every failure goes through broken, so the fuzzer sees it as a crash.
 */
#include "fuzz_entries.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_config.h"
#include "app/app_state.h"
#include "bridge/command_decls.h"
#include "bridge/core.h"
#include "commands/ollama_commands.h"
#include "common/json_text.h"
#include "common/text.h"
#include "common/utf8.h"
#include "db/database.h"
#include "db/statement.h"
#include "net/web_url.h"
#include "transfer/rtf_text.h"
#include "transfer/scrivener_reader.h"

namespace tallowind::fuzz {

namespace {

// Longest error text a call may answer with: the bridge quotes at most a short prefix of a value.
constexpr std::size_t kMaxErrorBytes = 2048;

// Aborts rather than throwing, so no caller can swallow a failure. The %.*s precision caps the
// printed detail at 400 bytes and bounds the read, since a string_view need not end in a null
// byte.
[[noreturn]] void broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz invariant broken: %s: %.*s\n", what, static_cast<int>(std::min<std::size_t>(detail.size(), 400)),
               detail.data());
  std::abort();
}

bool valid_utf8(std::string_view text) { return !utf8_error(text).has_value(); }

// Runs every piece of work at once on the calling thread, so a call is answered before call()
// returns.
class InlineRuntime : public bridge::Runtime {
 public:
  // Running work inline means the reply callback fires before call() returns, which lets call_body
  // count answers right after the call.
  void run_on_main(std::function<void()> work) override { work(); }
  void run_on_worker(std::function<void()> work) override { work(); }
};

class NullOutlet : public bridge::Outlet {
 public:
  // Events and pushed messages are dropped; only the reply handed to call's callback is checked.
  void emit(std::string_view, const nlohmann::json&) override {}
  void send(std::string_view, const nlohmann::json&, std::uint64_t) override {}
};

// One migrated database for the whole run, in a temporary folder removed at exit.
struct Harness {
  Harness() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable buffer, and
    // afterwards it holds the created folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "tallowind-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) broken("temporary folder", pattern);
    folder = pattern;
    state = std::make_unique<app::AppState>(app::AppState{app::app_config(), folder});
    auto opened = db::open_database(folder);
    if (!opened) broken("database", opened.error());
    db = std::make_unique<db::DbState>(std::move(opened).value());
    // state holds only a raw pointer to the DbState owned here, so the harness must keep db alive
    // as long as core and state use it.
    state->db = db.get();
    core = std::make_unique<bridge::Core>(*state, runtime, outlet);
    // A little data for the ids a fuzzer may hit upon.
    auto seeded = db->with_connection([](sqlite3* c) {
      return db::exec(c,
                      "INSERT INTO projects (id, title, series_id) VALUES ('p1', 'One', 's'), ('p2', 'Two', 's'), "
                      "('p3', 'Three', NULL);"
                      "INSERT INTO characters (id, project_id, payload, series_id) VALUES ('c1', 'p1', '{}', 's'), "
                      "('c3', 'p3', '{}', NULL);"
                      "INSERT INTO chapters (id, project_id, title) VALUES ('h1', 'p1', 'A'), ('h3', 'p3', 'B');");
    });
    if (!seeded) broken("seed", seeded.error());
  }
  // core is released before db, the database is closed before its folder is deleted, and the error
  // code keeps a failed removal from throwing at exit.
  ~Harness() {
    core.reset();
    db.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::filesystem::path folder;
  InlineRuntime runtime;
  NullOutlet outlet;
  std::unique_ptr<app::AppState> state;
  std::unique_ptr<db::DbState> db;
  std::unique_ptr<bridge::Core> core;
};

Harness& harness() {
  // The function-local static is built on the first call and torn down at program exit.
  static Harness h;
  return h;
}

bool reaches_network(std::string_view name) { return name.find("proxy") != std::string_view::npos; }

// Writes a file wherever its argument names (the move export): not for random paths.
bool writes_anywhere(std::string_view name) { return name == "export_move_file"; }

}  // namespace

void call_body(std::string_view data) {
  if (data.empty()) return;
  const auto& decls = bridge::kCommandDecls;
  // The first byte modulo the table size picks the command. For example, with 40 entries the byte
  // 42 picks index 2. Bytes that land on a skipped command do nothing.
  const std::string_view name = decls[static_cast<unsigned char>(data[0]) % decls.size()].name;
  if (reaches_network(name) || writes_anywhere(name)) return;
  Harness& h = harness();
  int answers = 0;
  bridge::Reply reply;
  h.core->call(std::string(name), std::string(data.substr(1)), false, [&](bridge::Reply r) {
    ++answers;
    reply = std::move(r);
  });
  // Zero answers means the reply was lost or deferred; two or more means the callback ran more
  // than once.
  if (answers != 1) broken("answers", std::to_string(answers));
  // Only error and json replies are checked; any other kind passes unchecked.
  if (reply.kind == bridge::Reply::Kind::error) {
    if (!valid_utf8(reply.body)) broken("error text not UTF-8", reply.body);
    if (reply.body.size() > kMaxErrorBytes) broken("error text too long", reply.body);
  } else if (reply.kind == bridge::Reply::Kind::json) {
    if (!valid_utf8(reply.body)) broken("answer not UTF-8", reply.body);
  }
}

void url_guard(std::string_view data) {
  const auto parsed = net::parse_web_url(data);
  if (parsed) {
    // Serialising and parsing again gives the same address.
    const auto again = net::parse_web_url(parsed->href());
    if (!again) broken("href does not re-parse", parsed->href());
    if (again->href() != parsed->href()) broken("href not stable", parsed->href() + " -> " + again->href());
  }
  const auto allowed = commands::ensure_localhost_url(data);
  if (!allowed) {
    if (!valid_utf8(allowed.error())) broken("refusal not UTF-8", allowed.error());
    if (allowed.error().size() > kMaxErrorBytes) broken("refusal too long", allowed.error());
    return;
  }
  const std::string& host = allowed.value().host;
  // The host is compared as exact text, with IPv6 loopback in its bracketed form.
  if (host != "localhost" && host != "127.0.0.1" && host != "[::1]") broken("host let through", host);
  if (!allowed.value().username.empty() || !allowed.value().password.empty()) broken("user info let through", data);
  // The rebuilt request address is parsed again to catch a serialisation that reads back as a
  // different host.
  const auto sent = net::parse_web_url(allowed.value().request_url());
  if (!sent || sent->host != host) broken("request address reads another host", allowed.value().request_url());
}

void utf8_text(std::string_view data) {
  const std::string valid = to_valid_utf8(data);
  if (!valid_utf8(valid)) broken("to_valid_utf8", valid);
  if (to_valid_utf8(valid) != valid) broken("to_valid_utf8 not idempotent", valid);
  if (!utf8_error(data) && valid != data) broken("valid text changed", data);
  // Small limits such as 1 and 7 can cut through a multibyte character, so each prefix must drop
  // the partial bytes.
  for (std::size_t max : {0u, 1u, 7u, 100u}) {
    const std::string prefix = text_prefix(data, max);
    if (!valid_utf8(prefix)) broken("text_prefix", prefix);
  }
  if (!valid_utf8(trim_unicode_whitespace(valid))) broken("trim", valid);
  if (!valid_utf8(windows1252_to_utf8(data))) broken("windows1252_to_utf8", data);
  // These results are discarded; only a crash or abort inside them counts.
  static_cast<void>(percent_decode(data));
  static_cast<void>(json_nested_deeper_than(data, 8));
  // Any split of the bytes into pieces gives valid text.
  Utf8Seam seam;
  std::string joined;
  // The piece size comes from the first byte and ranges from 1 to 5. For example, byte 7 gives 1 +
  // 7 % 5 = 3, so the input is fed in 3-byte pieces. Empty input skips the loop.
  const std::size_t step = data.empty() ? 1 : 1 + static_cast<unsigned char>(data[0]) % 5;
  for (std::size_t i = 0; i < data.size(); i += step) joined += seam.feed(data.substr(i, step));
  // finish must settle any incomplete sequence still held from the last piece.
  joined += seam.finish();
  if (!valid_utf8(joined)) broken("Utf8Seam", joined);
  if (!utf8_error(data) && joined != data) broken("Utf8Seam changed valid text", data);
}

void rtf_text(std::string_view data) {
  const std::string text = transfer::rtf_bytes_to_text(data);
  if (!valid_utf8(text)) broken("rtf text is not UTF-8", text);
  // A run of three newlines would be two blank lines in a row.
  if (text.find("\n\n\n") != std::string::npos) broken("rtf text keeps a run of blank lines", text);
  if (text != trim_unicode_whitespace(text)) broken("rtf text is not trimmed", text);
}

void scrivx_reader(std::string_view data) {
  if (!valid_utf8(data)) return;  // the reader refuses such a file before walking it
  const transfer::ScrivenerDocuments docs{
      [](const std::string& id) -> std::optional<std::string> {
        if (id.empty()) return std::nullopt;
        return "Role in Story: " + id + "\n34 \u2022 Harbour";
      },
      [](const std::string&) -> std::optional<std::string> { return std::nullopt; }};
  const auto result = transfer::walk_scrivx(data, "Book", docs);
  if (result) {
    const std::string json = transfer::to_json(result.value()).dump();
    if (!valid_utf8(json)) broken("project is not UTF-8", json);
  } else if (!valid_utf8(result.error())) {
    broken("error text is not UTF-8", result.error());
  }
}

}  // namespace tallowind::fuzz
