// The open-ticket calls through the bridge's entry points, on a signed-in core whose branch has
// 300 synced open tickets of 6 lines and 40 queued commands (rounds, line voids, customers):
//   - fire_ticket of a 20-line walk-in cart through core_dispatch_port to its posted reply,
//     beside the same core call made directly (the cart refilled with the timer paused);
//   - the sync rows decide_draft_act (108) and set_ticket_customer (273) through
//     core_dispatch_sync: they run on the UI's thread, so their 99th percentile is the figure
//     (counter p99_us; the time column is the mean).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/ticket_rows.h"
#include "core/bridge/codec.h"
#include "core/bridge/handles.h"
#include "core/cart/cart_keys.h"
#include "core/core.h"
#include "core/include/velto_core.h"
#include "core/session/session.h"
#include "core/store/names.h"
#include "core/store/outbox.h"
#include "core/store/store.h"
#include "core/sync/event_publisher.h"
#include "core/wiring/ticket_wiring.h"
#include "testing/generated_catalog.h"

namespace {

using velto::Core;
using Clock = std::chrono::steady_clock;

constexpr const char* kBranch = "11111111-1111-4111-8111-111111111111";

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

struct Bench {
  std::shared_ptr<Core> core;
  std::uint64_t handle = 0;
  std::string cart_lines;  // 20 lines of the generated menu
};

Bench make_bench() {
  {
    velto::testing::CatalogShape shape;
    shape.items = 200;
    shape.modifier_groups = 20;
    shape.combos = 10;
    static const velto::testing::GeneratedCatalog catalog = velto::testing::generate_catalog(shape);
    // A refused port on loopback: the publisher's drains after each fire leave nothing sent.
    auto c = velto::core_new(velto::VeltoConfig{"http://127.0.0.1:9", "prod", "", "en", "1.0.0"});
    must(c.has_value(), "core_new");
    Core& core = **c;
    must(core.store().kv_set_batch(catalog.entries()).has_value(), "catalog entries");
    velto::session::SessionState s;
    s.snapshot.user_id = velto::bench::uuid_of(4, 1);
    s.snapshot.branch_id = kBranch;
    s.snapshot.online = true;
    s.authz = velto::session::AuthzGrants{.capabilities = {"orders.void", "customers.attach"}};
    core.session().set(std::move(s));
    {
      auto locked = core.store().store_lock();
      for (int t = 0; t < 300; ++t) {
        const std::string id = velto::bench::uuid_of(1, t);
        must(locked.conn()
                 .execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, ?2, 1, ?3)",
                          id, kBranch, velto::bench::open_ticket_row(kBranch, t, 6))
                 .has_value(),
             "ticket row");
      }
    }
    for (int q = 0; q < 40; ++q) {
      velto::store::NewOutboxEntry e;
      const std::string ticket = velto::bench::uuid_of(1, q);
      const int kind = q % 3;
      e.id = kind == 0 ? velto::bench::uuid_of(6, q) : kind == 1 ? velto::bench::uuid_of(2, q * 6) + ":void_line"
                                                                 : "ticket-customer:" + ticket;
      e.op_type = std::string(kind == 0   ? velto::store::op::ticket_add_round
                              : kind == 1 ? velto::store::op::void_ticket_line
                                          : velto::store::op::set_ticket_customer);
      e.idempotency_key = e.id;
      e.payload = kind == 0   ? R"({"ticket_id":")" + ticket + R"(","round_id":")" + e.id +
                                  R"(","request":{"idempotency_key":")" + e.id + R"(","items":[]}})"
                  : kind == 1 ? R"({"ticket_id":")" + ticket + R"(","item_id":")" + velto::bench::uuid_of(2, q * 6) +
                                  R"(","request":{}})"
                              : R"({"customer_id":null,"ticket_id":")" + ticket + R"("})";
      e.event_at = "2024-07-15T09:00:00Z";
      must(velto::store::outbox_enqueue(core.store(), e).has_value(), "queued command");
    }
    must(core.store()
             .kv_set("held:mirror", R"([{"id":"H1","branch_id":")" + std::string(kBranch) +
                                        R"(","name":"Window","status":"held","created_at":"2024-07-15T08:00:00Z","cart":{}}])")
             .has_value(),
         "held order");
    std::string lines = "[";
    for (int l = 0; l < 20; ++l) {
      if (l > 0) lines += ",";
      lines += R"({"item_id":")" + velto::testing::item_id(static_cast<std::size_t>(l)) + R"(","name":"Item )" +
               std::to_string(l) + R"(","unit_price_minor":1500,"qty":2,"size_label":"Large"})";
    }
    lines += "]";
    return Bench{*c, velto::bridge::HandleTable::instance().add(*c), lines};
  }
}

// The fires' core and the sync rows' core apart: the commands the fires queue (and the drains
// that follow each) never weigh on the sync rows' figures.
Bench& fire_bench() {
  static Bench made = make_bench();
  return made;
}
Bench& sync_bench() {
  static Bench made = make_bench();
  return made;
}

struct Mailbox {
  std::mutex mutex;
  std::condition_variable arrived;
  bool full = false;
  bool ok = false;
};
Mailbox mailbox;

bool post(std::int64_t, const std::uint8_t* bytes, std::int32_t len, void*) {
  {
    std::lock_guard lock(mailbox.mutex);
    mailbox.ok = len > 0 && bytes[0] == 0;
    mailbox.full = true;
  }
  mailbox.arrived.notify_one();
  return true;
}

velto::bridge::Writer with_handle(std::uint64_t handle) {
  core_bridge_retain(handle);
  velto::bridge::Writer w;
  w.fixed(handle);
  return w;
}

// The cart filled again and the last fire's drain finished, with the timer paused.
void refill(Bench& b) {
  b.core->publisher().wait_idle(std::chrono::seconds(10));
  if (!b.core->store().kv_set(velto::cart::cart_key(velto::cart::entry::lines, ""), b.cart_lines)) std::abort();
}

void BM_FireTicketThroughPort(benchmark::State& state) {
  Bench& b = fire_bench();
  core_set_reply_poster(&post, nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    refill(b);
    velto::bridge::Writer w = with_handle(b.handle);
    for (int i = 0; i < 6; ++i) w.u8(0);  // every argument absent: the walk-in cart
    velto::bridge::Bytes args = w.take();
    state.ResumeTiming();
    core_dispatch_port(127, 1, args.data(), static_cast<std::int32_t>(args.size()));
    std::unique_lock lock(mailbox.mutex);
    mailbox.arrived.wait(lock, [] { return mailbox.full; });
    mailbox.full = false;
    if (!mailbox.ok) state.SkipWithError("fire_ticket failed");
  }
}
BENCHMARK(BM_FireTicketThroughPort)->Unit(benchmark::kMillisecond);

// Baseline: the direct call.
void BM_FireTicketDirect(benchmark::State& state) {
  Bench& b = fire_bench();
  for (auto _ : state) {
    state.PauseTiming();
    refill(b);
    state.ResumeTiming();
    auto fired = velto::fire_ticket(*b.core, {});
    if (!fired) state.SkipWithError(fired.error().display().c_str());
    benchmark::DoNotOptimize(fired);
  }
}
BENCHMARK(BM_FireTicketDirect)->Unit(benchmark::kMillisecond);

// One sync call per iteration, each timed, and the 99th percentile of them as a counter.
template <class MakeArgs>
void sync_row(benchmark::State& state, std::int32_t number, MakeArgs&& make_args) {
  Bench& b = sync_bench();
  std::vector<double> micros;
  micros.reserve(1 << 16);
  std::uint64_t n = 0;
  for (auto _ : state) {
    velto::bridge::Writer w = with_handle(b.handle);
    make_args(w, n++);
    velto::bridge::Bytes args = w.take();
    const auto start = Clock::now();
    VeltoReply reply = core_dispatch_sync(number, args.data(), static_cast<std::int32_t>(args.size()));
    const auto end = Clock::now();
    if (reply.len < 1 || reply.data[0] != 0) state.SkipWithError("the call failed");
    core_reply_free(reply.data, reply.len);
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_DecideDraftActSync(benchmark::State& state) {
  sync_row(state, 108, [](velto::bridge::Writer& w, std::uint64_t) {
    w.text("discard");
    w.text("H1");
  });
}
BENCHMARK(BM_DecideDraftActSync)->Unit(benchmark::kMicrosecond);

void BM_SetTicketCustomerSync(benchmark::State& state) {
  sync_row(state, 273, [](velto::bridge::Writer& w, std::uint64_t n) {
    w.text(velto::bench::uuid_of(1, static_cast<int>(n % 300)));
    if (n % 2 == 0) {
      w.u8(1);
      w.text(velto::bench::uuid_of(7, static_cast<int>(n % 50)));
    } else {
      w.u8(0);
    }
  });
}
BENCHMARK(BM_SetTicketCustomerSync)->Unit(benchmark::kMicrosecond);

}  // namespace
