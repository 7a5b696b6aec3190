#include "db/repair.h"

#include <sqlite3.h>

#include <string>

#include "db/statement.h"

namespace tallowind::db {

Result<int> repair_binder_parent_links(sqlite3* db) {
  const std::string passes[] = {
      // A cycle through a folder or part is broken at its containers; its chapters and scenes
      // keep their links under a container that is now top-level.
      "UPDATE chapters SET parent_id = NULL WHERE node_type IN ('FOLDER', 'PART') AND id IN (" +
          std::string(BINDER_CYCLE_MEMBERS) + ")",
      // Cycles made only of chapters and scenes: every member loses its link.
      "UPDATE chapters SET parent_id = NULL WHERE id IN (" + std::string(BINDER_CYCLE_MEMBERS) + ")",
      // Links to rows that do not exist.
      "UPDATE chapters SET parent_id = NULL WHERE parent_id IS NOT NULL AND parent_id NOT IN (SELECT id FROM chapters)",
  };
  int changed = 0;
  for (const std::string& sql : passes) {
    auto stmt = Statement::prepare(db, sql);
    if (!stmt) return fail(stmt.error());
    if (auto st = stmt.value().run(); !st) return fail(st.error());
    changed += sqlite3_changes(db);
  }
  return changed;
}

}  // namespace tallowind::db
