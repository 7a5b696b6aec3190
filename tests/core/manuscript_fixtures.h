#pragma once
// A migrated database in a temporary folder with two projects, and a small binder in the first:
//   p1: A (PART) > C (CHAPTER) > S1, S2 (SCENE); F (FOLDER)      p2: Q (CHAPTER)
// Nodes are made through the core and named by their letters in the tests.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "bridge/core.h"
#include "db/database.h"
#include "models/chapter.h"
#include "command_fixture.h"

namespace tallowind::testing {

class ManuscriptDb : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    exec("INSERT INTO projects (id, title) VALUES ('p1', 'One'), ('p2', 'Two')");
    add("A", "p1", "PART", "");
    add("C", "p1", "CHAPTER", "A");
    add("S1", "p1", "SCENE", "C");
    add("S2", "p1", "SCENE", "C");
    add("F", "p1", "FOLDER", "");
    add("Q", "p2", "CHAPTER", "");
  }

  // Creates a node titled `name` (parent by its name, "" for top level) and remembers its id.
  void add(const std::string& name, const std::string& project, const std::string& type, const std::string& parent) {
    models::CreateChapter in;
    in.project_id = project;
    in.title = name;
    in.node_type = type;
    if (!parent.empty()) in.parent_id = id.at(parent);
    auto made = db->call(&models::chapter_create, in);
    ASSERT_TRUE(made.ok()) << made.error();
    id[name] = made.value().id;
  }

  // Runs SQL (test set-up only) or fails the test.
  void exec(const std::string& sql) {
    auto st = db->with_connection([&](sqlite3* c) { return db::exec(c, sql); });
    ASSERT_TRUE(st.ok()) << st.error() << " in: " << sql;
  }
  // The first row of a query, columns joined by "|".
  std::string q(const std::string& sql) {
    auto held = db->lock();
    return held ? one(held.value().connection(), sql) : held.error();
  }
  std::vector<std::string> all(const std::string& sql) {
    auto held = db->lock();
    return held ? rows(held.value().connection(), sql) : std::vector<std::string>{held.error()};
  }
  // The stored row of a node named in the fixture.
  std::string row_of(const std::string& name, const std::string& columns) {
    return q("SELECT " + columns + " FROM chapters WHERE id = '" + id.at(name) + "'");
  }
  // The name of a stored id ("NULL" stays "NULL").
  std::string name_of(const std::string& stored) {
    for (const auto& [name, value] : id) {
      if (value == stored) return name;
    }
    return stored;
  }

  // Lets the millisecond clock of the time stamps move on.
  static void tick() { std::this_thread::sleep_for(std::chrono::milliseconds(3)); }

  std::map<std::string, std::string> id;
};

}  // namespace tallowind::testing
