#pragma once
// Small reads of a database file that the move needs: counts, the schema version, the settings
// columns, whether a table exists, and the check that an arriving file holds only our own schema.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "db/database.h"

struct sqlite3;

namespace tallowind::transfer {

// The columns whose values are this computer's own: an export resets them in the file, an import
// keeps this computer's values.
inline constexpr std::string_view kMachineLocalSettings[] = {"ollama_url"};
// The AI server address an exported file carries.
inline constexpr std::string_view kDefaultOllamaUrl = "http://localhost:11434";

// The single integer of a "SELECT COUNT(*) ..." statement.
Result<std::int64_t> count_rows(sqlite3* db, std::string_view sql);

// The user_version pragma.
Result<std::int32_t> read_move_user_version(sqlite3* db);

// The names of the columns of the table `settings`; empty when there is no such table.
Result<std::vector<std::string>> read_settings_columns(sqlite3* db);

// Whether a table of this name exists.
Result<bool> table_exists(sqlite3* db, std::string_view name);

// Opens a database file that came from outside, read-only and defensively: schema code may not
// call unsafe functions and no statement may write to the schema itself.
Result<db::Connection> open_arriving_database(const std::filesystem::path& file);

// Fails unless every schema entry of the file is a table or an index that some version of our own
// schema has (SQLite's own sqlite_* tables aside): a trigger, a view or an unknown table is refused.
Status check_known_schema(sqlite3* db);

// Fails unless the file has every table that our schema has at `version` (the file's own
// user_version), each with every column it has then: a file that lacks one would be taken at
// staging and fail only when the program next starts on it. Versions up to 0 ask for nothing;
// versions beyond ours fail.
Status check_version_tables(sqlite3* db, std::int32_t version);

// "ok" from PRAGMA quick_check, else a failure.
Status quick_check(sqlite3* db);

}  // namespace tallowind::transfer
