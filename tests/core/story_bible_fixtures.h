#pragma once
// A database in a temporary folder with the story bible's commands reached through the core by
// name, as the page reaches them, plus direct SQL for arranging rows and looking at what is stored.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/app_state.h"
#include "bridge/core.h"
#include "db/database.h"
#include "command_fixture.h"

namespace tallowind::testing {

// Passes when `text` holds `part`, showing both otherwise.
inline ::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" does not contain \"" << part << "\"";
}

class StoryBibleTest : public CommandTest {
 protected:
  // Runs SQL on the shared connection.
  void sql(const std::string& text) {
    const Status st = db->with_connection([&](sqlite3* c) { return db::exec(c, text); });
    ASSERT_TRUE(st.ok()) << st.error() << " in: " << text;
  }
  // The first row of a query as "a|b|c" (NULL as "NULL"), or "<no row>".
  std::string stored(const std::string& query) {
    auto held = db->lock();
    if (!held) return held.error();
    return one(held.value().connection(), query);
  }
  std::string count(const std::string& table) { return stored("SELECT count(*) FROM " + table); }

  // A project row, in a series or not, in the trash or not.
  void project(const std::string& id, const std::optional<std::string>& series = std::nullopt, bool trashed = false) {
    sql("INSERT INTO projects (id, title, series_id, deleted_at) VALUES ('" + id + "', 'Book " + id + "', " +
        (series ? "'" + *series + "'" : std::string("NULL")) + ", " +
        (trashed ? "'2026-01-01T00:00:00.000Z'" : "NULL") + ")");
  }

  // The values of one key over a list answer, as a set (lists with equal time stamps have no order).
  static std::multiset<std::string> values(const nlohmann::json& list, const std::string& key) {
    std::multiset<std::string> out;
    for (const auto& item : list)
      out.insert(item.at(key).is_string() ? item.at(key).get<std::string>() : item.at(key).dump());
    return out;
  }

};

// Denies the connection reading one column while alive, so that the statements reading it fail as a
// database failure would; every other statement runs as usual.
class DenyRead {
 public:
  DenyRead(db::DbState& state, std::string table, std::string column)
      : state_(state), table_(std::move(table)), column_(std::move(column)) {
    auto held = state_.lock();
    if (held) sqlite3_set_authorizer(held.value().connection(), &DenyRead::check, this);
  }
  ~DenyRead() {
    auto held = state_.lock();
    if (held) sqlite3_set_authorizer(held.value().connection(), nullptr, nullptr);
  }
  DenyRead(const DenyRead&) = delete;
  DenyRead& operator=(const DenyRead&) = delete;

 private:
  static int check(void* self, int action, const char* a, const char* b, const char*, const char*) {
    const auto* deny = static_cast<DenyRead*>(self);
    if (action == SQLITE_READ && a != nullptr && b != nullptr && deny->table_ == a && deny->column_ == b) {
      return SQLITE_DENY;
    }
    return SQLITE_OK;
  }
  db::DbState& state_;
  std::string table_;
  std::string column_;
};

}  // namespace tallowind::testing
