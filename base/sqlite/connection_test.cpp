/*
 * Runs Connection against real SQLite databases, in temporary files or in memory, and checks file
 * modes, open modes, isolation between connections, hooks, limits and ranged reads of stored
 * values. Connections are opened through open_ok where the open should succeed, and through
 * Connection::open where the error itself is examined. Tests with two connections depend on the
 * exact order of statements across them. A TempDir is declared before the connections that use it,
 * so they close before it is destroyed.
 */
#include "base/sqlite/connection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_dir.h"

namespace velto::sqlite {
namespace {

// Keeps the nine permission bits and drops the file type, so the result compares directly with
// 0600.
unsigned file_mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// Sets the umask for a scope. The umask belongs to the whole process, so the destructor puts the
// old one back, also when an ASSERT returns from the test early.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t m) : old_(::umask(m)) {}
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

// The message is evaluated only when the check fails, so error() is not called on a successful
// result. Connection cannot be copied, hence the move out of the result.
Connection open_ok(const std::string& path, OpenMode mode) {
  auto c = Connection::open(path, mode);
  EXPECT_TRUE(c.has_value()) << c.error().message;
  return std::move(*c);
}

TEST(ConnectionTest, NewFilesAreOwnerOnlyWhateverTheUmask) {
  // 0000 would leave SQLite's 0644; 0222 would take the owner's write bit away.
  for (mode_t mask : {mode_t{0000}, mode_t{0222}, mode_t{0022}}) {
    SCOPED_TRACE(mask);
    testing::TempDir dir;
    const std::string path = dir.file("store.db");
    // Set after the TempDir exists: a directory made under mask 0222 would lose its owner's write
    // bit, and no file could then be created in it.
    UmaskScope scope(mask);
    Connection db = open_ok(path, OpenMode::read_write_create);
    ASSERT_EQ(db.query_one<std::string>("PRAGMA journal_mode=WAL"), "wal");
    ASSERT_TRUE(db.exec("CREATE TABLE t(v); INSERT INTO t VALUES (1)"));
    // The side files are looked at while db is still open, because SQLite normally removes -wal
    // and -shm when the last connection closes.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      SCOPED_TRACE(suffix);
      ASSERT_TRUE(std::filesystem::exists(path + suffix));
      EXPECT_EQ(file_mode(path + suffix), 0600u);
    }
  }
}

TEST(ConnectionTest, RollbackJournalIsOwnerOnlyToo) {
  testing::TempDir dir;
  const std::string path = dir.file("store.db");
  // With no bits masked, any mode wider than 0600 would show.
  UmaskScope scope(0);
  Connection db = open_ok(path, OpenMode::read_write_create);
  // PERSIST leaves the journal file in place after a commit; the default mode would delete it
  // before its mode could be read.
  ASSERT_TRUE(db.exec("PRAGMA journal_mode=PERSIST; CREATE TABLE t(v); INSERT INTO t VALUES (1)"));
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
  EXPECT_EQ(file_mode(path + "-journal"), 0600u);
}

TEST(ConnectionTest, OpenModesCreateOnlyWhenAsked) {
  testing::TempDir dir;
  const std::string path = dir.file("store.db");

  // Neither mode passes SQLite the create flag, so a missing file is an error and must not appear
  // as a side effect.
  for (OpenMode mode : {OpenMode::read_write, OpenMode::read_only}) {
    auto c = Connection::open(path, mode);
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error().code, SQLITE_CANTOPEN);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // Creating a database does not create its directory. The failure comes from the step that makes
  // the file before SQLite opens it, which is why the message ends with the system's error text.
  auto nested = Connection::open(dir.file("missing/store.db"), OpenMode::read_write_create);
  ASSERT_FALSE(nested);
  EXPECT_EQ(nested.error().code, SQLITE_CANTOPEN);
  EXPECT_EQ(to_velto_error(nested.error()).display(),
            "internal: db: unable to open database file: No such file or directory");

  { Connection db = open_ok(path, OpenMode::read_write_create); }
  Connection again = open_ok(path, OpenMode::read_write);
  EXPECT_TRUE(again.exec("CREATE TABLE t(v)"));
}

TEST(ConnectionTest, ReadOnlyConnectionRefusesWritesAndSeesCommittedData) {
  testing::TempDir dir;
  const std::string path = dir.file("store.db");
  Connection writer = open_ok(path, OpenMode::read_write_create);
  ASSERT_EQ(writer.query_one<std::string>("PRAGMA journal_mode=WAL"), "wal");
  ASSERT_TRUE(writer.exec("CREATE TABLE t(v); INSERT INTO t VALUES (1)"));

  // A second, read-only connection beside the open writer, as the integrity check uses.
  Connection reader = open_ok(path, OpenMode::read_only);
  // With no waiting, a reader blocked by the writer would fail at once instead of hiding the
  // conflict behind a delay.
  ASSERT_TRUE(reader.busy_timeout(std::chrono::milliseconds(0)));
  EXPECT_EQ(reader.query_one<std::string>("PRAGMA quick_check(8)"), "ok");

  // The transaction stays open across exec calls. In WAL mode the reader goes on seeing the last
  // committed state meanwhile, so it counts 1 row now and 2 after COMMIT.
  ASSERT_TRUE(writer.exec("BEGIN; INSERT INTO t VALUES (2)"));
  EXPECT_EQ(reader.query_one<std::int64_t>("SELECT count(*) FROM t"), 1);  // not the uncommitted row
  ASSERT_TRUE(writer.exec("COMMIT"));
  // The first count's statement was reset when it was dropped, which ended its read; a read still
  // open would keep showing one row.
  EXPECT_EQ(reader.query_one<std::int64_t>("SELECT count(*) FROM t"), 2);

  auto insert = reader.execute("INSERT INTO t VALUES (?1)", 3);
  ASSERT_FALSE(insert);
  EXPECT_EQ(insert.error().code, SQLITE_READONLY);
  EXPECT_EQ(insert.error().message, "attempt to write a readonly database");
  EXPECT_FALSE(reader.exec("CREATE TABLE u(v)"));
  // The version is stored in the database file, so setting it is a write as well.
  EXPECT_FALSE(reader.set_user_version(3));
}

TEST(ConnectionTest, EmptyPathAndMemoryNameArePrivateMemoryDatabases) {
  testing::TempDir dir;
  const auto old_cwd = std::filesystem::current_path();
  // A database wrongly created under a relative name would land in this empty directory and be
  // noticed. The working directory is shared by the process, so it is set back at the end.
  std::filesystem::current_path(dir.path());
  Connection a = open_ok("", OpenMode::read_write_create);
  Connection b = open_ok(":memory:", OpenMode::read_write_create);
  ASSERT_TRUE(a.exec("CREATE TABLE t(v)"));
  EXPECT_TRUE(b.exec("CREATE TABLE t(v)"));  // b does not see a's table
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  std::filesystem::current_path(old_cwd);
}

TEST(ConnectionTest, UserVersionRoundTripsAndPersists) {
  testing::TempDir dir;
  const std::string path = dir.file("store.db");
  {
    Connection db = open_ok(path, OpenMode::read_write_create);
    EXPECT_EQ(db.user_version(), 0);
    ASSERT_TRUE(db.set_user_version(9));
    EXPECT_EQ(db.user_version(), 9);
    ASSERT_TRUE(db.set_user_version(-2));
    EXPECT_EQ(db.user_version(), -2);
    ASSERT_TRUE(db.set_user_version(10));
  }
  Connection db = open_ok(path, OpenMode::read_only);
  EXPECT_EQ(db.user_version(), 10);
}

TEST(ConnectionTest, ExecRunsScriptsAndReportsTheFailingStatement) {
  Connection db = open_ok("", OpenMode::read_write_create);
  ASSERT_TRUE(db.exec("CREATE TABLE a(v); INSERT INTO a VALUES (1); INSERT INTO a VALUES (2);"));
  EXPECT_EQ(db.query_one<std::int64_t>("SELECT sum(v) FROM a"), 3);
  // No transaction surrounds the script, so each statement commits by itself. The 3 is kept and
  // the 4 is never reached: 1 + 2 + 3 = 6.
  auto bad = db.exec("INSERT INTO a VALUES (3); INSERT INTO nope VALUES (1); INSERT INTO a VALUES (4)");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, SQLITE_ERROR);
  EXPECT_EQ(to_velto_error(bad.error()).display(), "internal: db: no such table: nope");
  EXPECT_EQ(db.query_one<std::int64_t>("SELECT sum(v) FROM a"), 6);  // statements before the failure ran
}

TEST(ConnectionTest, ProgressHandlerInterruptsStatements) {
  Connection db = open_ok("", OpenMode::read_write_create);
  const char* long_query = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
                           "SELECT count(*) FROM c";
  int calls = 0;
  // Calls 1 to 3 let the query go on and call 4 stops it. The count of exactly 4 below also shows
  // that SQLite does not ask again after an interrupt.
  db.set_progress_handler(64, [&] { return ++calls > 3; });
  auto r = db.query_one<std::int64_t>(long_query);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, SQLITE_INTERRUPT);
  EXPECT_EQ(r.error().message, "interrupted");
  EXPECT_EQ(calls, 4);

  // A hook that throws interrupts; the exception never crosses SQLite.
  db.set_progress_handler(64, []() -> bool { throw std::runtime_error("boom"); });
  auto thrown = db.query_one<std::int64_t>(long_query);
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().code, SQLITE_INTERRUPT);

  // An n_ops of 0 removes the handler. The same SQL then runs to its end, so the earlier
  // interrupts left nothing behind that spoils later runs.
  db.set_progress_handler(0, nullptr);
  EXPECT_EQ(db.query_one<std::int64_t>(long_query), 100000);
}

TEST(ConnectionTest, MaxPageCountMakesGrowingWritesFail) {
  testing::TempDir dir;
  Connection db = open_ok(dir.file("store.db"), OpenMode::read_write_create);
  ASSERT_TRUE(db.exec("CREATE TABLE t(v BLOB)"));
  auto pages = db.page_count();
  ASSERT_TRUE(pages);
  // The limit is set to the present size, so the file cannot gain a page. The 100000-byte blob
  // needs about 25 pages of 4096 bytes and cannot fit.
  EXPECT_EQ(db.set_max_page_count(*pages), *pages);
  auto r = db.execute("INSERT INTO t VALUES (zeroblob(100000))");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, SQLITE_FULL);
  EXPECT_EQ(r.error().message, "database or disk is full");
}

TEST(ConnectionTest, BusyTimeoutZeroFailsAtOnceOnALockedDatabase) {
  testing::TempDir dir;
  const std::string path = dir.file("store.db");
  Connection a = open_ok(path, OpenMode::read_write_create);
  Connection b = open_ok(path, OpenMode::read_write);
  // IMMEDIATE takes the write lock at BEGIN, and the transaction is left open so that b meets the
  // lock.
  ASSERT_TRUE(a.exec("CREATE TABLE t(v); BEGIN IMMEDIATE; INSERT INTO t VALUES (1)"));
  ASSERT_TRUE(b.busy_timeout(std::chrono::milliseconds(0)));
  auto r = b.execute("INSERT INTO t VALUES (2)");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().code, SQLITE_BUSY);
  ASSERT_TRUE(a.exec("COMMIT"));
  // The same insert works once the lock is released; 1 is the number of rows changed.
  EXPECT_EQ(b.execute("INSERT INTO t VALUES (2)"), 1);
}

TEST(ConnectionTest, AWalHookKeepsTheCheckpointOutOfCommitsUntilItIsRemoved) {
  testing::TempDir dir;
  const std::string path = dir.file("wal.db");
  Connection conn = open_ok(path, OpenMode::read_write_create);
  ASSERT_TRUE(conn.exec("PRAGMA journal_mode=WAL; CREATE TABLE t(v BLOB)"));
  std::vector<int> seen;
  conn.set_wal_hook([&](int pages) { seen.push_back(pages); });
  const auto file_before = std::filesystem::file_size(path);
  const std::string row(3000, 'x');  // a page a row
  // Each insert commits on its own, so the hook must fire once per row, 1200 times in all.
  for (int i = 0; i < 1200; ++i) ASSERT_TRUE(conn.execute("INSERT INTO t(v) VALUES(?1)", row));

  // Past 1,000 pages no commit copied the log into the file, and the log never started over.
  ASSERT_EQ(seen.size(), 1200u);
  EXPECT_GT(seen.back(), 1000);
  // A log that started over would report a smaller page count after a larger one and break the
  // order.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(std::filesystem::file_size(path), file_before);

  // Without the hook the next commit checkpoints again, as SQLite does by default.
  conn.set_wal_hook({});
  // The log already holds over 1,000 pages, so this single commit passes the default threshold and
  // copies them into the file. The removed hook must not be called for it.
  ASSERT_TRUE(conn.execute("INSERT INTO t(v) VALUES(?1)", row));
  EXPECT_GT(std::filesystem::file_size(path), file_before + 1000 * 4096);
  EXPECT_EQ(seen.size(), 1200u);
}

// A stored value read by ranges gives exactly the bytes of the text as stored, Arabic included,
// on every page of a value that spans many; a range past its end, a row or value that is not there
// and a read after the row changed all fail.
TEST(ConnectionTest, AValueReadByRangesGivesTheStoredBytes) {
  testing::TempDir dir;
  Connection conn = open_ok(dir.file("values.db"), OpenMode::read_write_create);
  // auto_vacuum comes first because SQLite takes this change only before the first table exists.
  // Both tables keep their rowid, which open_value needs.
  ASSERT_TRUE(conn.exec("PRAGMA auto_vacuum=INCREMENTAL; PRAGMA journal_mode=WAL; "
                        "CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT NOT NULL); CREATE TABLE n(v); INSERT INTO n VALUES(7)"));
  std::string text;
  // The running id makes the pieces differ, so bytes from a wrong offset would not match by
  // chance. Sizes count bytes, not letters, and a range may cut a letter in two.
  for (int i = 0; text.size() < 200000; ++i) text += "{\"id\":" + std::to_string(i) + ",\"name\":\"قهوة تركي\"},";
  ASSERT_TRUE(conn.execute("INSERT INTO kv VALUES('list', ?1)", text));
  const std::int64_t rowid = conn.query_one<std::int64_t>("SELECT rowid FROM kv WHERE k='list'").value();

  auto reader = conn.open_value("kv", "v", rowid);
  ASSERT_TRUE(reader) << reader.error().message;
  EXPECT_EQ(reader->size(), text.size());
  // The start, a run across byte 4096, the last 7 bytes, a long run in the middle, and an empty
  // range exactly at the end, which is allowed.
  const std::pair<std::size_t, std::size_t> ranges[] = {
      {0, 10}, {4090, 20}, {text.size() - 7, 7}, {123457, 5000}, {text.size(), 0}};
  for (const auto& [at, n] : ranges) {
    EXPECT_EQ(reader->read(at, n), text.substr(at, n)) << at;
  }
  // One byte too many fails as a whole instead of giving a short result. A start past the end
  // fails even when no bytes are asked for.
  EXPECT_EQ(reader->read(text.size() - 3, 4).error().code, SQLITE_RANGE);
  EXPECT_EQ(reader->read(text.size() + 1, 0).error().code, SQLITE_RANGE);

  ValueReader moved = std::move(*reader);
  EXPECT_EQ(moved.read(1, 5), text.substr(1, 5));
  // The move took the blob handle, so the old reader reports misuse instead of reading.
  EXPECT_FALSE(reader->read(1, 5));

  EXPECT_FALSE(conn.open_value("kv", "v", rowid + 100));  // no such row
  EXPECT_FALSE(conn.open_value("n", "v", 1));  // an integer, not text
  EXPECT_FALSE(conn.open_value("kv", "nothing", rowid));

  // The reader still holds the old size, so the range check passes and the error comes from
  // SQLite, whose handle expired with the update.
  ASSERT_TRUE(conn.execute("UPDATE kv SET v='short' WHERE k='list'"));
  EXPECT_EQ(moved.read(1, 5).error().code, SQLITE_ABORT);  // the row it read is gone
}

}  // namespace
}  // namespace velto::sqlite
