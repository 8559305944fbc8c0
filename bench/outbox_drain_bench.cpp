// The outbox drain: 10,000 queued commands over 40 tills (openings, sales waiting for them, cash
// movements, refunds, voids, closes) drained to FakeCloud's replay stand-in on 127.0.0.1, in one
// pass. Beside it the floor of any durable drain: a bare http::Client loop POSTing the same
// bodies with the same headers to the same stand-in, each answer followed by one bare IMMEDIATE transaction that marks
// its outbox row acked; and that POST loop alone (the drain's store time per item is the drain
// less the POST loop, over 10,000).
//
// The same floor with the drain's own shape: one transaction marks each 32 answers acked (the
// drain commits a batch of up to 32 answers together).
//
// That batched floor with the ledger's part of each answer: the answer read, and in the batch's
// transaction folded into the ledger (ledger::fold_acked_op: the sale's record merged with the
// answer and written acknowledged, its legs and details) beside the item's acked mark. What the
// drain does beyond this is its own: the inflight marks committed before the requests, the gates,
// the bodies built, the ids and order numbers the answers leave.
//
// The empty drain: a pass over an outbox of 1,000 and of 100,000 acknowledged items with nothing
// due (its housekeeping and the due list); flat.
//
// The pass while the service refuses: 100 and 10,000 sales of one till waiting, the address
// refusing every connection. Each pass finds every sale due (the one the previous pass deferred
// is made due again with the timer paused), marks a batch inflight, meets the refusal at its
// first sale and puts the batch back; flat. Beside it the pass between two of those, when the
// till's first sale waits out its deferral and every later one waits behind it: nothing goes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/service_client.h"
#include "base/http/client.h"
#include "base/json/json.h"
#include "bench/bench_core.h"
#include "bench/bench_store.h"
#include "core/core.h"
#include "core/ledger/fold.h"
#include "core/menu/payment_methods.h"
#include "core/net/net_state.h"
#include "core/store/outbox_queries.h"
#include "core/sync/outbox_drain.h"
#include "core/sync/replay_body.h"
#include "core/sync/replay_workload_test_fixture.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/replay_standin.h"

namespace {

constexpr int kTills = 40;
constexpr int kPerTill = 250;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

// A fresh service and a fresh store of the day's 10,000 commands, for one run.
struct Run {
  velto::testing::FakeCloud cloud;
  std::shared_ptr<velto::testing::ReplayStandIn> standin = std::make_shared<velto::testing::ReplayStandIn>();
  std::shared_ptr<velto::Core> core;
  std::vector<velto::test::WorkloadItem> items;

  Run() {
    static int runs = 0;  // every run its own file
    standin->install(cloud);
    const std::string file = "drain-" + std::to_string(++runs) + ".db";
    core = velto::bench::open_signed_in_core(file, cloud.base_url());
    items = velto::test::queue_workload(core->store(), kTills, kPerTill, 7);
  }
  ~Run() { core.reset(); }
};

void BM_drain_10000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    state.ResumeTiming();
    must(velto::flush_outbox(*run->core).has_value(), "flush");
    state.PauseTiming();
    must(velto::store::outbox_pending_count(run->core->store()).value() == 0, "everything acked in one pass");
    run.reset();
    state.ResumeTiming();
  }
  state.counters["per_item_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTills * kPerTill,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_drain_10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bodies the drain sends, built beforehand (building them is the drain's work, not the floor's),
// each beside its item.
struct Sent {
  velto::store::OutboxEntry item;
  std::string body;
};

std::vector<Sent> bodies(Run& run) {
  velto::store::Store& store = run.core->store();
  const velto::sync::ReplayBodyEnv env{store, 0, "D1", "K7Q",
                                       velto::DateTime::from_unix_millis(velto::SystemClock::instance().now_unix_millis())};
  std::vector<Sent> out;
  auto due = velto::store::outbox_due_for_user(store, INT64_MAX, std::nullopt).value();
  for (auto& e : due) {
    auto built = velto::sync::build_replay_body(env, e);
    if (!built) std::fprintf(stderr, "%s: %s\n", e.op_type.c_str(), built.error().c_str());
    must(built.has_value(), "replay body");
    std::string body = velto::json::to_string(built->body);
    out.push_back(Sent{std::move(e), std::move(body)});
  }
  return out;
}

// What the floor does with each answer besides its acked mark.
enum class Answers : std::uint8_t { marked, folded };

// The floor's timed work, a function of its own so that callgrind can count it alone
// (--toggle-collect=*post_each_body*).
[[gnu::noinline]] void post_each_body(Run& run, const velto::http::Client& client, const std::string& url,
                                      const velto::http::HeaderList& headers, const std::vector<Sent>& sent,
                                      std::size_t mark, Answers answers,
                                      const std::vector<velto::menu::CachedPaymentMethod>& methods) {
  std::vector<std::pair<const Sent*, std::optional<velto::json::Value>>> answered;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    auto r = client.send({.method = "POST", .url = url, .headers = headers, .body = sent[i].body});
    must(r && r->status == 200, "POST");
    if (mark == 0) continue;
    std::optional<velto::json::Value> answer;
    if (answers == Answers::folded) {
      auto parsed = velto::json::parse(r->body);
      must(parsed.has_value(), "answer");
      answer = std::move(*parsed);
    }
    answered.emplace_back(&sent[i], std::move(answer));
    if (answered.size() < mark && i + 1 < sent.size()) continue;
    auto locked = run.core->store().store_lock();
    auto& conn = locked.conn();
    must(conn.execute("BEGIN IMMEDIATE").has_value(), "begin");
    for (const auto& [s, answer] : answered) {
      must(conn.execute("UPDATE outbox SET status='acked', synced_at=?1 WHERE seq=?2",
                        locked.clock().now_unix_millis(), s->item.seq)
               .has_value(),
           "mark");
      if (answers == Answers::folded) {
        const velto::ledger::LedgerConn db{conn, locked.clock()};
        must(velto::ledger::fold_acked_op(db, s->item, answer, methods).has_value(), "fold");
      }
    }
    must(conn.execute("COMMIT").has_value(), "commit");
    answered.clear();
  }
}

// Each POST, and one commit of the acknowledgements after each `mark` answers (none with 0).
void post_loop(benchmark::State& state, std::size_t mark, Answers answers = Answers::marked) {
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    const auto sent = bodies(*run);
    velto::http::Client client;
    const std::string url = run->cloud.base_url() + "/sync/replay";
    const auto methods = velto::menu::cached_payment_methods(run->core->store());
    // The headers the drain's requests carry: the terminal's identity, the token, the body's type.
    velto::http::HeaderList headers = run->core->net().http_client()->identity_headers();
    headers.emplace_back("Authorization", "Bearer tok");
    headers.emplace_back("Content-Type", "application/json");
    state.ResumeTiming();
    post_each_body(*run, client, url, headers, sent, mark, answers, methods);
    state.PauseTiming();
    run.reset();
    state.ResumeTiming();
  }
  state.counters["per_item_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTills * kPerTill,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_post_and_mark_floor(benchmark::State& state) { post_loop(state, 1); }
BENCHMARK(BM_post_and_mark_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_post_and_mark_batched_floor(benchmark::State& state) { post_loop(state, 32); }
BENCHMARK(BM_post_and_mark_batched_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_post_fold_and_mark_batched_floor(benchmark::State& state) { post_loop(state, 32, Answers::folded); }
BENCHMARK(BM_post_fold_and_mark_batched_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_post_loop(benchmark::State& state) { post_loop(state, 0); }
BENCHMARK(BM_post_loop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A pass with nothing due over `acked` acknowledged items (acknowledged now: none is purged).
void BM_empty_drain(benchmark::State& state) {
  const int acked = static_cast<int>(state.range(0));
  velto::testing::FakeCloud cloud;
  auto core = velto::bench::open_signed_in_core("empty-" + std::to_string(acked) + ".db", cloud.base_url());
  velto::bench::seed_outbox(core->store(), acked, 0, velto::SystemClock::instance().now_unix_millis(),
                            [](int i, bool, velto::store::NewOutboxEntry& e) {
                              e.op_type = "cash_movement";
                              e.payload = "{}";
                              e.till_id = "T" + std::to_string(i % 40);
                              e.user_id = "U1";
                            });
  for (auto _ : state) {
    must(velto::flush_outbox(*core).has_value(), "flush");
  }
  must(cloud.requests().empty(), "nothing sent");
  core.reset();
}
BENCHMARK(BM_empty_drain)->ArgName("acked")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// `pending` sales of one till, queued in one transaction, on a core whose service refuses.
std::shared_ptr<velto::Core> refusing_core(const char* name, int pending) {
  auto core = velto::bench::open_signed_in_core(std::string(name) + "-" + std::to_string(pending) + ".db",
                                                "http://127.0.0.1:1");
  velto::bench::seed_outbox(core->store(), pending, pending, 0, [](int i, bool, velto::store::NewOutboxEntry& e) {
    e.op_type = "create_order";
    // A sale's idempotency key is a UUID: one with the sale's number in its last group.
    char key[37];
    std::snprintf(key, sizeof key, "00000000-0000-4000-8000-%012d", i);
    e.payload = R"({"request":{"branch_id":"11111111-1111-4111-8111-111111111111","idempotency_key":")" +
                std::string(key) + R"(","items":[],"payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"}})";
    e.till_id = "T1";
    e.user_id = "U1";
  });
  return core;
}

void make_all_due(velto::Core& core) {
  auto locked = core.store().store_lock();
  must(locked.conn().execute("UPDATE outbox SET next_attempt_at=0 WHERE status='pending' AND next_attempt_at>0")
           .has_value(),
       "due again");
}

void BM_refused_pass(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  auto core = refusing_core("refused", pending);
  must(velto::flush_outbox(*core).has_value(), "first pass");  // the hourly housekeeping, untimed
  for (auto _ : state) {
    state.PauseTiming();
    make_all_due(*core);
    state.ResumeTiming();
    must(velto::flush_outbox(*core).has_value(), "flush");
  }
  must(velto::store::outbox_pending_count(core->store()).value() == static_cast<std::uint32_t>(pending), "kept");
  core.reset();
}
BENCHMARK(BM_refused_pass)->ArgName("pending")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_waiting_pass(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  auto core = refusing_core("waiting", pending);
  must(velto::flush_outbox(*core).has_value(), "first pass");  // the first sale deferred
  for (auto _ : state) must(velto::flush_outbox(*core).has_value(), "flush");
  core.reset();
}
BENCHMARK(BM_waiting_pass)->ArgName("pending")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
