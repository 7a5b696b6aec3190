/*
 * Passes each settings command to its model function inside db.with_connection and returns that
 * function's result unchanged.
 */
#include "commands/settings_commands.h"

#include "db/database.h"

namespace tallowind::commands {

Result<models::Settings> get_settings(db::DbState& db) {
  return db.with_connection([](sqlite3* conn) { return models::settings_get(conn); });
}

Result<models::Settings> update_settings(db::DbState& db, const models::UpdateSettings& updates) {
  return db.with_connection([&](sqlite3* conn) { return models::settings_update(conn, updates); });
}

}  // namespace tallowind::commands
