#pragma once
// The commands of projects, series membership and quick ideas. Each takes the database lock once
// for its whole body and hands the connection to the model functions.

#include <string>
#include <vector>

#include "common/result.h"
#include "models/project.h"
#include "models/project_batch.h"
#include "models/quick_idea.h"

namespace tallowind::db {
class DbState;
}

namespace tallowind::commands {

// list_projects: the projects not in the trash, most recently updated first.
Result<std::vector<models::Project>> list_projects(db::DbState& db);
// get_project: the project, in the trash or not.
Result<models::Project> get_project(db::DbState& db, const std::string& id);
// create_project: the new project as stored.
Result<models::Project> create_project(db::DbState& db, const models::CreateProject& input);
// update_project: merges the given fields and answers the project as stored.
Result<models::Project> update_project(db::DbState& db, const std::string& id, const models::UpdateProject& input);
// delete_project: moves the project to the trash; null even for an unknown id.
Status delete_project(db::DbState& db, const std::string& id);
// restore_project: takes the project out of the trash and answers it.
Result<models::Project> restore_project(db::DbState& db, const std::string& id);

// list_projects_in_series: the series' books not in the trash, oldest first.
Result<std::vector<models::Project>> list_projects_in_series(db::DbState& db, const std::string& series_id);
// leave_series: makes the book standalone with private copies of what its series shared.
Result<models::Project> leave_series(db::DbState& db, const std::string& project_id);

// clone_project_batch: the next book from a source project, all in one transaction.
Result<models::CloneProjectResult> clone_project_batch(db::DbState& db, const models::CloneProjectInput& input);
// populate_outline_batch: an outline with its characters, world elements and rules, in one transaction.
Result<models::PopulateOutlineResult> populate_outline_batch(db::DbState& db,
                                                             const models::PopulateOutlineInput& input);

// list_quick_ideas: every idea, waiting ones first, newest first.
Result<std::vector<models::QuickIdea>> list_quick_ideas(db::DbState& db);
// list_quick_ideas_by_project: the ideas of one project in the same order.
Result<std::vector<models::QuickIdea>> list_quick_ideas_by_project(db::DbState& db, const std::string& project_id);
// create_quick_idea: the new idea as stored.
Result<models::QuickIdea> create_quick_idea(db::DbState& db, const models::CreateQuickIdea& input);
// update_quick_idea: merges the given fields and answers the idea as stored.
Result<models::QuickIdea> update_quick_idea(db::DbState& db, const std::string& id,
                                            const models::UpdateQuickIdea& input);
// delete_quick_idea: removes the idea; null even for an unknown id.
Status delete_quick_idea(db::DbState& db, const std::string& id);

}  // namespace tallowind::commands
