#include "core/schema/migrate.h"
#include "core/store/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "base/sqlite/transaction.h"
#include "core/store/kv.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::store {
namespace {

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
  EXPECT_EQ(store->migration(), (MigrationOutcome{0, 9, false}));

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
  EXPECT_EQ(c.query_one<std::int64_t>("PRAGMA user_version").value(), 9);
  EXPECT_EQ(c.query_one<std::int64_t>("SELECT count(*) FROM pragma_table_info('outbox')").value(), 22);
}

TEST(StoreOpenTest, EmptyPathIsAFullStoreInMemoryAndReopeningChangesNothing) {
  ManualClock clock;
  auto mem = open_ok("", clock);
  ASSERT_TRUE(mem);
  EXPECT_EQ(mem->migration(), (MigrationOutcome{0, 9, false}));

  TempDir dir;
  const std::string path = dir.file("velto.db");
  { ASSERT_TRUE(open_ok(path, clock)); }
  auto again = open_ok(path, clock);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->migration(), (MigrationOutcome{9, 9, false}));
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
  auto locked = store->store_lock();
  auto r = locked.conn().query_one<std::int64_t>(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) SELECT count(*) FROM n");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "interrupted");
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
