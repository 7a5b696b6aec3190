#pragma once
// The one-time set-up the window runs after it exists and before any call of the page is answered:
// the menu and its handler, the database (the shared start's steps, platform/start.h), the
// start-maximized preference, the shared DbState.

#include <memory>
#include <optional>
#include <span>

#include "app/app_state.h"
#include "app/menu.h"
#include "common/result.h"

namespace tallowind::platform {

// What the set-up needs of the window and of the database; the window host implements it, tests fake it.
class SetupHost {
 public:
  virtual ~SetupHost() = default;
  virtual Status build_menu(std::span<const app::Menu> bar) = 0;
  virtual Status install_menu() = 0;
  virtual void register_menu_handler() = 0;
  // Opens the database (a staged move import is applied first). A null state means this build has
  // no database yet: nothing is read or registered.
  virtual Result<std::shared_ptr<db::DbState>> open_database() = 0;
  // Locks the connection, reads startMaximized, unlocks on every path; none when the read fails.
  virtual std::optional<bool> read_start_maximized(db::DbState& db) = 0;
  // Maximizes the window "main"; false when there is none or the request failed (both ignored).
  virtual bool maximize_main_window() = 0;
  // Hands the state to the shared-state store, once.
  virtual void register_db(std::shared_ptr<db::DbState> db) = 0;
};

// Runs the steps in order and stops at the first failure, whose text ends the start.
Status setup_app(SetupHost& host);

// How the window opens the database and reads the one preference the set-up applies.
struct DatabaseSeam {
  Result<std::shared_ptr<db::DbState>> (*open)(app::AppState& state);
  std::optional<bool> (*start_maximized)(db::DbState& db);
};
// The application's database as the shared start opens it (open_app_database), and the settings
// row's startMaximized read under the connection's lock (none when the row cannot be read).
DatabaseSeam app_database();
// Opens nothing: for a host that runs without a database.
DatabaseSeam no_database();

}  // namespace tallowind::platform
