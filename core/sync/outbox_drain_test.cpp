#include "core/sync/outbox_drain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/ledger/rows.h"
#include "core/ledger/writer.h"
#include "core/obs/event_log.h"
#include "core/print/kitchen_ids.h"
#include "core/session/session.h"
#include "core/store/outbox_queries.h"
#include "core/store/store.h"
#include "core/store/sync_rows.h"
#include "core/sync/scheduler.h"
#include "core/text/catalog.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "testing/fake_cloud.h"

namespace velto::sync::outbox_drain_test {

using testing::FakeCloud;
using testing::Reply;
using testing::Request;

const std::string kSaleId = "22222222-2222-4222-8222-222222222222";
const std::string kBranch = "11111111-1111-4111-8111-111111111111";
const std::string kTill = "55555555-5555-4555-8555-555555555555";

std::string sale_payload() {
  return R"({"request":{"branch_id":")" + kBranch + R"(","items":[],"payment_method":"cash","till_id":")" + kTill +
         R"("}})";
}

// A core of its own, signed in with a token, its scheduler paused: the test runs every pass itself.
struct SignedInCore {
  FakeCloud cloud;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  store::Store& store = core->store();

  SignedInCore() {
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.online = true;
    test::sign_in(*core, state);
    core->net().set_token("tok");
    core->scheduler().set_paused(true);
  }
  ~SignedInCore() { velto::test::release_core(core); }
};

class OutboxDrainTest : public ::testing::Test {
 protected:
  SignedInCore one;
  FakeCloud& cloud = one.cloud;
  velto::testing::ManualClock& clock = one.clock;
  velto::testing::ManualSleeper& sleeper = one.sleeper;
  std::shared_ptr<Core>& core = one.core;
  store::Store& store = one.store;

  std::int64_t queue(const std::string& id, const std::string& op, std::string payload,
                     std::optional<std::string> till = std::nullopt, std::optional<std::string> entity = std::nullopt,
                     std::optional<std::int64_t> depends_on = std::nullopt) {
    store::NewOutboxEntry e;
    e.id = id;
    e.op_type = op;
    e.idempotency_key = id;
    e.payload = std::move(payload);
    e.event_at = "2024-07-15T09:00:00+00:00";
    e.user_id = "U1";
    e.till_id = std::move(till);
    e.depends_on_seq = depends_on;
    if (entity) {
      e.entity_type = op == "open_till" ? "till" : "order";
      e.entity_id = entity;
    }
    return store::outbox_enqueue(store, e).value();
  }

  std::string status(std::int64_t seq) { return store::outbox_status_of(store, seq).value().value_or("gone"); }
  store::OutboxEntry entry(std::int64_t seq) {
    const auto open = store::outbox_list_open(store).value();
    for (const auto& e : open) {
      if (e.seq == seq) return e;
    }
    return {};
  }
  // The op of each replay request, in order.
  std::vector<std::string> sent_ops() {
    std::vector<std::string> ops;
    for (const Request& r : cloud.requests()) {
      auto body = json::parse(r.body).value();
      ops.push_back(*body.find("op")->as_string());
    }
    return ops;
  }
  void flush() { ASSERT_TRUE(velto::flush_outbox(*core)); }
  bool logged(std::string_view text) {
    for (const auto& e : core->event_log().entries()) {
      if (e.message.find(text) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(OutboxDrainTest, AckedSaleMapsItsIdRaisesTheOrderBaseAndRecordsTheSyncSeq) {
  {
    auto locked = store.store_lock();
    auto record = json::parse(R"({"id":")" + kSaleId + R"(","branch_id":")" + kBranch +
                              R"(","status":"completed","total_amount":1140,"till_id":"T"})")
                      .value();
    ASSERT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(const_cast<store::StoreLock&>(locked)), ledger::kOrder,
                                      kSaleId, record, ledger::LedgerWriteOrigin::Local()));
  }
  ASSERT_TRUE(store.kv_set("order_base:T", "12"));
  const auto seq = queue(kSaleId, "create_order", sale_payload(), "T", kSaleId);
  cloud.script("POST", "/sync/replay",
               Reply{.headers = {{"x-velto-sync-seq", "9"}}, .body = R"({"id":"S1","order_number":57})"});
  flush();

  EXPECT_EQ(status(seq), "acked");
  EXPECT_EQ(store.id_map_get("order", kSaleId).value(), "S1");
  EXPECT_EQ(store.kv_get("order_base:T").value(), "57");
  auto locked = store.store_lock();
  auto state = ledger::ledger_row_state(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kOrder, kSaleId);
  ASSERT_TRUE(state && *state);
  EXPECT_EQ((*state)->ack_seq, 9);
  const auto sent = cloud.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok");
}

// A sale's payload whose body carries its key.
std::string keyed_sale_payload(const std::string& key) {
  return R"({"request":{"branch_id":")" + kBranch + R"(","idempotency_key":")" + key +
         R"(","items":[],"payment_method":"cash","till_id":")" + kTill + R"("}})";
}

// A sale of `till` queued under `id`.
void queue_sale(store::Store& store, const std::string& id, const std::string& till) {
  store::NewOutboxEntry e;
  e.id = e.idempotency_key = id;
  e.op_type = "create_order";
  e.payload = keyed_sale_payload(id);
  e.event_at = "2024-07-15T09:00:00+00:00";
  e.user_id = "U1";
  e.till_id = till;
  EXPECT_TRUE(store::outbox_enqueue(store, e));
}

// The answers committed together raise each till's order-number base once, to the highest number
// its sales were given, whatever order the answers came in; a till whose base is already higher
// keeps it. A store failure at any use of the pass leaves every item and base as it was for the
// next pass to finish alike: each sale acknowledged once, the same bases.
TEST(OutboxDrainOrderBase, OneCommitRaisesEachTillsBaseToItsHighestAnswerAndAFailedPassLeavesItAsItWas) {
  // Each sale's key (its body carries it), its till, and the order number its answer gives.
  const std::string a1 = "00000000-0000-4000-8000-0000000000a1", a2 = "00000000-0000-4000-8000-0000000000a2",
                    a3 = "00000000-0000-4000-8000-0000000000a3", b1 = "00000000-0000-4000-8000-0000000000b1";
  const std::vector<std::pair<std::string, std::string>> sales = {{a1, "T"}, {a2, "T"}, {b1, "U"}, {a3, "T"}};
  const std::map<std::string, int> numbers = {{a1, 5}, {a2, 9}, {b1, 3}, {a3, 7}};
  // Each pass on a fresh core; with `fail_at`, a first pass meets a store failure at that use.
  auto run = [&](std::optional<std::uint32_t> fail_at, std::map<std::string, int>& answered) {
    SignedInCore one;
    FakeCloud& cloud = one.cloud;
    auto& core = one.core;
    store::Store& store = one.store;
    EXPECT_TRUE(store.kv_set("order_base:T", "8"));
    EXPECT_TRUE(store.kv_set("order_base:U", "10"));
    for (const auto& [id, till] : sales) queue_sale(store, id, till);
    std::mutex answered_mutex;
    cloud.script("POST", "/sync/replay", [&](const Request& r) {
      for (const auto& [id, n] : numbers) {
        if (r.body.find(id) == std::string::npos) continue;
        std::lock_guard hold(answered_mutex);
        ++answered[id];
        return Reply{.body = R"({"id":"S-)" + id + R"(","order_number":)" + std::to_string(n) + "}"};
      }
      return Reply{.status = 400};
    });
    bool fired = false;
    if (fail_at) {
      const DrainValues values = velto::drain_values(*core);
      store.arm_fault(store::StoreFaultMode::interrupt, *fail_at);
      (void)core->outbox_drain().flush(values);
      fired = store.fault_hook().fired;
      store.arm_fault(store::StoreFaultMode::none, 0);
    }
    EXPECT_TRUE(velto::flush_outbox(*core));
    EXPECT_EQ(store::outbox_pending_count(store).value(), 0u);
    EXPECT_EQ(store.kv_get("order_base:T").value(), "9");
    EXPECT_EQ(store.kv_get("order_base:U").value(), "10");
    for (const auto& [id, till] : sales) EXPECT_EQ(store.id_map_get("order", id).value(), "S-" + id) << id;
    return fired;
  };
  std::map<std::string, int> answered;
  ASSERT_FALSE(run(std::nullopt, answered));
  EXPECT_EQ(answered, (std::map<std::string, int>{{a1, 1}, {a2, 1}, {a3, 1}, {b1, 1}}));
  std::uint32_t k = 0;
  for (;; ++k) {
    SCOPED_TRACE(k);
    answered.clear();
    if (!run(k, answered)) break;
    // A sale whose answer was not committed goes again (the service answers a repeat as the first
    // time); none is left unsent.
    for (const auto& [id, n] : numbers) EXPECT_GE(answered[id], 1) << id;
  }
  EXPECT_GT(k, 5u);
}

// A pass looks at a till's base once and then raises it without reading: a base another writer
// raised meanwhile (a sign-in between two commits of the pass) is not lowered by a later answer,
// and one left alone takes the pass's highest number.
TEST(OutboxDrainOrderBase, ABaseRaisedElsewhereDuringThePassIsNotLowered) {
  for (const bool raised_elsewhere : {true, false}) {
    SignedInCore one;
    FakeCloud& cloud = one.cloud;
    auto& core = one.core;
    store::Store& store = one.store;
    EXPECT_TRUE(store.kv_set("order_base:T", "8"));
    // 40 sales of one till: a first batch of 32 answers, committed, then the rest.
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i) {
      const std::string n = std::to_string(10 + i);
      ids.push_back("00000000-0000-4000-8000-0000000001" + n);
      queue_sale(store, ids.back(), "T");
    }
    std::atomic<int> answers{0};
    cloud.script("POST", "/sync/replay", [&](const Request& r) {
      const int n = ++answers;
      if (n == 33 && raised_elsewhere) { EXPECT_TRUE(store.kv_set("order_base:T", "500")); }
      for (std::size_t i = 0; i < ids.size(); ++i) {
        if (r.body.find(ids[i]) == std::string::npos) continue;
        return Reply{.body = R"({"id":"S-)" + ids[i] + R"(","order_number":)" + std::to_string(100 + i) + "}"};
      }
      return Reply{.status = 400};
    });
    EXPECT_TRUE(velto::flush_outbox(*core));
    EXPECT_EQ(answers.load(), 40);
    EXPECT_EQ(store::outbox_pending_count(store).value(), 0u);
    EXPECT_EQ(store.kv_get("order_base:T").value(), raised_elsewhere ? "500" : "139");
  }
}

TEST_F(OutboxDrainTest, AnswersWithoutTheNeededIdRetryAndDieInsteadOfStoppingEveryPass) {
  // An object without "id" is a transient failure: the item behind it of another till still goes.
  const auto sale = queue("s1", "create_order", sale_payload(), "A");
  const auto bump = queue("b1", "bump_kitchen", R"({"item_id":"K1"})", "B");
  cloud.script("POST", "/sync/replay", [](const Request& r) {
    return r.body.find("create_order") != std::string::npos ? Reply{.body = R"({"order_number":3})"} : Reply{};
  });
  flush();
  EXPECT_EQ(status(bump), "acked");
  auto e = entry(sale);
  EXPECT_EQ(e.status, "pending");
  EXPECT_EQ(e.attempts, 1);
  EXPECT_EQ(e.last_error, "answer has no id");
  EXPECT_TRUE(core->session_snapshot()->online);

  for (int i = 0; i < 7; ++i) {
    clock.advance(std::chrono::minutes(6));
    flush();
  }
  e = entry(sale);
  EXPECT_EQ(e.status, "dead");
  EXPECT_EQ(e.attempts, 7);
  EXPECT_EQ(e.last_error, "answer has no id");
}

TEST_F(OutboxDrainTest, AnswerThatIsNoJsonObjectIsOfflineAndStopsThePass) {
  const auto first = queue("s1", "create_order", sale_payload(), "A");
  const auto second = queue("b1", "bump_kitchen", R"({"item_id":"K1"})", "B");
  cloud.script("POST", "/sync/replay", Reply{.headers = {{"Content-Type", "text/html"}}, .body = "<html>portal</html>"});
  flush();
  EXPECT_EQ(status(first), "pending");
  EXPECT_EQ(entry(first).next_attempt_at, clock.now_unix_millis() + 15000);
  EXPECT_EQ(status(second), "pending") << "marked with the first in one batch, never sent";
  EXPECT_EQ(entry(second).next_attempt_at, 0);
  EXPECT_EQ(cloud.requests().size(), 1u);
  EXPECT_TRUE(core->session_snapshot()->online) << "one offline result only counts";

  clock.advance(std::chrono::seconds(16));
  flush();
  EXPECT_FALSE(core->session_snapshot()->online) << "the second in a row marks the session offline";
  EXPECT_EQ(core->session().offline_results(), 2u);
}

// A backlog of queued sales, and the store work (SQLite's steps) of one pass over it.
class DrainBacklogTest : public OutboxDrainTest {
 protected:
  // The sale's idempotency key must be a UUID; each name gets one, and the sent keys map back.
  std::map<std::string, std::string> name_of_key;
  std::string key_for(const std::string& name) {
    char key[37];
    std::snprintf(key, sizeof key, "00000000-0000-4000-8000-%012zx", name_of_key.size() + 1);
    name_of_key[key] = name;
    return key;
  }
  // Queues `n` sales of `till` in one transaction, after everything queued so far.
  void queue_sales(int n, const std::string& till, const std::string& prefix) {
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().execute("BEGIN IMMEDIATE"));
    for (int i = 0; i < n; ++i) {
      store::NewOutboxEntry e;
      e.id = prefix + std::to_string(i);
      e.op_type = "create_order";
      e.idempotency_key = e.id;
      e.payload = R"({"request":{"branch_id":")" + kBranch + R"(","idempotency_key":")" + key_for(e.id) +
                  R"(","items":[],"payment_method":"cash","till_id":")" + kTill + R"("}})";
      e.event_at = "2024-07-15T09:00:00+00:00";
      e.user_id = "U1";
      e.till_id = till;
      ASSERT_TRUE(store::outbox_insert(locked, e));
    }
    ASSERT_TRUE(locked.conn().execute("COMMIT"));
  }
  void make_all_due() {
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET next_attempt_at=0 WHERE status='pending'"));
  }
  // SQLite's virtual machine steps of one pass, in hundreds.
  std::int64_t pass_steps() {
    auto steps = std::make_shared<std::atomic<std::int64_t>>(0);
    store.store_lock().conn().set_progress_handler(100, [steps] {
      steps->fetch_add(1);
      return false;
    });
    flush();
    store.store_lock().conn().set_progress_handler(0, {});
    return steps->load();
  }
  // The idempotency key of each replay request, in order.
  std::vector<std::string> sent_keys() {
    constexpr std::string_view kKey = "\"idempotency_key\":\"";
    std::vector<std::string> out;
    for (const Request& r : cloud.requests()) {
      const auto at = r.body.find(kKey);
      if (at == std::string::npos) {
        out.emplace_back("?");
        continue;
      }
      const auto from = at + kKey.size();
      const auto found = name_of_key.find(r.body.substr(from, r.body.find('"', from) - from));
      out.push_back(found == name_of_key.end() ? "?" : found->second);
    }
    return out;
  }
};

TEST_F(DrainBacklogTest, APassTheServiceRefusesReadsWhatItCouldSendNotTheBacklog) {
  // Every answer is offline: each pass sends the till's first sale and stops. Whether every sale
  // is due (the first one's wait over) or the first one waits and every later one behind it, the
  // pass costs the same with 100 and with 2,000 sales waiting.
  cloud.set_reply("POST", "/sync/replay", Reply{.headers = {{"Content-Type", "text/html"}}, .body = "<html>portal</html>"});
  queue_sales(100, "A", "a");
  flush();  // the first pass also does the hourly upkeep
  make_all_due();
  const std::int64_t refused_small = pass_steps();
  const std::int64_t waiting_small = pass_steps();
  queue_sales(1900, "A", "b");
  make_all_due();
  const std::int64_t refused_large = pass_steps();
  const std::int64_t waiting_large = pass_steps();
  EXPECT_LE(refused_large, refused_small * 3 / 2) << refused_small << " beside " << refused_large;
  EXPECT_LE(waiting_large, waiting_small * 3 / 2) << waiting_small << " beside " << waiting_large;
  EXPECT_EQ(store::outbox_pending_count(store).value(), 2000u);
  EXPECT_EQ(cloud.requests().size(), 3u) << "the first sale, once a pass while it is due";
  for (const std::string& key : sent_keys()) EXPECT_EQ(key, "a0");
}

TEST_F(DrainBacklogTest, AfterTheServiceWasAwayAPassProbesWithOneItemThenSendsFullBatches) {
  // The pass that meets the service away marks a batch inflight and puts it back; the passes after
  // it, while the service stays away, mark and put back only the item they send. Once the service
  // answers, the rest of the backlog goes in the same pass, in order.
  const auto changes = [&] { return store.store_lock().conn().query_one<std::int64_t>("SELECT total_changes()").value(); };
  queue_sales(100, "A", "a");
  std::atomic<bool> away = true;
  cloud.script("POST", "/sync/replay", [&away](const Request& r) {
    if (away) return Reply{.headers = {{"Content-Type", "text/html"}}, .body = "<html>portal</html>"};
    return Reply{.body = R"({"id":"srv-)" + std::to_string(std::hash<std::string>{}(r.body)) + R"("})"};
  });
  std::int64_t before = changes();
  flush();
  const std::int64_t first_away = changes() - before;
  EXPECT_GT(first_away, 32) << "a full batch marked and put back";
  ASSERT_EQ(core->session().offline_results(), 1u);

  for (int pass = 0; pass < 2; ++pass) {
    make_all_due();
    before = changes();
    flush();
    EXPECT_LE(changes() - before, 3) << "pass " << pass << ": one item marked, sent and deferred";
  }
  EXPECT_EQ(store::outbox_pending_count(store).value(), 100u);

  away = false;
  make_all_due();
  flush();
  EXPECT_EQ(store::outbox_pending_count(store).value(), 0u);
  EXPECT_EQ(core->session().offline_results(), 0u);
  const std::vector<std::string> keys = sent_keys();
  ASSERT_EQ(keys.size(), 103u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(keys[static_cast<std::size_t>(3 + i)], "a" + std::to_string(i));
}

TEST_F(DrainBacklogTest, ABacklogOfManyPagesGoesInOrderPastATillThatWaits) {
  // Tills A and B take turns over 300 items. A's first sale fails for now: the rest of A waits
  // behind it for this pass while every item of B goes, in order, and the next pass sends A's.
  for (int i = 0; i < 150; ++i) {
    queue_sales(1, "A", "a" + std::to_string(i) + "-");
    queue_sales(1, "B", "b" + std::to_string(i) + "-");
  }
  std::atomic<bool> a_failed = false;
  std::string first_of_a;
  for (const auto& [key, name] : name_of_key)
    if (name == "a0-0") first_of_a = "\"" + key + "\"";
  cloud.script("POST", "/sync/replay", [&a_failed, first_of_a](const Request& r) {
    if (r.body.find(first_of_a) != std::string::npos && !a_failed.exchange(true)) return Reply{.status = 503};
    // Each sale its own server id.
    return Reply{.body = R"({"id":"srv-)" + std::to_string(std::hash<std::string>{}(r.body)) + R"("})"};
  });
  flush();
  std::vector<std::string> want = {"a0-0"};
  for (int i = 0; i < 150; ++i) want.push_back("b" + std::to_string(i) + "-0");
  EXPECT_EQ(sent_keys(), want);
  EXPECT_EQ(store::outbox_pending_count(store).value(), 150u);
  clock.advance(std::chrono::minutes(1));
  flush();
  for (int i = 0; i < 150; ++i) want.push_back("a" + std::to_string(i) + "-0");
  EXPECT_EQ(sent_keys(), want);
  EXPECT_EQ(store::outbox_pending_count(store).value(), 0u);
}

TEST_F(OutboxDrainTest, RefusedVoidIsDeadWithItsTextAndCapability) {
  // A code the catalog words ("sync.err_till_not_open") gives its text; one it does not, the refusal's.
  const char* const kWorded = "That till is already closed, so no cash can be added to it.";
  cloud.script("POST", "/sync/replay", Reply{.status = 403, .body = R"({"code":"TILL_NOT_OPEN"})"});
  {
    const auto seq = queue("v1", "void_order", R"({"order_id":"o1","request":{"reason":"mistake"}})", "A");
    flush();
    EXPECT_EQ(status(seq), "dead");
    EXPECT_EQ(entry(seq).last_error, kWorded);
    const auto refused = store::outbox_list_refused(store).value();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].second, "orders.void");
    EXPECT_TRUE(logged(std::string("void_order refused: ") + kWorded));
  }
  cloud.set_reply("POST", "/sync/replay", Reply{.status = 403, .body = R"({"code":"X"})"});
  const auto seq = queue("v2", "void_order", R"({"order_id":"o2","request":{"reason":"mistake"}})", "A");
  flush();
  EXPECT_EQ(entry(seq).last_error, "You don't have permission to do that.");
}

TEST_F(OutboxDrainTest, NotFoundAndConflictAreReadByTheCommandsRule) {
  const auto void_seq = queue("v1", "void_order", R"({"order_id":"o1","request":{"reason":"x"}})", "A");
  const auto close_seq = queue("c1", "close_till", R"({"till_id":"B","request":{"closing_cash_declared":0}})", "B");
  const auto sale_seq = queue("s1", "create_order", sale_payload(), "C");
  cloud.script("POST", "/sync/replay", [](const Request& r) {
    if (r.body.find("void_order") != std::string::npos) return Reply{.status = 404, .body = R"({"error":"gone"})"};
    return Reply{.status = 409, .body = R"({"error":"Conflict: seen"})"};
  });
  flush();
  EXPECT_EQ(status(void_seq), "dead");
  EXPECT_EQ(entry(void_seq).last_error, "This sale never reached the server, so it can't be voided there.");
  EXPECT_EQ(status(close_seq), "acked");
  EXPECT_EQ(status(sale_seq), "dead");
  EXPECT_EQ(entry(sale_seq).last_error, "seen");
  EXPECT_TRUE(logged("create_order rejected: seen"));
}

TEST_F(OutboxDrainTest, OneTillsDeadSaleLetsItGoOnButADeadOpeningHoldsItsTill) {
  queue("a1", "create_order", sale_payload(), "A");
  const auto a2 = queue("a2", "cash_movement", R"({"till_id":"A","request":{"amount":5,"note":"n"}})", "A");
  const auto b1 = queue("b1", "open_till", R"({"branch_id":"B","request":{"opening_cash":0}})", "B");
  const auto b2 = queue("b2", "cash_movement", R"({"till_id":"B","request":{"amount":5,"note":"n"}})", "B");
  const auto c1 = queue("c1", "cash_movement", R"({"till_id":"C","request":{"amount":5,"note":"n"}})", "C");
  cloud.script("POST", "/sync/replay", [](const Request& r) {
    if (r.body.find("create_order") != std::string::npos || r.body.find("open_till") != std::string::npos) {
      return Reply{.status = 422, .body = R"({"error":"bad"})"};
    }
    return Reply{.body = R"({"id":"m"})"};
  });
  flush();
  EXPECT_EQ(status(a2), "acked");
  EXPECT_EQ(status(b1), "dead");
  EXPECT_EQ(status(b2), "pending");
  EXPECT_EQ(status(c1), "acked");
  flush();
  EXPECT_EQ(status(b2), "pending") << "a dead opening holds every later item of its till";
  EXPECT_EQ(sent_ops(), (std::vector<std::string>{"create_order", "cash_movement", "open_till", "cash_movement"}));
}

TEST_F(OutboxDrainTest, AnItemBehindItsTillsUnansweredItemInTheBatchStaysBackInOrder) {
  // a1, a2 and b1 go in one batch; a1 fails for now, so a2 is not sent and is pending again (not
  // left inflight), while b1 of another till goes. Once a1 is due again, a1 then a2.
  const auto a1 = queue("a1", "cash_movement", R"({"till_id":"A","request":{"amount":5,"note":"n-a1"}})", "A");
  const auto a2 = queue("a2", "cash_movement", R"({"till_id":"A","request":{"amount":5,"note":"n-a2"}})", "A");
  const auto b1 = queue("b1", "cash_movement", R"({"till_id":"B","request":{"amount":5,"note":"n-b1"}})", "B");
  std::atomic<int> a1_calls = 0;
  std::mutex notes_mutex;
  std::vector<std::string> notes;
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    std::lock_guard lock(notes_mutex);
    for (const char* n : {"n-a1", "n-a2", "n-b1"}) {
      if (r.body.find(n) != std::string::npos) notes.emplace_back(n);
    }
    if (r.body.find("n-a1") != std::string::npos && ++a1_calls == 1) return Reply{.status = 503};
    return Reply{.body = R"({"id":"m"})"};
  });
  flush();
  EXPECT_EQ(status(a1), "pending");
  EXPECT_EQ(status(a2), "pending");
  EXPECT_EQ(entry(a2).attempts, 0);
  EXPECT_EQ(status(b1), "acked");
  clock.advance(std::chrono::minutes(1));
  flush();
  EXPECT_EQ(status(a1), "acked");
  EXPECT_EQ(status(a2), "acked");
  std::lock_guard lock(notes_mutex);
  EXPECT_EQ(notes, (std::vector<std::string>{"n-a1", "n-b1", "n-a1", "n-a2"}));
}

// Sales tried while the service was away (no connection, or a gateway's 503 in front of it) wait
// on the connection alone: once it is back (an answered probe, or the first answer of a pass) they
// go in the next pass, with no backoff to wait out. A sale the service itself failed keeps its
// backoff.
TEST_F(OutboxDrainTest, SalesTriedWhileTheServiceWasAwayGoOnceItIsBackARefusedOneWaitsItsBackoff) {
  const auto payload = keyed_sale_payload;
  const auto sent = [&](const std::string& key) {
    int n = 0;
    for (const Request& r : cloud.requests()) n += r.body.find(key) != std::string::npos ? 1 : 0;
    return n;
  };
  const auto answered = [](const Request& r) {
    return Reply{.body = R"({"id":"S-)" + r.body.substr(r.body.find("00000000-"), 36) + R"("})"};
  };
  for (const bool by_probe : {true, false}) {
    SCOPED_TRACE(by_probe ? "back by the probe" : "back by the first answer");
    const std::string round = by_probe ? "1" : "2";
    const auto key = [&](const char* n) { return "00000000-0000-4000-8000-0000000" + round + n; };
    const std::string a = key("00a1"), b = key("00b1"), c = key("00c1"), d = key("00d1");
    // Away: A meets a portal's page (no answer of the service: offline), B a gateway's bare 503;
    // C is the service's own failure.
    const auto sa = queue(a, "create_order", payload(a), "TA" + round);
    const auto sb = queue(b, "create_order", payload(b), "TB" + round);
    const auto sc = queue(c, "create_order", payload(c), "TC" + round);
    cloud.set_reply("POST", "/sync/replay", [&](const Request& r) {
      if (r.body.find(a) != std::string::npos) {
        return Reply{.headers = {{"Content-Type", "text/html"}}, .body = "<html>portal</html>"};
      }
      if (r.body.find(b) != std::string::npos) return Reply{.status = 503};
      if (r.body.find(c) != std::string::npos) {
        return Reply{.status = 500, .body = R"({"code":"INTERNAL","message":"db down"})"};
      }
      return answered(r);
    });
    flush();  // A: the pass stops
    clock.advance(std::chrono::seconds(1));
    flush();  // B and C
    clock.advance(std::chrono::seconds(1));
    for (const auto seq : {sa, sb, sc}) EXPECT_EQ(status(seq), "pending") << seq;
    EXPECT_EQ(sent(a), 1);
    EXPECT_EQ(sent(b), 1);
    EXPECT_EQ(sent(c), 1);
    EXPECT_EQ(entry(sb).attempts, 0);
    EXPECT_EQ(entry(sc).attempts, 1);
    EXPECT_GT(entry(sc).next_attempt_at, clock.now_unix_millis());

    cloud.set_reply("POST", "/sync/replay", answered);
    if (by_probe) {
      ASSERT_TRUE(velto::probe_connectivity(*core));
    } else {
      queue(d, "create_order", payload(d), "TD" + round);  // a sale made as the service comes back
      flush();
      EXPECT_EQ(sent(d), 1);
    }
    flush();
    EXPECT_EQ(status(sa), "acked");
    EXPECT_EQ(status(sb), "acked");
    EXPECT_EQ(sent(a), 2);
    EXPECT_EQ(sent(b), 2);
    EXPECT_EQ(status(sc), "pending");  // its own backoff still runs
    EXPECT_EQ(sent(c), 1);
    clock.advance(std::chrono::minutes(1));
    flush();
    EXPECT_EQ(status(sc), "acked");
  }
}

TEST_F(OutboxDrainTest, CloseWaitsForItsTillsSalesAndTransientFailuresBackOff) {
  const auto sale = queue("s1", "create_order", sale_payload(), "A");
  const auto close = queue("c1", "close_till", R"({"till_id":"A","request":{"closing_cash_declared":0}})", "A");
  std::atomic<int> calls = 0;  // counted on the server's thread
  cloud.script("POST", "/sync/replay", [&calls](const Request&) {
    return ++calls == 1 ? Reply{.status = 500, .body = R"({"error":"db down"})"} : Reply{.body = R"({"id":"S"})"};
  });
  flush();
  EXPECT_EQ(status(close), "pending");
  auto e = entry(sale);
  EXPECT_EQ(e.attempts, 1);
  EXPECT_EQ(e.last_error, "db down");
  EXPECT_EQ(e.next_attempt_at, clock.now_unix_millis() + retry_backoff_ms(1, sale));
  flush();
  EXPECT_EQ(calls.load(), 1) << "not due yet";
  clock.advance(std::chrono::seconds(4));
  flush();
  EXPECT_EQ(status(sale), "acked");
  EXPECT_EQ(status(close), "acked");
  EXPECT_EQ(sent_ops(), (std::vector<std::string>{"create_order", "create_order", "close_till"}));
}

TEST_F(OutboxDrainTest, EachRequestFindsItsItemInflightAndEveryEarlierAnswerKept) {
  // Each request finds its item marked inflight: the four go in one batch, marked in one commit
  // before the first request. b1's rejection is written at once; the answers are committed
  // together once the batch is through.
  const std::vector<std::string> notes{"n-a1", "n-a2", "n-b1", "n-c1"};
  const std::vector<std::string> tills{"A", "A", "B", "C"};
  std::vector<std::int64_t> seqs;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    seqs.push_back(queue(notes[i], "cash_movement",
                         R"({"till_id":")" + tills[i] + R"(","request":{"amount":5,"note":")" + notes[i] + R"("}})",
                         tills[i]));
  }
  std::mutex seen_mutex;
  std::vector<std::string> seen;  // "<note> <status of each item>", written on the server's thread
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    std::string line;
    for (const auto& note : notes) {
      if (r.body.find(note) != std::string::npos) line = note;
    }
    for (const auto seq : seqs) line += " " + status(seq);
    std::lock_guard lock(seen_mutex);
    seen.push_back(line);
    return line.starts_with("n-b1") ? Reply{.status = 422, .body = R"({"error":"bad"})"} : Reply{.body = R"({"id":"m"})"};
  });
  flush();
  std::lock_guard lock(seen_mutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"n-a1 inflight inflight inflight inflight",
                                            "n-a2 inflight inflight inflight inflight",
                                            "n-b1 inflight inflight inflight inflight",
                                            "n-c1 inflight inflight dead inflight"}));
  EXPECT_EQ(status(seqs[0]), "acked");
  EXPECT_EQ(status(seqs[1]), "acked");
  EXPECT_EQ(status(seqs[3]), "acked");
}

TEST_F(OutboxDrainTest, AnAnswerWaitsForTheRestOfItsBatchAtMostASecond) {
  // Three tills in one batch; the second request takes two seconds: the first answer is committed
  // before the third request goes, and the second with the third.
  const auto a = queue("n-a", "cash_movement", R"({"till_id":"A","request":{"amount":5,"note":"n-a"}})", "A");
  const auto b = queue("n-b", "cash_movement", R"({"till_id":"B","request":{"amount":5,"note":"n-b"}})", "B");
  const auto c = queue("n-c", "cash_movement", R"({"till_id":"C","request":{"amount":5,"note":"n-c"}})", "C");
  std::mutex seen_mutex;
  std::vector<std::string> seen;
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    if (r.body.find("n-b") != std::string::npos) clock.advance(std::chrono::seconds(2));
    std::lock_guard lock(seen_mutex);
    seen.push_back(status(a) + " " + status(b) + " " + status(c));
    return Reply{.body = R"({"id":"m"})"};
  });
  flush();
  std::lock_guard lock(seen_mutex);
  EXPECT_EQ(seen, (std::vector<std::string>{"inflight inflight inflight", "inflight inflight inflight",
                                            "acked acked inflight"}));
  EXPECT_EQ(status(c), "acked");
}

TEST_F(OutboxDrainTest, ABodyNamingWhatAnEarlierItemOpenedWaitsForThatAnswersCommit) {
  // Items of different tills go in one batch unless one names what another's answer maps: that
  // one waits until the answer is committed, then goes by the server's id, as with a commit each.
  const std::string refund = R"({"request":{"amount":100,"client_ref":"33333333-3333-4333-8333-333333333333","method":"cash","order_id":")" + kSaleId +
                             R"(","reason":"goodwill","till_id":")" + kTill + R"("}})";
  struct Case {
    const char* what;
    const char* first_op;  // queued at till A, answered with the id "S1"
    std::string first_id;
    const char* op;  // queued after it, at till B unless no_till
    std::string payload;
    bool no_till;
    std::vector<std::string> path;  // where its body carries the name
  };
  const Case cases[] = {
      {"a refund of the sale at another till", "create_order", kSaleId, "refund_order", refund, false,
       {"request", "order_id"}},
      {"a customer attached to the sale", "create_order", kSaleId, "attach_customer",
       R"({"order_id":")" + kSaleId + R"(","customer_id":"c"})", true, {"order_id"}},
      {"a void of the sale without a till", "create_order", kSaleId, "void_order",
       R"({"order_id":")" + kSaleId + R"(","request":{"reason":"x"}})", true, {"order_id"}},
      {"a round of the bill at another till", "open_ticket", "k", "ticket_add_round",
       R"({"ticket_id":"k","round_id":"r","request":{"items":[]}})", false, {"ticket_id"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto locked = store.store_lock();
      ASSERT_TRUE(locked.conn().execute("DELETE FROM outbox"));
      ASSERT_TRUE(locked.conn().execute("DELETE FROM id_map"));
      ASSERT_TRUE(locked.conn().execute("DELETE FROM ledger_orders"));
    }
    cloud.clear_log();
    const std::string first_payload = std::string(c.first_op) == "open_ticket"
                                          ? R"({"ticket_id":"k","request":{"branch_id":")" + kBranch + R"(","items":[]}})"
                                          : sale_payload();
    queue(c.first_id, c.first_op, first_payload, "A", c.first_id);
    const auto later = queue(std::string("later-") + c.op, c.op, c.payload,
                             c.no_till ? std::nullopt : std::optional<std::string>("B"),
                             std::string(c.op) == "void_order" ? std::optional<std::string>(kSaleId) : std::nullopt);
    cloud.script("POST", "/sync/replay", Reply{.body = R"({"id":"S1","order_number":1})"});
    flush();
    EXPECT_EQ(status(later), "acked") << entry(later).last_error.value_or("");
    const auto sent = cloud.requests();
    EXPECT_EQ(sent.size(), 2u);
    if (sent.size() != 2) continue;
    const json::Value body = json::parse(sent[1].body).value();
    const json::Value* named = &body;
    for (const std::string& key : c.path) named = named ? named->find(key) : nullptr;
    EXPECT_TRUE(named && named->as_string() && *named->as_string() == "S1") << sent[1].body;
  }
}

TEST_F(OutboxDrainTest, ExpiredSessionPausesAndSendsNothingMore) {
  const auto seq = queue("s1", "create_order", sale_payload(), "A");
  cloud.script("POST", "/sync/replay", Reply{.status = 401, .body = R"({"error":"token expired"})"});
  // Marked offline by an outage the terminal was in: the refusal is the service's answer.
  session::set_session_online(core->session(), false);
  flush();
  EXPECT_TRUE(core->session().auth_paused());
  EXPECT_TRUE(core->session().snapshot()->online) << "the service answered";
  EXPECT_EQ(status(seq), "pending");
  EXPECT_TRUE(logged("sync paused — session expired; sign in again to resume"));
  clock.advance(std::chrono::minutes(1));
  flush();
  EXPECT_EQ(cloud.requests().size(), 1u);

  // No token while signed in pauses at once.
  core->session().set_auth_paused(false);
  core->net().set_token(std::nullopt);
  flush();
  EXPECT_TRUE(core->session().auth_paused());
  EXPECT_EQ(cloud.requests().size(), 1u);
}

// A sale queued behind a customer whose creation is on its way: once the customer is answered,
// the sale goes at the next pass, not after a failing row's back-off. The mirror: behind a
// customer whose creation failed, the sale waits out the customer's back-off with it.
TEST_F(OutboxDrainTest, ASaleBehindACustomerOnItsWayGoesAtTheNextPassOnceTheCustomerIsAnswered) {
  std::mutex mu;
  std::condition_variable cv;
  bool release = false;
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    if (r.body.find("create_customer") != std::string::npos) {
      std::unique_lock lock(mu);
      cv.wait(lock, [&] { return release; });
      return Reply{.body = R"({"id":"C1"})"};
    }
    return Reply{.body = R"({"id":"S1"})"};
  });
  const auto customer = queue("c1", "create_customer", R"({"request":{"id":"c1","name":"Hoda"}})");
  const std::uint64_t kicks = core->scheduler().requests();
  std::thread first([&] { flush(); });
  ASSERT_TRUE(cloud.wait_for_requests(1, std::chrono::seconds(30)));
  const auto sale = queue("s1", "create_order", sale_payload(), "A", kSaleId, customer);
  {
    std::lock_guard lock(mu);
    release = true;
  }
  cv.notify_all();
  first.join();
  EXPECT_EQ(status(customer), "acked");
  EXPECT_EQ(entry(sale).next_attempt_at, 0) << "the sale never failed";
  EXPECT_GT(core->scheduler().requests(), kicks) << "the pass that acknowledged the customer asks for the next drain";
  flush();
  EXPECT_EQ(status(sale), "acked") << "the next pass sends it, the clock never moved";
  EXPECT_EQ(sent_ops(), (std::vector<std::string>{"create_customer", "create_order"}));
}

TEST_F(OutboxDrainTest, ASaleBehindACustomerWhoseCreationFailsWaitsOutTheCustomersBackOffAlone) {
  std::atomic<int> customers = 0;  // counted on the server's thread
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    if (r.body.find("create_customer") != std::string::npos) {
      return ++customers == 1 ? Reply{.status = 503, .body = R"({"error":"busy"})"} : Reply{.body = R"({"id":"C1"})"};
    }
    return Reply{.body = R"({"id":"S1"})"};
  });
  const auto customer = queue("c1", "create_customer", R"({"request":{"id":"c1","name":"Hoda"}})");
  const auto sale = queue("s1", "create_order", sale_payload(), "A", kSaleId, customer);
  flush();
  const std::int64_t due = clock.now_unix_millis() + retry_backoff_ms(1, customer);
  EXPECT_EQ(entry(customer).next_attempt_at, due) << "the failing row backs off";
  EXPECT_EQ(status(sale), "pending");
  EXPECT_EQ(entry(sale).attempts, 0) << "the sale behind it was never sent";
  EXPECT_EQ(entry(sale).next_attempt_at, 0) << "and takes no back-off of its own";
  flush();
  EXPECT_EQ(sent_ops(), (std::vector<std::string>{"create_customer"})) << "nothing due before the back-off";
  clock.advance(std::chrono::milliseconds(due - clock.now_unix_millis()));
  flush();
  EXPECT_EQ(status(customer), "acked");
  EXPECT_EQ(status(sale), "acked") << "in the same pass, once the customer is answered";
  EXPECT_EQ(sent_ops(), (std::vector<std::string>{"create_customer", "create_customer", "create_order"}));
}

TEST_F(OutboxDrainTest, PacedStopsThePassAndArmsTheRetry) {
  // One batch of three tills: the answer before the stop is kept, the item after it is not sent.
  const auto first = queue("b1", "bump_kitchen", R"({"item_id":"K1"})", "A");
  const auto paced = queue("b2", "bump_kitchen", R"({"item_id":"K2"})", "B");
  const auto after = queue("b3", "bump_kitchen", R"({"item_id":"K3"})", "C");
  cloud.script("POST", "/sync/replay", [](const Request& r) {
    return r.body.find("K2") != std::string::npos ? Reply{.status = 429, .body = R"({"error":"slow down"})"} : Reply{};
  });
  flush();
  EXPECT_EQ(status(first), "acked");
  EXPECT_EQ(entry(paced).next_attempt_at, clock.now_unix_millis() + 2000);
  EXPECT_EQ(status(after), "pending");
  EXPECT_EQ(sent_ops().size(), 2u);
  EXPECT_TRUE(logged("sync paced by the server: slow down"));
}

TEST_F(OutboxDrainTest, RejectedTicketCustomerIsDroppedNotLeftDead) {
  const auto seq = queue("t1", "set_ticket_customer", R"({"ticket_id":"k","customer_id":"c"})");
  cloud.script("POST", "/sync/replay", Reply{.status = 422, .body = R"({"error":"no ticket"})"});
  flush();
  EXPECT_EQ(status(seq), "gone");
  EXPECT_TRUE(logged("the bill's customer waits for the settle: no ticket"));
}

TEST_F(OutboxDrainTest, AttendanceOfAnotherPersonWaitsWithoutHoldingTheTills) {
  store::NewOutboxEntry e{.id = "w1", .op_type = "wenra_check_out", .idempotency_key = "w1", .payload = "{}",
                          .event_at = "2024-07-15T09:00:00+00:00", .user_id = "U2"};
  const auto w = store::outbox_enqueue(store, e).value();
  const auto sale = queue("s1", "bump_kitchen", R"({"item_id":"K1"})", "A");
  cloud.script("POST", "/sync/replay", Reply{});
  flush();
  EXPECT_EQ(entry(w).next_attempt_at, clock.now_unix_millis() + 2000);
  EXPECT_EQ(status(sale), "acked");
}

TEST_F(OutboxDrainTest, AcknowledgedItemsArePurgedAfterTwoDaysAtMostHourly) {
  cloud.script("POST", "/sync/replay", Reply{});
  const auto first = queue("b1", "bump_kitchen", R"({"item_id":"K1"})", "A");
  flush();  // housekeeping, then b1 acked
  clock.advance(std::chrono::hours(47) + std::chrono::minutes(30));
  flush();  // housekeeping: b1 is not yet 48 h old
  EXPECT_EQ(status(first), "acked");
  clock.advance(std::chrono::minutes(31));
  flush();  // 48 h 1 min old, but the last housekeeping was 31 min ago
  EXPECT_EQ(status(first), "acked");
  clock.advance(std::chrono::minutes(30));
  flush();
  EXPECT_EQ(status(first), "gone");

  // A new drain (a new start of the core) purges on its first pass.
  const auto second = queue("b2", "bump_kitchen", R"({"item_id":"K2"})", "A");
  flush();
  clock.advance(std::chrono::hours(47) + std::chrono::minutes(30));
  flush();
  clock.advance(std::chrono::minutes(31));  // the core's drain would wait another 29 min
  sync::OutboxDrain fresh(OutboxDrain::Host{.store = &store,
                                            .net = &core->net(),
                                            .session = &core->session(),
                                            .log = &core->event_log()});
  ASSERT_TRUE(fresh.flush(DrainValues{.locale = "en", .lan_device_id = "D1", .device_code = "K7Q"}));
  EXPECT_EQ(status(second), "gone");
}

TEST(RetryBackoff, Vectors) {
  EXPECT_EQ(retry_backoff_ms(1, 1), 2761);
  EXPECT_EQ(retry_backoff_ms(2, 1), 4761);
  EXPECT_EQ(retry_backoff_ms(8, 1), 256761);
  EXPECT_EQ(retry_backoff_ms(9, 1), 300000);
  EXPECT_EQ(retry_backoff_ms(0, 1), 2761);
  EXPECT_EQ(retry_backoff_ms(1, 12345), 2545);
  EXPECT_EQ(retry_backoff_ms(3, 4000000000), 8384);
  EXPECT_EQ(retry_backoff_ms(100, 1), 300000);
}

// A peer's sale and its void reach this terminal as mirrored commands ("lan_mirror", each the
// command as its terminal built it, the sale named by its order key). Whichever was queued first,
// the void goes only after the sale's answer and names the sale by the server id that answer gave,
// as the peer's own void does; this terminal's own void and a peer's refund of that sale too.
TEST_F(OutboxDrainTest, VoidsAndRefundsOfAMirroredSaleNameItByItsServerId) {
  const std::string okey = kSaleId;
  struct Order {
    const char* what;
    bool void_first;       // the void relayed live before its sale came with the catch-up
    bool sale_fails_once;  // the sale's first answer is a 503
    std::vector<std::string> named;
  };
  // The peer's void left for a pass after this terminal's own void of the sale was answered has
  // nothing left to do (the service's sale reads voided): it leaves unsent.
  const Order orders[] = {
      {"the sale acknowledged before the void is queued", false, false,
       {"refund_order S1", "void_order S1", "void_order S1"}},
      {"the void queued before its sale", true, false, {"refund_order S1", "void_order S1"}},
      {"the void queued behind a sale that fails once", false, true,
       {"refund_order S1", "void_order S1", "void_order S1"}},
  };
  for (const Order& o : orders) {
    SCOPED_TRACE(o.what);
    {
      auto locked = store.store_lock();
      ASSERT_TRUE(locked.conn().execute("DELETE FROM outbox"));
      ASSERT_TRUE(locked.conn().execute("DELETE FROM id_map"));
      auto record = json::parse(R"({"id":")" + okey + R"(","branch_id":")" + kBranch +
                                R"(","status":"completed","total_amount":500,"till_id":")" + kTill + R"("})")
                        .value();
      ASSERT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(const_cast<store::StoreLock&>(locked)), ledger::kOrder,
                                        okey, record, ledger::LedgerWriteOrigin::Local()));
    }
    std::atomic<int> sale_answers{0};
    std::atomic<bool> sale_acked{false};
    std::mutex named_mutex;
    std::vector<std::string> named;  // "<op> <order id>" of each void and refund, "early" for a void before the sale's answer
    cloud.script("POST", "/sync/replay", [&](const Request& r) {
      auto body = json::parse(r.body).value();
      const std::string op = *body.find("op")->as_string();
      if (op == "create_order") {
        if (o.sale_fails_once && sale_answers.fetch_add(1) == 0) return Reply{.status = 503};
        sale_acked = true;
        return Reply{.body = R"({"id":"S1","order_number":4})"};
      }
      std::lock_guard hold(named_mutex);
      if (op == "void_order") {
        // The service answers a void with the voided sale.
        const std::string order = *body.find("order_id")->as_string();
        named.push_back(sale_acked ? "void_order " + order : "early");
        return Reply{.body = R"({"id":")" + order + R"(","status":"voided"})"};
      }
      if (op == "refund_order") {
        named.push_back((sale_acked ? "refund_order " : "early ") + *body.find("request")->find("order_id")->as_string());
      }
      return Reply{.body = R"({"id":"R1"})"};
    });
    const std::string sale = R"({"op":"create_order","request":{"branch_id":")" + kBranch +
                             R"(","idempotency_key":")" + okey + R"(","items":[],"payment_method":"cash","till_id":")" +
                             kTill + R"("},"teller_id":"U2"})";
    const std::string mirrored_void = R"({"op":"void_order","order_id":")" + okey +
                                      R"(","request":{"reason":"mistake"},"teller_id":"U2"})";
    const auto queue_sale = [&] { return queue("lanmirror:create_order:" + okey, "lan_mirror", sale, kTill, okey); };
    const auto queue_void = [&] {
      return queue("lanmirror:void_order:" + okey, "lan_mirror", mirrored_void, std::nullopt, okey);
    };
    std::int64_t void_seq = 0;
    if (o.void_first) {
      void_seq = queue_void();
      queue_sale();
    } else {
      queue_sale();
      if (!o.sale_fails_once) flush();  // the sale's answer is in before the void arrives
      void_seq = queue_void();
    }
    // This terminal's own void of the peer's sale, and a refund the peer queued by the sale's key.
    const auto own_void = queue(okey + ":void", "void_order", R"({"order_id":")" + okey + R"(","request":{"reason":"x"}})",
                                std::nullopt, okey);
    const auto refund = queue("lanmirror:refund_order:r1", "lan_mirror",
                              R"({"op":"refund_order","request":{"amount":100,"client_ref":"r1","method":"cash",)"
                              R"("order_id":")" + okey + R"("},"teller_id":"U2"})");
    for (int pass = 0; pass < 4 && store::outbox_pending_count(store).value() > 0; ++pass) {
      clock.advance(std::chrono::minutes(10));
      flush();
    }
    EXPECT_EQ(store::outbox_pending_count(store).value(), 0u);
    EXPECT_EQ(store.id_map_get("order", okey).value(), "S1");
    EXPECT_EQ(status(void_seq), "acked");
    EXPECT_EQ(status(own_void), "acked");
    EXPECT_EQ(status(refund), "acked");

    std::lock_guard hold(named_mutex);
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, o.named);
  }
}

// A peer's command backed up here leaves once the service has applied it: its sale fed back as the
// service's (a void: once the service's sale reads voided) is acknowledged with nothing sent, a
// dead backup as well; a backup whose row the ledger holds only as the peer's or its own goes.
TEST_F(OutboxDrainTest, APeersBackupLeavesOnceTheServiceHasAppliedItsCommand) {
  const std::string okey = kSaleId;
  const std::string sale = R"({"op":"create_order","request":{"branch_id":")" + kBranch + R"(","idempotency_key":")" +
                           okey + R"(","items":[],"payment_method":"cash","till_id":")" + kTill + R"("},"teller_id":"U2"})";
  const std::string mirrored_void =
      R"({"op":"void_order","order_id":")" + okey + R"(","request":{"reason":"mistake"},"teller_id":"U2"})";
  const struct Case {
    const char* what;
    const char* row_status;  // the sale's row: none, or its status
    bool the_services;       // the row is the service's (fed back), not the peer's
    bool the_void;           // the backup is the peer's void, else its sale
    bool dead;               // the backup was refused before
    bool sent;
  } cases[] = {
      {"a sale the service fed back", "completed", true, false, false, false},
      {"the same, its backup dead", "completed", true, false, true, false},
      {"a sale only the peer's row holds", "completed", false, false, false, true},
      {"a sale the ledger does not hold", nullptr, false, false, false, true},
      {"a void whose sale the service still holds paid", "completed", true, true, false, true},
      {"a void the service applied", "voided", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto locked = store.store_lock();
      ASSERT_TRUE(locked.conn().execute("DELETE FROM outbox"));
      ASSERT_TRUE(locked.conn().execute("DELETE FROM ledger_orders"));
      if (c.row_status) {
        auto record = json::parse(R"({"id":"S1","idempotency_key":")" + okey + R"(","branch_id":")" + kBranch +
                                  R"(","status":")" + c.row_status + R"(","total_amount":500,"till_id":")" + kTill +
                                  R"(","created_at":"2024-07-15T09:00:00+00:00"})")
                          .value();
        ASSERT_TRUE(ledger::ledger_upsert(ledger::ledger_conn(const_cast<store::StoreLock&>(locked)), ledger::kOrder,
                                          okey, record,
                                          c.the_services ? ledger::LedgerWriteOrigin::ServerFeed(5)
                                                         : ledger::LedgerWriteOrigin::Peer(5)));
      }
    }
    const auto seq = c.the_void ? queue("lanmirror:void_order:" + okey, "lan_mirror", mirrored_void, std::nullopt, okey)
                                : queue("lanmirror:create_order:" + okey, "lan_mirror", sale, kTill, okey);
    if (c.dead) {
      auto locked = store.store_lock();
      ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status='dead' WHERE seq=?1", seq));
    }
    cloud.clear_log();
    cloud.set_reply("POST", "/sync/replay", Reply{.body = R"({"id":"S1"})"});
    flush();
    EXPECT_EQ(status(seq), c.dead && c.sent ? "dead" : "acked");
    EXPECT_EQ(cloud.requests().size(), c.sent ? 1u : 0u);
  }
}

// A peer's bill opened and given a round while the service was away, charged here: this terminal
// sends the peer's opening (mirrored) first, and its round and this terminal's own settle name the
// bill by the id the service's answer gave it, as the peer's own commands do; none is refused for
// naming a bill the service does not know.
TEST_F(OutboxDrainTest, APeersBillsRoundAndItsSettleHereNameItByTheServicesId) {
  const std::string bill = "b1000000-0000-4000-8000-000000000001";
  const std::string round = "b1000000-0000-4000-8000-000000000002";
  std::mutex named_mutex;
  std::vector<std::string> named;  // "<op> <ticket id>" of each command of the bill
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    auto body = json::parse(r.body).value();
    const std::string op = *body.find("op")->as_string();
    if (op == "fire_open_ticket") return Reply{.body = R"({"id":"S-bill","status":"open"})"};
    const json::Value* ticket = body.find("ticket_id");
    const std::string id = ticket && ticket->as_string() ? *ticket->as_string() : "-";
    {
      std::lock_guard hold(named_mutex);
      named.push_back(op + " " + id);
    }
    if (id != "S-bill") return Reply{.status = 404, .body = R"({"code":"NOT_FOUND","message":"no open ticket"})"};
    return Reply{.body = op == "settle_open_ticket" ? R"({"id":"S-sale","ticket_id":"S-bill"})" : R"({"id":"S-bill"})"};
  });
  const auto fire = queue("lanmirror:fire_open_ticket:" + bill, "lan_mirror",
                          R"({"op":"fire_open_ticket","request":{"branch_id":")" + kBranch + R"(","idempotency_key":")" +
                              bill + R"(","items":[{"quantity":1,"unit_price":4500}]},"teller_id":"U2"})");
  const auto added = queue("lanmirror:add_ticket_round:" + round, "lan_mirror",
                           R"({"op":"add_ticket_round","request":{"idempotency_key":")" + round +
                               R"(","items":[{"quantity":1,"unit_price":4500}]},"teller_id":"U2","ticket_id":")" + bill +
                               R"("})");
  const auto settle = queue(bill + ":settle", "settle_open_ticket",
                            R"({"request":{"payment_method":"card","till_id":")" + std::string(kTill) +
                                R"("},"ticket_id":")" + bill + R"("})",
                            kTill);
  for (int pass = 0; pass < 3 && store::outbox_pending_count(store).value() > 0; ++pass) {
    clock.advance(std::chrono::minutes(10));
    flush();
  }
  EXPECT_EQ(status(fire), "acked");
  EXPECT_EQ(status(added), "acked") << entry(added).last_error.value_or("");
  EXPECT_EQ(status(settle), "acked") << entry(settle).last_error.value_or("");
  EXPECT_EQ(store.id_map_get("open_ticket", bill).value(), "S-bill");
  std::lock_guard hold(named_mutex);
  EXPECT_EQ(named, (std::vector<std::string>{"add_ticket_round S-bill", "settle_open_ticket S-bill"}));
}

// The same after an outage: the bill's mirrored opening still waits out its retry while its round
// and this terminal's settle are due. They wait for it, and are sent once its answer names the
// bill, rather than first, naming a bill the service does not know, and refused for good.
TEST_F(OutboxDrainTest, ACommandOfAPeersBillWaitsForItsMirroredOpeningStillOnItsWay) {
  const std::string bill = "b1000000-0000-4000-8000-000000000011";
  const std::string round = "b1000000-0000-4000-8000-000000000012";
  std::mutex named_mutex;
  std::vector<std::string> named;  // "<op> <ticket id>" of each command sent, the opening's too
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    auto body = json::parse(r.body).value();
    const std::string op = *body.find("op")->as_string();
    const json::Value* ticket = body.find("ticket_id");
    const std::string id = ticket && ticket->as_string() ? *ticket->as_string() : "-";
    {
      std::lock_guard hold(named_mutex);
      named.push_back(op + " " + id);
    }
    if (op == "fire_open_ticket") return Reply{.body = R"({"id":"S-bill","status":"open"})"};
    if (id != "S-bill") return Reply{.status = 404, .body = R"({"code":"NOT_FOUND","message":"no open ticket"})"};
    return Reply{.body = op == "settle_open_ticket" ? R"({"id":"S-sale","ticket_id":"S-bill"})" : R"({"id":"S-bill"})"};
  });
  const auto fire = queue("lanmirror:fire_open_ticket:" + bill, "lan_mirror",
                          R"({"op":"fire_open_ticket","request":{"branch_id":")" + kBranch + R"(","idempotency_key":")" +
                              bill + R"(","items":[{"quantity":1,"unit_price":4500}]},"teller_id":"U2"})");
  const auto added = queue("lanmirror:add_ticket_round:" + round, "lan_mirror",
                           R"({"op":"add_ticket_round","request":{"idempotency_key":")" + round +
                               R"(","items":[{"quantity":1,"unit_price":4500}]},"teller_id":"U2","ticket_id":")" + bill +
                               R"("})");
  const auto settle = queue(bill + ":settle", "settle_open_ticket",
                            R"({"request":{"payment_method":"card","till_id":")" + std::string(kTill) +
                                R"("},"ticket_id":")" + bill + R"("})",
                            kTill);
  ASSERT_TRUE(store::outbox_defer(store, fire, clock.now_unix_millis() + 60'000));

  flush();
  EXPECT_EQ(status(added), "pending") << entry(added).last_error.value_or("");
  EXPECT_EQ(status(settle), "pending") << entry(settle).last_error.value_or("");
  {
    std::lock_guard hold(named_mutex);
    EXPECT_EQ(named, std::vector<std::string>{}) << "sent before the bill's opening";
  }

  for (int pass = 0; pass < 3 && store::outbox_pending_count(store).value() > 0; ++pass) {
    clock.advance(std::chrono::minutes(2));
    flush();
  }
  EXPECT_EQ(status(fire), "acked");
  EXPECT_EQ(status(added), "acked") << entry(added).last_error.value_or("");
  EXPECT_EQ(status(settle), "acked") << entry(settle).last_error.value_or("");
  std::lock_guard hold(named_mutex);
  EXPECT_EQ(named, (std::vector<std::string>{"fire_open_ticket -", "add_ticket_round S-bill", "settle_open_ticket S-bill"}));
}

// What this terminal did to a table reaches the service in the order it was done, whatever each
// item's own wait: a command that changes a table stays back while an earlier one of the same table
// is still to go from here (a table cleared after its bill was charged, sent first, would read
// "Needs clearing" again once the settle lands after it), and goes once that one is answered.
// Commands of another table, and a bill at no table, do not wait.
TEST(OutboxDrainTables, ACommandOfATableWaitsForTheEarlierOnesOfThatTableStillToGo) {
  const std::string t1 = "7ab1e000-0000-4000-8000-000000000001", t2 = "7ab1e000-0000-4000-8000-000000000002";
  const std::string peers_bill = "b1000000-0000-4000-8000-000000000041";  // fired on a peer, mirrored here
  const std::string known_bill = "b1000000-0000-4000-8000-000000000042";  // the service's record is here
  const std::string takeaway = "b1000000-0000-4000-8000-000000000043";    // a bill at no table
  struct Queued {
    std::string id, op, payload;
    std::optional<std::string> till;
  };
  const auto table_op = [](const std::string& op, const std::string& table) {
    return Queued{op + ":" + table, op, R"({"request":{},"table_id":")" + table + R"("})", std::nullopt};
  };
  const Queued peers_fire{"lanmirror:fire_open_ticket:" + peers_bill, "lan_mirror",
                          R"({"op":"fire_open_ticket","request":{"branch_id":")" + kBranch + R"(","idempotency_key":")" +
                              peers_bill + R"(","items":[{"quantity":1,"unit_price":4500}],"table_id":")" + t1 +
                              R"("},"teller_id":"U2"})",
                          std::nullopt};
  const auto settle = [](const std::string& bill) {
    return Queued{bill + ":settle", "settle_open_ticket",
                  R"({"request":{"payment_method":"card","till_id":")" + kTill + R"("},"ticket_id":")" + bill + R"("})",
                  kTill};
  };
  const Queued swap{"swap:1", "swap_tables",
                    R"({"request":{"branch_id":")" + kBranch + R"(","table_a":")" + t1 + R"(","table_b":")" + t2 + R"("}})",
                    std::nullopt};
  const struct Case {
    const char* what;
    std::vector<Queued> items;  // in the order queued; the first waits out a retry of a minute
    bool session_branch;        // the session names the branch the bill's record is kept under
    std::vector<std::string> first;  // the ops sent while the first waits
    std::vector<std::string> all;    // every op sent, in order
  } cases[] = {
      {"a table cleared after a peer's bill on it was charged here, the bill's opening still to go",
       {peers_fire, settle(peers_bill), table_op("clear_table", t1)},
       true,
       {},
       {"fire_open_ticket", "settle_open_ticket", "clear_table"}},
      {"a bill charged while the seating of its table waits", {table_op("hold_table", t1), settle(known_bill)}, true,
       {}, {"hold_table", "settle_open_ticket"}},
      {"the same, the session naming no branch", {table_op("hold_table", t1), settle(known_bill)}, false, {},
       {"hold_table", "settle_open_ticket"}},
      {"a peer's bill opened at a table seated here", {table_op("hold_table", t1), peers_fire}, true, {},
       {"hold_table", "fire_open_ticket"}},
      {"a peer's bill charged here before its opening was heard over the LAN",
       {settle(peers_bill), peers_fire},
       true,
       {"fire_open_ticket"},
       {"fire_open_ticket", "settle_open_ticket"}},
      {"a table cleared after a swap with it", {swap, table_op("clear_table", t2)}, true, {},
       {"swap_tables", "clear_table"}},
      {"another table's command", {table_op("hold_table", t1), table_op("clear_table", t2)}, true, {"clear_table"},
       {"clear_table", "hold_table"}},
      {"a bill at no table", {table_op("hold_table", t1), settle(takeaway)}, true, {"settle_open_ticket"},
       {"settle_open_ticket", "hold_table"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SignedInCore one;
    store::Store& store = one.store;
    if (c.session_branch) {
      session::SessionState state;
      state.snapshot.user_id = "U1";
      state.snapshot.branch_id = kBranch;
      state.snapshot.online = true;
      test::sign_in(*one.core, state);
    }
    // The service's record of the bill on T1, under its id for the bill.
    ASSERT_TRUE(store.id_map_put("open_ticket", known_bill, "S-known"));
    {
      auto locked = store.store_lock();
      ASSERT_TRUE(store::upsert_sync_row(
          locked.conn(), kBranch, "open_ticket", "S-known", 9,
          json::parse(R"({"id":"S-known","status":"open","table_id":")" + t1 + R"("})").value(), false));
    }
    std::mutex sent_mutex;
    std::vector<std::string> sent;
    one.cloud.script("POST", "/sync/replay", [&](const Request& r) {
      auto body = json::parse(r.body).value();
      const std::string op = *body.find("op")->as_string();
      {
        std::lock_guard hold(sent_mutex);
        sent.push_back(op);
      }
      if (op == "fire_open_ticket") return Reply{.body = R"({"id":"S-bill","status":"open"})"};
      if (op == "settle_open_ticket") return Reply{.body = R"({"id":"S-sale","ticket_id":"S-bill"})"};
      return Reply{.body = R"({"id":"S-)" + op + R"("})"};
    });
    std::vector<std::int64_t> seqs;
    for (const Queued& q : c.items) {
      store::NewOutboxEntry e;
      e.id = e.idempotency_key = q.id;
      e.op_type = q.op;
      e.payload = q.payload;
      e.event_at = "2024-07-15T09:00:00+00:00";
      e.user_id = "U1";
      e.till_id = q.till;
      seqs.push_back(store::outbox_enqueue(store, e).value());
    }
    ASSERT_TRUE(store::outbox_defer(store, seqs.front(), one.clock.now_unix_millis() + 60'000));

    ASSERT_TRUE(velto::flush_outbox(*one.core));
    {
      std::lock_guard hold(sent_mutex);
      EXPECT_EQ(sent, c.first);
    }
    for (int pass = 0; pass < 3 && store::outbox_pending_count(store).value() > 0; ++pass) {
      one.clock.advance(std::chrono::minutes(2));
      ASSERT_TRUE(velto::flush_outbox(*one.core));
    }
    for (const std::int64_t seq : seqs) EXPECT_EQ(store::outbox_status_of(store, seq).value(), "acked") << seq;
    std::lock_guard hold(sent_mutex);
    EXPECT_EQ(sent, c.all);
  }
}

// Two commands of one table due together go in one pass, the later once the earlier's answer is
// committed; while the service fails the earlier a moment, the later is not sent past it.
TEST_F(OutboxDrainTest, TwoCommandsOfOneTableDueTogetherGoInOnePassInTheirOrder) {
  const std::string t1 = "7ab1e000-0000-4000-8000-000000000001";
  const auto table_op = [&](const std::string& op) {
    return queue(op + ":" + t1, op, R"({"request":{},"table_id":")" + t1 + R"("})");
  };
  std::atomic<bool> failing = false;
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    if (failing && r.body.find("clear_table") != std::string::npos) {
      return Reply{.status = 500, .body = R"({"code":"INTERNAL","message":"try again"})"};
    }
    return Reply{.body = R"({"id":"S-1"})"};
  });
  const auto cleared = table_op("clear_table");
  const auto seated = table_op("hold_table");
  flush();
  EXPECT_EQ(status(cleared), "acked");
  EXPECT_EQ(status(seated), "acked");
  EXPECT_EQ(sent_ops(), (std::vector<std::string>{"clear_table", "hold_table"}));

  cloud.clear_log();
  failing = true;
  const auto cleared_again = queue("clear_table:again", "clear_table", R"({"request":{},"table_id":")" + t1 + R"("})");
  const auto seated_again = queue("hold_table:again", "hold_table", R"({"request":{},"table_id":")" + t1 + R"("})");
  flush();
  EXPECT_EQ(status(cleared_again), "pending");
  EXPECT_EQ(status(seated_again), "pending");
  EXPECT_EQ(sent_ops(), (std::vector<std::string>{"clear_table"}));
  failing = false;
  clock.advance(std::chrono::minutes(10));
  flush();
  EXPECT_EQ(status(seated_again), "acked");
  EXPECT_EQ(sent_ops(), (std::vector<std::string>{"clear_table", "clear_table", "hold_table"}));
}

// Both terminals back at once: the peer's own opening of its bill reached the service first, so
// the copy mirrored here is answered as already applied, with no id. The bill's round and the
// settle charged here wait for the pull to bring the service's kitchen ticket of the bill's first
// round (numbered from the opening's key, as every terminal numbers it), which names the bill;
// they then go by that id, rather than by the peer's, which the service refuses for good.
TEST_F(OutboxDrainTest, APeersBillItsPeerOpenedAtTheServiceItselfIsNamedByItsKitchenTicket) {
  const std::string bill = "b1000000-0000-4000-8000-000000000021";
  const std::string round = "b1000000-0000-4000-8000-000000000022";
  std::mutex named_mutex;
  std::vector<std::string> named;  // "<op> <ticket id>" of each command of the bill
  cloud.script("POST", "/sync/replay", [&](const Request& r) {
    auto body = json::parse(r.body).value();
    const std::string op = *body.find("op")->as_string();
    if (op == "fire_open_ticket") {
      return Reply{.status = 409, .body = R"({"code":"CONFLICT","message":"another command was applied under the key"})"};
    }
    const json::Value* ticket = body.find("ticket_id");
    const std::string id = ticket && ticket->as_string() ? *ticket->as_string() : "-";
    {
      std::lock_guard hold(named_mutex);
      named.push_back(op + " " + id);
    }
    if (id != "S-bill") return Reply{.status = 404, .body = R"({"code":"NOT_FOUND","message":"no open ticket"})"};
    return Reply{.body = op == "settle_open_ticket" ? R"({"id":"S-sale","ticket_id":"S-bill"})" : R"({"id":"S-bill"})"};
  });
  const auto fire = queue("lanmirror:fire_open_ticket:" + bill, "lan_mirror",
                          R"({"op":"fire_open_ticket","request":{"branch_id":")" + kBranch + R"(","idempotency_key":")" +
                              bill + R"(","items":[{"quantity":1,"unit_price":4500}]},"teller_id":"U2"})");
  const auto added = queue("lanmirror:add_ticket_round:" + round, "lan_mirror",
                           R"({"op":"add_ticket_round","request":{"idempotency_key":")" + round +
                               R"(","items":[{"quantity":1,"unit_price":4500}]},"teller_id":"U2","ticket_id":")" + bill +
                               R"("})");
  const auto settle = queue(bill + ":settle", "settle_open_ticket",
                            R"({"request":{"payment_method":"card","till_id":")" + std::string(kTill) +
                                R"("},"ticket_id":")" + bill + R"("})",
                            kTill);
  for (int pass = 0; pass < 2; ++pass) {
    clock.advance(std::chrono::seconds(30));
    flush();
  }
  EXPECT_EQ(status(fire), "acked");
  EXPECT_EQ(status(added), "pending") << entry(added).last_error.value_or("");
  EXPECT_EQ(status(settle), "pending") << entry(settle).last_error.value_or("");
  {
    std::lock_guard hold(named_mutex);
    EXPECT_EQ(named, std::vector<std::string>{}) << "sent naming the peer's id of the bill";
  }

  // The pull brings the service's kitchen ticket of the first round (the id every terminal gives
  // the round of that opening), the bill its source, beside another bill's ticket.
  const std::string kitchen = "e3c1a0b2-0000-4000-8000-000000000001";
  {
    auto locked = store.store_lock();
    const std::string first_round = *print::kitchen_uuid(bill);
    ASSERT_TRUE(store::upsert_sync_row(locked.conn(), kBranch, "kitchen_ticket", first_round, 7,
                                       json::parse(R"({"id":")" + first_round +
                                                   R"(","source_id":"S-bill","source_type":"open_ticket"})")
                                           .value(),
                                       false));
    ASSERT_TRUE(store::upsert_sync_row(locked.conn(), kBranch, "kitchen_ticket", kitchen, 8,
                                       json::parse(R"({"id":")" + kitchen +
                                                   R"(","source_id":"S-other","source_type":"open_ticket"})")
                                           .value(),
                                       false));
  }
  for (int pass = 0; pass < 3 && store::outbox_pending_count(store).value() > 0; ++pass) {
    clock.advance(std::chrono::seconds(30));
    flush();
  }
  EXPECT_EQ(status(added), "acked") << entry(added).last_error.value_or("");
  EXPECT_EQ(status(settle), "acked") << entry(settle).last_error.value_or("");
  std::lock_guard hold(named_mutex);
  EXPECT_EQ(named, (std::vector<std::string>{"add_ticket_round S-bill", "settle_open_ticket S-bill"}));
}

// A peer's settle of a bill backed up here leaves once the service's copy of the bill, under the
// id this terminal learned for it, reads settled: the settle is applied (the teller's terminal
// sent it), also when the service refused the backup from here, where the waiter's session takes
// no payments. While the bill is open there, the backup is still sent.
TEST_F(OutboxDrainTest, APeersBackedUpSettleLeavesOnceTheServicesBillReadsSettled) {
  const std::string bill = "b1000000-0000-4000-8000-000000000031";
  const std::string settle = R"({"op":"settle_open_ticket","request":{"payment_method":"card","till_id":")" + kTill +
                             R"("},"teller_id":"U2","ticket_id":")" + bill + R"("})";
  const struct Case {
    const char* what;
    const char* bill_status;  // the service's bill
    bool dead;                // the backup was refused before
    bool sent;
  } cases[] = {
      {"the bill settled at the service, the backup refused here", "settled", true, false},
      {"the bill settled, the backup still to go", "settled", false, false},
      {"the bill still open at the service", "open", false, true},
  };
  ASSERT_TRUE(store.id_map_put("open_ticket", bill, "S-bill"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto locked = store.store_lock();
      ASSERT_TRUE(locked.conn().execute("DELETE FROM outbox"));
      ASSERT_TRUE(store::upsert_sync_row(
          locked.conn(), kBranch, "open_ticket", "S-bill", 9,
          json::parse(R"({"id":"S-bill","status":")" + std::string(c.bill_status) + R"("})").value(), false));
    }
    const auto seq = queue("lanmirror:settle_open_ticket:" + bill, "lan_mirror", settle, kTill, bill);
    if (c.dead) {
      auto locked = store.store_lock();
      ASSERT_TRUE(locked.conn().execute("UPDATE outbox SET status='dead' WHERE seq=?1", seq));
    }
    cloud.clear_log();
    cloud.set_reply("POST", "/sync/replay", Reply{.body = R"({"id":"S-sale","ticket_id":"S-bill"})"});
    flush();
    EXPECT_EQ(status(seq), "acked");
    EXPECT_EQ(cloud.requests().size(), c.sent ? 1u : 0u);
  }
}

TEST(RefusalText, ByCodeMessageAndStatus) {
  struct Case {
    const char* locale;
    const char* op;
    std::uint16_t status;
    const char* answer;
    const char* text;
  };
  const Case cases[] = {
      {"en", "void_order", 403, R"({"code":"NOT_ALLOWED"})", "You don't have permission to do that."},
      {"ar", "void_order", 404, "", "البيعة دي عمرها ما وصلت للخادم، فمينفعش تتلغي عنده."},
      {"en", "close_till", 404, "<html>", "The server doesn't have something this needs yet. Try again once everything has synced."},
      {"en", "cash_movement", 422, R"({"code":"EMPLOYEE_INACTIVE"})",
       "That person isn't an active employee, so the cash can't be their expense advance."},
      {"en", "create_order", 422, R"({"code":"HAS_SLOT","error":"Bad request: price changed"})", "price changed"},
      {"ar", "create_order", 422, R"({"message":"price changed"})", "رفضه الخادم"},
      {"en", "create_order", 404, R"({"message":"price changed"})", "The server doesn't have something this needs yet. Try again once everything has synced."},
      {"en", "create_order", 400, R"({"message":"Not Found"})", "The server refused it"},
      {"en", "create_order", 401, R"({"message":"  "})", "You don't have permission to do that."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(sync_error_text(c.locale, c.op, c.status, c.answer), c.text);
  }
}

TEST(RefusalText, CapabilitiesOfRefusedCommands) {
  // A bill's void is the bill's right, which waiters hold; a sale's void the sale's.
  EXPECT_EQ(capability_for_op("void_ticket", ""), "tickets.void");
  EXPECT_EQ(capability_for_op("void_ticket_line", ""), "tickets.void");
  EXPECT_EQ(capability_for_op("void_order", ""), "orders.void");
  EXPECT_EQ(capability_for_op("refund_order", ""), "refunds.create");
  EXPECT_EQ(capability_for_op("spot_report_view", ""), "till.cash_spot_check");
  EXPECT_EQ(capability_for_op("create_order", R"({"request":{"items":[]}})"), std::nullopt);
  EXPECT_EQ(capability_for_op("create_order", R"({"request":{"discount_amount":500,"discount_kind":"manual_amount"}})"),
            "orders.discount.manual_amount");
  EXPECT_EQ(capability_for_op("settle_open_ticket", R"({"discount_id":"p1","discount_type":"percentage","discount_value":10.0})"),
            "orders.discount.preset");
  EXPECT_EQ(capability_for_op("create_order", "not json"), std::nullopt);
  EXPECT_EQ(capability_for_op("hold_table", "{}"), std::nullopt);
}

}  // namespace velto::sync::outbox_drain_test
