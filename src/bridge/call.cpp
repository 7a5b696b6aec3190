#include "bridge/call.h"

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
    try {
      state_->args = body.empty() ? nlohmann::json::object() : nlohmann::json::parse(body);
    } catch (const nlohmann::json::parse_error& e) {
      state_->body_error = e.what();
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
