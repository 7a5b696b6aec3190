/*
 * Takes the data folder's lock and opens the application database, applying a staged move import
 * only when this process holds the folder alone. start_core keeps the order: the lock is stored in
 * state.instance_lock before open_app_database reads it, then the DbState is kept in CoreStart and
 * exposed as state.db. app_move_hooks gives the apply and undo hooks one shared record, so the
 * undo works from what that same start applied.
 */
#include "platform/start.h"

#include <iostream>
#include <memory>
#include <utility>

#include "transfer/move_apply.h"
#include "transfer/move_file.h"

namespace tallowind::platform {

db::MoveHooks app_move_hooks() {
  // What the apply hook did, for the undo hook of the same start.
  auto applied = std::make_shared<transfer::AppliedMove>();
  db::MoveHooks hooks;
  hooks.apply_staged_move = [applied](const std::filesystem::path& dir, int version) {
    return transfer::apply_staged_move(dir, version, applied.get());
  };
  hooks.restore_machine_local_settings = &transfer::restore_machine_local_settings;
  hooks.undo_applied_move = [applied](const std::filesystem::path& dir, const std::string& why) {
    return transfer::undo_applied_move(dir, *applied, why);
  };
  return hooks;
}

Result<app::InstanceLock> lock_data_folder(const app::AppState& state) {
  if (!state.data_dir.ok()) return fail(state.data_dir.error());
  return app::InstanceLock::acquire(state.data_dir.value());
}

Result<std::shared_ptr<db::DbState>> open_app_database(const app::AppState& state) {
  // Alone over the folder: no other process has it, so its files may be replaced and swept.
  const bool alone = state.instance_lock == nullptr || state.instance_lock->try_exclusive();
  // A state with no lock counts as alone; otherwise the hooks stay empty and open_database runs
  // without any staged move.
  db::MoveHooks hooks;
  if (alone) {
    hooks = app_move_hooks();
    if (state.data_dir) transfer::sweep_export_snapshots(state.data_dir.value());
  } else if (state.data_dir && transfer::staged_move_waiting(state.data_dir.value())) {
    std::cerr << "[move] Tallowind is running elsewhere: the staged import waits for the next start\n" << std::flush;
  }
  auto connection = db::open_database(state.data_dir, hooks);
  // The hold returns to shared after the open on failure as well as success, because the result is
  // checked only afterwards.
  if (alone && state.instance_lock != nullptr) state.instance_lock->share();
  if (!connection) return fail(connection.error());
  return std::make_shared<db::DbState>(std::move(connection).value());
}

Status start_core(app::AppState& state, CoreStart& start) {
  auto lock = lock_data_folder(state);
  if (!lock) return fail(lock.error());
  start.lock.emplace(std::move(lock).value());
  state.instance_lock = &*start.lock;

  auto opened = open_app_database(state);
  if (!opened) return fail(opened.error());
  start.db = std::move(opened).value();
  state.db = start.db.get();
  return {};
}

}  // namespace tallowind::platform
