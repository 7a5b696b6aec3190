#pragma once
// Binding a subsystem's body to its command. The body is a plain function whose parameters are the
// injected values and then the arguments, in the order of the command's declaration, and whose return is
// Status (answers null) or Result<T>:
//
//   Result<models::Project> get_project(db::DbState& db, const std::string& id);
//   ...
//   command<"get_project", &projects::get_project>()   // an entry of the command table
//
// The binding finds the declaration by name, checks at compile time that the parameter and return types
// match it, and makes the entry's body: inject, read each argument in order (the first failure
// answers the call and nothing else runs), call the body, write its result as the answer.
//
// A body that needs only the database may take the connection instead of the state: its first
// parameter is `sqlite3*` (`db`), and the binding holds the DbState lock for the whole call, so a
// model function is bound as it stands. A throw inside poisons the state as any holder's would.
//
// Parameter types: db::DbState& or sqlite3* (`db`), app::AppState& (`app`), std::string (text),
// std::optional<std::string> (text?), std::int32_t (i32), std::optional<std::uint64_t> (u64?), bool,
// std::vector<std::string> (list of text), std::optional<std::vector<std::string>> (list of text?),
// nlohmann::json (JSON), Channel or ChannelSink (channel), or an input record with a RecordDescriptor
// (declared beside its struct, common/record_descriptor.h).
// A ChannelSink is a plain callback that sends each text it is given as one message of the channel,
// so a body outside the bridge can stream without knowing the bridge's types.
// Result types: Status (null), std::string (text), std::vector<std::string> (list of text), Bytes,
// a record R with `void write_json(JsonWriter&, const R&)` (common/json_writer.h: the answer is
// written straight from the record) or `nlohmann::ordered_json to_json(const R&)` found beside it,
// std::vector<R>, std::optional<R> (record or null), WrittenList<R> (a list of R the body wrote
// itself as it read the rows, common/json_writer.h).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "bridge/arg_reader.h"
#include "bridge/command_decl.h"
#include "bridge/command_decls.h"
#include "bridge/command_table.h"
#include "bridge/record_reader.h"
#include "common/json_writer.h"
#include "db/database.h"

namespace tallowind::bridge {

// Raw bytes as a command's answer (font data).
struct Bytes {
  std::string data;
};

// A channel argument as a plain callback: each text becomes one message of the channel.
using ChannelSink = std::function<void(std::string)>;

// The text that answers a command which needs a value the host has not registered.
std::string unregistered_state(std::string_view key, std::string_view command);

// A command name as a template argument.
template <std::size_t N>
struct CommandName {
  char text[N]{};
  constexpr CommandName(const char (&name)[N]) { std::copy_n(name, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

namespace binding {

template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_written_list : std::false_type {};
template <class R>
struct is_written_list<WrittenList<R>> : std::true_type {};

// What one parameter of a body is: an injected value or an argument of some kind.
struct ParamShape {
  bool injected = false;
  Inject inject = Inject::db;
  ArgKind kind = ArgKind::text;
  std::string_view record = {};
  bool known = true;
};

template <class P>
constexpr ParamShape param_shape() {
  using T = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<T, db::DbState> || std::is_same_v<T, sqlite3*>) {
    return {true, Inject::db};
  } else if constexpr (std::is_same_v<T, app::AppState>) {
    return {true, Inject::app};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return {false, {}, ArgKind::text};
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    return {false, {}, ArgKind::opt_text};
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return {false, {}, ArgKind::i32};
  } else if constexpr (std::is_same_v<T, std::optional<std::uint64_t>>) {
    return {false, {}, ArgKind::opt_u64};
  } else if constexpr (std::is_same_v<T, bool>) {
    return {false, {}, ArgKind::boolean};
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return {false, {}, ArgKind::text_list};
  } else if constexpr (std::is_same_v<T, std::optional<std::vector<std::string>>>) {
    return {false, {}, ArgKind::opt_text_list};
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return {false, {}, ArgKind::json};
  } else if constexpr (std::is_same_v<T, Channel> || std::is_same_v<T, ChannelSink>) {
    return {false, {}, ArgKind::channel};
  } else if constexpr (InputRecord<T>) {
    return {false, {}, ArgKind::record, RecordDescriptor<T>::name};
  } else {
    return {false, {}, ArgKind::text, {}, false};
  }
}

template <class R>
constexpr std::optional<ResultKind> result_kind() {
  if constexpr (std::is_same_v<R, Status>) {
    return ResultKind::null;
  } else {
    using T = std::remove_cvref_t<decltype(std::declval<R&>().value())>;
    if constexpr (std::is_same_v<T, std::string>)
      return ResultKind::text;
    else if constexpr (std::is_same_v<T, Bytes>)
      return ResultKind::bytes;
    else if constexpr (std::is_same_v<T, std::vector<std::string>>)
      return ResultKind::text_list;
    else if constexpr (is_vector<T>::value || is_written_list<T>::value)
      return ResultKind::record_list;
    else if constexpr (is_optional<T>::value)
      return ResultKind::optional_record;
    else
      return ResultKind::record;
  }
}

template <class F>
struct BodyType;
template <class R, class... Ps>
struct BodyType<R (*)(Ps...)> {
  using Return = R;
  using Params = std::tuple<Ps...>;
  static constexpr std::size_t arity = sizeof...(Ps);
};

// What a bound body declares, for comparing with its declaration.
struct Signature {
  FixedList<ParamShape, kMaxInjected + kMaxArgs> params;
  std::optional<ResultKind> result;
};

template <auto Body>
constexpr Signature signature() {
  using B = BodyType<decltype(Body)>;
  Signature s;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    s.params = {param_shape<std::tuple_element_t<I, typename B::Params>>()...};
  }
  (std::make_index_sequence<B::arity>{});
  s.result = result_kind<typename B::Return>();
  return s;
}

// The first way in which a body's signature departs from its declaration, or empty when it matches.
constexpr std::string_view mismatch(const CommandDecl& decl, const Signature& sig) {
  if (sig.params.size() != decl.uses.size() + decl.args.size()) return "number of parameters";
  for (std::size_t i = 0; i < sig.params.size(); ++i) {
    const ParamShape& p = sig.params[i];
    if (!p.known) return "a parameter type the bridge cannot read";
    if (i < decl.uses.size()) {
      if (!p.injected || p.inject != decl.uses[i]) return "injected values";
      continue;
    }
    const ArgDecl& a = decl.args[i - decl.uses.size()];
    if (p.injected || p.kind != a.kind || p.record != a.record) return "argument kinds";
  }
  if (!sig.result || *sig.result != decl.result.kind) return "result kind";
  return {};
}

// One parameter's value while the arguments are read.
template <class P, class T = std::remove_cvref_t<P>>
struct Slot {
  std::optional<T> value;
  T&& take() { return std::move(*value); }
};
template <class P>
struct Slot<P, db::DbState> {
  db::DbState* value = nullptr;
  db::DbState& take() { return *value; }
};
// The connection: the state is found while the arguments are read, its lock taken around the call.
template <class P>
struct Slot<P, sqlite3*> {
  db::DbState* state = nullptr;
  sqlite3* connection = nullptr;
  sqlite3* take() { return connection; }
};
template <class P>
struct Slot<P, app::AppState> {
  app::AppState* value = nullptr;
  app::AppState& take() { return *value; }
};

template <class P>
bool fill(const Call& call, app::AppState& state, std::string_view key, Slot<P>& slot, std::string& failure) {
  using T = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<T, db::DbState> || std::is_same_v<T, sqlite3*>) {
    if (state.db == nullptr) {
      failure = unregistered_state("db", call.name());
      return false;
    }
    if constexpr (std::is_same_v<T, sqlite3*>) {
      slot.state = state.db;
    } else {
      slot.value = state.db;
    }
  } else if constexpr (std::is_same_v<T, app::AppState>) {
    slot.value = &state;
  } else if constexpr (std::is_same_v<T, Channel>) {
    if (auto error = read_channel_arg(call, key, slot.value)) {
      failure = std::move(*error);
      return false;
    }
  } else if constexpr (std::is_same_v<T, ChannelSink>) {
    std::optional<Channel> channel;
    if (auto error = read_channel_arg(call, key, channel)) {
      failure = std::move(*error);
      return false;
    }
    slot.value = [channel = std::move(*channel)](std::string text) mutable { channel.send(std::move(text)); };
  } else {
    slot.value.emplace();
    if (auto error = read_arg(call, key, *slot.value)) {
      failure = std::move(*error);
      return false;
    }
  }
  return true;
}

template <class T>
nlohmann::ordered_json to_wire(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return value;
  } else if constexpr (is_vector<T>::value) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& item : value) array.push_back(to_json(item));
    return array;
  } else if constexpr (is_optional<T>::value) {
    if (!value) return nullptr;
    return to_json(*value);
  } else {
    return to_json(value);
  }
}

// Whether a result is written straight as JSON text: texts, lists of texts, and records with a
// `write_json` (common/json_writer.h), one, a list or optional. Others go through `to_json`'s tree.
template <class T>
constexpr bool writes_itself() {
  if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<std::string>>) {
    return true;
  } else if constexpr (is_vector<T>::value || is_optional<T>::value) {
    return JsonRecord<typename T::value_type>;
  } else {
    return JsonRecord<T>;
  }
}

// The answer for a body's outcome: its value written as JSON (or bytes), or its error text.
template <class R>
Reply to_reply(R&& outcome) {
  if constexpr (std::is_same_v<std::remove_cvref_t<R>, Status>) {
    return outcome ? Reply::null() : Reply::error(outcome.error());
  } else {
    if (!outcome) return Reply::error(outcome.error());
    using T = std::remove_cvref_t<decltype(outcome.value())>;
    if constexpr (std::is_same_v<T, Bytes>) {
      return Reply::bytes(std::move(outcome.value().data));
    } else if constexpr (is_written_list<T>::value) {
      return Reply::json_text(std::move(outcome.value().text));
    } else if constexpr (writes_itself<T>()) {
      std::string text;
      JsonWriter writer(text);
      write_value(writer, outcome.value());
      return Reply::json_text(std::move(text));
    } else {
      return Reply::json(to_wire(outcome.value()));
    }
  }
}

// Whether a body takes the connection (its first parameter is sqlite3*).
template <class B>
constexpr bool takes_connection() {
  if constexpr (B::arity == 0) {
    return false;
  } else {
    return std::is_same_v<std::remove_cvref_t<std::tuple_element_t<0, typename B::Params>>, sqlite3*>;
  }
}

template <CommandName Name, auto Body, const auto& Decls>
void run(const Call& call, app::AppState& state) {
  static constexpr const CommandDecl& decl = Decls[decl_index(Decls, Name.view())];
  using B = BodyType<decltype(Body)>;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    std::tuple<Slot<std::tuple_element_t<I, typename B::Params>>...> slots;
    std::string failure;
    [[maybe_unused]] auto key = [](std::size_t i) {
      return i < decl.uses.size() ? std::string_view{} : decl.args[i - decl.uses.size()].key;
    };
    // Injected values first, then the arguments in order; the first failure answers the call.
    const bool ok =
        (fill<std::tuple_element_t<I, typename B::Params>>(call, state, key(I), std::get<I>(slots), failure) && ...);
    if (!ok) return call.answer(Reply::error(std::move(failure)));
    if constexpr (takes_connection<B>()) {
      // One hold of the lock for the whole body; released before the answer is written.
      auto outcome = [&]() -> typename B::Return {
        auto& first = std::get<0>(slots);
        auto held = first.state->lock();
        if (!held) return fail(held.error());
        first.connection = held.value().connection();
        return Body(std::get<I>(slots).take()...);
      }();
      call.answer(to_reply(std::move(outcome)));
    } else {
      call.answer(to_reply(Body(std::get<I>(slots).take()...)));
    }
  }
  (std::make_index_sequence<B::arity>{});
}

template <auto Body>
inline constexpr Signature kSignature = signature<Body>();

}  // namespace binding

// The table entry of the command `Name`, served by `Body`. `Decls` is the set of decls the name is
// looked up in: the core's own commands, or a test's.
template <CommandName Name, auto Body, const auto& Decls = kCommandDecls>
constexpr CommandEntry command() {
  constexpr std::size_t index = decl_index(Decls, Name.view());
  static_assert(index != kNoDecl, "no command of this name");
  static_assert(binding::mismatch(Decls[index], binding::signature<Body>()).empty(),
                "the body's parameters or result do not match the command's declaration");
  return {Decls[index].name, Decls[index].mode, &binding::run<Name, Body, Decls>, &Decls[index],
          &binding::kSignature<Body>};
}

}  // namespace tallowind::bridge
