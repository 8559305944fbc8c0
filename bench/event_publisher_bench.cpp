// The event publisher after a local command.
//
// Announcing: the LAN message of one still-queued sale (its item read by id, its replay body built
// and written), with 100 and with 10,000 open outbox items beside it; flat.
//
// One publish with the LAN slot empty (the hand-over to the publisher's waiting task, one drain
// pass of one sale to FakeCloud's replay stand-in on 127.0.0.1, the caller woken when it is done),
// beside the bare drain call of the same sale on the calling thread: the hand-over is the
// difference. Also beside the least any hand-over to another thread costs: a bare thread waiting
// on a condition variable runs the same bare drain call when told and tells the caller back, two
// wake-ups as a publish has, with nothing of the publisher's own. Every iteration queues a sale of
// its own (untimed) and checks at the end that each was sent and acknowledged: a drain that finds
// nothing to send would time an empty pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bench/bench_core.h"
#include "bench/bench_store.h"
#include "core/core.h"
#include "core/net/net_state.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/sync/event_publisher.h"
#include "core/sync/replay_body.h"
#include "core/sync/scheduler.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/replay_standin.h"

namespace {

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

std::string sale_payload(const std::string& id) {
  return R"({"request":{"branch_id":"11111111-1111-4111-8111-111111111111","idempotency_key":")" + id +
         R"(","items":[],"payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"}})";
}

void queue_sale(velto::store::Store& store, const std::string& id) {
  velto::store::NewOutboxEntry e;
  e.id = id;
  e.op_type = "create_order";
  e.idempotency_key = id;
  e.payload = sale_payload(id);
  e.event_at = "2024-07-15T09:00:00+00:00";
  e.user_id = "U1";
  must(velto::store::outbox_enqueue(store, e).has_value(), "queue");
}

void BM_announce_queued_sale(benchmark::State& state) {
  const int open = static_cast<int>(state.range(0));
  auto core = velto::bench::open_signed_in_core("announce-" + std::to_string(open) + ".db", "http://127.0.0.1:1");
  velto::bench::seed_outbox(core->store(), open, open, 0, [](int i, bool, velto::store::NewOutboxEntry& e) {
    e.op_type = "create_order";
    e.payload = sale_payload("11111111-0000-4000-8000-" + std::to_string(100000000000 + i));
    e.user_id = "U1";
  });
  const std::string id = "cmd-" + std::to_string(open / 2);
  const velto::sync::ReplayBodyEnv env{core->store(), 0, core->lan_device_id(), "ABC123",
                                       velto::net::now_with_clock_skew(core->clock(), 0)};
  for (auto _ : state) {
    auto message = velto::sync::announcement_of(env, id);
    must(message.has_value(), "announcement");
    benchmark::DoNotOptimize(message);
  }
}
BENCHMARK(BM_announce_queued_sale)->Arg(100)->Arg(10000);

// One sale queued per iteration (untimed), then drained by `drain`. The benchmark is run several
// times on the same file (its trial runs and repetitions): every sale has an id of its own in the
// process, so each iteration finds a sale really queued, and every drain sends it.
template <class Drain>
void drain_one_sale(benchmark::State& state, const char* file, Drain drain) {
  static std::int64_t sales = 0;
  velto::testing::FakeCloud cloud;
  auto standin = std::make_shared<velto::testing::ReplayStandIn>();
  standin->install(cloud);
  auto core = velto::bench::open_signed_in_core(file, cloud.base_url());
  for (auto _ : state) {
    state.PauseTiming();
    queue_sale(core->store(), "11111111-0000-4000-8000-" + std::to_string(100000000000 + ++sales));
    state.ResumeTiming();
    drain(*core);
  }
  must(standin->requests() == static_cast<std::size_t>(state.iterations()), "one sale sent per iteration");
  must(velto::store::outbox_pending_count(core->store()).value() == 0, "every sale acked");
  { [[maybe_unused]] Drain gone = std::move(drain); }  // anything it holds of the core goes first
  // The publisher's task lets the core go just after it reports idle: the next run opens the
  // same file, so the core is released only once it is this loop's alone, its threads joined
  // first (one that takes the core just after the count is looked at would end it later).
  while (core->tasks().size() > 0) core->tasks().stop_all();
  for (int i = 0; i < 10000 && core.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  core.reset();
}

void BM_publish_empty_slot(benchmark::State& state) {
  drain_one_sale(state, "publish.db", [](velto::Core& core) {
    velto::publish_events(core, {});
    must(core.publisher().wait_idle(std::chrono::seconds(10)), "publisher idle");
  });
}
BENCHMARK(BM_publish_empty_slot)->UseRealTime();

void BM_bare_drain(benchmark::State& state) {
  drain_one_sale(state, "bare.db", [](velto::Core& core) { must(velto::flush_outbox(core).has_value(), "flush"); });
}
BENCHMARK(BM_bare_drain)->UseRealTime();

// The floor of any asynchronous publish: the bare drain call run by a waiting thread.
class BareHandover {
 public:
  explicit BareHandover(velto::Core& core)
      : thread_([this, &core](std::stop_token stop) {
          for (;;) {
            {
              std::unique_lock lock(mutex_);
              if (!work_.wait(lock, stop, [this] { return wanted_; })) return;
              wanted_ = false;
            }
            must(velto::flush_outbox(core).has_value(), "flush");
            {
              std::lock_guard lock(mutex_);
              done_ = true;
            }
            idle_.notify_all();
          }
        }) {}

  void run_once() {
    {
      std::lock_guard lock(mutex_);
      wanted_ = true;
      done_ = false;
    }
    work_.notify_one();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any work_;
  std::condition_variable idle_;
  bool wanted_ = false;
  bool done_ = false;
  std::jthread thread_;  // last: stopped and joined before the rest goes
};

void BM_bare_handover_drain(benchmark::State& state) {
  drain_one_sale(state, "handover.db", [handover = std::shared_ptr<BareHandover>()](velto::Core& core) mutable {
    if (!handover) handover = std::make_shared<BareHandover>(core);
    handover->run_once();
  });
}
BENCHMARK(BM_bare_handover_drain)->UseRealTime();

}  // namespace
