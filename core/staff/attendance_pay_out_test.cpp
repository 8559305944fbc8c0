/*
 * Checks the tag's removal and the notices at three levels: direct calls on queued rows, a full
 * outbox drain against the fake cloud, and a child process killed part-way through. Most tests
 * queue a tagged pay-out, pass it to the rewrite with a made-up error, then compare the stored
 * payload and the taken notices. Taking empties the list, so it doubles as the reset between
 * cases. The lock and kill tests use a database file instead, because a second connection or
 * process has to see the same data.
 */
#include "core/staff/attendance_pay_out.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "base/json/json.h"
#include "core/staff/attendance_link.h"
#include "core/staff/attendance_test_fixture.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/held_elsewhere.h"
#include "testing/temp_dir.h"

namespace velto::staff::attendance_pay_out_test {

using testing::Reply;
using testing::Request;

const std::string kTagged =
    R"({"request":{"amount":500,"expense_advance_to":"e1000000-0000-4000-8000-000000000001","kind":"pay_out","note":"gas"},"till_id":"T"})";
// kTagged without the one member, byte for byte: the tests compare whole strings, so spacing and
// member order count.
const std::string kUntagged = R"({"request":{"amount":500,"kind":"pay_out","note":"gas"},"till_id":"T"})";
// Names Mona, so a test expecting this text must first store a people list that holds the tagged
// id.
const std::string kInactiveNotice =
    "Pay-out recorded; the advance tag was refused (Mona isn't an active employee). Log the advance from the "
    "dashboard.";

class PayOutTest : public test::AttendanceFixture {
 protected:
  explicit PayOutTest(std::string db = {}) : test::AttendanceFixture(std::move(db)) {
    // Paused so that queued rows stay put until a test rewrites or flushes them itself.
    core->scheduler().set_paused(true);
  }

  store::OutboxEntry queue(const std::string& payload, const std::string& op = "cash_movement") {
    // Shared by all calls in the process, which keeps ids and idempotency keys distinct: "pay-1",
    // "pay-2" and so on. It is not synchronised, so queue() belongs on one thread.
    static int n = 0;
    store::NewOutboxEntry e;
    e.id = "pay-" + std::to_string(++n);
    e.op_type = op;
    e.idempotency_key = e.id;
    e.payload = payload;
    e.event_at = "2025-01-15T09:00:00+00:00";
    e.till_id = "T";
    e.user_id = std::string(test::kUser);
    const auto seq = store::outbox_enqueue(core->store(), e).value();
    // The enqueue returns only the seq; the row is read back because the rewrite takes a whole
    // OutboxEntry.
    const auto open = store::outbox_list_open(core->store()).value();
    for (const auto& o : open) {
      if (o.seq == seq) return o;
    }
    ADD_FAILURE() << "not queued";
    return {};
  }
  // Passes on the core's own log and current locale, so set_locale in a test changes the notice's
  // language.
  std::optional<store::OutboxEntry> explain(const store::OutboxEntry& item, const VeltoError& error,
                                            std::uint16_t status = 0, std::optional<std::string> body = {}) {
    return explain_advance_tag_refusal(core->store(), &core->event_log(), core->current_locale(), item, error, status,
                                       body);
  }
  std::string stored_payload(std::int64_t seq) {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::string>("SELECT payload FROM outbox WHERE seq=?1", seq).value();
  }
  // The raw stored text: empty when no notice was ever written, "[]" once a list has been taken.
  std::optional<std::string> notices() { return core->store().kv_get(kPayOutNoticesKey).value(); }
};

TEST_F(PayOutTest, ARefusedTagIsDroppedTheItemComesBackAndTheTillGetsANotice) {
  ASSERT_TRUE(core->store().kv_set(kBranchPeopleKey,
                                   R"([{"employee_id":"e1000000-0000-4000-8000-000000000001","name":"Mona"}])"));
  const auto item = queue(kTagged);
  // Status and body keep their defaults here, so the error alone has to identify the refusal.
  auto resent = explain(item, VeltoError::forbidden("EMPLOYEE_INACTIVE", "inactive"));
  ASSERT_TRUE(resent);
  // The same seq shows that the queued row itself is to be sent again, not a new one.
  EXPECT_EQ(resent->seq, item.seq);
  EXPECT_EQ(resent->payload, kUntagged);
  EXPECT_EQ(stored_payload(item.seq), kUntagged);
  EXPECT_EQ(take_pay_out_notices(core->store()), std::vector<std::string>{kInactiveNotice});
  EXPECT_TRUE(logged("pay-out kept without its expense-advance tag: till.advance_tag_inactive"));
}

TEST_F(PayOutTest, WhichRefusalsAreAboutTheTag) {
  struct Case {
    VeltoError error;
    std::uint16_t status;
    std::optional<std::string> body;
    std::optional<std::string> reason;  // none: not about the tag
  };
  // The code counts only together with a 403: MODULE_OFF explains the tag at 403 and is ignored at
  // 409. The third case has nothing usable in its error and is settled by the body.
  const Case cases[] = {
      {VeltoError::server(403, "MODULE_OFF", "{}"), 403, "{}", "Wenra is switched off"},
      {VeltoError::server(403, "EMPLOYEE_INACTIVE", "{}"), 403, "{}", "that person isn't an active employee"},
      // The service's 403 as the HTTP layer read it, its code still in the body.
      {VeltoError::forbidden("api", "no"), 403, R"({"code":"EMPLOYEE_INACTIVE","error":"no"})",
       "that person isn't an active employee"},
      {VeltoError::server(404, "Not Found", "EMPLOYEE not found"), 404, "{}",
       "that person isn't an employee of this business"},
      {VeltoError::server(404, "Not Found", "till not found"), 404, "{}", std::nullopt},
      {VeltoError::server(409, "MODULE_OFF", "{}"), 409, "{}", std::nullopt},
      {VeltoError::forbidden("TILL_ONLY", "no"), 403, std::nullopt, std::nullopt},
      {VeltoError::offline("down"), 0, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh row for each case, since an accepted one loses its tag.
    const auto item = queue(kTagged);
    const auto resent = explain(item, c.error, c.status, c.body);
    EXPECT_EQ(resent.has_value(), c.reason.has_value()) << c.error.display();
    EXPECT_EQ(stored_payload(item.seq), c.reason ? kUntagged : kTagged) << c.error.display();
    // Also clears the list, so the size check of the next case starts from zero.
    const auto taken = take_pay_out_notices(core->store());
    if (c.reason) {
      ASSERT_EQ(taken.size(), 1u);
      // No people list is stored in this test, which is why the inactive reason reads "that
      // person" and not a name.
      EXPECT_NE(taken[0].find("(" + *c.reason + ")"), std::string::npos) << taken[0];
    } else {
      EXPECT_TRUE(taken.empty());
    }
  }
  // An untagged pay-out or another command is no concern of the tag.
  EXPECT_FALSE(explain(queue(kUntagged), VeltoError::forbidden("EMPLOYEE_INACTIVE", "x")));
  // The payload does carry the tag; the op type alone rules it out.
  EXPECT_FALSE(explain(queue(kTagged, "close_till"), VeltoError::forbidden("EMPLOYEE_INACTIVE", "x")));
}

TEST_F(PayOutTest, AMirroredPayOutLosesItsTagWithoutANotice) {
  const std::string mirrored =
      R"({"op":"cash_movement","request":{"amount":5,"expense_advance_to":"e1000000-0000-4000-8000-000000000001"}})";
  const auto item = queue(mirrored, "lan_mirror");
  auto resent = explain(item, VeltoError::forbidden("EMPLOYEE_INACTIVE", "x"));
  ASSERT_TRUE(resent);
  EXPECT_EQ(resent->payload, R"({"op":"cash_movement","request":{"amount":5}})");
  // No value at all, not "[]": the list was never written.
  EXPECT_EQ(notices(), std::nullopt);
  EXPECT_TRUE(logged("pay-out kept without its expense-advance tag"));
  // The outer type fits and the tag is there, but the wrapped "op" is not a cash movement.
  EXPECT_FALSE(
      explain(queue(R"({"op":"void_order","request":{"expense_advance_to":"e1000000-0000-4000-8000-000000000001"}})",
                    "lan_mirror"),
              VeltoError::forbidden("EMPLOYEE_INACTIVE", "x")));
}

TEST_F(PayOutTest, NoticesAreTakenOnceInTheirOrderAndAnUnreadableListIsLeftAlone) {
  ASSERT_TRUE(core->store().kv_set(kBranchPeopleKey,
                                   R"([{"employee_id":"e1000000-0000-4000-8000-000000000001","name":"Mona"}])"));
  ASSERT_TRUE(explain(queue(kTagged), VeltoError::forbidden("EMPLOYEE_INACTIVE", "x")));
  ASSERT_TRUE(explain(queue(kTagged), VeltoError::server(403, "MODULE_OFF", "{}")));
  EXPECT_EQ(take_pay_out_notices(core->store()),
            (std::vector<std::string>{kInactiveNotice,
                                      "Pay-out recorded; the advance tag was refused (Wenra is switched off). Log the "
                                      "advance from the dashboard."}));
  // Taking writes an empty list and does not delete the row.
  EXPECT_EQ(notices(), "[]");
  EXPECT_TRUE(take_pay_out_notices(core->store()).empty());

  // Broken JSON reads as no notices and is not overwritten by a take. The next refusal starts the
  // list afresh, so the Arabic notice below comes back alone.
  ASSERT_TRUE(core->store().kv_set(kPayOutNoticesKey, "[1"));
  EXPECT_TRUE(take_pay_out_notices(core->store()).empty());
  EXPECT_EQ(notices(), "[1");
  core->set_locale("ar");
  ASSERT_TRUE(explain(queue(kTagged), VeltoError::server(403, "MODULE_OFF", "{}")));
  EXPECT_EQ(take_pay_out_notices(core->store()),
            std::vector<std::string>{
                "تم تسجيل الصرف، لكن رُفض ربطه كسلفة مصروفات (وينرا غير مفعّل). سجّل السلفة من لوحة التحكم."});
}

TEST_F(PayOutTest, RacingAppendersAndTakersSeeEveryNoticeOnce) {
  constexpr int kPerWriter = 25;
  std::vector<store::OutboxEntry> items;
  // Queued before any thread starts: 50 rows, of which writer 0 rewrites 0 to 24 and writer 1
  // rewrites 25 to 49.
  for (int i = 0; i < 2 * kPerWriter; ++i) items.push_back(queue(kTagged));
  std::vector<std::string> taken;
  std::mutex taken_mutex;
  std::atomic<int> writers_done{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < 2; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < kPerWriter; ++i) {
        (void)explain(items[w * kPerWriter + i], VeltoError::server(403, "MODULE_OFF", "{}"));
      }
      writers_done.fetch_add(1);
    });
  }
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (;;) {
        // Read before the take, not after it. If both writers were done by then, this take sees
        // every remaining notice; checked afterwards, a notice added between the take and the
        // check could be left behind.
        const bool last = writers_done.load() == 2;
        auto got = take_pay_out_notices(core->store());
        {
          // Guards only the collecting vector; the takes themselves run unguarded, since their
          // race is what is tested.
          std::lock_guard lock(taken_mutex);
          taken.insert(taken.end(), got.begin(), got.end());
        }
        if (last) break;
      }
    });
  }
  for (auto& t : threads) t.join();
  // The notices all have the same text, so the count is the evidence: fewer than 50 means one was
  // lost, more means one was taken twice.
  EXPECT_EQ(taken.size(), static_cast<std::size_t>(2 * kPerWriter));
  EXPECT_TRUE(take_pay_out_notices(core->store()).empty());
}

TEST_F(PayOutTest, TheDrainSendsARefusedPayOutAgainAtOnceWithoutItsTag) {
  ASSERT_TRUE(core->store().kv_set(kBranchPeopleKey,
                                   R"([{"employee_id":"e1000000-0000-4000-8000-000000000001","name":"Mona"}])"));
  // Two replies in order: the first send is refused over the tag, the second is accepted.
  cloud.script("POST", "/sync/replay",
               Reply{.status = 403, .body = R"({"code":"EMPLOYEE_INACTIVE","error":"not active"})"});
  cloud.script("POST", "/sync/replay", Reply{.body = R"({"id":"m1"})"});
  const auto item = queue(kTagged);
  // A single flush has to cover both sends; no second flush follows before the row is expected to
  // be acked.
  ASSERT_TRUE(velto::flush_outbox(*core));
  // The lambda runs only when the check fails, and adds the row's last_error to the message.
  EXPECT_EQ(store::outbox_status_of(core->store(), item.seq).value(), "acked") << [&] {
    auto locked = core->store().store_lock();
    return locked.conn()
        .query_one<std::optional<std::string>>("SELECT last_error FROM outbox WHERE seq=?1", item.seq)
        .value()
        .value_or("");
  }();
  const auto sent = cloud.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].body.find("expense_advance_to"), std::string::npos);
  EXPECT_EQ(sent[1].body.find("expense_advance_to"), std::string::npos);
  EXPECT_EQ(take_pay_out_notices(core->store()), std::vector<std::string>{kInactiveNotice});
}

// ---- a process killed inside the rewrite ----

class PayOutKillTest : public ::testing::Test {
 protected:
  // Members are initialised in this order: `db` needs `dir`, and `sleeper` needs `clock`.
  velto::testing::TempDir dir;
  const std::string db = dir.file("till.db");
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};

  std::shared_ptr<Core> open() { return velto::test::make_test_core(clock, sleeper, {.db_path = db}).value(); }
  std::int64_t count(Core& core, const std::string& sql) {
    auto locked = core.store().store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }
};

TEST_F(PayOutKillTest, NothingToTakeIsAnsweredWhileAnotherConnectionHoldsTheWriteLock) {
  auto core = open();
  // Another connection of the file (a checkpoint's restart, another process) holds the write lock
  // for up to 3 s, below the store's busy timeout: a take that finds no notices answers at once
  // instead of waiting that hold out for a write of its own.
  velto::testing::HeldElsewhere writer(
      [&]() -> std::shared_ptr<void> {
        sqlite3* other = nullptr;
        // BEGIN IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for
        // the first write.
        EXPECT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Dropping the last owner ends the hold: the deleter rolls back, which frees the lock,
        // then closes the connection.
        return std::shared_ptr<sqlite3>(other, [](sqlite3* c) {
          sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
          sqlite3_close(c);
        });
      },
      std::chrono::seconds(3));
  EXPECT_TRUE(take_pay_out_notices(core->store()).empty());
  // True means the hold was still in place when the take returned, so the take cannot have waited
  // for it.
  EXPECT_TRUE(writer.release()) << "the take waited for the write lock";

  // The mirror image: with the lock free, a kept notice is taken, once.
  ASSERT_TRUE(core->store().kv_set(kPayOutNoticesKey, R"(["Pay-out recorded"])"));
  EXPECT_EQ(take_pay_out_notices(core->store()), std::vector<std::string>{"Pay-out recorded"});
  EXPECT_EQ(core->store().kv_get(kPayOutNoticesKey).value(), "[]");
  EXPECT_TRUE(take_pay_out_notices(core->store()).empty());
  velto::test::release_core(core);
}

TEST_F(PayOutKillTest, AProcessKilledBetweenTheRewriteAndTheNoticeLeavesNeitherAndAfterTheCommitBoth) {
  std::int64_t seq = 0;
  {
    auto core = open();
    store::NewOutboxEntry e{.id = "p1",
                            .op_type = "cash_movement",
                            .idempotency_key = "p1",
                            .payload = kTagged,
                            .event_at = "2025-01-15T09:00:00+00:00"};
    seq = store::outbox_enqueue(core->store(), e).value();
    // Released before the fork: an open SQLite connection must not be carried into a child
    // process.
    velto::test::release_core(core);
  }
  // where: 0 pauses right after the payload's rewrite, 1 after the commit.
  const auto run_child_and_kill = [&](int where) {
    // The child writes one byte to `ready` when it reaches its pause. Nothing is ever written to
    // `never`, so the child's read there blocks until the kill.
    int ready[2];
    int never[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(never), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      auto core = open();
      const auto signal_and_wait = [&] {
        char c = 'r';
        // _exit skips the exit handlers and buffers the child inherited from the test process.
        if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        (void)::read(never[0], &c, 1);  // waits until killed
      };
      std::function<void()> wait = signal_and_wait;
      if (where == 0) {
        // SQLite calls this hook while the UPDATE runs, before the commit, so the child stops with
        // the payload changed and the notice not yet written. The lock taken to reach the
        // connection is let go at the end of this statement, before the rewrite needs it.
        sqlite3_update_hook(
            core->store().store_lock().conn().raw(),
            [](void* p, int, const char*, const char* table, sqlite3_int64) {
              // Changes to other tables pass by; only the outbox row's change pauses the child.
              if (std::string_view(table) == "outbox") (*static_cast<std::function<void()>*>(p))();
            },
            &wait);
      }
      // Built by hand from the three fields the rewrite reads: seq, op_type and payload.
      store::OutboxEntry item;
      item.seq = seq;
      item.op_type = "cash_movement";
      item.payload = kTagged;
      if (!explain_advance_tag_refusal(core->store(), nullptr, "en", item,
                                       VeltoError::forbidden("EMPLOYEE_INACTIVE", "x"))) {
        ::_exit(2);
      }
      // The rewrite returns an item only once its transaction is committed, so a pause here lies
      // after the commit.
      signal_and_wait();
      ::_exit(0);
    }
    char c = 0;
    // Blocks until the child reports its pause, so the kill cannot land too early.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by signal, not an exit of its own, shows the child was still paused at the chosen
    // point.
    EXPECT_TRUE(WIFSIGNALED(status));
    for (int fd : {ready[0], ready[1], never[0], never[1]}) ::close(fd);
  };
  const std::string tagged_rows = "SELECT count(*) FROM outbox WHERE payload LIKE '%expense_advance_to%'";
  const std::string notice_rows = "SELECT count(*) FROM kv WHERE k='till_wenra.pay_out_notices'";

  // This run comes first because it must leave the row tagged, and the second run needs that same
  // row.
  run_child_and_kill(0);
  {
    auto core = open();
    // The uncommitted change is gone on reopening: one tagged row, no notice row.
    EXPECT_EQ(count(*core, tagged_rows), 1);
    EXPECT_EQ(count(*core, notice_rows), 0);
    velto::test::release_core(core);
  }
  run_child_and_kill(1);
  auto core = open();
  // After the commit both halves survive the kill: no tagged row is left, and exactly one notice
  // is waiting.
  EXPECT_EQ(count(*core, tagged_rows), 0);
  EXPECT_EQ(take_pay_out_notices(core->store()).size(), 1u);
  velto::test::release_core(core);
}

}  // namespace velto::staff::attendance_pay_out_test
