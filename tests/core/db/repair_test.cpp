/*
 * Tests the repair of chapter parent links, which form each project's binder tree. Each case
 * writes chapters with foreign-key checks off and runs repair_binder_parent_links. It then
 * compares the returned count, every row's parent afterward and the unchanged updated_at stamps,
 * and checks that a second pass changes nothing. A last test shows that open_database runs the
 * repair and logs its count once.
 */
#include <gtest/gtest.h>

#include "db/migrate.h"
#include "db/repair.h"
#include "storage_fixtures.h"

namespace tallowind::db {
namespace {

using tallowind::testing::must_exec;
using tallowind::testing::raw_connection;
using tallowind::testing::rows;
using tallowind::testing::TempFolder;

// One chapters row to insert: its id, project, node_type and parent id.
struct Node {
  const char* id;
  const char* project;
  const char* kind;
  const char* parent;  // nullptr: top level
};

// A named fixture, the count repair_binder_parent_links must return, and the expected parent of
// each row afterward.
struct RepairCase {
  const char* name;
  std::vector<Node> nodes;
  int changed;
  // "id|parent" for every node after the repair, ordered by id ("NULL" for top level).
  std::vector<std::string> after;
};

// GoogleTest prints a parameter through a PrintTo in the parameter's namespace, so failures show
// the case name instead of raw bytes.
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class BinderRepair : public ::testing::TestWithParam<RepairCase> {};

TEST_P(BinderRepair, CutsOnlyTheBrokenLinks) {
  const RepairCase& c = GetParam();
  TempFolder tmp;
  Connection db = raw_connection(tmp.path() / "r.db");
  ASSERT_TRUE(run_migrations(db.get()).ok());
  // Broken trees only come from outside (an old file, a foreign tool): build them with the
  // foreign-key checks off.
  must_exec(db.get(), "PRAGMA foreign_keys = OFF; INSERT INTO projects (id, title) VALUES ('p', 'One'), ('q', 'Two');");
  // Values are spliced into the SQL text directly; a null parent becomes the literal NULL, and
  // every row gets the same fixed updated_at.
  for (const Node& n : c.nodes) {
    must_exec(db.get(), std::string("INSERT INTO chapters (id, project_id, title, node_type, parent_id, updated_at) "
                                    "VALUES ('") +
                            n.id + "', '" + n.project + "', 't', '" + n.kind + "', " +
                            (n.parent ? "'" + std::string(n.parent) + "'" : "NULL") + ", '2020-01-01T00:00:00.000Z')");
  }
  // Checks go back on before the repair, so it runs under the same rules as a normal connection.
  must_exec(db.get(), "PRAGMA foreign_keys = ON");

  auto changed = repair_binder_parent_links(db.get());
  ASSERT_TRUE(changed.ok()) << changed.error();
  EXPECT_EQ(changed.value(), c.changed);
  EXPECT_EQ(rows(db.get(), "SELECT id, parent_id FROM chapters ORDER BY id"), c.after);
  // A single distinct value shows the repair changed parent_id without touching updated_at.
  EXPECT_EQ(rows(db.get(), "SELECT DISTINCT updated_at FROM chapters"),
            (std::vector<std::string>{"2020-01-01T00:00:00.000Z"}));
  EXPECT_EQ(repair_binder_parent_links(db.get()).value(), 0) << "a second pass finds nothing";
}

// In folders_in_a_cycle, a and b point at each other, so both links are cut (2), while x keeps its
// valid parent a. In chain_ending_at_a_missing_parent, only c's link to gone is cut, and s stays
// under c. In cycle_across_projects, only a's link is cut, and x keeps a from project p.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, BinderRepair,
    ::testing::Values(
        RepairCase{"healthy",
                   {{"a", "p", "FOLDER", nullptr}, {"c", "p", "CHAPTER", "a"}, {"s", "p", "SCENE", "c"}},
                   0,
                   {"a|NULL", "c|a", "s|c"}},
        RepairCase{"folders_in_a_cycle",
                   {{"a", "p", "FOLDER", "b"}, {"b", "p", "FOLDER", "a"}, {"x", "p", "CHAPTER", "a"}},
                   2,
                   {"a|NULL", "b|NULL", "x|a"}},
        RepairCase{"folder_under_its_own_chapter",
                   {{"c", "p", "CHAPTER", "f"}, {"f", "p", "FOLDER", "c"}},
                   1,
                   {"c|f", "f|NULL"}},
        RepairCase{"scenes_in_a_cycle", {{"s", "p", "SCENE", "t"}, {"t", "p", "SCENE", "s"}}, 2, {"s|NULL", "t|NULL"}},
        RepairCase{"long_cycle_of_chapters",
                   {{"a", "p", "CHAPTER", "c"},
                    {"b", "p", "CHAPTER", "a"},
                    {"c", "p", "CHAPTER", "b"},
                    {"d", "p", "SCENE", "a"}},
                   3,
                   {"a|NULL", "b|NULL", "c|NULL", "d|a"}},
        RepairCase{"self_parent_part", {{"a", "p", "PART", "a"}}, 1, {"a|NULL"}},
        RepairCase{"self_parent_scene", {{"s", "p", "SCENE", "s"}}, 1, {"s|NULL"}},
        RepairCase{"missing_parent", {{"s", "p", "SCENE", "gone"}}, 1, {"s|NULL"}},
        RepairCase{"chain_ending_at_a_missing_parent",
                   {{"c", "p", "CHAPTER", "gone"}, {"s", "p", "SCENE", "c"}},
                   1,
                   {"c|NULL", "s|c"}},
        RepairCase{"parent_in_another_project_is_kept",
                   {{"a", "p", "FOLDER", nullptr}, {"x", "q", "CHAPTER", "a"}},
                   0,
                   {"a|NULL", "x|a"}},
        RepairCase{
            "cycle_across_projects", {{"a", "p", "FOLDER", "x"}, {"x", "q", "CHAPTER", "a"}}, 1, {"a|NULL", "x|a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds three broken groups directly in the file: a cycle of two folders, a cycle of two scenes
// and a scene under a missing parent.
TEST(BinderRepair, StartReportsRepairedLinksOnce) {
  TempFolder tmp;
  // The path is wrapped in a Result because that is what open_database is passed here.
  const Result<std::filesystem::path> folder = tmp.path() / "data";
  {
    auto db = open_database(folder);
    ASSERT_TRUE(db.ok()) << db.error();
    must_exec(db.value().get(), R"sql(
      PRAGMA foreign_keys = OFF;
      INSERT INTO projects (id, title) VALUES ('p', 'Book');
      INSERT INTO chapters (id, project_id, title, node_type, parent_id) VALUES
        ('a', 'p', 'A', 'FOLDER', 'b'), ('b', 'p', 'B', 'FOLDER', 'a'),
        ('s', 'p', 'S', 'SCENE', 't'), ('t', 'p', 'T', 'SCENE', 's'),
        ('d', 'p', 'D', 'SCENE', 'gone');
    )sql");
  }
  ::testing::internal::CaptureStderr();
  // The reopen repairs 2 + 2 + 1 = 5 links and reports them on one stderr line.
  ASSERT_TRUE(open_database(folder).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[db] repaired 5 binder parent link(s)\n");
  ::testing::internal::CaptureStderr();
  // A third open finds nothing left to repair and stays silent.
  ASSERT_TRUE(open_database(folder).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace tallowind::db
