#pragma once
// One call of the page: the command name, its argument body and the handle that answers it.
// A call is answered exactly once: later answers are dropped, and a call dropped unanswered
// rejects with a text of its own.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/outlet.h"
#include "bridge/reply.h"
#include "common/result.h"

namespace tallowind::bridge {

using Responder = std::function<void(Reply)>;

// The prefix of a channel reference as the page writes it into the arguments.
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// A channel of the page, reached through the host's outlet.
class Channel {
 public:
  Channel(Outlet& outlet, std::string id, std::shared_ptr<std::atomic<std::uint64_t>> counter)
      : outlet_(&outlet), id_(std::move(id)), counter_(std::move(counter)) {}
  void send(const nlohmann::json& message);
  const std::string& id() const { return id_; }

 private:
  Outlet* outlet_;
  std::string id_;
  std::shared_ptr<std::atomic<std::uint64_t>> counter_;
};

class Call {
 public:
  // `body` is the request body as sent; `raw` marks a byte payload from which no argument
  // can be read.
  Call(std::string name, std::string body, bool raw, Responder respond, Outlet& outlet);

  const std::string& name() const { return state_->name; }
  // The argument object, or none when the body was raw bytes.
  const nlohmann::json* args() const { return state_->args ? &*state_->args : nullptr; }
  // The parse error of a body that is not JSON, if any.
  const std::optional<std::string>& body_error() const { return state_->body_error; }

  // Answers the call; only the first answer counts.
  void answer(Reply reply) const;
  bool answered() const { return state_->answered.load(); }

  // The channel named by a reference text ("__CHANNEL__:<id>"); none when it is not one.
  std::optional<Channel> channel(std::string_view reference) const;

 private:
  struct State {
    std::string name;
    std::optional<nlohmann::json> args;
    std::optional<std::string> body_error;
    Responder respond;
    Outlet* outlet;
    std::atomic<bool> answered{false};
    std::shared_ptr<std::atomic<std::uint64_t>> channel_messages =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    ~State();
  };
  std::shared_ptr<State> state_;
};

}  // namespace tallowind::bridge
