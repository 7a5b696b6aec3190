#include "bridge/call.h"

#include "common/json_text.h"
#include "common/text.h"

namespace tallowind::bridge {

void Channel::send(const nlohmann::json& message) {
  const std::uint64_t seq = counter_->fetch_add(1) + 1;
  outlet_->send(id_, message, seq);
}

Call::Call(std::string name, std::string body, bool raw, Responder respond, Outlet& outlet)
    : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
  state_->respond = std::move(respond);
  state_->outlet = &outlet;
  if (!raw) {
    // Every failure of the parser (syntax, a number outside the double range, nesting past the
    // bound) becomes the body's error text, which each argument read then answers.
    if (body.empty()) {
      state_->args = nlohmann::json::object();
    } else if (auto parsed = parse_json(body)) {
      state_->args = std::move(parsed).value();
    } else {
      state_->body_error = parsed.error();
    }
  }
}

Call::State::~State() {
  // A call that nobody answered must still be answered once.
  if (!answered.exchange(true) && respond) {
    respond(Reply::error("command " + name + " ended without an answer"));
  }
}

void Call::answer(Reply reply) const {
  if (state_->answered.exchange(true)) return;
  // Error texts may quote what the page sent; the page always receives valid UTF-8.
  if (reply.kind == Reply::Kind::error) reply.body = to_valid_utf8(reply.body);
  reply.channel_messages = state_->channel_messages->load();
  state_->respond(std::move(reply));
}

std::optional<Channel> Call::channel(std::string_view reference) const {
  if (reference.substr(0, kChannelPrefix.size()) != kChannelPrefix) return std::nullopt;
  const std::string_view id = reference.substr(kChannelPrefix.size());
  if (id.empty() || id.size() > 64) return std::nullopt;
  for (char c : id) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    if (!ok) return std::nullopt;
  }
  return Channel(*state_->outlet, std::string(id), state_->channel_messages);
}

}  // namespace tallowind::bridge
