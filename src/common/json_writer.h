#pragma once
// Writing JSON text straight into a string, without building a tree first. The bytes are the ones
// nlohmann's compact dump gives for the same values with invalid UTF-8 replaced: strings escaped
// the same way (", \, the control characters as \b \f \n \r \t or \u00xx, nothing else), invalid
// UTF-8 as U+FFFD, integers in decimal, 32-bit floats in their shortest form, stored JSON values
// through nlohmann's own dump.
//
// A record that goes out as JSON has `void write_json(JsonWriter&, const R&)` beside it (found by
// argument-dependent lookup), writing its fields in declared order, every field present, null
// for none:
//
//   void write_json(JsonWriter& out, const Theme& t) {
//     out.begin_object();
//     out.field("id", t.id);
//     out.field("description", t.description);   // std::optional<std::string>: text or null
//     out.end_object();
//   }

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tallowind {

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void begin_object() { open('{'); }
  void end_object() { out_ += '}'; }
  void begin_array() { open('['); }
  void end_array() { out_ += ']'; }
  // An object key; `name` is a plain ASCII name that needs no escaping (the records' own keys).
  void key(std::string_view name) {
    const bool comma = needs_comma();
    const std::size_t at = out_.size();
    out_.resize(at + comma + name.size() + 3);
    char* p = out_.data() + at;
    if (comma) *p++ = ',';
    *p++ = '"';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = '"';
    *p = ':';
  }

  void null() { put("null"); }
  void boolean(bool value) { put(value ? "true" : "false"); }
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  // Shortest form; a value that is not finite is null.
  void f32(float value);
  void string(std::string_view text);
  // A JSON value as nlohmann writes it (a stored column's parsed value: keys sorted).
  void json(const nlohmann::json& value);
  void json(const nlohmann::ordered_json& value);

  // key(name) then the value.
  template <class T>
  void field(std::string_view name, const T& value) {
    key(name);
    write_value(*this, value);
  }

  std::string& text() { return out_; }

 private:
  // A comma before a value or key that follows another inside an array or object.
  bool needs_comma() const {
    if (out_.empty()) return false;
    const char last = out_.back();
    return last != '{' && last != '[' && last != ':';
  }
  void separate() {
    if (needs_comma()) out_ += ',';
  }
  void open(char bracket) {
    separate();
    out_ += bracket;
  }
  void put(std::string_view literal) {
    separate();
    out_ += literal;
  }

  std::string& out_;
};

// Appends `text` as a JSON string (quotes included) to `out`, as nlohmann's dump with invalid UTF-8
// replaced writes it.
void append_json_string(std::string& out, std::string_view text);

// Records of type R already written as one JSON array, by a body that writes its rows as it reads
// them instead of collecting records first; the bridge answers the text as it is.
template <class R>
struct WrittenList {
  std::string text;
};

// A record type that writes itself (see above).
template <class R>
concept JsonRecord = requires(JsonWriter& out, const R& record) { write_json(out, record); };

inline void write_value(JsonWriter& out, std::string_view text) { out.string(text); }
inline void write_value(JsonWriter& out, const std::string& text) { out.string(text); }
// (std::optional<std::string_view> goes through the optional below.)
inline void write_value(JsonWriter& out, const char* text) { out.string(text); }
inline void write_value(JsonWriter& out, bool value) { out.boolean(value); }
inline void write_value(JsonWriter& out, float value) { out.f32(value); }
inline void write_value(JsonWriter& out, const nlohmann::json& value) { out.json(value); }
inline void write_value(JsonWriter& out, const nlohmann::ordered_json& value) { out.json(value); }
inline void write_value(JsonWriter& out, std::nullptr_t) { out.null(); }
// A double has no fixed form here; a record narrows it to what it means first.
void write_value(JsonWriter& out, double value) = delete;
template <std::integral I>
  requires(!std::is_same_v<I, bool>)
void write_value(JsonWriter& out, I value) {
  if constexpr (std::is_signed_v<I>) {
    out.integer(static_cast<std::int64_t>(value));
  } else {
    out.unsigned_integer(static_cast<std::uint64_t>(value));
  }
}
template <JsonRecord R>
void write_value(JsonWriter& out, const R& record) {
  write_json(out, record);
}
template <class T>
void write_value(JsonWriter& out, const std::optional<T>& value) {
  if (value) {
    write_value(out, *value);
  } else {
    out.null();
  }
}
template <class T>
void write_value(JsonWriter& out, const std::vector<T>& items) {
  out.begin_array();
  for (const T& item : items) write_value(out, item);
  out.end_array();
}

// The compact JSON text of a value.
template <class T>
std::string json_text(const T& value) {
  std::string out;
  JsonWriter writer(out);
  write_value(writer, value);
  return out;
}

// A value's JSON as a tree, for code that inspects single fields (tests); answers are written
// with the writer.
template <class T>
  requires JsonRecord<T> || requires(const T& v) { v.begin(); }
nlohmann::ordered_json to_json(const T& value) {
  return nlohmann::ordered_json::parse(json_text(value));
}

}  // namespace tallowind
