/*
 * Each project, series and quick-idea command runs exactly one model function inside
 * db.with_connection, which passes the callback the sqlite3 connection. The model function's
 * Result or Status is returned unchanged, so its errors reach the caller as they are. No command
 * adds checks or state of its own, so any rule on ids, trash or series lives in the model
 * functions.
 */
#include "commands/project_commands.h"

#include "db/database.h"

namespace tallowind::commands {

Result<std::vector<models::Project>> list_projects(db::DbState& db) {
  // This lambda needs no captures, because the model call takes only the connection.
  return db.with_connection([](sqlite3* c) { return models::project_list(c); });
}

Result<models::Project> get_project(db::DbState& db, const std::string& id) {
  // The lambdas capture by reference; id and input only have to live until with_connection
  // returns, which a synchronous call that returns the callback's result ensures.
  return db.with_connection([&](sqlite3* c) { return models::project_get(c, id); });
}

Result<models::Project> create_project(db::DbState& db, const models::CreateProject& input) {
  return db.with_connection([&](sqlite3* c) { return models::project_create(c, input); });
}

Result<models::Project> update_project(db::DbState& db, const std::string& id, const models::UpdateProject& input) {
  return db.with_connection([&](sqlite3* c) { return models::project_update(c, id, input); });
}

Status delete_project(db::DbState& db, const std::string& id) {
  return db.with_connection([&](sqlite3* c) { return models::project_delete(c, id); });
}

Result<models::Project> restore_project(db::DbState& db, const std::string& id) {
  return db.with_connection([&](sqlite3* c) { return models::project_restore(c, id); });
}

Result<std::vector<models::Project>> list_projects_in_series(db::DbState& db, const std::string& series_id) {
  return db.with_connection([&](sqlite3* c) { return models::project_list_in_series(c, series_id); });
}

Result<models::Project> leave_series(db::DbState& db, const std::string& project_id) {
  return db.with_connection([&](sqlite3* c) { return models::project_leave_series(c, project_id); });
}

// The whole clone runs under a single with_connection call, so no other command's connection use
// falls between its steps.
Result<models::CloneProjectResult> clone_project_batch(db::DbState& db, const models::CloneProjectInput& input) {
  return db.with_connection([&](sqlite3* c) { return models::project_clone(c, input); });
}

Result<models::PopulateOutlineResult> populate_outline_batch(db::DbState& db,
                                                             const models::PopulateOutlineInput& input) {
  // The same single with_connection call spans the whole outline population.
  return db.with_connection([&](sqlite3* c) { return models::project_populate_outline(c, input); });
}

Result<std::vector<models::QuickIdea>> list_quick_ideas(db::DbState& db) {
  return db.with_connection([](sqlite3* c) { return models::quick_idea_list(c); });
}

Result<std::vector<models::QuickIdea>> list_quick_ideas_by_project(db::DbState& db, const std::string& project_id) {
  return db.with_connection([&](sqlite3* c) { return models::quick_idea_list_by_project(c, project_id); });
}

Result<models::QuickIdea> create_quick_idea(db::DbState& db, const models::CreateQuickIdea& input) {
  return db.with_connection([&](sqlite3* c) { return models::quick_idea_create(c, input); });
}

Result<models::QuickIdea> update_quick_idea(db::DbState& db, const std::string& id,
                                            const models::UpdateQuickIdea& input) {
  return db.with_connection([&](sqlite3* c) { return models::quick_idea_update(c, id, input); });
}

Status delete_quick_idea(db::DbState& db, const std::string& id) {
  return db.with_connection([&](sqlite3* c) { return models::quick_idea_delete(c, id); });
}

}  // namespace tallowind::commands
