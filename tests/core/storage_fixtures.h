#pragma once
// Helpers for tests on real SQLite files in temporary folders.

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/statement.h"

namespace tallowind::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallowind-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Opens a plain connection (no migrations) or fails the test.
inline db::Connection raw_connection(const std::filesystem::path& file) {
  auto db = db::open_connection(file);
  if (!db) throw std::runtime_error(db.error());
  return std::move(db).value();
}

// Runs a batch or throws with the library's text.
inline void must_exec(sqlite3* db, const std::string& sql) {
  if (auto st = db::exec(db, sql); !st) throw std::runtime_error(st.error() + " in: " + sql);
}

// The rows of a query, each column as text ("NULL" for NULL), columns joined by "|".
inline std::vector<std::string> rows(sqlite3* db, const std::string& sql) {
  auto stmt = db::Statement::prepare(db, sql);
  if (!stmt) throw std::runtime_error(stmt.error());
  std::vector<std::string> out;
  while (true) {
    auto more = stmt.value().step();
    if (!more) throw std::runtime_error(more.error());
    if (!more.value()) break;
    std::string line;
    const int n = sqlite3_column_count(stmt.value().handle());
    for (int i = 0; i < n; ++i) {
      if (i > 0) line += "|";
      line += stmt.value().column_type(i) == SQLITE_NULL ? "NULL" : stmt.value().column_text(i);
    }
    out.push_back(line);
  }
  return out;
}

inline std::string one(sqlite3* db, const std::string& sql) {
  auto r = rows(db, sql);
  return r.empty() ? std::string("<no row>") : r.front();
}

// The schema as sqlite_master records it, in a stable order.
inline std::vector<std::string> schema_of(sqlite3* db) {
  return rows(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
}

}  // namespace tallowind::testing
