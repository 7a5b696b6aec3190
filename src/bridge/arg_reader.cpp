/*
 * Builds the bridge's rejection texts and finds an argument in a call's parsed body; read_arg and
 * read_channel_arg turn these lookups into values or texts.
 */
#include "bridge/arg_reader.h"

#include "common/text.h"

namespace tallowind::bridge {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += detail;
  return text;
}

std::string invalid_channel(std::string_view reference) {
  return "invalid channel reference `" + text_prefix(reference, kQuotedChars) + "`, expected `" + std::string(kChannelPrefix) +
         "<id>` with an id of letters, digits, '-' and '_'";
}

// A call with no parsed body either failed to parse, and that error is reported, or carries a raw
// byte payload.
ArgLookup lookup_arg(const Call& call, std::string_view key) {
  const nlohmann::json* args = call.args();
  if (args == nullptr) {
    if (call.body_error()) return {nullptr, *call.body_error()};
    return {nullptr, "command " + call.name() + " expected a value for key " + std::string(key) +
                         " but the IPC call used a bytes payload"};
  }
  // A body that is JSON but not an object holds no argument: every key is absent.
  if (!args->is_object()) return {};
  const auto it = args->find(std::string(key));
  if (it == args->end()) return {};
  return {&*it, std::nullopt};
}

// The reference is first read as a required string, so a missing or non-string value gets the
// usual args text. Only a string that names no valid channel gets the channel text, with out left
// empty.
std::optional<std::string> read_channel_arg(const Call& call, std::string_view key, std::optional<Channel>& out) {
  std::string reference;
  if (auto error = read_arg(call, key, reference)) return error;
  out = call.channel(reference);
  if (!out) return invalid_channel(reference);
  return std::nullopt;
}

}  // namespace tallowind::bridge
