#pragma once
// The one answer of a call: a JSON text, raw bytes, or the error text that rejects the page's call.

#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace tallowind::bridge {

struct Reply {
  enum class Kind { json, bytes, error };
  Kind kind = Kind::json;
  std::string body;
  // Messages the call sent on its channels before answering; the page waits for all of them.
  std::uint64_t channel_messages = 0;

  // JSON is written compactly, invalid UTF-8 replaced rather than thrown.
  static Reply json(const nlohmann::ordered_json& value) {
    return {Kind::json, value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
  }
  // JSON text already written (common/json_writer.h).
  static Reply json_text(std::string text) { return {Kind::json, std::move(text)}; }
  static Reply null() { return {Kind::json, "null"}; }
  static Reply bytes(std::string data) { return {Kind::bytes, std::move(data)}; }
  static Reply error(std::string text) { return {Kind::error, std::move(text)}; }
};

}  // namespace tallowind::bridge
