/*
 * Runs Statement against a real SQLite database: what each bind stores, which reads are refused,
 * how the connection's query helpers map rows, and how cached statements are lent and returned.
 * The fixture gives each of its tests a new connection with a one-column table t, and store()
 * replaces that table's content with a single bound value. The cache tests tell a reused statement
 * from a new one by its raw handle and by SQLite's own run counter. The last test has no fixture
 * because it must destroy the connection before the statement.
 */
#include "base/sqlite/statement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>

#include "base/sqlite/connection.h"

namespace velto::sqlite {
namespace {

// Drops the value and keeps only the error, so that reads of different types fit the one function
// signature in the table of failing cases.
template <class T>
DbResult<void> as_void(const DbResult<T>& r) {
  if (!r) return std::unexpected(r.error());
  return {};
}

Connection open_memory(std::size_t cache_capacity = Connection::default_cache_capacity) {
  auto c = Connection::open("", OpenMode::read_write_create, cache_capacity);
  EXPECT_TRUE(c.has_value()) << c.error().message;
  return std::move(*c);
}

// A column without a declared type keeps every value in the storage class it was bound with.
class StatementTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(db.exec("CREATE TABLE t(v)")); }

  // Stores what `bind_v` binds to ?1 and gives back typeof(v).
  std::string store(const std::function<DbResult<void>(Statement&)>& bind_v) {
    // Leaves the new value as the only row, so the SELECTs that follow a store() need no WHERE
    // clause.
    EXPECT_TRUE(db.exec("DELETE FROM t"));
    auto st = db.prepare("INSERT INTO t(v) VALUES(?1)");
    EXPECT_TRUE(st.has_value());
    // The caller's lambda picks the bind overload, since the argument's static type is what is
    // under test.
    auto b = bind_v(*st);
    EXPECT_TRUE(b.has_value()) << b.error().message;
    // A result holding an error compares unequal to Step::done, so this also catches a failed
    // step.
    EXPECT_EQ(st->step(), Step::done);
    return db.query_one<std::string>("SELECT typeof(v) FROM t").value();
  }

  // Initialised when the fixture object is built, which happens before SetUp and anew for each
  // test, so no row or cached statement carries over.
  Connection db = open_memory();
};

TEST_F(StatementTest, EachBindStoresItsStorageClassAndReadsBack) {
  using namespace std::string_literals;
  const Bytes some_bytes{0, 1, 0xff};
  const Bytes no_bytes;

  // The lowest 64-bit value shows that the sign and full width survive in both directions.
  EXPECT_EQ(store([](Statement& s) { return s.bind(1, std::numeric_limits<std::int64_t>::min()); }), "integer");
  EXPECT_EQ(db.query_one<std::int64_t>("SELECT v FROM t").value(), std::numeric_limits<std::int64_t>::min());

  EXPECT_EQ(store([](Statement& s) { return s.bind(1, std::int32_t{-7}); }), "integer");
  EXPECT_EQ(db.query_one<std::int32_t>("SELECT v FROM t").value(), -7);

  // 2^62 takes the unsigned 64-bit path of bind and passes its check, as it is below INT64_MAX
  // (2^63 - 1).
  EXPECT_EQ(store([](Statement& s) { return s.bind(1, std::uint64_t{1} << 62); }), "integer");
  EXPECT_EQ(db.query_one<std::int64_t>("SELECT v FROM t").value(), std::int64_t{1} << 62);

  EXPECT_EQ(store([](Statement& s) { return s.bind(1, true); }), "integer");
  EXPECT_EQ(db.query_one<bool>("SELECT v FROM t").value(), true);
  // Reading the same row as an integer shows that true is stored as 1; the bool read accepts only
  // 0 or 1.
  EXPECT_EQ(db.query_one<std::int64_t>("SELECT v FROM t").value(), 1);

  EXPECT_EQ(store([](Statement& s) { return s.bind(1, 2.5); }), "real");
  EXPECT_EQ(db.query_one<double>("SELECT v FROM t").value(), 2.5);

  // Infinity is a REAL that SQLite can hold, so only NaN is refused by the double bind.
  EXPECT_EQ(store([](Statement& s) { return s.bind(1, -INFINITY); }), "real");
  EXPECT_EQ(db.query_one<double>("SELECT v FROM t").value(), -INFINITY);

  // Embedded NUL bytes are kept, both ways.
  EXPECT_EQ(store([](Statement& s) { return s.bind(1, "a\0b\0"s); }), "text");
  EXPECT_EQ(db.query_one<std::string>("SELECT v FROM t").value(), "a\0b\0"s);
  // The cast makes length() count bytes: a, NUL, b, NUL give 4. On a text value it would stop
  // before the first NUL and give 1.
  EXPECT_EQ(db.query_one<std::int64_t>("SELECT length(CAST(v AS BLOB)) FROM t").value(), 4);

  // Empty text and an empty blob are values, not NULL (a default string_view has a null pointer).
  EXPECT_EQ(store([](Statement& s) { return s.bind(1, std::string_view()); }), "text");
  EXPECT_EQ(db.query_one<std::string>("SELECT v FROM t").value(), "");

  EXPECT_EQ(store([&](Statement& s) { return s.bind(1, no_bytes); }), "blob");
  EXPECT_EQ(db.query_one<Bytes>("SELECT v FROM t").value(), Bytes{});
  // The optional must hold an empty blob here; nullopt would mean that the bind had stored NULL.
  EXPECT_EQ(db.query_one<std::optional<Bytes>>("SELECT v FROM t").value(), Bytes{});

  EXPECT_EQ(store([&](Statement& s) { return s.bind(1, some_bytes); }), "blob");
  EXPECT_EQ(db.query_one<Bytes>("SELECT v FROM t").value(), some_bytes);

  EXPECT_EQ(store([](Statement& s) { return s.bind(1, std::nullopt); }), "null");
  // The cast selects the const char* overload, whose null check binds NULL before a string_view
  // could be built from the null pointer.
  EXPECT_EQ(store([](Statement& s) { return s.bind(1, static_cast<const char*>(nullptr)); }), "null");
  EXPECT_EQ(store([](Statement& s) { return s.bind(1, std::optional<std::int64_t>()); }), "null");
  EXPECT_EQ(db.query_one<std::optional<std::int64_t>>("SELECT v FROM t").value(), std::nullopt);
  EXPECT_EQ(db.query_one<std::optional<std::string>>("SELECT v FROM t").value(), std::nullopt);

  EXPECT_EQ(store([](Statement& s) { return s.bind(1, std::optional<std::string>("x")); }), "text");
  EXPECT_EQ(db.query_one<std::optional<std::string>>("SELECT v FROM t").value(), "x");
}

TEST_F(StatementTest, RefusesValuesSqliteWouldAlter) {
  auto st = db.prepare("SELECT ?1");
  ASSERT_TRUE(st);
  // NaN would be stored as NULL, and an unsigned above INT64_MAX would wrap.
  auto nan = st->bind(1, std::nan(""));
  ASSERT_FALSE(nan);
  EXPECT_EQ(nan.error().code, SQLITE_MISMATCH);
  // As a signed value 2^64 - 1 would turn into -1. The bind refuses it before any SQLite call, as
  // it does NaN.
  auto big = st->bind(1, std::numeric_limits<std::uint64_t>::max());
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().code, SQLITE_MISMATCH);
  // The statement has only ?1, so this refusal comes from SQLite itself, and check_bind passes on
  // its code and its text.
  auto idx = st->bind(2, 1);
  ASSERT_FALSE(idx);
  EXPECT_EQ(idx.error().code, SQLITE_RANGE);
  EXPECT_EQ(idx.error().message, "column index out of range");
}

TEST_F(StatementTest, WrongStorageClassOrNullIsAnError) {
  // Each case is a query with one row, a read that must fail on it, and the exact message. The
  // aliases make the column name in the message predictable. 2147483648 is one above the largest
  // int32_t, so the 64-bit read succeeds and the narrowing check is what fails.
  struct Case {
    const char* select;
    std::function<DbResult<void>(Statement&)> read;
    const char* message;
  } cases[] = {
      {"SELECT NULL AS n", [](Statement& s) { return as_void(s.column_i64(0)); },
       "column 0 (n): expected INTEGER, found NULL"},
      {"SELECT '12' AS n", [](Statement& s) { return as_void(s.column_i64(0)); },
       "column 0 (n): expected INTEGER, found TEXT"},
      {"SELECT 1.5 AS n", [](Statement& s) { return as_void(s.column_i64(0)); },
       "column 0 (n): expected INTEGER, found REAL"},
      {"SELECT 12 AS n", [](Statement& s) { return as_void(s.column_text(0)); },
       "column 0 (n): expected TEXT, found INTEGER"},
      {"SELECT x'00' AS n", [](Statement& s) { return as_void(s.column_text(0)); },
       "column 0 (n): expected TEXT, found BLOB"},
      {"SELECT 'ab' AS n", [](Statement& s) { return as_void(s.column_blob(0)); },
       "column 0 (n): expected BLOB, found TEXT"},
      {"SELECT NULL AS n", [](Statement& s) { return as_void(s.column_double(0)); },
       "column 0 (n): expected REAL, found NULL"},
      // An optional allows NULL, not another class.
      {"SELECT 'x' AS n", [](Statement& s) { return as_void(s.column_optional_i64(0)); },
       "column 0 (n): expected INTEGER, found TEXT"},
      {"SELECT 1 AS a, 2 AS b", [](Statement& s) { return as_void(s.column<std::int64_t>(2)); },
       "column 2 out of range (no row or fewer columns)"},
      {"SELECT 1", [](Statement& s) { return as_void(s.column_optional_text(5)); },
       "column 5 out of range (no row or fewer columns)"},
      {"SELECT 2147483648 AS n", [](Statement& s) { return as_void(s.column<std::int32_t>(0)); },
       "column 0 (n): integer out of 32-bit range"},
      {"SELECT 2 AS n", [](Statement& s) { return as_void(s.column<bool>(0)); },
       "column 0 (n): expected 0 or 1"},
      {"SELECT 1 AS a", [](Statement& s) { return as_void(s.row<std::int64_t, std::int64_t>()); },
       "row has 1 columns, 2 wanted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    auto st = db.prepare(c.select);
    ASSERT_TRUE(st) << st.error().message;
    // The row must be ready first; without it every read would fail as out of range and hide the
    // failure meant by the case.
    ASSERT_EQ(st->step(), Step::row);
    auto r = c.read(*st);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.message);
  }

  // Reading after the last row is an error too, and an INTEGER widens to double.
  auto st = db.prepare("SELECT 3");
  ASSERT_TRUE(st);
  ASSERT_EQ(st->step(), Step::row);
  EXPECT_EQ(st->column_double(0), 3.0);
  // The widening read converts only the returned value; the column still reports its own class.
  EXPECT_EQ(st->column_type(0), ColumnType::integer);
  ASSERT_EQ(st->step(), Step::done);
  // After done no row is ready, so column_count() is 0 and index 0 is already out of range.
  EXPECT_FALSE(st->column_i64(0));
}

TEST_F(StatementTest, QueryHelpersBindAndMapRows) {
  ASSERT_TRUE(db.exec("CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT NOT NULL, n INTEGER)"));
  // One INSERT adds two rows from six parameters, and the empty optional<int> becomes NULL in the
  // second row's n. The expected 2 is the number of rows changed.
  EXPECT_EQ(db.execute("INSERT INTO kv VALUES(?1, ?2, ?3), (?4, ?5, ?6)", "a", std::string("1"), 10, "b", "2",
                       std::optional<int>()),
            2);
  // A TEXT primary key leaves the table its hidden rowid, so the two rows get 1 and 2.
  EXPECT_EQ(db.last_insert_rowid(), 2);

  auto one = db.query_one<std::string, std::optional<std::int64_t>>("SELECT v, n FROM kv WHERE k = ?1", "a");
  ASSERT_TRUE(one) << one.error().message;
  EXPECT_EQ(*one, std::make_tuple(std::string("1"), std::optional<std::int64_t>(10)));

  // No matching row is an empty optional for query_optional, but an SQLITE_NOTFOUND error for
  // query_one below.
  auto none = db.query_optional<std::string>("SELECT v FROM kv WHERE k = ?1", "zz");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  auto missing = db.query_one<std::string>("SELECT v FROM kv WHERE k = ?1", "zz");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, SQLITE_NOTFOUND);

  auto all = db.query_all<std::string, std::optional<std::int64_t>>("SELECT k, n FROM kv ORDER BY k");
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 2u);
  // Sorted by k the rows are a and b, so index 1 is b, whose n was bound as NULL.
  EXPECT_EQ(std::get<1>((*all)[1]), std::nullopt);

  // A mapping failure in a later row fails the whole query.
  auto bad = db.query_all<std::int64_t>("SELECT n FROM kv ORDER BY k");
  // Row a maps its 10, then row b has NULL where a plain int64_t is wanted; the row already read
  // is not returned as a partial result.
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, SQLITE_MISMATCH);

  // RETURNING rows are stepped through by execute.
  EXPECT_EQ(db.execute("UPDATE kv SET n = 5 RETURNING k"), 2);

  // A constraint failure carries SQLite's codes and text.
  auto dup = db.execute("INSERT INTO kv VALUES(?1, ?2, NULL)", "a", "x");
  ASSERT_FALSE(dup);
  // The extended code is 1555 and its low byte 19 is SQLITE_CONSTRAINT, so callers can test the
  // broad code or the exact one.
  EXPECT_EQ(dup.error().code, SQLITE_CONSTRAINT);
  EXPECT_EQ(dup.error().extended_code, SQLITE_CONSTRAINT_PRIMARYKEY);
  EXPECT_EQ(to_velto_error(dup.error()).display(), "internal: db: UNIQUE constraint failed: kv.k");
}

TEST_F(StatementTest, PrepareTakesExactlyOneStatement) {
  EXPECT_TRUE(db.prepare("SELECT 1;"));
  EXPECT_TRUE(db.prepare("SELECT 1; -- trailing comment\n ;"));
  // The first three texts contain no statement and the last two contain a second one. In the last,
  // an empty statement stands between them and must not hide the DELETE.
  for (const char* sql : {"", "  ;", "-- only a comment", "SELECT 1; SELECT 2", "SELECT 1; ; DELETE FROM t"}) {
    SCOPED_TRACE(sql);
    auto st = db.prepare(sql);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().code, SQLITE_MISUSE);
  }
  auto bad = db.prepare("SELEC 1");
  ASSERT_FALSE(bad);
  // A syntax error comes from SQLite with its own code and text, unlike the SQLITE_MISUSE that the
  // layer reports for the texts above.
  EXPECT_EQ(bad.error().code, SQLITE_ERROR);
  EXPECT_EQ(bad.error().message, "near \"SELEC\": syntax error");
}

// SQLite counts a run when a statement starts executing, and resetting the statement keeps the
// count. The last argument 0 reads the counter without clearing it, so calling this changes
// nothing.
int runs(const Statement& st) { return sqlite3_stmt_status(st.raw(), SQLITE_STMTSTATUS_RUN, 0); }

TEST_F(StatementTest, CacheLendsOneStatementPerTextAndResetsIt) {
  ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1), (2), (3)"));
  const char* sql = "SELECT v FROM t WHERE v >= ?1 ORDER BY v";
  sqlite3_stmt* first = nullptr;
  {
    auto st = db.prepare_cached(sql);
    ASSERT_TRUE(st);
    // Kept only to compare handles later; it is not used to run the statement.
    first = st->raw();
    ASSERT_TRUE(st->bind(1, 2));
    ASSERT_EQ(st->step(), Step::row);  // left in the middle of its rows, binding set
    // A lent statement is out of the cache, so the count is 0 until the scope ends.
    EXPECT_EQ(db.cached_statements(), 0u);
  }
  EXPECT_EQ(db.cached_statements(), 1u);
  {
    auto st = db.prepare_cached(sql);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->raw(), first);
    // The single run is the one begun in the previous scope, which shows that the statement was
    // reused and not prepared again.
    EXPECT_EQ(runs(*st), 1);
    // Reset and bindings cleared: v >= NULL matches nothing.
    EXPECT_EQ(st->step(), Step::done);

    // The same text while the first is lent out gets a statement of its own.
    auto second = db.prepare_cached(sql);
    ASSERT_TRUE(second);
    EXPECT_NE(second->raw(), first);
    ASSERT_TRUE(second->bind(1, 1));
    EXPECT_EQ(second->step(), Step::row);
  }
  // Locals are destroyed in reverse order, so second goes back first and takes the free place; st
  // then finds its text already cached and is finalized. One entry remains, and it is second's.
  EXPECT_EQ(db.cached_statements(), 1u);
}

TEST_F(StatementTest, CacheEvictsTheLeastRecentlyUsedBeyondItsCapacity) {
  Connection small = open_memory(2);
  // The lease ends when the lambda returns, so each use takes a statement and puts it back as the
  // most recent. The counter is read before the step because the step itself adds a run.
  auto use = [&](const char* sql) {
    auto st = small.prepare_cached(sql);
    EXPECT_TRUE(st);
    int before = runs(*st);
    EXPECT_EQ(st->step(), Step::row);
    return before;  // 0 for a statement prepared now, more for one from the cache
  };
  EXPECT_EQ(use("SELECT 1"), 0);
  EXPECT_EQ(use("SELECT 2"), 0);
  EXPECT_EQ(use("SELECT 1"), 1);  // now the most recent
  EXPECT_EQ(use("SELECT 3"), 0);  // evicts SELECT 2
  EXPECT_EQ(small.cached_statements(), 2u);
  // From least to most recent the cache held 1, 2, then 2, 1 after the reuse, then 1, 3. SELECT 1
  // therefore survived with two earlier runs, while SELECT 2 below has to be prepared again and
  // starts from 0.
  EXPECT_EQ(use("SELECT 1"), 2);
  EXPECT_EQ(use("SELECT 2"), 0);
}

TEST(StatementLifetimeTest, StatementMayOutliveItsConnection) {
  // Statement has no public default constructor, so an optional holds the place for it outside the
  // connection's scope.
  std::optional<Statement> kept;
  {
    Connection db = open_memory();
    auto st = db.prepare_cached("SELECT 1");
    ASSERT_TRUE(st);
    // Moving takes the cache entry along, so st has nothing to give back when the inner scope
    // ends.
    kept.emplace(std::move(*st));
    Connection moved = std::move(db);  // moving the connection keeps the lease valid
    EXPECT_EQ(kept->step(), Step::row);
  }
  // The cache went away with the connection, so lock() fails and release() destroys the entry,
  // which finalizes a statement still standing on a row.
  kept.reset();  // finalized without a cache to return to; ASan checks the rest
}

}  // namespace
}  // namespace velto::sqlite
