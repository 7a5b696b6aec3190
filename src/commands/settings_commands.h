#pragma once
// The settings commands: each takes the database lock for its whole body.

#include "common/result.h"
#include "models/settings.h"

namespace tallowind::db {
class DbState;
}

namespace tallowind::commands {

// get_settings: the stored Settings record.
Result<models::Settings> get_settings(db::DbState& db);

// update_settings: merges `updates` over the stored row and answers the row as stored afterwards.
Result<models::Settings> update_settings(db::DbState& db, const models::UpdateSettings& updates);

}  // namespace tallowind::commands
