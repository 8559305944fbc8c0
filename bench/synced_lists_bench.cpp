// The synced lists through the bridge's entry points, on a signed-in core whose branch has 200
// stored delivery orders of 10 cart lines, 300 synced open tickets of 6 lines and 10,000 open
// outbox items (pending and dead, of a day's mix of command types): list_delivery_orders_synced and
// list_open_tickets_synced through core_dispatch_port to their posted replies, each beside its plain
// list (list_delivery_orders, list_open_tickets) the same way in the same run. The note's count
// reads the outbox once, grouped by command type, so it adds little to the list: at most 1.5x.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "base/sqlite/transaction.h"
#include "bench/ticket_rows.h"
#include "core/bridge/codec.h"
#include "core/bridge/handles.h"
#include "core/core.h"
#include "core/include/velto_core.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace {

using velto::Core;

constexpr const char* kBranch = "11111111-1111-4111-8111-111111111111";
constexpr int kOrders = 200;
constexpr int kOrderLines = 10;
constexpr int kTickets = 300;
constexpr int kOutbox = 10'000;
constexpr std::int32_t kListDeliveryOrders = 165, kListDeliveryOrdersSynced = 166, kListOpenTickets = 172,
                       kListOpenTicketsSynced = 173;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "setup failed: %s\n", what);
    std::abort();
  }
}

std::string order_row(int n) {
  std::string lines;
  for (int l = 0; l < kOrderLines; ++l) {
    if (l > 0) lines += ",";
    lines += R"({"item_name":"Chicken shawarma","quantity":2,"line_total":9000,"size_label":"Large",)"
             R"("addons":[{"addon_name":"Cheese","quantity":2},{"addon_name":"Garlic","quantity":1}],)"
             R"("optionals":[{"field_name":"No onions"}]})";
  }
  static const char* const kStatuses[] = {"received", "confirmed", "preparing", "ready", "out_for_delivery", "delivered"};
  return R"({"address_line":"12 Nile St","branch_id":")" + std::string(kBranch) +
         R"(","cart":{"lines":[)" + lines + R"(]},"channel":"outside","confirmed_at":"2024-05-01T10:00:00+03:00",)"
         R"("created_at":"2024-05-01T09:)" + std::to_string(10 + n % 50) +
         R"(:00+03:00","customer_name":"Salma","customer_phone":"+201000000000",)"
         R"("delivery_fee":2500,"delivery_ref":"D-)" + std::to_string(n) +
         R"(","extra_prep_minutes":5,"floor":"3","id":")" + velto::bench::uuid_of(3, n) +
         R"(","org_id":"e0e0e0e0-e0e0-4e0e-8e0e-e0e0e0e0e0e0","otp_verified":false,"payment_method":"cash",)"
         R"("place_name":"Tower B","status":")" + kStatuses[n % 6] +
         R"(","subtotal":90000,"total":92500,"unit_number":"12","updated_at":"2024-05-01T10:00:00+03:00"})";
}

struct Bench {
  std::shared_ptr<Core> core;
  std::uint64_t handle = 0;
};

Bench make_bench() {
  // A refused port on loopback: nothing is ever sent.
  auto c = velto::core_new(velto::VeltoConfig{"http://127.0.0.1:9", "prod", "", "en", "1.0.0"});
  must(c.has_value(), "core_new");
  Core& core = **c;
  velto::session::SessionState s;
  s.snapshot.user_id = velto::bench::uuid_of(4, 1);
  s.snapshot.branch_id = kBranch;
  core.session().set(std::move(s));
  static const char* const kOps[] = {"create_order", "cash_movement", "ticket_add_round", "void_ticket_line",
                                     "bump_kitchen", "refund_order", "record_staff_drink", "hold_table"};
  auto locked = core.store().store_lock();
  auto tx = velto::sqlite::Transaction::begin(locked.conn()).value();
  for (int n = 0; n < kOrders; ++n) {
    must(locked.conn()
             .execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('delivery', ?1, ?2, ?3, ?4)",
                      velto::bench::uuid_of(3, n), kBranch, static_cast<std::int64_t>(n + 1), order_row(n))
             .has_value(),
         "delivery row");
  }
  for (int t = 0; t < kTickets; ++t) {
    must(locked.conn()
             .execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('open_ticket', ?1, ?2, 1, ?3)",
                      velto::bench::uuid_of(1, t), kBranch, velto::bench::open_ticket_row(kBranch, t, 6))
             .has_value(),
         "ticket row");
  }
  // Commands no open ticket names (their tickets are not among the 300), so the lists stay as
  // they are and only the counts see them; one in ten is dead.
  for (int q = 0; q < kOutbox; ++q) {
    const std::string id = velto::bench::uuid_of(9, q);
    must(locked.conn()
             .execute("INSERT INTO outbox(id, op_type, idempotency_key, payload, status, attempts, next_attempt_at, "
                      "enqueued_at, event_at) VALUES(?1, ?2, ?1, '{}', ?3, 0, 0, '2024-07-15T09:00:00Z', "
                      "'2024-07-15T09:00:00Z')",
                      id, std::string(kOps[q % 8]), std::string(q % 10 == 0 ? "dead" : "pending"))
             .has_value(),
         "outbox item");
  }
  must(tx.commit().has_value(), "commit");
  return Bench{*c, velto::bridge::HandleTable::instance().add(*c)};
}

Bench& bench() {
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

// One port row, from the entry point to its posted reply: the handle, then `filter` when given.
void through_port(benchmark::State& state, std::int32_t number, const char* filter) {
  Bench& b = bench();
  core_set_reply_poster(&post, nullptr);
  for (auto _ : state) {
    core_bridge_retain(b.handle);
    velto::bridge::Writer w;
    w.fixed(b.handle);
    if (filter != nullptr) {
      w.u8(1);
      w.text(filter);
    }
    const velto::bridge::Bytes args = w.take();
    core_dispatch_port(number, 1, args.data(), static_cast<std::int32_t>(args.size()));
    std::unique_lock lock(mailbox.mutex);
    mailbox.arrived.wait(lock, [] { return mailbox.full; });
    mailbox.full = false;
    if (!mailbox.ok) state.SkipWithError("the call failed");
  }
}

constexpr const char* kQueueFilter = "received,confirmed,preparing,ready,out_for_delivery";

void BM_ListDeliveryOrdersSynced(benchmark::State& state) { through_port(state, kListDeliveryOrdersSynced, kQueueFilter); }
BENCHMARK(BM_ListDeliveryOrdersSynced)->Unit(benchmark::kMillisecond);

void BM_ListDeliveryOrders(benchmark::State& state) { through_port(state, kListDeliveryOrders, kQueueFilter); }
BENCHMARK(BM_ListDeliveryOrders)->Unit(benchmark::kMillisecond);

void BM_ListOpenTicketsSynced(benchmark::State& state) { through_port(state, kListOpenTicketsSynced, nullptr); }
BENCHMARK(BM_ListOpenTicketsSynced)->Unit(benchmark::kMillisecond);

void BM_ListOpenTickets(benchmark::State& state) { through_port(state, kListOpenTickets, nullptr); }
BENCHMARK(BM_ListOpenTickets)->Unit(benchmark::kMillisecond);

}  // namespace
