#pragma once
// The declared shape of a command: the values the core injects, the arguments it reads (key and
// kind, in read order), the form of its result and whether it runs on the main executor or the
// worker pool. Plain constant data, so that a table of commands can be checked at compile time
// against the bodies bound to it.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace tallowind::bridge {

enum class Mode { sync, async };

// Values the core supplies itself; the page never sends them.
enum class Inject { db, app };

enum class ArgKind {
  text,           // a string
  opt_text,       // a string; absent or null: not given
  i32,            // an integer from -2147483648 to 2147483647
  opt_u64,        // an integer from 0 to 18446744073709551615; absent or null: not given
  boolean,        // true or false
  text_list,      // an array of strings
  opt_text_list,  // as text_list; absent or null: not given
  json,           // any value, null included
  channel,        // a channel reference "__CHANNEL__:<id>"
  record,         // an input record, read by its descriptor
};

enum class ResultKind {
  null,             // nothing: the answer is null
  text,             // a JSON string
  text_list,        // an array of strings
  record,           // one record
  record_list,      // an array of records
  optional_record,  // a record or null
  bytes,            // raw bytes
};

// A short list held inline, so that specs stay constant data.
template <class T, std::size_t N>
struct FixedList {
  std::array<T, N> items{};
  std::size_t count = 0;

  constexpr FixedList() = default;
  constexpr FixedList(std::initializer_list<T> list) {
    for (const T& item : list) items[count++] = item;
  }
  constexpr std::size_t size() const { return count; }
  constexpr const T& operator[](std::size_t i) const { return items[i]; }
  constexpr const T* begin() const { return items.data(); }
  constexpr const T* end() const { return items.data() + count; }
};

struct ArgSpec {
  std::string_view key;
  ArgKind kind = ArgKind::text;
  std::string_view record = {};  // the input record's name, for ArgKind::record
};

struct ResultSpec {
  ResultKind kind = ResultKind::null;
  std::string_view type = {};  // the record's name, for the record kinds
};

inline constexpr std::size_t kMaxInjected = 2;
inline constexpr std::size_t kMaxArgs = 4;

struct CommandSpec {
  std::string_view name;
  Mode mode = Mode::sync;
  FixedList<Inject, kMaxInjected> uses;
  FixedList<ArgSpec, kMaxArgs> args;
  ResultSpec result;
};

// Short spellings for writing command specs as data.
namespace spec {
constexpr Mode sync = Mode::sync;
constexpr Mode async = Mode::async;
constexpr Inject db = Inject::db;
constexpr Inject app = Inject::app;
constexpr ArgSpec text(std::string_view key) { return {key, ArgKind::text}; }
constexpr ArgSpec opt_text(std::string_view key) { return {key, ArgKind::opt_text}; }
constexpr ArgSpec i32(std::string_view key) { return {key, ArgKind::i32}; }
constexpr ArgSpec opt_u64(std::string_view key) { return {key, ArgKind::opt_u64}; }
constexpr ArgSpec boolean(std::string_view key) { return {key, ArgKind::boolean}; }
constexpr ArgSpec text_list(std::string_view key) { return {key, ArgKind::text_list}; }
constexpr ArgSpec opt_text_list(std::string_view key) { return {key, ArgKind::opt_text_list}; }
constexpr ArgSpec json(std::string_view key) { return {key, ArgKind::json}; }
constexpr ArgSpec channel(std::string_view key) { return {key, ArgKind::channel}; }
constexpr ArgSpec record(std::string_view key, std::string_view name) { return {key, ArgKind::record, name}; }
constexpr ResultSpec null() { return {ResultKind::null}; }
constexpr ResultSpec text() { return {ResultKind::text}; }
constexpr ResultSpec text_list() { return {ResultKind::text_list}; }
constexpr ResultSpec bytes() { return {ResultKind::bytes}; }
constexpr ResultSpec one(std::string_view type) { return {ResultKind::record, type}; }
constexpr ResultSpec list(std::string_view type) { return {ResultKind::record_list, type}; }
constexpr ResultSpec maybe(std::string_view type) { return {ResultKind::optional_record, type}; }
}  // namespace spec

inline constexpr std::size_t kNoSpec = static_cast<std::size_t>(-1);

// The position of the spec named exactly `name` in `specs`, or kNoSpec.
template <class Specs>
constexpr std::size_t spec_index(const Specs& specs, std::string_view name) {
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].name == name) return i;
  }
  return kNoSpec;
}

// The spec named exactly `name` in `specs`, or none.
template <class Specs>
constexpr const CommandSpec* find_spec(const Specs& specs, std::string_view name) {
  for (const CommandSpec& s : specs) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace tallowind::bridge
