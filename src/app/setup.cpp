/*
 * Runs the start-up steps in order through the host. The menu is built, installed and given its
 * handler; then the database is opened and, when there is one, the saved start-maximized
 * preference is applied before the database is handed to the host. A menu failure or an open
 * failure stops the steps that follow.
 */
#include "app/setup.h"

namespace tallowind::app {

Status setup_app(SetupHost& host) {
  if (Status s = host.build_menu(app_menu_bar()); !s) return s;
  if (Status s = host.install_menu(); !s) return s;
  host.register_menu_handler();

  auto opened = host.open_database();
  if (!opened) return fail(opened.error());
  std::shared_ptr<db::DbState> db = std::move(opened).value();
  // A null state means there is no database: setup succeeds without reading preferences or
  // registering anything.
  if (!db) return {};

  // A failed settings read or maximize is dropped without a message.
  if (host.read_start_maximized(*db).value_or(false)) (void)host.maximize_main_window();
  host.register_db(std::move(db));
  return {};
}

namespace {

// With this seam the open gives a null state, so setup_app ends right after the menu.
Result<std::shared_ptr<db::DbState>> open_nothing(AppState&) { return std::shared_ptr<db::DbState>(); }
std::optional<bool> no_preference(db::DbState&) { return std::nullopt; }

}  // namespace

DatabaseSeam no_database() { return {&open_nothing, &no_preference}; }

}  // namespace tallowind::app
