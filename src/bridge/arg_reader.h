#pragma once
// Reading one argument of a call by its key, with the rejection texts of the bridge. Every failure
// comes back as the whole rejection: "invalid args `{key}` for command `{name}`: {detail}", except
// a channel reference of the wrong form, which has its own text.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/call.h"
#include "bridge/record_reader.h"

namespace tallowind::bridge {

// "invalid args `{key}` for command `{command}`: {detail}".
std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);

// The text for a channel reference that names no channel.
std::string invalid_channel(std::string_view reference);

// Where an argument was found: its value, absent (no such key, or a body that is JSON but not an
// object), or a detail text that fails every read (a raw byte body, a body that is not JSON).
struct ArgLookup {
  const nlohmann::json* value = nullptr;
  std::optional<std::string> detail;
};
ArgLookup lookup_arg(const Call& call, std::string_view key);

// Reads the argument `key` of `call` as T into `out`; on failure gives the rejection text.
// T is one of: std::string, std::optional<std::string>, std::int32_t, std::optional<std::uint64_t>,
// bool, std::vector<std::string>, std::optional<std::vector<std::string>>, nlohmann::json,
// Channel (held in a std::optional), or an input record.
template <class T>
std::optional<std::string> read_arg(const Call& call, std::string_view key, T& out) {
  const ArgLookup found = lookup_arg(call, key);
  if (found.detail) return invalid_args(key, call.name(), *found.detail);
  if (found.value == nullptr) {
    if constexpr (is_optional<T>::value) {
      out.reset();
      return std::nullopt;
    } else {
      return invalid_args(key, call.name(), "command " + call.name() + " missing required key " + std::string(key));
    }
  }
  if (auto error = detail::ValueReader<T>::read(*found.value, out)) return invalid_args(key, call.name(), *error);
  return std::nullopt;
}

// A channel argument: a string that refers to a channel of the page.
std::optional<std::string> read_channel_arg(const Call& call, std::string_view key, std::optional<Channel>& out);

}  // namespace tallowind::bridge
