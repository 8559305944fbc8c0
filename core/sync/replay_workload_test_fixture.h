// A day of queued till work for drain tests: per till an opening, then sales (each waiting for the
// opening), cash movements, refunds and voids (each waiting for its sale), and the close; the
// tills' items interleaved in the outbox as tills working side by side queue them. Shared by the
// drain's tests and its benchmark.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/store/outbox.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"

namespace velto::test {

// A UUID-shaped id: `kind` names what it is, `n` which one.
inline std::string workload_uuid(unsigned kind, std::uint64_t n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-0000-4000-8000-%012llx", kind, static_cast<unsigned long long>(n));
  return buf;
}

inline const std::string kWorkloadBranch = workload_uuid(0xb, 1);

struct WorkloadItem {
  std::int64_t seq = 0;
  std::string id;  // the command's
  std::string till;
  std::string op;
  std::string key;    // what the service applies it once by (a void's names the order's local id)
  std::string order;  // a sale's id; a refund's and a void's order
};

// Queues `per_till` items for each of `tills` tills in one transaction: the opening first, the
// close last, between them sales, cash movements, refunds and voids (a refund or void of an
// earlier sale of the till that no other refund or void names).
inline std::vector<WorkloadItem> queue_workload(store::Store& store, int tills, int per_till, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::vector<store::NewOutboxEntry>> per(tills);
  std::vector<std::vector<WorkloadItem>> items(tills);
  std::uint64_t n = 0;
  for (int t = 0; t < tills; ++t) {
    const std::string till = workload_uuid(0x7, t + 1);
    std::vector<std::size_t> sales;  // indexes of sales no refund or void named yet
    auto add = [&](WorkloadItem item, store::NewOutboxEntry e, std::optional<std::size_t> depends_on) {
      e.id = workload_uuid(0xc, ++n);
      e.op_type = item.op;
      e.idempotency_key = e.id;
      e.event_at = "2024-07-15T09:00:00+00:00";
      e.user_id = "U1";
      e.till_id = till;
      if (depends_on) e.depends_on_seq = static_cast<std::int64_t>(*depends_on);  // an index until queued
      item.till = till;
      item.id = e.id;
      per[t].push_back(std::move(e));
      items[t].push_back(std::move(item));
    };
    add({.op = "open_till", .key = till},
        {.payload = R"({"branch_id":")" + kWorkloadBranch + R"(","request":{"id":")" + till + R"(","opening_cash":0}})",
         .entity_type = "till", .entity_id = till},
        std::nullopt);
    for (int i = 1; i + 1 < per_till; ++i) {
      const auto roll = random() % 10;
      if (roll < 5 || sales.empty()) {
        const std::string order = workload_uuid(0x5, ++n);
        sales.push_back(items[t].size());
        add({.op = "create_order", .key = order, .order = order},
            {.payload = R"({"request":{"branch_id":")" + kWorkloadBranch + R"(","idempotency_key":")" + order +
                        R"(","items":[],"payment_method":"cash","till_id":")" + till + R"("}})",
             .entity_type = "order", .entity_id = order},
            0);
      } else if (roll < 7) {
        const std::string ref = workload_uuid(0xa, ++n);
        add({.op = "cash_movement", .key = ref},
            {.payload = R"({"till_id":")" + till + R"(","request":{"amount":500,"client_ref":")" + ref +
                        R"(","note":"float"}})"},
            0);
      } else {
        const std::size_t pick = random() % sales.size();
        const std::size_t sale = sales[pick];
        sales.erase(sales.begin() + static_cast<std::ptrdiff_t>(pick));
        const std::string order = items[t][sale].order;
        if (roll < 9) {
          const std::string ref = workload_uuid(0xf, ++n);
          add({.op = "refund_order", .key = ref, .order = order},
              {.payload = R"({"request":{"amount":100,"client_ref":")" + ref + R"(","method":"cash","order_id":")" +
                          order + R"(","reason":"goodwill","till_id":")" + till + R"("}})"},
              sale);
        } else {
          add({.op = "void_order", .key = "void_order:" + order, .order = order},
              {.payload = R"({"order_id":")" + order + R"(","request":{"reason":"mistake"}})", .entity_type = "order",
               .entity_id = order},
              sale);
        }
      }
    }
    add({.op = "close_till", .key = "close_till:" + till},
        {.payload = R"({"till_id":")" + till + R"(","request":{"closing_cash_declared":0}})"}, std::nullopt);
  }

  std::vector<WorkloadItem> out;
  auto queued = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    std::vector<std::vector<std::int64_t>> seqs(tills);
    for (int i = 0; i < per_till; ++i) {
      for (int t = 0; t < tills; ++t) {
        store::NewOutboxEntry e = per[t][i];
        if (e.depends_on_seq) e.depends_on_seq = seqs[t][static_cast<std::size_t>(*e.depends_on_seq)];
        auto seq = store::outbox_insert(locked, e);
        if (!seq) return fail(std::move(seq.error()));
        seqs[t].push_back(*seq);
        items[t][i].seq = *seq;
        out.push_back(items[t][i]);
      }
    }
    return {};
  });
  if (!queued) {
    std::fprintf(stderr, "queue_workload: %s\n", queued.error().display().c_str());
    std::abort();
  }
  return out;
}

}  // namespace velto::test
