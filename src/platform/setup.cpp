#include "app/setup.h"

#include "db/database.h"
#include "models/settings.h"

namespace tallowind::app {

Status setup_app(SetupHost& host) {
  if (Status s = host.build_menu(app_menu_bar()); !s) return s;
  if (Status s = host.install_menu(); !s) return s;
  host.register_menu_handler();

  auto opened = host.open_database();
  if (!opened) return fail(opened.error());
  std::shared_ptr<db::DbState> db = std::move(opened).value();
  if (!db) return {};

  // A failed settings read or maximize is dropped without a message.
  if (host.read_start_maximized(*db).value_or(false)) (void)host.maximize_main_window();
  host.register_db(std::move(db));
  return {};
}

namespace {

Result<std::shared_ptr<db::DbState>> open_nothing(AppState&) { return std::shared_ptr<db::DbState>(); }
std::optional<bool> no_preference(db::DbState&) { return std::nullopt; }

Result<std::shared_ptr<db::DbState>> open_app_database(AppState& state) {
  auto connection = db::open_database(state.data_dir);
  if (!connection) return fail(connection.error());
  return std::make_shared<db::DbState>(std::move(connection).value());
}

std::optional<bool> read_start_maximized(db::DbState& db) {
  // The lock is held only for the read and released on every path.
  auto settings = db.with_connection([](sqlite3* connection) { return models::settings_get(connection); });
  if (!settings) return std::nullopt;
  return settings.value().start_maximized;
}

}  // namespace

DatabaseSeam app_database() { return {&open_app_database, &read_start_maximized}; }

DatabaseSeam no_database() { return {&open_nothing, &no_preference}; }

}  // namespace tallowind::app
