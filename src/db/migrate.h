#pragma once
// Brings a database file's schema up to SCHEMA_VERSION and repairs the binder's parent links.

#include "common/result.h"
#include "db/migrations/scripts.h"

struct sqlite3;

namespace tallowind::db {

// The file's user_version as a signed 32-bit integer.
Result<int> read_user_version(sqlite3* db);

// Runs every script the file has not received, in order, each together with its user_version
// step in one transaction, so that a failed script leaves the file at the previous version with
// nothing of that script applied. A file of a newer version runs no script. Then repairs the
// binder links and reports a repair that changed rows on standard error.
Status run_migrations(sqlite3* db);

}  // namespace tallowind::db
