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

// A short list held inline, so that decls stay constant data.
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

struct ArgDecl {
  std::string_view key;
  ArgKind kind = ArgKind::text;
  std::string_view record = {};  // the input record's name, for ArgKind::record
};

struct ResultDecl {
  ResultKind kind = ResultKind::null;
  std::string_view type = {};  // the record's name, for the record kinds
};

inline constexpr std::size_t kMaxInjected = 2;
inline constexpr std::size_t kMaxArgs = 4;

struct CommandDecl {
  std::string_view name;
  Mode mode = Mode::sync;
  FixedList<Inject, kMaxInjected> uses;
  FixedList<ArgDecl, kMaxArgs> args;
  ResultDecl result;
};

// Short spellings for writing command decls as data.
namespace decl {
constexpr Mode sync = Mode::sync;
constexpr Mode async = Mode::async;
constexpr Inject db = Inject::db;
constexpr Inject app = Inject::app;
constexpr ArgDecl text(std::string_view key) { return {key, ArgKind::text}; }
constexpr ArgDecl opt_text(std::string_view key) { return {key, ArgKind::opt_text}; }
constexpr ArgDecl i32(std::string_view key) { return {key, ArgKind::i32}; }
constexpr ArgDecl opt_u64(std::string_view key) { return {key, ArgKind::opt_u64}; }
constexpr ArgDecl boolean(std::string_view key) { return {key, ArgKind::boolean}; }
constexpr ArgDecl text_list(std::string_view key) { return {key, ArgKind::text_list}; }
constexpr ArgDecl opt_text_list(std::string_view key) { return {key, ArgKind::opt_text_list}; }
constexpr ArgDecl json(std::string_view key) { return {key, ArgKind::json}; }
constexpr ArgDecl channel(std::string_view key) { return {key, ArgKind::channel}; }
constexpr ArgDecl record(std::string_view key, std::string_view name) { return {key, ArgKind::record, name}; }
constexpr ResultDecl null() { return {ResultKind::null}; }
constexpr ResultDecl text() { return {ResultKind::text}; }
constexpr ResultDecl text_list() { return {ResultKind::text_list}; }
constexpr ResultDecl bytes() { return {ResultKind::bytes}; }
constexpr ResultDecl one(std::string_view type) { return {ResultKind::record, type}; }
constexpr ResultDecl list(std::string_view type) { return {ResultKind::record_list, type}; }
constexpr ResultDecl maybe(std::string_view type) { return {ResultKind::optional_record, type}; }
}  // namespace decl

inline constexpr std::size_t kNoDecl = static_cast<std::size_t>(-1);

// The position of the declaration named exactly `name` in `decls`, or kNoDecl.
template <class Decls>
constexpr std::size_t decl_index(const Decls& decls, std::string_view name) {
  for (std::size_t i = 0; i < decls.size(); ++i) {
    if (decls[i].name == name) return i;
  }
  return kNoDecl;
}

// The decl named exactly `name` in `decls`, or none.
template <class Decls>
constexpr const CommandDecl* find_decl(const Decls& decls, std::string_view name) {
  for (const CommandDecl& s : decls) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace tallowind::bridge
