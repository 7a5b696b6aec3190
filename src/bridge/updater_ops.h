#pragma once
// The updater's frame operations: "updater_check" and "updater_download_and_install". Both run
// their network work on the updater's own threads and answer when it ends.

#include "app/app_state.h"
#include "bridge/call.h"

namespace tallowind::bridge {

// Answers null when nothing newer is offered, else {version, currentVersion, date, body}.
void updater_check_op(const Call& call, app::AppState& state);

// Arguments: `version` (of the last check's offer) and `onEvent` (a channel for the progress
// events). Answers null once the update is installed.
void updater_download_and_install_op(const Call& call, app::AppState& state);

}  // namespace tallowind::bridge
