#pragma once
// A migrated database in a temporary folder with the core's commands reached by name, as the page
// reaches them. Test suites of the record modules derive from it.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/app_state.h"
#include "bridge/core.h"
#include "db/database.h"
#include "storage_fixtures.h"
#include "test_core.h"

namespace tallowind::testing {

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open_database(state.data_dir);
    ASSERT_TRUE(opened.ok()) << opened.error();
    db = std::make_unique<db::DbState>(std::move(opened).value());
    state.db = db.get();
  }

  // The one answer of a call with the body as the page sends it (a fresh runtime each time, since
  // call_once drains and stops it).
  bridge::Reply run(const std::string& name, const std::string& body = "{}") {
    platform::ThreadRuntime runtime;
    bridge::testing::RecordingOutlet outlet;
    bridge::Core core(state, runtime, outlet);
    return bridge::testing::call_once(core, runtime, name, body);
  }
  // The answer of a call with JSON arguments.
  bridge::Reply call(const std::string& name, const nlohmann::json& args) { return run(name, args.dump()); }
  // The JSON answer of a call that must succeed (null and a failed expectation otherwise); as
  // nlohmann::ordered_json it keeps the keys in the order the core wrote them.
  template <class Json = nlohmann::json>
  Json ok(const std::string& name, const nlohmann::json& args) {
    const bridge::Reply r = call(name, args);
    EXPECT_EQ(r.kind, bridge::Reply::Kind::json) << name << " " << args.dump() << ": " << r.body;
    if (r.kind != bridge::Reply::Kind::json) return nullptr;
    return Json::parse(r.body);
  }
  // The error text of a call that must fail.
  std::string refused(const std::string& name, const nlohmann::json& args) {
    const bridge::Reply r = call(name, args);
    EXPECT_EQ(r.kind, bridge::Reply::Kind::error) << name << " " << args.dump() << ": " << r.body;
    return r.body;
  }

  // The first row of a query on a connection of its own, columns joined by "|".
  std::string stored(const std::string& sql) {
    auto look = raw_connection(tmp.path() / "tallowind.db");
    return one(look.get(), sql);
  }

  TempFolder tmp;
  app::AppState state{app::app_config(), tmp.path()};
  std::unique_ptr<db::DbState> db;
};

}  // namespace tallowind::testing
