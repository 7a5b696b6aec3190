// The bridge's generic command steps through test-only tables: injected values, every argument
// kind with its refusals, the order in which the first failure is chosen, result writing, threads.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <thread>

#include "bridge/command.h"
#include "db/database.h"
#include "db/statement.h"
#include "models/quick_idea.h"
#include "storage_fixtures.h"
#include "test_core.h"

namespace tallowind::bridge {
namespace {

using testing::call_once;
using testing::RecordingOutlet;

// A record as a body returns it, written the way every record of the core is.
struct Out {
  std::string id;
  std::optional<std::string> note;
  std::optional<float> weight;
  nlohmann::json data;
};
// Keys come out in insertion order because the result is an ordered_json, so the answer lists id,
// note, weight, data. An empty optional becomes an explicit null rather than a missing key. The
// data member is a plain json, whose object keys come out sorted, which is why
// record_in_declared_order expects {"a":[2],"z":1} from {"z":1,"a":[2]}.
nlohmann::ordered_json to_json(const Out& o) {
  nlohmann::ordered_json j;
  j["id"] = o.id;
  j["note"] = o.note ? nlohmann::ordered_json(*o.note) : nullptr;
  // The expected answers show f32_json writing 0.7f as 0.7 and 1.0f as 1.0.
  j["weight"] = o.weight ? f32_json(*o.weight) : nullptr;
  j["data"] = o.data;
  return j;
}

// Gives the calling thread's id as text, so a body can report where it ran and the test can
// compare that with its own thread.
std::string thread_text() {
  std::ostringstream id;
  id << std::this_thread::get_id();
  return id.str();
}

// Each of these bodies echoes what it received as text, so a case's answer shows exactly how the
// binding read the argument.
Result<std::string> t_text(const std::string& v) { return v; }
// An empty string yields "given:" while an absent or null key yields "not given", which lets the
// cases tell the two apart.
Result<std::string> t_opt_text(const std::optional<std::string>& v) { return v ? "given:" + *v : "not given"; }
Result<std::string> t_i32(std::int32_t v) { return std::to_string(v); }
Result<std::string> t_opt_u64(std::optional<std::uint64_t> v) { return v ? std::to_string(*v) : "not given"; }
Result<std::string> t_bool(bool v) { return std::string(v ? "true" : "false"); }
Result<std::vector<std::string>> t_list(std::vector<std::string> v) { return v; }
Result<std::string> t_opt_list(std::optional<std::vector<std::string>> v) {
  return v ? nlohmann::json(*v).dump() : "not given";
}
Result<std::string> t_json(const nlohmann::json& v) { return v.dump(); }
// Sends one message on the channel; ChannelArgumentReachesThePage checks that exactly one reaches
// the outlet.
Status t_channel(Channel c) {
  c.send("chunk");
  return {};
}
// Writes "-" for each unset optional field. The array form fills fields by position, so
// ["p","c",null] gives "p|c|-". In the object case the body's project_id key still leaves that
// field unset, giving "-|c|-".
Result<std::string> t_record(const models::CreateQuickIdea& r) {
  return (r.project_id ? *r.project_id : "-") + "|" + r.content + "|" + (r.idea_type ? *r.idea_type : "-");
}
// Answers "ran" only once all three arguments have been read, so the Steps cases on t_order show
// which argument is refused first.
Result<std::string> t_order(std::string, std::optional<std::string>, std::int32_t) { return std::string("ran"); }
// Takes the injected database state ahead of its argument; with none registered the call is
// refused even for an empty body, before id is looked at.
Result<std::string> t_db(db::DbState&, std::string) { return std::string("ran"); }
Result<std::string> t_app(app::AppState& app) { return std::string(app.config.version); }
// The thrown exception's message becomes the error reply, as throwing_body expects "disk full".
Result<std::string> t_throws(std::string) { throw std::runtime_error("disk full"); }
// Bound under two names, once sync and once async, so the thread test compares where each mode
// runs the same body.
Result<std::string> t_thread() { return thread_text(); }
// The message holds a newline, quotes and a backslash, and body_error_unchanged expects the reply
// body to carry it byte for byte, not JSON-escaped.
Result<std::string> t_fails() { return fail("Query returned no rows\n\"quoted\" \\ back"); }
// The length 3 is passed explicitly because the literal starts with a NUL byte, and building from
// the pointer alone would stop there and give an empty string.
Result<Bytes> t_bytes() { return Bytes{std::string("\0\1\xff", 3)}; }
// An empty Status answers with the JSON text null.
Status t_null() { return {}; }
Result<Out> t_one() { return Out{"a", std::nullopt, 0.7f, nlohmann::json::parse(R"({"z":1,"a":[2]})")}; }
// The data member given as {} is a default-constructed json, which is null, so both records write
// "data":null.
Result<std::vector<Out>> t_many() { return std::vector<Out>{{"a", "n", std::nullopt, nullptr}, {"b", {}, 1.0f, {}}}; }
// An empty optional answers null; a present one is written as the record itself.
Result<std::optional<Out>> t_maybe(bool has) {
  if (!has) return std::optional<Out>();
  return std::optional<Out>(Out{"x", {}, {}, {}});
}
// Runs `sql` on the connection the binding lends; "throw" writes inside a transaction, then throws.
Result<std::string> t_conn(sqlite3* c, std::string sql) {
  // The "throw" branch begins a transaction and inserts a row, then throws with the transaction
  // still open, so the test can see whether the row survives.
  if (sql == "throw") {
    (void)db::exec(c, "BEGIN; INSERT INTO t VALUES (1)");
    throw std::runtime_error("disk full");
  }
  // A database error becomes the failure text as it is, for example "no such column: nope".
  if (auto st = db::exec(c, sql); !st) return fail(st.error());
  return std::string("ran");
}
// Each call of the sink becomes one channel message, so this body produces two messages, "one"
// then "two".
Status t_sink(ChannelSink send) {
  send("one");
  send("two");
  return {};
}
// The literal is split so that b is not read as another hex digit of the \xff escape; the expected
// reply has the stray 0xff byte replaced, giving "a", U+FFFD, "b".
Result<std::string> t_bad_utf8() {
  return std::string(
      "a\xff"
      "b");
}

using namespace decl;
// Declarations for the test commands: name, mode, injected states, arguments in reading order, and
// result kind. Names must match kTable, because command<> finds its declaration in kDecls by name;
// t_sync_thread and t_async_thread differ only in mode.
constexpr std::array kDecls = std::to_array<CommandDecl>({
    {"t_text", sync, {}, {text("v")}, decl::text()},
    {"t_opt_text", sync, {}, {opt_text("v")}, decl::text()},
    {"t_i32", sync, {}, {i32("v")}, decl::text()},
    {"t_opt_u64", sync, {}, {opt_u64("v")}, decl::text()},
    {"t_bool", sync, {}, {boolean("v")}, decl::text()},
    {"t_list", sync, {}, {decl::text_list("v")}, decl::text_list()},
    {"t_opt_list", sync, {}, {opt_text_list("v")}, decl::text()},
    {"t_json", sync, {}, {json("v")}, decl::text()},
    {"t_channel", async, {}, {channel("onChunk")}, null()},
    {"t_record", sync, {}, {record("input", "CreateQuickIdea")}, decl::text()},
    {"t_order", sync, {}, {text("id"), opt_text("newParentId"), i32("sortOrder")}, decl::text()},
    {"t_db", sync, {db}, {text("id")}, decl::text()},
    {"t_app", sync, {app}, {}, decl::text()},
    {"t_throws", sync, {}, {text("id")}, decl::text()},
    {"t_sync_thread", sync, {}, {}, decl::text()},
    {"t_async_thread", async, {}, {}, decl::text()},
    {"t_fails", sync, {}, {}, decl::text()},
    {"t_bytes", async, {}, {}, bytes()},
    {"t_null", sync, {}, {}, null()},
    {"t_one", sync, {}, {}, one("Out")},
    {"t_many", sync, {}, {}, list("Out")},
    {"t_maybe", sync, {}, {boolean("has")}, maybe("Out")},
    {"t_bad_utf8", sync, {}, {}, decl::text()},
    {"t_conn", sync, {db}, {text("sql")}, decl::text()},
    {"t_sink", async, {}, {channel("onChunk")}, null()},
});

// Binds each body to the declaration of the same name; the mismatch test checks the same pairings
// by signature.
constexpr std::array kTable{
    command<"t_text", &t_text, kDecls>(),
    command<"t_opt_text", &t_opt_text, kDecls>(),
    command<"t_i32", &t_i32, kDecls>(),
    command<"t_opt_u64", &t_opt_u64, kDecls>(),
    command<"t_bool", &t_bool, kDecls>(),
    command<"t_list", &t_list, kDecls>(),
    command<"t_opt_list", &t_opt_list, kDecls>(),
    command<"t_json", &t_json, kDecls>(),
    command<"t_channel", &t_channel, kDecls>(),
    command<"t_record", &t_record, kDecls>(),
    command<"t_order", &t_order, kDecls>(),
    command<"t_db", &t_db, kDecls>(),
    command<"t_app", &t_app, kDecls>(),
    command<"t_throws", &t_throws, kDecls>(),
    command<"t_sync_thread", &t_thread, kDecls>(),
    command<"t_async_thread", &t_thread, kDecls>(),
    command<"t_fails", &t_fails, kDecls>(),
    command<"t_bytes", &t_bytes, kDecls>(),
    command<"t_null", &t_null, kDecls>(),
    command<"t_one", &t_one, kDecls>(),
    command<"t_many", &t_many, kDecls>(),
    command<"t_maybe", &t_maybe, kDecls>(),
    command<"t_bad_utf8", &t_bad_utf8, kDecls>(),
    command<"t_conn", &t_conn, kDecls>(),
    command<"t_sink", &t_sink, kDecls>(),
};

class CommandTest : public ::testing::Test {
 protected:
  // With raw set, the body goes as a bytes payload instead of JSON, as the byte-body tests use.
  Reply call(const std::string& name, const std::string& body, bool raw = false) {
    return call_once(core, runtime, name, body, raw);
  }
  // No database is registered here, so db-injected commands are refused. Members are built in
  // declaration order, and core comes last because it is built from state, runtime and outlet.
  app::AppState state{app::app_config(), fail("unknown path")};
  platform::ThreadRuntime runtime{2};
  RecordingOutlet outlet;
  Core core{state, runtime, outlet, kTable};
};

// The name is also the generated test name, so it must stay a valid identifier of letters, digits
// and underscores.
struct Case {
  const char* name;
  const char* command;
  const char* body;
  bool ok;  // resolved (true) or rejected (false)
  // The exact reply body: the JSON text of the result when ok, otherwise the error message.
  const char* answer;
};
// Lets gtest print a failing parameter by its name alone.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Answers : public CommandTest, public ::testing::WithParamInterface<Case> {};

// Each case is one call, and both the reply kind and the body are compared exactly.
TEST_P(Answers, ReadArgumentsThenAnswerOnce) {
  const Case& c = GetParam();
  const Reply reply = call(c.command, c.body);
  EXPECT_EQ(reply.kind, c.ok ? Reply::Kind::json : Reply::Kind::error);
  EXPECT_EQ(reply.body, c.answer);
}

// Built by literal concatenation, so cmd and key must be string literals; MISSING("t_text", "v")
// becomes "invalid args `v` for command `t_text`: command t_text missing required key v".
#define MISSING(cmd, key) "invalid args `" key "` for command `" cmd "`: command " cmd " missing required key " key
// The same prefix, followed by the reader's detail for a key that is present but unusable.
#define WRONG(cmd, key, detail) "invalid args `" key "` for command `" cmd "`: " detail

// Every argument kind: accepted, absent, null, of the wrong kind, out of range.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Answers,
    ::testing::Values(
        Case{"text", "t_text", R"({"v":"a b"})", true, R"("a b")"},
        Case{"text_empty", "t_text", R"({"v":""})", true, R"("")"},
        Case{"text_absent", "t_text", R"({})", false, MISSING("t_text", "v")},
        Case{"text_null", "t_text", R"({"v":null})", false,
             WRONG("t_text", "v", "invalid type: null, expected a string")},
        Case{"text_number", "t_text", R"({"v":5})", false,
             WRONG("t_text", "v", "invalid type: integer `5`, expected a string")},
        Case{"text_wrong_case_key", "t_text", R"({"V":"a"})", false, MISSING("t_text", "v")},
        Case{"opt_text", "t_opt_text", R"({"v":""})", true, R"("given:")"},
        Case{"opt_text_absent", "t_opt_text", R"({})", true, R"("not given")"},
        Case{"opt_text_null", "t_opt_text", R"({"v":null})", true, R"("not given")"},
        Case{"opt_text_number", "t_opt_text", R"({"v":7})", false,
             WRONG("t_opt_text", "v", "invalid type: integer `7`, expected a string")},
        Case{"i32_min", "t_i32", R"({"v":-2147483648})", true, R"("-2147483648")"},
        Case{"i32_max", "t_i32", R"({"v":2147483647})", true, R"("2147483647")"},
        Case{"i32_above", "t_i32", R"({"v":2147483648})", false,
             WRONG("t_i32", "v", "invalid value: integer `2147483648`, expected i32")},
        Case{"i32_below", "t_i32", R"({"v":-2147483649})", false,
             WRONG("t_i32", "v", "invalid value: integer `-2147483649`, expected i32")},
        Case{"i32_whole_float", "t_i32", R"({"v":2.0})", false,
             WRONG("t_i32", "v", "invalid type: floating point `2.0`, expected i32")},
        Case{"i32_fraction", "t_i32", R"({"v":2.5})", false,
             WRONG("t_i32", "v", "invalid type: floating point `2.5`, expected i32")},
        Case{"i32_string", "t_i32", R"({"v":"2"})", false,
             WRONG("t_i32", "v", "invalid type: string \"2\", expected i32")},
        Case{"i32_null", "t_i32", R"({"v":null})", false, WRONG("t_i32", "v", "invalid type: null, expected i32")},
        Case{"i32_absent", "t_i32", R"({})", false, MISSING("t_i32", "v")},
        Case{"u64_max", "t_opt_u64", R"({"v":18446744073709551615})", true, R"("18446744073709551615")"},
        Case{"u64_absent", "t_opt_u64", R"({})", true, R"("not given")"},
        Case{"u64_null", "t_opt_u64", R"({"v":null})", true, R"("not given")"},
        Case{"u64_negative", "t_opt_u64", R"({"v":-1})", false,
             WRONG("t_opt_u64", "v", "invalid value: integer `-1`, expected u64")},
        Case{"u64_float", "t_opt_u64", R"({"v":1.5})", false,
             WRONG("t_opt_u64", "v", "invalid type: floating point `1.5`, expected u64")},
        Case{"bool", "t_bool", R"({"v":true})", true, R"("true")"},
        Case{"bool_number", "t_bool", R"({"v":1})", false,
             WRONG("t_bool", "v", "invalid type: integer `1`, expected a boolean")},
        Case{"bool_null", "t_bool", R"({"v":null})", false,
             WRONG("t_bool", "v", "invalid type: null, expected a boolean")},
        Case{"bool_absent", "t_bool", R"({})", false, MISSING("t_bool", "v")},
        Case{"list", "t_list", R"({"v":["b","a"]})", true, R"(["b","a"])"},
        Case{"list_empty", "t_list", R"({"v":[]})", true, R"([])"},
        Case{"list_string", "t_list", R"({"v":"a"})", false,
             WRONG("t_list", "v", "invalid type: string \"a\", expected a sequence")},
        Case{"list_element", "t_list", R"({"v":["a",1]})", false,
             WRONG("t_list", "v", "invalid type: integer `1`, expected a string")},
        Case{"list_null", "t_list", R"({"v":null})", false,
             WRONG("t_list", "v", "invalid type: null, expected a sequence")},
        Case{"list_absent", "t_list", R"({})", false, MISSING("t_list", "v")},
        Case{"opt_list_absent", "t_opt_list", R"({})", true, R"("not given")"},
        Case{"opt_list_null", "t_opt_list", R"({"v":null})", true, R"("not given")"},
        Case{"opt_list_map", "t_opt_list", R"({"v":{}})", false,
             WRONG("t_opt_list", "v", "invalid type: map, expected a sequence")},
        Case{"json_null", "t_json", R"({"v":null})", true, R"("null")"},
        Case{"json_array", "t_json", R"({"v":[1,{"b":2}]})", true, R"("[1,{\"b\":2}]")"},
        Case{"json_absent", "t_json", R"({})", false, MISSING("t_json", "v")},
        Case{"channel_number", "t_channel", R"({"onChunk":3})", false,
             WRONG("t_channel", "onChunk", "invalid type: integer `3`, expected a string")},
        Case{"channel_null", "t_channel", R"({"onChunk":null})", false,
             WRONG("t_channel", "onChunk", "invalid type: null, expected a string")},
        Case{"channel_absent", "t_channel", R"({})", false, MISSING("t_channel", "onChunk")},
        Case{"channel_not_a_reference", "t_channel", R"({"onChunk":"abc"})", false,
             "invalid channel reference `abc`, expected `__CHANNEL__:<id>` with an id of letters, digits, '-' and '_'"},
        Case{"record_object", "t_record", R"({"input":{"content":"c","project_id":"ignored"}})", true, R"("-|c|-")"},
        Case{"record_array", "t_record", R"({"input":["p","c",null]})", true, R"("p|c|-")"},
        Case{"record_null", "t_record", R"({"input":null})", false,
             WRONG("t_record", "input", "invalid type: null, expected struct CreateQuickIdea")},
        Case{"record_missing_field", "t_record", R"({"input":{}})", false,
             WRONG("t_record", "input", "missing field `content`")},
        Case{"record_absent", "t_record", R"({})", false, MISSING("t_record", "input")}),
    [](const auto& info) { return std::string(info.param.name); });

// Payloads, injected values and the order in which the first failing argument is chosen.
INSTANTIATE_TEST_SUITE_P(
    Steps, Answers,
    ::testing::Values(
        Case{"extra_keys_ignored", "t_text", R"({"v":"a","other":[1,2],"x":null})", true, R"("a")"},
        Case{"payload_not_object", "t_text", R"([1,2])", false, MISSING("t_text", "v")},
        Case{"payload_string_optional", "t_opt_text", R"("v")", true, R"("not given")"},
        Case{"first_in_order_wins", "t_order", R"({"sortOrder":2.5,"newParentId":7})", false, MISSING("t_order", "id")},
        Case{"second_in_order", "t_order", R"({"id":"a","sortOrder":2.5,"newParentId":7})", false,
             WRONG("t_order", "newParentId", "invalid type: integer `7`, expected a string")},
        Case{"third_in_order", "t_order", R"({"id":"a","sortOrder":2.5})", false,
             WRONG("t_order", "sortOrder", "invalid type: floating point `2.5`, expected i32")},
        Case{"all_read", "t_order", R"({"id":"a","sortOrder":-2147483648})", true, R"("ran")"},
        Case{"db_unregistered_before_args", "t_db", R"({})", false, "state `db` is not registered for command `t_db`"},
        Case{"app_injected", "t_app", R"({})", true, R"("1.4.30")"},
        Case{"throwing_body", "t_throws", R"({"id":"a"})", false, "disk full"},
        Case{"body_error_unchanged", "t_fails", R"({})", false, "Query returned no rows\n\"quoted\" \\ back"},
        Case{"no_value", "t_null", R"({})", true, "null"},
        Case{"record_in_declared_order", "t_one", R"({})", true,
             R"({"id":"a","note":null,"weight":0.7,"data":{"a":[2],"z":1}})"},
        Case{"records_every_field_present", "t_many", R"({})", true,
             R"([{"id":"a","note":"n","weight":null,"data":null},{"id":"b","note":null,"weight":1.0,"data":null}])"},
        Case{"optional_record_absent", "t_maybe", R"({"has":false})", true, "null"},
        Case{"optional_record_present", "t_maybe", R"({"has":true})", true,
             R"({"id":"x","note":null,"weight":null,"data":null})"},
        Case{"invalid_utf8_replaced", "t_bad_utf8", R"({})", true,
             "\"a\xEF\xBF\xBD"
             "b\""}),
    [](const auto& info) { return std::string(info.param.name); });

// With a bytes payload even an optional argument fails, because no key can be read from it.
TEST_F(CommandTest, ByteBodyFailsEveryArgumentButNotACommandWithout) {
  Reply reply = call("t_opt_text", "\x01\x02", true);
  EXPECT_EQ(reply.body, WRONG("t_opt_text", "v",
                              "command t_opt_text expected a value for key v but the IPC call used a bytes payload"));
}

// A command that declares no arguments never reads the body, so raw bytes still reach it and it
// answers null.
TEST_F(CommandTest, CommandWithoutArgumentsTakesAnyBody) { EXPECT_EQ(call("t_null", "\x01\x02", true).body, "null"); }

// Only the prefix is pinned: rfind at position 0 returns 0 only when the body starts with it,
// which leaves the parser's own detail open.
TEST_F(CommandTest, BodyThatIsNotJsonFailsTheFirstArgument) {
  const Reply reply = call("t_text", "{oops");
  EXPECT_EQ(reply.kind, Reply::Kind::error);
  EXPECT_EQ(reply.body.rfind("invalid args `v` for command `t_text`: ", 0), 0u) << reply.body;
}

// The reply has kind bytes, and the body keeps its NUL and 0xff bytes unchanged.
TEST_F(CommandTest, BytesAnswerUnchanged) {
  const Reply reply = call("t_bytes", "{}");
  EXPECT_EQ(reply.kind, Reply::Kind::bytes);
  EXPECT_EQ(reply.body, std::string("\0\1\xff", 3));
}

// "__CHANNEL__:c1" names channel c1; the single send in t_channel reaches the outlet under that
// id, and the reply counts it.
TEST_F(CommandTest, ChannelArgumentReachesThePage) {
  const Reply reply = call("t_channel", R"({"onChunk":"__CHANNEL__:c1"})");
  EXPECT_EQ(reply.body, "null");
  EXPECT_EQ(reply.channel_messages, 1u);
  ASSERT_EQ(outlet.messages.size(), 1u);
  EXPECT_EQ(outlet.messages[0].id, "c1");
}

// Calls core.call directly with a callback, and the promise makes the test thread wait for each
// reply in turn. Reply bodies are JSON strings, hence the quotes added for the last comparison.
TEST_F(CommandTest, SynchronousOnTheMainExecutorAsynchronousOnAWorker) {
  auto ask = [&](const char* name) {
    std::promise<Reply> done;
    auto f = done.get_future();
    core.call(name, "{}", false, [&done](Reply r) { done.set_value(std::move(r)); });
    return f.get().body;
  };
  const std::string main1 = ask("t_sync_thread");
  const std::string main2 = ask("t_sync_thread");
  const std::string worker = ask("t_async_thread");
  // Both sync calls run on the same thread, the async one runs on another, and none runs on the
  // test thread.
  EXPECT_EQ(main1, main2);
  EXPECT_NE(main1, worker);
  EXPECT_NE(main1, "\"" + thread_text() + "\"");
}

// mismatch yields an empty string when a body's signature fits a declaration, otherwise the name
// of what differs.
TEST(CommandBinding, SignatureMismatchIsNamed) {
  using binding::mismatch;
  using binding::signature;
  struct Case {
    const char* decl;  // the declaration, by name
    binding::Signature body;
    const char* mismatch;
  };
  // Injected states count as parameters: t_db declares db plus id, two in all, so t_app's single
  // parameter gives "number of parameters". t_throws and t_app each take one, so they differ in
  // "argument kinds". A sqlite3* matches an injected db, and a ChannelSink matches a channel
  // argument.
  for (const Case& c : {
           Case{"t_text", signature<&t_text>(), ""},
           Case{"t_text", signature<&t_i32>(), "argument kinds"},
           Case{"t_text", signature<&t_order>(), "number of parameters"},
           Case{"t_db", signature<&t_app>(), "number of parameters"},
           Case{"t_app", signature<&t_db>(), "number of parameters"},
           Case{"t_throws", signature<&t_app>(), "argument kinds"},
           Case{"t_null", signature<&t_fails>(), "result kind"},
           Case{"t_conn", signature<&t_conn>(), ""},
           Case{"t_db", signature<&t_conn>(), ""},  // the connection stands for the database state
           Case{"t_conn", signature<&t_text>(), "number of parameters"},
           Case{"t_channel", signature<&t_sink>(), ""},
       }) {
    // find_decl's result is dereferenced unchecked, so each c.decl must name an entry of kDecls.
    EXPECT_EQ(mismatch(*find_decl(kDecls, c.decl), c.body), c.mismatch) << c.decl;
  }
}

// A body that takes the connection: the binding holds the state's lock around it.
class ConnectionBinding : public ::testing::Test {
 protected:
  // Each call gets a fresh runtime (built with 1) and a fresh core, so only state and db carry
  // over between calls, poisoning included.
  Reply call(const std::string& name, const std::string& body) {
    platform::ThreadRuntime runtime{1};
    Core core{state, runtime, outlet, kTable};
    return call_once(core, runtime, name, body);
  }
  // Declared before db, so the folder exists when db opens its file and outlives it.
  tallowind::testing::TempFolder tmp;
  db::DbState db{tallowind::testing::raw_connection(tmp.path() / "binding.db")};
  // Starts with no database registered; the test registers db itself.
  app::AppState state{app::app_config(), fail("unknown path")};
  RecordingOutlet outlet;
};

TEST_F(ConnectionBinding, TheCallRunsUnderTheLockAndAThrowPoisonsTheState) {
  // Without a registered state nothing runs.
  EXPECT_EQ(call("t_conn", R"({"sql":"SELECT 1"})").body, "state `db` is not registered for command `t_conn`");
  // From here on, calls find the database through state.db.
  state.db = &db;

  struct Case {
    const char* name;
    const char* sql;
    Reply::Kind kind;
    const char* answer;
  };
  // Order matters: the table is made first, the throw poisons the state, and the last case checks
  // that a call after that is refused.
  for (const Case& c : {
           Case{"a statement", R"j({"sql":"CREATE TABLE t (v)"})j", Reply::Kind::json, "\"ran\""},
           Case{"a database error", R"({"sql":"SELECT nope FROM t"})", Reply::Kind::error, "no such column: nope"},
           Case{"a missing argument", "{}", Reply::Kind::error,
                "invalid args `sql` for command `t_conn`: command t_conn missing required key sql"},
           // The body opens a transaction and throws: the lock rolls it back and poisons the state.
           Case{"a throw inside", R"({"sql":"throw"})", Reply::Kind::error, "disk full"},
           Case{"any later call", R"({"sql":"SELECT 1"})", Reply::Kind::error,
                "poisoned lock: another task failed inside"},
       }) {
    const Reply r = call("t_conn", c.sql);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.body, c.answer) << c.name;
  }
  EXPECT_TRUE(db.poisoned());
  // A separate connection reads the file. Table t exists, since CREATE ran outside any
  // transaction, but the count of 0 shows that the inserted row was rolled back.
  auto look = tallowind::testing::raw_connection(tmp.path() / "binding.db");
  EXPECT_EQ(tallowind::testing::rows(look.get(), "SELECT count(*) FROM t"), std::vector<std::string>{"0"});
}

TEST_F(ConnectionBinding, AChannelSinkSendsEachTextAsOneMessage) {
  const Reply r = call("t_sink", R"({"onChunk":"__CHANNEL__:c7"})");
  EXPECT_EQ(r.body, "null");
  EXPECT_EQ(r.channel_messages, 2u);
  ASSERT_EQ(outlet.messages.size(), 2u);
  EXPECT_EQ(outlet.messages[0].id, "c7");
  EXPECT_EQ(outlet.messages[0].message, "one");
  EXPECT_EQ(outlet.messages[1].message, "two");
  // A reference without the __CHANNEL__: prefix is refused.
  EXPECT_EQ(call("t_sink", R"({"onChunk":"c7"})").kind, Reply::Kind::error);
}

}  // namespace
}  // namespace tallowind::bridge
