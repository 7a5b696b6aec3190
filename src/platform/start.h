#pragma once
// The one start of the core, shared by the desktop window and the test host: the data folder, its
// lock file, the staged-move hook, the database opened and migrated, this computer's settings
// restored, and the state registered for the commands. The window runs the same steps around its
// own menu and maximize steps (platform/setup.h); the test host runs them all at once.

#include <memory>
#include <optional>

#include "app/app_state.h"
#include "app/instance_lock.h"
#include "common/result.h"
#include "db/database.h"

namespace tallowind::platform {

// Where a staged move import joins the start: apply it, keep this computer's settings, and put the
// replaced database back when the imported one cannot be opened.
db::MoveHooks app_move_hooks();

// Takes the data folder's lock file, held shared for the life of the process; fails with the
// resolver's text when the folder could not be resolved, or with the lock's.
Result<app::InstanceLock> lock_data_folder(const app::AppState& state);

// Opens "tallowind.db" in the data folder with the application's move hooks: the staged move first,
// then open, migrations and repair, then this computer's kept settings restored. The move is
// applied (and cut-off export snapshots swept) only while this process holds the data folder's
// lock alone; otherwise a staged import waits for a later start.
Result<std::shared_ptr<db::DbState>> open_app_database(const app::AppState& state);

// What a started host holds until it ends: the lock and the database state.
struct CoreStart {
  std::optional<app::InstanceLock> lock;
  std::shared_ptr<db::DbState> db;
};

// Runs every step in order, stopping at the first failure, whose text ends the start. On success
// the lock and the database are registered in `state` (instance_lock, db) and owned by `start`,
// which must outlive every use of the state.
Status start_core(app::AppState& state, CoreStart& start);

}  // namespace tallowind::platform
