// A new row without a sort order goes one past the highest among its future siblings, negative
// sort orders included, in every table whose create fills it in.
#include <gtest/gtest.h>

#include <limits>

#include "manuscript_fixtures.h"

namespace tallowind::testing {
namespace {

using nlohmann::json;

class NextSortOrder : public ManuscriptDb {};

TEST_F(NextSortOrder, OnePastTheHighestSiblingEvenWhenNegative) {
  exec("INSERT INTO timeline_events (id, project_id, title, sort_order) VALUES ('e1', 'p2', 'a', -5), "
       "('e2', 'p2', 'b', -9)");
  exec("INSERT INTO themes (id, project_id, name, sort_order) VALUES ('t1', 'p2', 'a', -5)");
  struct Case {
    const char* name;
    std::string arrange;  // SQL run first
    const char* command;
    json input;
    int sort_order;
  };
  const int max = std::numeric_limits<std::int32_t>::max();
  const Case cases[] = {
      {"scenes below zero",
       "UPDATE chapters SET sort_order = CASE id WHEN '" + id["S1"] + "' THEN -8 ELSE -9 END WHERE parent_id = '" +
           id["C"] + "'",
       "create_chapter", {{"projectId", "p1"}, {"title", "n"}, {"parentId", id["C"]}}, -7},
      {"top level at -5", "UPDATE chapters SET sort_order = -5 WHERE project_id = 'p2'", "create_chapter",
       {{"projectId", "p2"}, {"title", "n"}}, -4},
      {"highest sibling at -1 gives 0", "UPDATE chapters SET sort_order = -1 WHERE project_id = 'p2'",
       "create_chapter", {{"projectId", "p2"}, {"title", "n"}}, 0},
      {"the largest sort order stays the largest",
       "UPDATE chapters SET sort_order = " + std::to_string(max) + " WHERE project_id = 'p2'", "create_chapter",
       {{"projectId", "p2"}, {"title", "n"}}, max},
      {"timeline events below zero", "", "create_timeline_event", {{"projectId", "p2"}, {"title", "n"}}, -4},
      {"themes below zero", "", "create_theme", {{"projectId", "p2"}, {"name", "n"}}, -4},
  };
  for (const Case& c : cases) {
    if (!c.arrange.empty()) exec(c.arrange);
    const bridge::Reply r = call(c.command, {{"input", c.input}});
    ASSERT_EQ(r.kind, bridge::Reply::Kind::json) << c.name << ": " << r.body;
    const json made = json::parse(r.body);
    EXPECT_EQ(made["sortOrder"], c.sort_order) << c.name;
    const std::string table = std::string(c.command) == "create_chapter" ? "chapters"
                              : std::string(c.command) == "create_theme" ? "themes"
                                                                          : "timeline_events";
    exec("DELETE FROM " + table + " WHERE id = '" + made["id"].get<std::string>() + "'");
  }
}

}  // namespace
}  // namespace tallowind::testing
