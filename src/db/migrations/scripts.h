#pragma once
// The schema's migration scripts, in order. Script k (1-based) brings a database file from
// user_version k-1 to k; the number of scripts is the current schema version.

#include <array>
#include <string_view>

namespace tallowind::db {

// The user_version of an up-to-date database file.
inline constexpr int SCHEMA_VERSION = 23;

// Each script is a batch of statements; none opens or ends a transaction (the runner does).
extern const std::array<std::string_view, SCHEMA_VERSION> MIGRATIONS;

}  // namespace tallowind::db
