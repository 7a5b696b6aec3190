// The statement helpers that bind their values in one call: run, query_one and query_all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "db/row_reader.h"
#include "db/statement.h"
#include "storage_fixtures.h"

namespace tallowind::db {
namespace {

using tallowind::testing::TempFolder;

class StatementHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = tallowind::testing::raw_connection(tmp.path() / "helpers.db");
    tallowind::testing::must_exec(conn.get(), "CREATE TABLE t (n INTEGER PRIMARY KEY, v)");
  }
  // The stored value of row `n` as "type:text".
  std::string stored(int n) {
    return query_one<std::string>(
               conn.get(), "SELECT typeof(v) || ':' || coalesce(CAST(v AS TEXT), 'NULL') FROM t WHERE n = ?1",
               [](const Statement& row) -> Result<std::string> { return row.column_text(0); }, n)
        .value();
  }
  TempFolder tmp;
  Connection conn;
};

TEST_F(StatementHelpers, EachKindOfValueIsBoundAsItsColumnType) {
  const std::string with_nul("a\0b", 3);  // a NUL inside text must not cut it short
  const std::optional<std::string> some = "x", none;
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (1, ?1)", "literal").ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (2, ?1)", std::string("owned")).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (3, ?1)", std::string_view("view")).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (4, ?1)", some).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (5, ?1)", none).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (6, ?1)", std::nullopt).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (7, ?1)", std::int32_t{-5}).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (8, ?1)", std::int64_t{1} << 40).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (9, ?1)", true).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (10, ?1)", 0.5).ok());
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (?2, ?1)", with_nul, 11).ok());

  struct Case {
    int n;
    const char* stored;
  };
  for (const Case& c : {Case{1, "text:literal"}, Case{2, "text:owned"}, Case{3, "text:view"}, Case{4, "text:x"},
                        Case{5, "null:NULL"}, Case{6, "null:NULL"}, Case{7, "integer:-5"},
                        Case{8, "integer:1099511627776"}, Case{9, "integer:1"}, Case{10, "real:0.5"}}) {
    EXPECT_EQ(stored(c.n), c.stored) << c.n;
  }
  EXPECT_EQ(query_one<int>(
                conn.get(), "SELECT length(CAST(v AS BLOB)) FROM t WHERE n = ?1",
                [](const Statement& row) -> Result<int> { return static_cast<int>(row.column_int64(0)); }, 11)
                .value(),
            3);
}

TEST_F(StatementHelpers, QueriesMapTheirRowsAndReportTheLibrarysText) {
  tallowind::testing::must_exec(conn.get(), "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')");
  auto text_of = [](const Statement& row) -> Result<std::string> { return row.column_text(0); };

  auto some = query_all<std::string>(conn.get(), "SELECT v FROM t WHERE n >= ?1 ORDER BY n", text_of, 2);
  ASSERT_TRUE(some.ok()) << some.error();
  EXPECT_EQ(some.value(), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(query_all<std::string>(conn.get(), "SELECT v FROM t WHERE n > ?1", text_of, 9).value().empty());

  EXPECT_EQ(query_one<std::string>(conn.get(), "SELECT v FROM t WHERE n = ?1", text_of, 9).error(), kNoRows);
  EXPECT_EQ(query_one<std::string>(conn.get(), "SELECT nope FROM t", text_of).error(), "no such column: nope");
  EXPECT_EQ(query_all<std::string>(conn.get(), "SELECT nope FROM t", text_of).error(), "no such column: nope");
  EXPECT_EQ(run(conn.get(), "INSERT INTO t VALUES (?1, 'again')", 1).error(), "UNIQUE constraint failed: t.n");

  // A row the map refuses fails the whole list.
  auto refused = query_all<std::string>(
      conn.get(), "SELECT v FROM t ORDER BY n",
      [](const Statement& row) -> Result<std::string> {
        if (row.column_text(0) == "b") return fail("bad row");
        return row.column_text(0);
      });
  EXPECT_EQ(refused.error(), "bad row");
}

}  // namespace
}  // namespace tallowind::db
