/*
 * Looks up the frame operations this application answers itself by name. A fixed table pairs each
 * name with a handler that takes the call and the application state, and the lookup answers the
 * matching entry or null.
 */
#include "app/frame_ops.h"

#include <algorithm>
#include <iterator>

#include "app/updater_ops.h"

namespace tallowind::app {

namespace {

// Answers the configured version string, sent as a JSON text value.
void app_version(const bridge::Call& call, AppState& state) {
  call.answer(bridge::Reply::json(std::string(state.config.version)));
}

constexpr FrameOp kFrameOps[] = {
    {"app_version", &app_version},
    {"updater_check", &updater_check_op},
    {"updater_download_and_install", &updater_download_and_install_op},
};

}  // namespace

// A linear search that compares names byte for byte; the first match wins, and an unknown name
// gives nullptr.
const FrameOp* find_frame_op(std::string_view name) {
  const auto it = std::find_if(std::begin(kFrameOps), std::end(kFrameOps),
                               [&](const FrameOp& op) { return op.name == name; });
  return it == std::end(kFrameOps) ? nullptr : it;
}

}  // namespace tallowind::app
