#include "platform/start.h"

#include <utility>

namespace tallowind::platform {

db::MoveHooks app_move_hooks() { return {}; }

Result<app::InstanceLock> lock_data_folder(const app::AppState& state) {
  if (!state.data_dir.ok()) return fail(state.data_dir.error());
  return app::InstanceLock::acquire(state.data_dir.value());
}

Result<std::shared_ptr<db::DbState>> open_app_database(const app::AppState& state) {
  auto connection = db::open_database(state.data_dir, app_move_hooks());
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
