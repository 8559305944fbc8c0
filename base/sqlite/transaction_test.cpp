/*
 * Runs the transaction and savepoint guards against real SQLite connections and checks three
 * things after each way out: the result, whether a transaction is still open, and which rows
 * remain. Most tests share a fixture with one connection and a one-column table. Some arm a
 * progress handler that interrupts statements, to show that ending a transaction is not disturbed
 * by it. The last test opens two connections to one file to observe locking.
 */
#include "base/sqlite/transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

#include "testing/temp_dir.h"

namespace velto::sqlite {
namespace {

// A failed assertion in SetUp() keeps the test body from running, so the tests can use db without
// checking it.
class TransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = Connection::open("", OpenMode::read_write_create);
    ASSERT_TRUE(c) << c.error().message;
    db.emplace(std::move(*c));
    ASSERT_TRUE(db->exec("CREATE TABLE t(v INTEGER NOT NULL)"));
  }

  std::int64_t rows() { return db->query_one<std::int64_t>("SELECT count(*) FROM t").value(); }
  DbResult<std::int64_t> insert(int v) { return db->execute("INSERT INTO t(v) VALUES (?1)", v); }

  // Empty until SetUp() has opened the connection, since opening can fail and the fixture is
  // constructed before that.
  std::optional<Connection> db;
};

TEST_F(TransactionTest, CommitKeepsTheWork) {
  auto tx = Transaction::begin(*db);
  ASSERT_TRUE(tx) << tx.error().message;
  EXPECT_TRUE(db->in_transaction());
  ASSERT_TRUE(insert(1));
  ASSERT_TRUE(tx->commit());
  EXPECT_FALSE(tx->active());
  EXPECT_FALSE(db->in_transaction());
  EXPECT_EQ(rows(), 1);

  // The first commit() cleared the guard's pointer, so this call is refused before any SQL runs.
  auto again = tx->commit();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().code, SQLITE_MISUSE);
}

TEST_F(TransactionTest, EveryOtherExitRollsBack) {
  // Early return.
  auto early = [&]() -> DbResult<void> {
    auto tx = Transaction::begin(*db);
    if (!tx) return std::unexpected(tx.error());
    if (auto r = insert(1); !r) return std::unexpected(r.error());
    // The NOT NULL column refuses this row. SQLite undoes just the failing statement and keeps the
    // transaction open with row 1 in it, so the empty table below is the destructor's doing.
    if (auto r = db->execute("INSERT INTO t(v) VALUES (NULL)"); !r) return std::unexpected(r.error());
    return tx->commit();
  };
  EXPECT_FALSE(early());
  EXPECT_FALSE(db->in_transaction());
  EXPECT_EQ(rows(), 0);

  // An exception.
  EXPECT_THROW(
      {
        auto tx = Transaction::begin(*db, Transaction::Kind::deferred);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(insert(1));
        throw std::runtime_error("mid-transaction");
      },
      std::runtime_error);
  EXPECT_FALSE(db->in_transaction());
  EXPECT_EQ(rows(), 0);

  // Explicit rollback.
  auto tx = Transaction::begin(*db, Transaction::Kind::exclusive);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(insert(1));
  EXPECT_TRUE(tx->rollback());
  EXPECT_FALSE(db->in_transaction());
  EXPECT_EQ(rows(), 0);
}

TEST_F(TransactionTest, NeverNestsSilently) {
  auto outer = Transaction::begin(*db);
  ASSERT_TRUE(outer);
  auto inner = Transaction::begin(*db);
  ASSERT_FALSE(inner);
  EXPECT_EQ(inner.error().code, SQLITE_MISUSE);
  EXPECT_TRUE(db->in_transaction());  // the refusal leaves the outer one alone
  ASSERT_TRUE(outer->commit());

  // A transaction opened behind the guard's back is refused too.
  ASSERT_TRUE(db->exec("BEGIN"));
  EXPECT_FALSE(Transaction::begin(*db));
  ASSERT_TRUE(db->exec("ROLLBACK"));
}

TEST_F(TransactionTest, FailedCommitLeavesNoTransactionOpen) {
  // Runs before begin() because SQLite ignores a change of foreign_keys inside a transaction.
  ASSERT_TRUE(db->exec("PRAGMA foreign_keys = ON;"
                       "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                       "CREATE TABLE child(pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
  auto tx = Transaction::begin(*db);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(insert(1));
  // There is no parent 42, but the deferred constraint lets the insert pass, which moves the
  // failure to COMMIT.
  ASSERT_TRUE(db->execute("INSERT INTO child(pid) VALUES (?1)", 42));  // checked only at COMMIT
  auto r = tx->commit();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().extended_code, SQLITE_CONSTRAINT_FOREIGNKEY);
  EXPECT_EQ(to_velto_error(r.error()).display(), "internal: db: FOREIGN KEY constraint failed");
  // SQLite keeps the transaction open after this failure; the guard has rolled it back.
  EXPECT_FALSE(db->in_transaction());
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(db->query_one<std::int64_t>("SELECT count(*) FROM child"), 0);
  // A new BEGIN succeeds only if the failed one was cleaned up. The temporary guard rolls this one
  // back at the end of the statement.
  EXPECT_TRUE(Transaction::begin(*db));
}

TEST_F(TransactionTest, InterruptedWriteFailsTheCommit) {
  auto tx = Transaction::begin(*db);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(insert(1));
  // Returning true interrupts the running statement. It is armed after insert(1), so that row is
  // in the transaction when insert(2) is cut short.
  db->set_progress_handler(1, [] { return true; });
  auto r = insert(2);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, SQLITE_INTERRUPT);
  // SQLite rolled the whole transaction back; commit() must not report success.
  auto c = tx->commit();
  ASSERT_FALSE(c);
  // The text is SQLite's own: the guard still held its connection, so COMMIT was run and refused.
  EXPECT_EQ(c.error().message, "cannot commit - no transaction is active");
  EXPECT_FALSE(db->in_transaction());
  // Cleared before rows(), whose query would otherwise be interrupted as well.
  db->set_progress_handler(0, nullptr);
  EXPECT_EQ(rows(), 0);
}

TEST_F(TransactionTest, HookNeverFakesACommitFailure) {
  // An interrupted COMMIT can report SQLITE_INTERRUPT after it has committed. The guard runs
  // COMMIT without the hook, so its answer is the truth.
  for (int n_ops = 1; n_ops <= 8; ++n_ops) {
    SCOPED_TRACE(n_ops);
    auto tx = Transaction::begin(*db);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(insert(n_ops));
    // Values 1 to 8 would let the handler strike at different points of the COMMIT if it were
    // still active there.
    db->set_progress_handler(n_ops, [] { return true; });
    EXPECT_TRUE(tx->commit());
    db->set_progress_handler(0, nullptr);
    // Each round commits one row, so the count equals the round: 3 rows after the third.
    EXPECT_EQ(rows(), n_ops);
  }
}

TEST_F(TransactionTest, DestructorRollsBackWithTheHookArmed) {
  {
    auto tx = Transaction::begin(*db);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(insert(1));
    // Armed last, so the next statement is the ROLLBACK from the guard's destructor at the end of
    // this block.
    db->set_progress_handler(1, [] { return true; });
  }
  EXPECT_FALSE(db->in_transaction());
  db->set_progress_handler(0, nullptr);
  EXPECT_EQ(rows(), 0);
}

TEST_F(TransactionTest, SavepointsUndoOnlyTheirOwnWork) {
  auto tx = Transaction::begin(*db);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(insert(1));
  {
    auto sp = Savepoint::begin(*tx);
    ASSERT_TRUE(sp) << sp.error().message;
    ASSERT_TRUE(insert(2));
    {
      auto inner = Savepoint::begin(*tx);
      ASSERT_TRUE(inner);
      ASSERT_TRUE(insert(3));
      // Releasing the inner savepoint hands row 3 to the outer one and does not make it permanent,
      // so the outer rollback still removes it.
      ASSERT_TRUE(inner->release());
    }
    // Dropped without release: 2 and 3 go, 1 stays, the transaction stays open.
  }
  EXPECT_TRUE(db->in_transaction());
  {
    // The depth is back to its value before the first savepoint, so the same name is used again; a
    // leftover count would change it.
    auto sp = Savepoint::begin(*tx);
    ASSERT_TRUE(sp);
    ASSERT_TRUE(insert(4));
    ASSERT_TRUE(sp->release());
  }
  ASSERT_TRUE(tx->commit());
  EXPECT_EQ(db->query_all<std::int64_t>("SELECT v FROM t ORDER BY v"), (std::vector<std::int64_t>{1, 4}));

  // The guard is inactive, so this is refused before its null connection pointer is used.
  EXPECT_FALSE(Savepoint::begin(*tx));  // the transaction has ended
}

TEST(TransactionKindTest, ImmediateTakesTheWriteLockAtBegin) {
  testing::TempDir dir;
  const std::string path = dir.file("store.db");
  auto a = Connection::open(path, OpenMode::read_write_create);
  // Opened second because this mode does not create the file; the first connection has to.
  auto b = Connection::open(path, OpenMode::read_write);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->exec("PRAGMA journal_mode=WAL; CREATE TABLE t(v)"));
  // With no waiting, a BEGIN that meets a lock fails at once. The lock is held by this same
  // thread, so waiting could not help.
  ASSERT_TRUE(b->busy_timeout(std::chrono::milliseconds(0)));

  {
    auto deferred = Transaction::begin(*a, Transaction::Kind::deferred);
    ASSERT_TRUE(deferred);
    // The deferred transaction has run no statement and so holds no lock. The temporary guard
    // gives the write lock back at the end of this statement, which lets the next immediate BEGIN
    // succeed.
    EXPECT_TRUE(Transaction::begin(*b, Transaction::Kind::immediate));  // nothing locked yet
  }
  auto immediate = Transaction::begin(*a, Transaction::Kind::immediate);
  ASSERT_TRUE(immediate);
  auto refused = Transaction::begin(*b, Transaction::Kind::immediate);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, SQLITE_BUSY);
  EXPECT_FALSE(b->in_transaction());  // a failed BEGIN leaves nothing open
}

}  // namespace
}  // namespace velto::sqlite
