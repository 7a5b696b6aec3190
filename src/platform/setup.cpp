/*
 * Runs the window's one-time set-up through the SetupHost seam and supplies the two database seams
 * a host may use. setup_app builds and installs the menu, registers its handler, opens the
 * database, applies the start-maximized preference and registers the state, in that order.
 * app_database goes through open_app_database and a settings read, while no_database yields a null
 * state.
 */
#include "platform/setup.h"

#include "db/database.h"
#include "models/settings.h"
#include "platform/start.h"

namespace tallowind::platform {

Status setup_app(SetupHost& host) {
  if (Status s = host.build_menu(app::app_menu_bar()); !s) return s;
  if (Status s = host.install_menu(); !s) return s;
  host.register_menu_handler();

  auto opened = host.open_database();
  if (!opened) return fail(opened.error());
  std::shared_ptr<db::DbState> db = std::move(opened).value();
  // A null state without an error skips the preference and the registration.
  if (!db) return {};

  // A failed settings read or maximize is dropped without a message.
  if (host.read_start_maximized(*db).value_or(false)) (void)host.maximize_main_window();
  host.register_db(std::move(db));
  return {};
}

namespace {

Result<std::shared_ptr<db::DbState>> open_nothing(app::AppState&) { return std::shared_ptr<db::DbState>(); }
std::optional<bool> no_preference(db::DbState&) { return std::nullopt; }

Result<std::shared_ptr<db::DbState>> open_for_window(app::AppState& state) { return open_app_database(state); }

std::optional<bool> read_start_maximized(db::DbState& db) {
  // The lock is held only for the read and released on every path.
  auto settings = db.with_connection([](sqlite3* connection) { return models::settings_get(connection); });
  if (!settings) return std::nullopt;
  return settings.value().start_maximized;
}

}  // namespace

DatabaseSeam app_database() { return {&open_for_window, &read_start_maximized}; }

DatabaseSeam no_database() { return {&open_nothing, &no_preference}; }

}  // namespace tallowind::platform
