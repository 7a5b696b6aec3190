// The statement helpers that bind their values in one call: run, query_one and query_all.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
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

// Statements are kept per connection and handed out again: a kept statement comes back reset
// with its bindings cleared, a text in use inside its own loop gets a second statement, a schema
// change is picked up, and closing the connection finalizes what is kept.
TEST_F(StatementHelpers, KeptStatementsAreReusedCleanAndSafely) {
  ASSERT_TRUE(run(conn.get(), "INSERT INTO t VALUES (1, 'one'), (2, 'two')").ok());
  constexpr std::string_view kByKey = "SELECT coalesce(v, 'none') FROM t WHERE n IS ?1";
  const std::size_t before = kept_statement_count(conn.get());
  {
    auto first = Statement::prepare(conn.get(), kByKey);
    ASSERT_TRUE(first.ok());
    first.value().bind_int(1, 1);
    ASSERT_TRUE(first.value().step().value());  // left mid-way, still bound
  }
  {
    // The same text again: reset, bindings cleared (?1 is NULL, so no row).
    auto again = Statement::prepare(conn.get(), kByKey);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value().step().value());
  }
  EXPECT_EQ(kept_statement_count(conn.get()), before + 1);

  {
    // The same text inside its own loop: each row of the outer query looks up its own key.
    auto outer = Statement::prepare(conn.get(), "SELECT n FROM t ORDER BY n");
    ASSERT_TRUE(outer.ok());
    std::string seen;
    while (outer.value().step().value()) {
      auto a = Statement::prepare(conn.get(), kByKey);
      auto b = Statement::prepare(conn.get(), kByKey);
      ASSERT_TRUE(a.ok() && b.ok());
      a.value().bind_int(1, outer.value().column_int64(0));
      b.value().bind_int(1, 3 - outer.value().column_int64(0));
      ASSERT_TRUE(a.value().step().value() && b.value().step().value());
      seen += a.value().column_text(0) + "/" + b.value().column_text(0) + " ";
    }
    EXPECT_EQ(seen, "one/two two/one ");
  }
  EXPECT_EQ(kept_statement_count(conn.get()), before + 2);

  // A column added after the statement was kept is seen by the kept statement.
  const std::string all = "SELECT * FROM t WHERE n = 1";
  EXPECT_EQ(query_one<int>(conn.get(), all, [](const Statement& row) -> Result<int> {
              return sqlite3_column_count(row.handle());
            }).value(),
            2);
  tallowind::testing::must_exec(conn.get(), "ALTER TABLE t ADD COLUMN w");
  EXPECT_EQ(query_one<int>(conn.get(), all, [](const Statement& row) -> Result<int> {
              return sqlite3_column_count(row.handle());
            }).value(),
            3);

  // Closing finalizes the kept statements: the connection really closes (no zombie left).
  sqlite3* raw = conn.release();
  release_statements(raw);
  EXPECT_EQ(kept_statement_count(raw), 0u);
  EXPECT_EQ(sqlite3_close(raw), SQLITE_OK);
}

// A statement still held when its connection is closed keeps the connection open until it is
// dropped, and is then finalized with it; a connection opened later prepares its own statements.
TEST_F(StatementHelpers, AStatementHeldPastItsConnectionsCloseIsFinalizedWhenDropped) {
  tallowind::testing::must_exec(conn.get(), "INSERT INTO t VALUES (1, 'one'), (2, 'two')");
  constexpr std::string_view kAll = "SELECT v FROM t ORDER BY n";
  const auto file = tmp.path() / "helpers.db";
  const auto log = tmp.path() / "helpers.db-wal";  // removed when the last connection closes
  std::optional<Statement> held;
  held.emplace(Statement::prepare(conn.get(), kAll).value());
  ASSERT_TRUE(held->step().value());
  EXPECT_EQ(held->column_text(0), "one");

  conn.reset();  // released and closed while `held` still has its statement
  EXPECT_TRUE(std::filesystem::exists(log)) << "closed under a statement in use";
  held.reset();
  EXPECT_FALSE(std::filesystem::exists(log)) << "still open after its last statement was dropped";

  Connection again = tallowind::testing::raw_connection(file);
  EXPECT_EQ(kept_statement_count(again.get()), 0u);
  auto first = query_one<std::string>(again.get(), kAll,
                                      [](const Statement& row) -> Result<std::string> { return row.column_text(0); });
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first.value(), "one");
}

}  // namespace
}  // namespace tallowind::db
