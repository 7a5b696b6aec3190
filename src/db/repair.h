#pragma once
// Keeps the binder tree whole: cuts parent links that form cycles or name missing nodes, so that
// every binder node is reachable from the top level of its project.

#include <string_view>

#include "common/result.h"

struct sqlite3;

namespace tallowind::db {

// Lists the id of every binder node that is its own ancestor. UNION (not UNION ALL) makes the
// recursion end even when the links form a cycle.
inline constexpr std::string_view BINDER_CYCLE_MEMBERS =
    "WITH RECURSIVE anc(start_id, id) AS ("
    " SELECT id, parent_id FROM chapters WHERE parent_id IS NOT NULL"
    " UNION"
    " SELECT anc.start_id, c.parent_id FROM anc"
    " JOIN chapters c ON c.id = anc.id"
    " WHERE c.parent_id IS NOT NULL"
    " )"
    " SELECT start_id FROM anc WHERE id = start_id";

// Cuts, over the whole table: the links of folders and parts inside cycles, then every link still
// inside a cycle, then every link to a missing node. Touches only parent_id. Opens no transaction
// of its own. Returns the number of rows changed, or the error of the first failing statement.
Result<int> repair_binder_parent_links(sqlite3* db);

}  // namespace tallowind::db
