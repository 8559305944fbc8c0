#include "core/schema/migrate.h"
#include "core/store/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "core/ledger/retention.h"
#include "core/ledger/server_till.h"
#include "core/store/kv.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "testing/manual_clock.h"
#include "testing/process_threads.h"
#include "testing/temp_dir.h"

namespace velto::store {
namespace {

using testing::has_thread_named;
using testing::ManualClock;
using testing::TempDir;

unsigned file_mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

std::shared_ptr<Store> open_ok(const std::string& path, const Clock& clock) {
  auto s = schema::open_store(path, clock);
  EXPECT_TRUE(s.has_value()) << s.error().display();
  return s ? *s : nullptr;
}

// The store at `path` opened again after `sql` ran on it (a file as an earlier build left it).
std::shared_ptr<Store> reopened_after(const std::string& path, const Clock& clock, const char* sql) {
  {
    auto store = open_ok(path, clock);
    if (!store) return nullptr;
    auto locked = store->store_lock();
    EXPECT_TRUE(locked.conn().exec(sql));
  }
  return open_ok(path, clock);
}

std::int64_t count(Store& store, const std::string& sql) {
  auto locked = store.store_lock();
  return locked.conn().query_one<std::int64_t>(sql).value();
}

TEST(StoreOpenTest, NewFileIsPrivateTunedAndAtTheCurrentVersion) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("app/support/velto.db");
  ::umask(022);
  auto store = open_ok(path, clock);
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->future_schema());
  EXPECT_EQ(store->migration(), (MigrationOutcome{0, schema::kLedgerSchemaVersion, false}));

  ASSERT_TRUE(store->kv_set("k", "v"));  // makes the WAL and SHM files
  EXPECT_EQ(file_mode(dir.file("app")), 0700u);
  EXPECT_EQ(file_mode(dir.file("app/support")), 0700u);
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(file_mode(path + suffix), 0600u) << suffix;

  auto locked = store->store_lock();
  auto& c = locked.conn();
  EXPECT_EQ(c.query_one<std::string>("PRAGMA journal_mode").value(), "wal");
  EXPECT_EQ(c.query_one<std::int64_t>("PRAGMA synchronous").value(), 1);  // NORMAL
  EXPECT_EQ(c.query_one<std::int64_t>("PRAGMA foreign_keys").value(), 1);
  EXPECT_EQ(c.query_one<std::int64_t>("PRAGMA auto_vacuum").value(), 2);  // INCREMENTAL
  EXPECT_EQ(c.query_one<std::int64_t>("PRAGMA journal_size_limit").value(), 4194304);
  EXPECT_EQ(c.query_one<std::int64_t>("PRAGMA cache_size").value(), -64 * 1024);  // KiB
  EXPECT_EQ(c.query_one<std::int64_t>("PRAGMA user_version").value(), schema::kLedgerSchemaVersion);
  EXPECT_EQ(c.query_one<std::int64_t>("SELECT count(*) FROM pragma_table_info('outbox')").value(), 22);
}

TEST(StoreOpenTest, EmptyPathIsAFullStoreInMemoryAndReopeningChangesNothing) {
  ManualClock clock;
  auto mem = open_ok("", clock);
  ASSERT_TRUE(mem);
  EXPECT_EQ(mem->migration(), (MigrationOutcome{0, schema::kLedgerSchemaVersion, false}));

  TempDir dir;
  const std::string path = dir.file("velto.db");
  { ASSERT_TRUE(open_ok(path, clock)); }
  auto again = open_ok(path, clock);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->migration(), (MigrationOutcome{schema::kLedgerSchemaVersion, schema::kLedgerSchemaVersion, false}));
  EXPECT_EQ(again->kv_get("migr:tills_v1").value(), "done");
}

TEST(StoreOpenTest, OpeningAStoreThatIsSetUpWritesNothing) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  {
    auto first = open_ok(path, clock);
    ASSERT_TRUE(first && first->kv_set("k", "v"));
  }  // the last connection's close moves the WAL into the file
  auto wal_bytes = [&] {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path + "-wal", ec);
    return ec ? 0 : n;
  };
  ASSERT_EQ(wal_bytes(), 0u);
  auto again = open_ok(path, clock);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->kv_get("k").value(), "v");
  // No write, so no frame in the WAL (and no sync of it).
  EXPECT_EQ(wal_bytes(), 0u);
  EXPECT_EQ(count(*again, "PRAGMA auto_vacuum"), 2);
  EXPECT_EQ(count(*again, "PRAGMA synchronous"), 1);
}

// The open items' type index is kept under a condition of one comparison: a change of an item's
// status evaluates it for the old row and the new, and the IN list of three statuses an earlier
// build's index had made each such write build a temporary table. That index, found in a file,
// gives way to the current one.
TEST(StoreOpenTest, AStatusWriteBuildsNoTemporaryTableAndAnEarlierTypeIndexIsReplaced) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  const auto index_names = [](Store& store) {
    auto locked = store.store_lock();
    return locked.conn()
        .query_all<std::string>("SELECT name FROM sqlite_master WHERE type='index' AND name GLOB 'outbox_open_*' "
                                "ORDER BY name")
        .value();
  };
  const auto temporary_tables_of_a_status_write = [](Store& store) {
    auto locked = store.store_lock();
    const auto program =
        locked.conn().query_all<std::int64_t, std::string>("EXPLAIN UPDATE outbox SET status='acked' WHERE seq=1").value();
    return std::ranges::count_if(program, [](const auto& op) { return std::get<1>(op) == "OpenEphemeral"; });
  };
  {
    auto store = open_ok(path, clock);
    ASSERT_TRUE(store);
    EXPECT_EQ(temporary_tables_of_a_status_write(*store), 0);
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("DROP INDEX outbox_open_by_type; CREATE INDEX outbox_open_type ON outbox(status, "
                                   "op_type) WHERE status IN ('pending','inflight','dead')"));
  }
  {
    auto earlier = open_ok(path, clock);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(index_names(*earlier), std::vector<std::string>{"outbox_open_by_type"});
    EXPECT_EQ(temporary_tables_of_a_status_write(*earlier), 0);
  }
}

// A change of an item's status moves its entry in every outbox index that holds the status; the
// due list's own index (status, next attempt, seq) is gone, in a file that still has it too, and
// the list is walked on the status index in seq order, with no sort.
TEST(StoreOpenTest, TheDueListNeedsNoIndexOfItsOwn) {
  TempDir dir;
  ManualClock clock;
  auto store = reopened_after(dir.file("velto.db"), clock, "CREATE INDEX outbox_due ON outbox(status, next_attempt_at, seq)");
  ASSERT_TRUE(store);
  EXPECT_EQ(count(*store, "SELECT count(*) FROM sqlite_master WHERE name='outbox_due'"), 0);
  auto locked = store->store_lock();
  const auto plan = locked.conn()
                        .query_all<std::int64_t, std::int64_t, std::int64_t, std::string>(
                            "EXPLAIN QUERY PLAN SELECT seq FROM outbox WHERE status='pending' AND next_attempt_at<=?1 "
                            "ORDER BY seq ASC")
                        .value();
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_NE(std::get<3>(plan[0]).find("outbox_status_seq"), std::string::npos) << std::get<3>(plan[0]);
}

// A file from a build whose dependency index held the seq alone opens with the index by seq and
// till in its place, which the count of what dead items hold back names.
TEST(StoreOpenTest, TheDependencyIndexOfAnEarlierBuildIsReplaced) {
  TempDir dir;
  ManualClock clock;
  auto store = reopened_after(dir.file("velto.db"), clock,
                              "DROP INDEX outbox_depends_till; "
                              "CREATE INDEX outbox_depends ON outbox(depends_on_seq) WHERE depends_on_seq IS NOT NULL");
  ASSERT_TRUE(store);
  EXPECT_EQ(count(*store, "SELECT count(*) FROM sqlite_master WHERE name='outbox_depends'"), 0);
  EXPECT_EQ(count(*store, "SELECT count(*) FROM sqlite_master WHERE name='outbox_depends_till'"), 1);
  EXPECT_EQ(outbox_blocked_by_dead_count(*store).value(), BlockedByDead{});
}

// An item on its way keeps the status "pending", its seq among the connection's items on their
// way: marking a batch writes no outbox row and no index of it. A file an earlier build left with
// the word "inflight" stored opens with the item waiting, as nothing is on its way at a start;
// one marked in a run reads "inflight" until it lands, and dies or waits again without its mark.
TEST(StoreOpenTest, AnItemOnItsWayIsMarkedApartFromTheQueue) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  // The tables and indexes of the main file a statement opens to write (OpenWrite, p3 0).
  const auto main_writes_of = [](Store& store, const char* sql) {
    auto locked = store.store_lock();
    const auto program = locked.conn()
                             .query_all<std::int64_t, std::string, std::int64_t, std::int64_t, std::int64_t>(
                                 std::string("EXPLAIN ") + sql)
                             .value();
    return std::ranges::count_if(
        program, [](const auto& op) { return std::get<1>(op) == "OpenWrite" && std::get<4>(op) == 0; });
  };
  const auto queue = [](Store& store, const char* id) {
    NewOutboxEntry e;
    e.id = id;
    e.op_type = "create_order";
    e.idempotency_key = id;
    e.payload = "{}";
    e.event_at = "2026-03-01T10:00:00Z";
    e.till_id = "T1";
    auto locked = store.store_lock();
    return outbox_insert(locked, e).value();
  };
  std::int64_t older = 0;
  {
    auto store = open_ok(path, clock);
    ASSERT_TRUE(store);
    older = queue(*store, "older");
    auto locked = store->store_lock();
    // As an earlier build left it: the word stored, the schema stamp another build's.
    ASSERT_TRUE(locked.conn().exec("UPDATE outbox SET status='inflight'; DELETE FROM kv WHERE k='store:schema_stamp'"));
  }
  auto store = open_ok(path, clock);
  ASSERT_TRUE(store);
  EXPECT_EQ(outbox_status_of(*store, older).value(), "pending");

  const std::int64_t sent = queue(*store, "sent");
  const std::int64_t refused = queue(*store, "refused");
  {
    auto locked = store->store_lock();
    const std::int64_t seqs[] = {sent, refused};
    ASSERT_TRUE(outbox_mark_inflight(locked, seqs));
  }
  EXPECT_EQ(outbox_status_of(*store, sent).value(), "inflight");
  EXPECT_EQ(outbox_open_counts_by_type(*store).value(),
            (std::vector<OpenTypeCount>{{"inflight", "create_order", 2}, {"pending", "create_order", 1}}));
  ASSERT_TRUE(outbox_mark_dead(*store, refused, "refused"));
  ASSERT_EQ(outbox_revive_dead(*store).value(), 1u);
  EXPECT_EQ(outbox_status_of(*store, refused).value(), "pending");
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(outbox_mark_acked(locked, sent, std::string("S1")));
  }
  EXPECT_EQ(outbox_status_of(*store, sent).value(), "acked");
  EXPECT_EQ(outbox_open_counts_by_type(*store).value(), (std::vector<OpenTypeCount>{{"pending", "create_order", 2}}));
  EXPECT_EQ(outbox_requeue_inflight(*store).value(), 1u);  // the acknowledged item's mark, never landed

  EXPECT_EQ(main_writes_of(*store, "INSERT OR IGNORE INTO temp.outbox_flying(seq) VALUES(?1)"), 0);
  EXPECT_GT(main_writes_of(*store, "UPDATE outbox SET status='acked' WHERE seq=?1"), 0);
}

// An opening skips the schema's statements only where the store says the same statements made its
// schema as it stands (the stamp of the last opening, cookie included): a stamp another build wrote
// for the schema as it stands does not, and the statements make what they make again.
TEST(StoreOpenTest, AStampOfOtherStatementsRunsTheSchemaAgain) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  {
    auto store = open_ok(path, clock);
    ASSERT_TRUE(store);
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("DROP INDEX outbox_status_seq"));
    const auto cookie = locked.conn().query_one<std::int64_t>("PRAGMA schema_version").value();
    ASSERT_TRUE(locked.conn().execute("UPDATE kv SET v=?1 WHERE k='store:schema_stamp'",
                                      "0123456789abcdef " + std::to_string(cookie)));
  }
  auto store = open_ok(path, clock);
  ASSERT_TRUE(store);
  EXPECT_EQ(count(*store, "SELECT count(*) FROM sqlite_master WHERE name='outbox_status_seq'"), 1);
}

TEST(StoreOpenTest, UnopenablePathFailsWithTheDatabaseText) {
  TempDir dir;
  ManualClock clock;
  std::filesystem::create_directory(dir.file("a-folder"));
  auto s = schema::open_store(dir.file("a-folder"), clock);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().kind, ErrorKind::internal);
  EXPECT_TRUE(s.error().detail.starts_with("db: ")) << s.error().detail;
}

TEST(StoreOpenTest, NewerSchemaOpensReadOnlyUntouched) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  {
    auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write_create).value();
    ASSERT_TRUE(c.exec("CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL, updated_at TEXT NOT NULL);"
                       "INSERT INTO kv VALUES ('a', '1', 'x'); PRAGMA user_version = 12;"));
  }
  auto store = open_ok(path, clock);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->future_schema());
  EXPECT_EQ(store->migration(), (MigrationOutcome{12, 12, true}));
  EXPECT_EQ(count(*store, "SELECT count(*) FROM sqlite_master"), 2);  // kv and its key index
  EXPECT_EQ(store->kv_get("a").value(), "1");

  auto w = store->kv_set("a", "2");
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().display(), "internal: db: attempt to write a readonly database");
  EXPECT_EQ(store->kv_get("a").value(), "1");
}

TEST(StoreOpenTest, TillsRewriteRunsOnceOnQueuedShiftItems) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  {
    // Items queued by a build from before the tills rework: one drawer per branch, each opening
    // chained behind the previous close.
    ASSERT_TRUE(open_ok(path, clock));
    auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write).value();
    ASSERT_TRUE(c.exec(R"sql(
      DELETE FROM kv WHERE k = 'migr:tills_v1';
      INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status, depends_on_seq, shift_id) VALUES
        ('a', 'close_shift', 'a', '{}', 't', 't', 'acked',   NULL, 'S1'),
        ('b', 'open_shift',  'b', '{}', 't', 't', 'pending', 1,    'S2'),
        ('c', 'close_shift', 'c', '{}', 't', 't', 'dead',    2,    'S2'),
        ('d', 'open_shift',  'd', '{}', 't', 't', 'acked',   1,    NULL);
    )sql"));
  }
  auto store = open_ok(path, clock);
  ASSERT_TRUE(store);
  {
    auto locked = store->store_lock();
    auto rows = locked.conn()
                    .query_all<std::string, std::string, std::optional<std::int64_t>, std::optional<std::string>,
                               std::int64_t>(
                        "SELECT id, op_type, depends_on_seq, till_id, next_attempt_at FROM outbox ORDER BY seq")
                    .value();
    using Row = std::tuple<std::string, std::string, std::optional<std::int64_t>, std::optional<std::string>,
                           std::int64_t>;
    EXPECT_EQ(rows, (std::vector<Row>{{"a", "close_shift", std::nullopt, "S1", 0},
                                      {"b", "open_till", std::nullopt, "S2", 0},
                                      {"c", "close_till", 2, "S2", 0},
                                      {"d", "open_shift", 1, std::nullopt, 0}}));
  }
  EXPECT_EQ(store->kv_get("migr:tills_v1").value(), "done");

  // With the marker set, a second open leaves a new open_shift item alone.
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute("INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, "
                                      "enqueued_at) VALUES ('e', 'open_shift', 'e', '{}', 't', 't')"));
  }
  store.reset();
  store = open_ok(path, clock);
  EXPECT_EQ(count(*store, "SELECT count(*) FROM outbox WHERE op_type='open_shift' AND id='e'"), 1);
}

TEST(StoreLockTest, LeakedTransactionIsRolledBackBeforeTheNextHolder) {
  ManualClock clock;
  auto store = open_ok("", clock);
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("BEGIN; INSERT INTO kv VALUES ('leak', 'x', 't');"));
  }
  auto locked = store->store_lock();
  EXPECT_FALSE(locked.conn().in_transaction());
  EXPECT_FALSE(kv_value_on(locked.conn(), "leak").value().has_value());
}

TEST(StoreLockTest, AHolderThatFailsReleasesTheLock) {
  ManualClock clock;
  auto store = open_ok("", clock);
  EXPECT_THROW(
      {
        auto locked = store->store_lock();
        ASSERT_TRUE(locked.conn().exec("BEGIN; INSERT INTO kv VALUES ('half', 'x', 't');"));
        throw std::runtime_error("failed while holding the lock");
      },
      std::runtime_error);
  std::jthread other([&] { EXPECT_EQ(store->kv_get("half").value(), std::nullopt); });
  other.join();
  EXPECT_TRUE(store->kv_set("after", "1"));
}

TEST(StoreLockTest, SecondLockOnOneThreadAbortsInsteadOfDeadlocking) {
  ManualClock clock;
  auto store = open_ok("", clock);
  EXPECT_DEATH(
      {
        auto a = store->store_lock();
        (void)store->kv_get("k");
      },
      "store lock was taken twice");
}

TEST(StoreLockTest, ConcurrentWritersAreSerialised) {
  ManualClock clock;
  auto store = open_ok("", clock);
  std::vector<std::jthread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 50; ++i) {
        const std::string key = "t" + std::to_string(t) + ":" + std::to_string(i);
        ASSERT_TRUE(store->kv_set(key, "v"));
        ASSERT_TRUE(store->kv_get(key).value().has_value());
      }
    });
  }
  threads.clear();
  EXPECT_EQ(store->kv_scan_prefix("t").value().size(), 200u);
}

// --- one core per store file ---

std::string in_use_text(const std::string& path) {
  return "db: the store " + path + " is already open in another core (this process or another)";
}

// Runs `body` in a forked child process and gives its exit code (-1 when it did not exit).
int exit_code_of_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A store file in a fresh folder.
class StoreFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
};

TEST_F(StoreFileTest, ASecondStoreOnTheFileInThisProcessIsRefusedUntilTheFirstCloses) {
  auto first = open_ok(path, clock);
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->kv_set("sale", "S1"));
  auto second = schema::open_store(path, clock);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().display(), "internal: " + in_use_text(path));
  EXPECT_EQ(first->kv_get("sale").value(), "S1");  // the first store works on

  first.reset();
  auto reopened = open_ok(path, clock);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->kv_get("sale").value(), "S1");
  // A read-only store of a file a newer build moved on holds the file as well.
  {
    auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write).value();
    ASSERT_TRUE(c.set_user_version(12));
  }
  reopened.reset();
  auto newer = open_ok(path, clock);
  ASSERT_TRUE(newer && newer->future_schema());
  EXPECT_FALSE(schema::open_store(path, clock));

  // Stores in memory are each their own.
  auto m1 = open_ok("", clock);
  auto m2 = open_ok("", clock);
  EXPECT_TRUE(m1 && m2);
}

TEST_F(StoreFileTest, AnotherProcessIsRefusedWhileAStoreIsOpenAndTakesOverWhenTheHolderDies) {
  {
    auto held = open_ok(path, clock);
    ASSERT_TRUE(held && held->kv_set("sale:1", "committed here"));
    EXPECT_EQ(exit_code_of_child([&] {
                auto s = schema::open_store(path, clock);
                return !s && s.error().detail == in_use_text(path) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(held->kv_get("sale:1").value(), "committed here");
  }

  // The other way round: a process holds the store, commits a sale and is killed.
  int ready[2];
  int never[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(never), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    auto s = schema::open_store(path, clock);
    if (!s || !(*s)->kv_set("sale:2", "committed there")) ::_exit(1);
    char c = 'r';
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    (void)::read(never[0], &c, 1);  // waits until killed
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  auto refused = schema::open_store(path, clock);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().detail, in_use_text(path));
  ASSERT_EQ(::kill(holder, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  for (int fd : {ready[0], ready[1], never[0], never[1]}) ::close(fd);

  auto after = open_ok(path, clock);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->kv_get("sale:1").value(), "committed here");
  EXPECT_EQ(after->kv_get("sale:2").value(), "committed there");
}

// Another writer on the file (a maintenance tool, say) holds the write lock when the store begins
// a write. Every write transaction takes the lock at its start, where the busy time-out waits; one
// that read first would be refused at once ("database is locked") when it came to write.
TEST_F(StoreFileTest, WriteTransactionsWaitForAnotherWriterInsteadOfFailing) {
  auto store = open_ok(path, clock);
  ASSERT_TRUE(store);
  auto other = sqlite::Connection::open(path, sqlite::OpenMode::read_write).value();

  // Stands for the busy time-out: the first time the store has to wait, the other writer commits.
  struct Blocker {
    std::optional<sqlite::Transaction> tx;
    int waits = 0;
  } blocker;
  {
    auto locked = store->store_lock();
    ::sqlite3_busy_handler(
        locked.conn().raw(),
        [](void* p, int) {
          auto* b = static_cast<Blocker*>(p);
          ++b->waits;
          if (b->tx) {
            EXPECT_TRUE(b->tx->commit());
            b->tx.reset();
          }
          return 1;
        },
        &blocker);
  }

  const std::array<store::KvPair, 2> pairs = {{{"a", "1"}, {"b", "2"}}};
  const std::pair<const char*, std::function<Result<void>()>> writes[] = {
      {"kv batch", [&] { return store->kv_set_batch(pairs); }},
      {"retention pass",
       [&]() -> Result<void> {
         auto r = ledger::ledger_prune_retention(*store);
         if (!r) return fail(std::move(r.error()));
         return {};
       }},
      {"server till", [&] { return ledger::ledger_apply_server_till(*store, json::parse(R"({"id":"T","status":"open"})").value()); }},
  };
  for (const auto& [name, write] : writes) {
    blocker.tx.emplace(sqlite::Transaction::begin(other).value());
    ASSERT_TRUE(other.execute("INSERT OR REPLACE INTO kv VALUES('other', ?1, 't')", std::string(name)));
    blocker.waits = 0;
    auto r = write();
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().display());
    EXPECT_GT(blocker.waits, 0) << name;
    EXPECT_FALSE(blocker.tx) << name;
    blocker.tx.reset();
  }
  EXPECT_EQ(store->kv_get("other").value(), "server till");
}

TEST_F(StoreFileTest, AReadApartSeesEachCommitWithoutTheLock) {
  auto store = open_ok(path, clock);
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->kv_set("k", "1"));
  {
    // Held on this thread: a read that took the lock would abort here ("taken twice").
    auto locked = store->store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    ASSERT_TRUE(kv_set_on(locked.conn(), "k", "2", "2024-07-15T09:00:00+00:00"));
    EXPECT_EQ(store->kv_read_apart("k").value(), "1");  // not yet committed
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(store->kv_read_apart("k").value(), "2");
    ASSERT_TRUE(kv_delete_on(locked.conn(), "k"));
    EXPECT_EQ(store->kv_read_apart("k").value(), std::nullopt);
    // It only reads.
    auto write = store->read_apart([](sqlite::Connection& conn) { return conn.exec("DELETE FROM kv"); });
    EXPECT_FALSE(write);
  }
  EXPECT_EQ(count(*store, "SELECT count(*) FROM kv WHERE k='k'"), 0);
}

TEST(StoreReadApartTest, AStoreInMemoryOrWithItsFaultArmedReadsUnderTheLock) {
  ManualClock clock;
  auto memory = open_ok("", clock);
  ASSERT_TRUE(memory->kv_set("k", "1"));
  EXPECT_EQ(memory->kv_read_apart("k").value(), "1");
  EXPECT_EQ(memory->kv_read_apart("absent").value(), std::nullopt);

  TempDir dir;
  auto file = open_ok(dir.file("velto.db"), clock);
  ASSERT_TRUE(file->kv_set("k", "1"));
  EXPECT_EQ(file->kv_read_apart("k").value(), "1");  // the read connection made
  // Armed, the hook counts the read's acquisition of the lock, as it counts kv_get's.
  file->arm_fault(StoreFaultMode::interrupt, 1);
  EXPECT_EQ(file->kv_read_apart("k").value(), "1");
  EXPECT_FALSE(file->fault_hook().fired);
  (void)file->kv_read_apart("k");
  EXPECT_TRUE(file->fault_hook().fired);
}

// The fault hook fires on the N-th acquisition; a failed transaction leaves nothing behind.
TEST(StoreFaultTest, FailedBatchesLeaveNothingBehind) {
  struct Case {
    StoreFaultMode mode;
    std::uint32_t budget;
    const char* error;
  };
  for (const Case& c : {Case{StoreFaultMode::interrupt, 0, "internal: db: interrupted"},
                        Case{StoreFaultMode::disk_full, 0, "internal: db: database or disk is full"}}) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    ManualClock clock;
    auto store = open_ok(dir.file("velto.db"), clock);
    ASSERT_TRUE(store->kv_set("before", "1"));

    // Big values so that the batch needs new pages.
    std::vector<KvPair> batch;
    for (int i = 0; i < 20; ++i) batch.emplace_back("b" + std::to_string(i), std::string(4000, 'x'));

    store->arm_fault(c.mode, 2, c.budget);
    ASSERT_TRUE(store->kv_get("before"));  // acquisition 1 passes
    ASSERT_TRUE(store->kv_set("also", "2"));  // acquisition 2 passes
    EXPECT_FALSE(store->fault_hook().fired);
    auto r = store->kv_set_batch(batch);  // acquisition 3: the fault fires
    EXPECT_TRUE(store->fault_hook().fired);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);

    auto locked = store->store_lock();
    EXPECT_FALSE(locked.conn().in_transaction());
    if (c.mode == StoreFaultMode::interrupt) locked.conn().set_progress_handler(0, {});
    EXPECT_EQ(locked.conn().query_one<std::int64_t>("SELECT count(*) FROM kv WHERE k GLOB 'b[0-9]*'").value(), 0);
    EXPECT_EQ(kv_value_on(locked.conn(), "also").value(), "2");
  }
}

TEST(StoreFaultTest, ModeNoneChangesNothingAndInterruptBudgetCountsProgressCalls) {
  ManualClock clock;
  auto store = open_ok("", clock);
  store->arm_fault(StoreFaultMode::none, 0);
  ASSERT_TRUE(store->kv_set("a", "1"));
  EXPECT_TRUE(store->fault_hook().fired);
  EXPECT_TRUE(store->kv_set("b", "2"));

  // A generous budget lets short statements through; a long one is cut off.
  store->arm_fault(StoreFaultMode::interrupt, 0, 50);
  EXPECT_TRUE(store->kv_get("a"));
  constexpr const char* kLong =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) SELECT count(*) FROM n";
  {
    auto locked = store->store_lock();
    auto r = locked.conn().query_one<std::int64_t>(kLong);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "interrupted");
  }

  // Arming none again lifts the fired fault: the same long statement runs whole.
  store->arm_fault(StoreFaultMode::none, 0);
  ASSERT_TRUE(store->kv_get("a"));
  auto locked = store->store_lock();
  EXPECT_EQ(locked.conn().query_one<std::int64_t>(kLong).value(), 100000);
}

TEST(StoreCheckpointTest, TheCheckpointerCopiesTheLogSoItStartsOverAtItsLimit) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  {
    auto store = open_ok(path, clock);
    ASSERT_TRUE(store);
    // Commits of a log short of 1,000 pages start no thread.
    const std::string value(3000, 'x');
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store->kv_set("k" + std::to_string(i), value));
    ASSERT_LT(std::filesystem::file_size(path + "-wal"), 1000u * 4096);
    EXPECT_FALSE(has_thread_named("velto-wal"));
    EXPECT_EQ(store->settle_wal_checkpoints(std::chrono::milliseconds(0)), 0u);
    // About 1,500 pages of sales-sized writes, one commit each: past the point where a commit
    // used to checkpoint.
    for (int i = 20; i < 1500; ++i) ASSERT_TRUE(store->kv_set("k" + std::to_string(i), value));
    EXPECT_GE(store->settle_wal_checkpoints(std::chrono::seconds(30)), 1u);
    EXPECT_TRUE(has_thread_named("velto-wal"));

    // The log was copied whole, so the next write starts it over and cuts it to 4 MiB.
    ASSERT_TRUE(store->kv_set("after", "1"));
    EXPECT_LE(std::filesystem::file_size(path + "-wal"), 4u << 20);
    EXPECT_EQ(count(*store, "SELECT count(*) FROM kv WHERE k GLOB 'k*'"), 1500);
  }
  // A store in memory has no log and no checkpointer; the file reopens with every write.
  auto memory = open_ok("", clock);
  EXPECT_EQ(memory->settle_wal_checkpoints(std::chrono::milliseconds(0)), 0u);
  EXPECT_FALSE(has_thread_named("velto-wal"));  // joined with its store
  auto reopened = open_ok(path, clock);
  EXPECT_EQ(count(*reopened, "SELECT count(*) FROM kv WHERE k GLOB 'k*'"), 1500);
}

TEST(StoreUpkeepTest, PurgeDeletesOnlyDeadHeldOrderCommands) {
  ManualClock clock;
  auto store = open_ok("", clock);
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(R"sql(
      INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status) VALUES
        ('1', 'park_held_order', '1', '{}', 't', 't', 'dead'),
        ('2', 'discard_held_order', '2', '{}', 't', 't', 'dead'),
        ('3', 'complete_held_order', '3', '{}', 't', 't', 'pending'),
        ('4', 'create_order', '4', '{}', 't', 't', 'dead');
    )sql"));
  }
  EXPECT_EQ(store->outbox_purge_dead_held_order_ops().value(), 2u);
  auto locked = store->store_lock();
  EXPECT_EQ(locked.conn().query_one<std::string>("SELECT group_concat(id) FROM (SELECT id FROM outbox ORDER BY seq)"),
            "3,4");
}

TEST(StoreUpkeepTest, AutoVacuumMarkerOnlyWhenTheSwitchTook) {
  TempDir dir;
  ManualClock clock;
  const std::string path = dir.file("velto.db");
  {
    // An older file made without auto-vacuum.
    auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write_create).value();
    ASSERT_TRUE(c.exec("PRAGMA journal_mode=WAL; CREATE TABLE filler(x);"));
  }
  auto store = open_ok(path, clock);
  {
    auto locked = store->store_lock();
    ASSERT_EQ(locked.conn().query_one<std::int64_t>("PRAGMA auto_vacuum").value(), 0);
  }

  // A VACUUM that cannot finish (the disk is full) must not write the marker.
  store->arm_fault(StoreFaultMode::disk_full, 1);  // the marker read passes, the vacuum's lock fires
  ASSERT_TRUE(store->store_auto_vacuum_once());
  EXPECT_TRUE(store->fault_hook().fired);
  {
    auto locked = store->store_lock();
    EXPECT_EQ(locked.conn().query_one<std::int64_t>("PRAGMA auto_vacuum").value(), 0);
    ASSERT_TRUE(locked.conn().set_max_page_count(1'000'000));
  }
  EXPECT_FALSE(store->kv_get("store:auto_vacuum_migrated").value().has_value());

  ASSERT_TRUE(store->store_auto_vacuum_once());
  EXPECT_EQ(store->kv_get("store:auto_vacuum_migrated").value(), "1");
  EXPECT_EQ(count(*store, "PRAGMA auto_vacuum"), 2);

  // A new file starts in incremental mode: the marker comes without a VACUUM.
  auto fresh = open_ok(dir.file("fresh.db"), clock);
  ASSERT_TRUE(fresh->store_auto_vacuum_once());
  EXPECT_EQ(fresh->kv_get("store:auto_vacuum_migrated").value(), "1");
  EXPECT_TRUE(fresh->store_auto_vacuum_once());
}

}  // namespace
}  // namespace velto::store
