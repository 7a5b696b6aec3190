#pragma once
// Reading an input record from a JSON value: an object whose keys are the record's field names, or
// an array that holds the fields in declaration order. One generic reader serves every record; each
// record only describes its fields, in a specialization of `RecordDescriptor` beside its struct
// (common/record_descriptor.h).
//
// A member of type std::optional<T> is an optional field (absent or null: not given); any other
// member is required, except one made with `field_or_false`, a boolean that reads as false when
// absent. Member types: std::string, std::int32_t, bool, float, nlohmann::json (any value, null
// included), std::vector<R> of another described record, and std::optional of each.

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/value_text.h"
#include "common/record_descriptor.h"
#include "common/result.h"

namespace tallowind::bridge {

// The descriptor vocabulary lives beside the records (common/record_descriptor.h).
using tallowind::Field;
using tallowind::field;
using tallowind::field_or_false;
using tallowind::InputRecord;
using tallowind::RecordDescriptor;

template <InputRecord R>
inline constexpr std::size_t field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(RecordDescriptor<R>::fields)>>;

// "struct CreateChapter": what a refusal expects where the record was wanted.
template <InputRecord R>
std::string record_expectation() {
  return "struct " + std::string(RecordDescriptor<R>::name);
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <InputRecord R>
Result<R> read_record(const nlohmann::json& value);

namespace detail {

using Error = std::optional<std::string>;

template <class T>
struct ValueReader;

template <>
struct ValueReader<std::string> {
  static Error read(const nlohmann::json& v, std::string& out) {
    if (!v.is_string()) return invalid_type(v, "a string");
    out = v.get_ref<const std::string&>();
    return std::nullopt;
  }
};

template <>
struct ValueReader<std::int32_t> {
  static Error read(const nlohmann::json& v, std::int32_t& out) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    if (v.is_number_unsigned()) {
      const std::uint64_t n = v.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(hi)) return invalid_value(v, "i32");
      out = static_cast<std::int32_t>(n);
      return std::nullopt;
    }
    if (v.is_number_integer()) {
      const std::int64_t n = v.get<std::int64_t>();
      if (n < lo || n > hi) return invalid_value(v, "i32");
      out = static_cast<std::int32_t>(n);
      return std::nullopt;
    }
    return invalid_type(v, "i32");
  }
};

template <>
struct ValueReader<std::uint64_t> {
  static Error read(const nlohmann::json& v, std::uint64_t& out) {
    if (v.is_number_unsigned()) {
      out = v.get<std::uint64_t>();
      return std::nullopt;
    }
    if (v.is_number_integer()) return invalid_value(v, "u64");  // only negative integers land here
    return invalid_type(v, "u64");
  }
};

template <>
struct ValueReader<bool> {
  static Error read(const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) return invalid_type(v, "a boolean");
    out = v.get<bool>();
    return std::nullopt;
  }
};

template <>
struct ValueReader<float> {
  static Error read(const nlohmann::json& v, float& out) {
    if (!v.is_number()) return invalid_type(v, "f32");
    out = to_f32(v);
    return std::nullopt;
  }
};

template <>
struct ValueReader<nlohmann::json> {
  static Error read(const nlohmann::json& v, nlohmann::json& out) {
    out = v;
    return std::nullopt;
  }
};

template <>
struct ValueReader<std::vector<std::string>> {
  static Error read(const nlohmann::json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    out.clear();
    out.reserve(v.size());
    for (const auto& element : v) {
      if (!element.is_string()) return invalid_type(element, "a string");
      out.push_back(element.get<std::string>());
    }
    return std::nullopt;
  }
};

template <InputRecord R>
struct ValueReader<R> {
  static Error read(const nlohmann::json& v, R& out) {
    Result<R> record = read_record<R>(v);
    if (!record) return record.error();
    out = std::move(record).value();
    return std::nullopt;
  }
};

template <InputRecord R>
struct ValueReader<std::vector<R>> {
  static Error read(const nlohmann::json& v, std::vector<R>& out) {
    if (!v.is_array()) return invalid_type(v, "a sequence");
    out.clear();
    out.reserve(v.size());
    for (const auto& element : v) {
      Result<R> record = read_record<R>(element);
      if (!record) return record.error();
      out.push_back(std::move(record).value());
    }
    return std::nullopt;
  }
};

// Null reads as not given before the type's own rule applies.
template <class T>
struct ValueReader<std::optional<T>> {
  static Error read(const nlohmann::json& v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return std::nullopt;
    }
    T value{};
    if (Error e = ValueReader<T>::read(v, value)) return e;
    out = std::move(value);
    return std::nullopt;
  }
};

// Calls `f(index, field)` for each field in order while it returns true; false when one stopped.
template <class Tuple, class F>
constexpr bool each_field(const Tuple& fields, F&& f) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (f(std::integral_constant<std::size_t, I>{}, std::get<I>(fields)) && ...);
  }
  (std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class F>
constexpr bool is_required(const F& f) {
  return !is_optional<typename F::Type>::value && !f.false_when_absent;
}

template <InputRecord R>
Result<R> read_object(const nlohmann::json& object) {
  constexpr std::size_t N = field_count<R>;
  const auto& fields = RecordDescriptor<R>::fields;
  R record{};
  std::array<bool, N> met{};
  // An object yields its entries in ascending byte order of their keys; each value is read when
  // its entry is met, so the smallest wrong key is the one reported, before any missing field.
  for (const auto& entry : object.items()) {
    // Named copies, not a structured binding: lambdas may not capture those before clang 16.
    const std::string& key = entry.key();
    const nlohmann::json& value = entry.value();
    Error error;
    each_field(fields, [&](auto index, const auto& f) {
      if (f.key != key) return true;
      met[index] = true;
      error = ValueReader<typename std::remove_cvref_t<decltype(f)>::Type>::read(value, record.*(f.member));
      return false;
    });
    if (error) return fail(std::move(*error));
  }
  Error missing;
  each_field(fields, [&](auto index, const auto& f) {
    if (met[index] || !is_required(f)) return true;
    missing = missing_field(f.key);
    return false;
  });
  if (missing) return fail(std::move(*missing));
  return record;
}

template <InputRecord R>
Result<R> read_array(const nlohmann::json& array) {
  constexpr std::size_t N = field_count<R>;
  const std::size_t length = array.size();
  R record{};
  Error error;
  each_field(RecordDescriptor<R>::fields, [&](auto index, const auto& f) {
    if (length == index) {
      if (f.false_when_absent) return false;  // a trailing defaulted field may be left out
      error = invalid_length(length, record_expectation<R>() + " with " + std::to_string(N) + " elements");
      return false;
    }
    error = ValueReader<typename std::remove_cvref_t<decltype(f)>::Type>::read(array[index], record.*(f.member));
    return !error;
  });
  if (error) return fail(std::move(*error));
  if (length > N) return fail(invalid_length(length, "fewer elements in array"));
  return record;
}

}  // namespace detail

// Reads R from an object (fields by key) or an array (fields by position); any other value is
// refused with "invalid type: …, expected struct R". The first failure ends the reading.
template <InputRecord R>
Result<R> read_record(const nlohmann::json& value) {
  if (value.is_object()) return detail::read_object<R>(value);
  if (value.is_array()) return detail::read_array<R>(value);
  return fail(invalid_type(value, record_expectation<R>()));
}

}  // namespace tallowind::bridge
