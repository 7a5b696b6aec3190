/*
 * Implements the updater's two frame operations: each checks its preconditions on the calling
 * thread, then hands the network work to updater.spawn, whose closure answers the call when that
 * work ends. Both first fetch the Updater from the application state, so in a host without one
 * every call throws. Bad arguments are thrown before anything is spawned, while failures of the
 * check or the download come back as an error Reply. The spawned closures hold the updater by
 * reference, so the updater has to outlive the work it spawned.
 */
#include "bridge/updater_ops.h"

#include <stdexcept>

#include "app/updater.h"

namespace tallowind::bridge {

// The host facilities the operations reach: Frame, Updater and the application state.
using namespace tallowind::app;

namespace {

Updater& updater_of(const Call& call, AppState& state) {
  // A host that installs no updater leaves this pointer null; the thrown text names the command
  // that was refused.
  if (state.updater == nullptr) throw std::runtime_error("command " + call.name() + " is not available in this host");
  return *state.updater;
}

}  // namespace

void updater_check_op(const Call& call, AppState& state) {
  Updater& updater = updater_of(call, state);
  // The call is copied into the closure because the operation returns before the check ends; the
  // answer is sent later from the spawned work.
  updater.spawn([call, &updater] {
    auto offer = updater.check();
    // The check yields either an error, becoming an error reply, or an optional offer whose
    // absence means nothing newer, answered with null.
    if (!offer) return call.answer(Reply::error(offer.error()));
    if (!offer.value()) return call.answer(Reply::null());
    const UpdateOffer& o = *offer.value();
    nlohmann::ordered_json descriptor;
    descriptor["version"] = o.version;
    descriptor["currentVersion"] = updater.options().current_version;
    // A missing date or notes becomes JSON null instead of a dropped key, so the ordered
    // descriptor always carries all four keys in this order.
    descriptor["date"] = o.pub_date ? nlohmann::ordered_json(*o.pub_date) : nlohmann::ordered_json(nullptr);
    descriptor["body"] = o.notes ? nlohmann::ordered_json(*o.notes) : nlohmann::ordered_json(nullptr);
    call.answer(Reply::json(descriptor));
  });
}

void updater_download_and_install_op(const Call& call, AppState& state) {
  Updater& updater = updater_of(call, state);
  const nlohmann::json* args = call.args();
  if (args == nullptr || !args->is_object()) {
    throw std::runtime_error("command " + call.name() + " expected an argument object");
  }
  const auto version = args->find("version");
  if (version == args->end() || !version->is_string()) {
    throw std::runtime_error("command " + call.name() + " missing required key version");
  }
  const auto reference = args->find("onEvent");
  std::optional<Channel> channel;
  // A channel id that is not a string, or that call.channel does not resolve, ends up refused just
  // like an absent onEvent key.
  if (reference != args->end() && reference->is_string()) channel = call.channel(reference->get<std::string>());
  if (!channel) throw std::runtime_error("command " + call.name() + " missing required key onEvent");
  // The version and the channel are copied into the closure, so the spawned work no longer reads
  // the argument object after this operation returns.
  updater.spawn([call, &updater, version = version->get<std::string>(), channel = *channel]() mutable {
    const Status installed =
        updater.download_and_install(version, [&](const nlohmann::json& event) { channel.send(event); });
    // The download's Status tests as true on success, giving a null answer; otherwise its error
    // text rejects the call.
    call.answer(installed ? Reply::null() : Reply::error(installed.error()));
  });
}

}  // namespace tallowind::bridge
