/*
 * Checks the readiness summary on hand-made rows, then runs the reconfiguration on real database
 * files in a temporary folder, and last kills it part way through its wipe. The fixture's seed()
 * opens a core over one database path and fills it; a test then reconfigures and looks at the
 * store, the marker file beside the database and the core's own state. The kill tests run the wipe
 * in a forked child and open the same path again in the parent. The parent has to release its core
 * before the fork, so what it reads afterwards is what reached the disk.
 */
#include "core/wiring/reconfigure_wiring.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/schema/migrate.h"
#include "core/session/device_config.h"
#include "core/session/device_settings.h"
#include "core/session/reconfigure.h"
#include "core/store/store.h"
#include "testing/temp_dir.h"

namespace velto::reconfigure_wiring_test {

using session::OpenTillNote;
using session::OutboxCount;
using session::PushCheck;
using session::ReconfigureBlockerView;

// The summary takes the time as an argument, so a fixed instant makes the age of a push check
// exact to the millisecond.
constexpr std::int64_t kNow = 1'800'000'000'000;
// One minute old, reached and confirmed: it adds no blocker, so tests using it see only what the
// outbox or the tills cause.
const PushCheck kGoodPush{kNow - 60'000, true, true};

// Keeps the order of the view, so one comparison covers wording and order; counts and till fields
// are left out and need their own checks.
std::vector<std::string> texts(const session::ReconfigureReadinessView& v) {
  std::vector<std::string> out;
  for (const auto& b : v.blockers) out.push_back(b.kind + ": " + b.text);
  return out;
}

TEST(ReadinessSummaryTest, OutboxGroupsInTheirOrder) {
  auto ready = session::readiness_summary({}, {}, kGoodPush, kNow, "en");
  EXPECT_TRUE(ready.ready);
  EXPECT_EQ(ready.queued, 0u);

  // Rows merge by group, not by op type: 3 create_order and 1 settle_open_ticket, all dead, give
  // "4 failed sales". A dead lan_mirror row stays out of the dead group, and a status nobody knows
  // ("weird") counts as pending, so it still blocks.
  const std::vector<OutboxCount> rows = {{"lan_mirror", "dead", 2},         {"create_order", "dead", 3},
                                         {"settle_open_ticket", "dead", 1}, {"open_till", "pending", 1},
                                         {"attendance_punch", "pending", 1}, {"cash_movement", "inflight", 1},
                                         {"refund_order", "weird", 2}};
  const auto v = session::readiness_summary(rows, {}, kGoodPush, kNow, "en");
  EXPECT_FALSE(v.ready);
  // Every row counts, the lan_mirror ones too: 2 + 3 + 1 + 1 + 1 + 1 + 2 = 11.
  EXPECT_EQ(v.queued, 11u);
  // The order is the summary's own: lan_mirror comes in first and goes out last, and the till
  // change follows the refunds although its row stands before theirs.
  EXPECT_EQ(texts(v), (std::vector<std::string>{
                          "dead: 4 failed sales \u2014 retry or discard",
                          "pending: 1 change still uploading",
                          "pending: 2 refunds still uploading",
                          "pending: 1 till change still uploading",
                          "inflight: 1 cash movement sending now",
                          "lan_mirror: 2 backups still waiting for nearby devices",
                      }));
  EXPECT_EQ(v.blockers[0].count, 4u);
  // An arbitrary op type still blocks, and the Arabic text carries its number at the end, after a
  // colon.
  const auto ar = session::readiness_summary(std::vector<OutboxCount>{{"x", "pending", 1}}, {}, kGoodPush, kNow, "ar");
  EXPECT_EQ(ar.blockers.at(0).text, "\u062a\u063a\u064a\u064a\u0631\u0627\u062a \u0644\u0645 \u062a\u064f\u0631\u0641\u0639 \u0628\u0639\u062f: 1");
}

TEST(ReadinessSummaryTest, OpenTillsAndThePushCheck) {
  // The same till given twice makes one blocker, and a name of spaces counts as no name, which
  // selects the general wording. t1 goes out before t2 although t2 came in first.
  const std::vector<OpenTillNote> tills = {{"t2", "  "}, {"t1", "Mona"}, {"t1", "Mona"}};
  const auto v = session::readiness_summary({}, tills, kGoodPush, kNow, "en");
  ASSERT_EQ(v.blockers.size(), 2u);
  EXPECT_EQ(v.blockers[0], (ReconfigureBlockerView{"till_open", 1, "Close Mona's till first", "t1", "Mona"}));
  EXPECT_EQ(v.blockers[1], (ReconfigureBlockerView{"till_open", 1, "Close the open till first", "t2", std::nullopt}));

  // The limit is inclusive: a check 300,000 ms old still passes and one of 300,001 ms does not. A
  // time ahead of kNow passes as well, so a clock set back a little does not block.
  struct Case {
    const char* what;
    std::optional<PushCheck> push;
    std::string expected;  // empty: ready
  } cases[] = {
      {"none", std::nullopt, "unconfirmed: Tap Push now to confirm everything reached the server"},
      {"300,000 ms old", PushCheck{kNow - 300'000, true, true}, ""},
      {"300,001 ms old", PushCheck{kNow - 300'001, true, true},
       "unconfirmed: Tap Push now to confirm everything reached the server"},
      {"from the future", PushCheck{kNow + 10'000, true, true}, ""},
      {"unreachable", PushCheck{kNow, false, true}, "offline: This device is offline \u2014 connect to push everything first"},
      {"not confirmed", PushCheck{kNow, true, false}, "unconfirmed: Tap Push now to confirm everything reached the server"},
  };
  for (const Case& c : cases) {
    const auto r = session::readiness_summary({}, {}, c.push, kNow, "en");
    // List and flag are compared separately, so a view that is ready with blockers, or not ready
    // without any, fails here.
    EXPECT_EQ(texts(r), c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
        << c.what;
    EXPECT_EQ(r.ready, c.expected.empty()) << c.what;
  }
}

// Member order matters: the paths are built from dir, and core, declared last, is destroyed before
// the clock, the sleeper and the folder it works with.
class ReconfigureDeviceTest : public ::testing::Test {
 protected:
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  testing::TempDir dir;
  std::string db = dir.file("data/velto.db");
  std::string marker = db + ".reconfigure-wipe";
  std::shared_ptr<Core> core;

  void TearDown() override {
    if (core) test::release_core(core);
  }
  void open() { core = test::make_test_core(clock, sleeper, {.db_path = db}).value(); }
  // The lock is held for this one statement. A failed ASSERT leaves only this helper: the failure
  // is recorded and the calling test runs on.
  void exec(const std::string& sql) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().exec(sql)) << sql;
  }
  std::int64_t count(const std::string& sql) {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }
  // A bound terminal with a printer, a sale sent long ago and one of today.
  void seed() {
    // Also creates data/, where the database file goes. The images folder is there so that a test
    // can see it removed.
    std::filesystem::create_directories(dir.file("data/images"));
    open();
    // Mixes settings that go (branch, station, LAN hub) with settings that stay (printer host and
    // port, the receipt stub), so one comparison after the wipe shows both.
    ASSERT_TRUE(session::device_config_save(
        core->store(), session::DeviceConfig{.branch_id = "B1", .station_id = "S1", .printer_host = "10.0.0.9",
                                             .printer_port = 9100, .lan_hub = "hub", .hide_receipt_stub = true}));
    ASSERT_TRUE(core->store().kv_set("catalog:unified", "{}"));
    ASSERT_TRUE(core->store().kv_set("authz:snapshot", "{}"));
    // The acked item must not hold a reconfiguration back. The ledger row is needed by the kill
    // tests, whose hook waits for a delete from ledger_orders.
    exec(R"sql(
      INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status)
        VALUES ('a1', 'create_order', 'a1', '{}', 't', 't', 'acked');
      INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, raw, origin, local_updated_at)
        VALUES ('o1', 'B1', 'T1', 'completed', 'cash', 't', '{}', 'server', 0);
    )sql");
    test::sign_in(*core, session::SessionState{});
  }
  // An empty prefix matches every key, so a key the wipe forgets shows up here.
  std::vector<std::string> kv_keys() {
    std::vector<std::string> keys;
    const auto pairs = core->store().kv_scan_prefix("").value();
    for (const auto& [k, v] : pairs) keys.push_back(k);
    return keys;
  }
  // Uses one seeded key as the sign of a wipe, so it means something only after seed(); on a store
  // never seeded it is true from the start.
  bool wiped() { return !core->store().kv_get("catalog:unified").value().has_value(); }
};

TEST_F(ReconfigureDeviceTest, BlockedStartChangesNothingAReadyOneWipes) {
  seed();
  exec("INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status) "
       "VALUES ('p1', 'create_order', 'p1', '{}', 't', 't', 'pending')");
  const auto report = reconfigure_readiness_report(*core);
  EXPECT_EQ(report.queued, 1u);  // the acked item is not counted
  auto refused = start_reconfigure(*core);
  ASSERT_FALSE(refused);
  // Both blockers share one message, joined by a semicolon: the pending sale p1, and the push
  // check, which has not been recorded yet.
  EXPECT_EQ(refused.error().display(),
            "invalid: reconfigure: 1 sale still uploading; Tap Push now to confirm everything reached the server");
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(wiped());

  // Removes both causes: the sale is acked, and the push check is taken from the core's own clock,
  // so its age is zero.
  exec("UPDATE outbox SET status = 'acked' WHERE id = 'p1'");
  core->push_check().record(PushCheck{clock.now_unix_millis(), true, true});
  const std::string old_id = core->lan_device_id();
  ASSERT_TRUE(start_reconfigure(*core));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/images")));
  for (const std::string& key : kv_keys()) {  // only the one-time markers, the settings and the new id
    EXPECT_TRUE(key.starts_with("migr:") || key == "store:auto_vacuum_migrated" || key == "device_config" ||
                key == "lan_device_id")
        << key;
  }
  // Compares the whole struct: branch, station and hub must be back at their defaults, not merely
  // changed.
  EXPECT_EQ(session::device_config_load(core->store()),
            (session::DeviceConfig{.printer_host = "10.0.0.9", .printer_port = 9100, .hide_receipt_stub = true}));
  EXPECT_NE(core->lan_device_id(), old_id);
  // The network layer holds the id separately, so it has to be given the new one as well.
  EXPECT_EQ(core->net().device_id(), core->lan_device_id());
  EXPECT_FALSE(core->is_signed_in());
  // A push check from before the wipe must not count towards a later start.
  EXPECT_EQ(core->push_check().get(), std::nullopt);
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders"), 0);
  // The printer settings that stay do not by themselves make the terminal configured.
  EXPECT_FALSE(session::device_config_view(core->store()).configured);
}

// Work queued between the readiness check and the wipe: the wipe refuses and drops its marker.
TEST_F(ReconfigureDeviceTest, WorkQueuedAfterTheCheckIsKept) {
  seed();
  exec("INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status) "
       "VALUES ('late', 'attendance_punch', 'late', '{}', 't', 't', 'pending')");
  auto r = reconfigure_device(*core);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid: reconfigure: 1 queued command(s) have not reached the server yet");
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(wiped());
  // Opening again is the stronger check: a marker left behind could have the next start take up
  // the wipe.
  test::release_core(core);
  open();  // nothing wiped at the next start
  EXPECT_FALSE(wiped());
  EXPECT_EQ(count("SELECT count(*) FROM outbox WHERE id = 'late'"), 1);
}

TEST_F(ReconfigureDeviceTest, WithoutADatabaseFileOnlyTheTemporaryAssetsGo) {
  core = test::make_test_core(clock, sleeper).value();
  // Worked out beforehand, because the folder is named after the id and the reconfiguration
  // replaces that id.
  const auto assets = session::temp_assets_dir(core->lan_device_id());
  ASSERT_TRUE(assets);
  std::filesystem::create_directories(*assets / "x");
  ASSERT_TRUE(reconfigure_device(*core));
  EXPECT_FALSE(std::filesystem::exists(*assets));
  // The id becomes part of a path that is then deleted, so one that climbs out of the folder
  // yields no path at all.
  EXPECT_EQ(session::temp_assets_dir("../../etc"), std::nullopt);  // only a UUID names a folder
}

// A child process runs the reconfiguration and is killed inside the wipe's transaction, or after
// its commit before the marker is removed. The store is whole or wiped; the next start finishes a
// wipe that did not land and skips a marker that outlived one, so a later sale survives.
class KilledWipeTest : public ReconfigureDeviceTest {
 protected:
  // Handshake over two pipes: one byte on ready tells the parent that the child has reached the
  // chosen point, then the read on never blocks. Nobody writes to never and its write end stays
  // open, so the read gets neither data nor an end of file. wiping keeps the hooks quiet for
  // commits made before the wipe has deleted a ledger row.
  struct Pause {
    bool wiping = false;
    int ready = -1;
    int never = -1;
    void wait() const {
      char c = 'r';
      if (::write(ready, &c, 1) != 1) ::_exit(1);
      (void)::read(never, &c, 1);  // until killed
    }
  };

  // An SQLite connection must not be carried across a fork, so callers release the core first and
  // the child opens its own.
  void run_child_and_kill(bool after_commit) {
    int ready[2];
    int never[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(never), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      open();
      // Static because the hooks keep its address for as long as the connection lives.
      static Pause pause;
      pause = Pause{false, ready[1], never[0]};
      sqlite3* raw = core->store().store_lock().conn().raw();
      sqlite3_update_hook(
          raw,
          [](void* p, int op, const char*, const char* table, sqlite3_int64) {
            if (op == SQLITE_DELETE && std::string_view(table) == "ledger_orders") static_cast<Pause*>(p)->wiping = true;
          },
          &pause);
      if (after_commit) {
        // SQLite calls this hook once a commit has been written to the WAL, so a kill here leaves
        // the data wiped and the marker still in place.
        sqlite3_wal_hook(
            raw,
            [](void* p, sqlite3*, const char*, int) -> int {
              if (static_cast<Pause*>(p)->wiping) static_cast<Pause*>(p)->wait();
              return SQLITE_OK;
            },
            &pause);
      } else {
        // This hook runs before the commit takes effect, so a kill here loses the whole
        // transaction. Returning 0 lets other commits through; any other value would turn them
        // into rollbacks.
        sqlite3_commit_hook(
            raw,
            [](void* p) -> int {
              if (static_cast<Pause*>(p)->wiping) static_cast<Pause*>(p)->wait();
              return 0;
            },
            &pause);
      }
      (void)reconfigure_device(*core);
      ::_exit(3);  // not reached: killed while paused
    }
    char c = 0;
    // Blocks until the child is paused, so the kill hits the chosen point and does not depend on
    // timing.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // SIGKILL cannot be caught, so no destructor or cleanup in the child runs.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if the child ended by itself, with 1 when the handshake failed or 3 when the wipe ran
    // through without a pause.
    EXPECT_TRUE(WIFSIGNALED(status));
    for (int fd : {ready[0], ready[1], never[0], never[1]}) ::close(fd);
  }
};

TEST_F(KilledWipeTest, KilledInsideTheTransactionTheNextStartFinishes) {
  seed();
  const std::string old_id = core->lan_device_id();
  test::release_core(core);
  run_child_and_kill(false);
  ASSERT_TRUE(std::filesystem::exists(marker));
  {
    // Opens the store without a core, which leaves the marker alone, and closes it at the end of
    // the block, before the core opens the same file.
    auto store = schema::open_store(db, clock).value();  // whole: the transaction never landed
    EXPECT_EQ(store->kv_get("lan_device_id").value(), old_id);
    EXPECT_EQ(store->kv_get("catalog:unified").value(), "{}");
  }
  // Starting the core is what acts on the marker and completes the wipe.
  open();
  EXPECT_TRUE(wiped());
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_NE(core->lan_device_id(), old_id);
  EXPECT_EQ(session::device_config_load(core->store()).printer_host, "10.0.0.9");
}

TEST_F(KilledWipeTest, KilledAfterTheCommitALaterSaleSurvivesTheMarker) {
  seed();
  const std::string old_id = core->lan_device_id();
  test::release_core(core);
  run_child_and_kill(true);
  ASSERT_TRUE(std::filesystem::exists(marker));
  {
    // The wipe landed; the terminal is bound again and sells on a later day.
    auto store = schema::open_store(db, clock).value();
    EXPECT_EQ(store->kv_get("catalog:unified").value(), std::nullopt);
    // The marker was written with the old id and the store now holds another, which tells the next
    // start that this wipe has already landed.
    EXPECT_NE(store->kv_get("lan_device_id").value(), old_id);
    auto locked = store->store_lock();
    // A queued sale and a ledger row, both of which a second wipe would take away.
    ASSERT_TRUE(locked.conn().exec(R"sql(
      INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, status)
        VALUES ('later', 'create_order', 'later', '{}', 't', 't', 'pending');
      INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, raw, origin, local_updated_at)
        VALUES ('o2', 'B2', 'T2', 'completed', 'cash', 't', '{}', 'local', 0);
    )sql"));
  }
  open();
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(count("SELECT count(*) FROM ledger_orders WHERE okey = 'o2'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM outbox WHERE id = 'later'"), 1);
}

}  // namespace velto::reconfigure_wiring_test
