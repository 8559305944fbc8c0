// Test support for the sales metrics: ledger rows written straight into a store's tables (an
// order with its payment legs, a refund, a till, the branch stream's window), so that a test or
// benchmark states exactly the rows the metrics read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/time/datetime.h"
#include "core/store/store.h"

namespace velto::metrics::test {

// A stamp the test knows is RFC 3339.
inline DateTime at(std::string_view stamp) { return DateTime::parse_rfc3339(stamp).value(); }

struct OrderRow {
  std::string okey;
  std::optional<std::string> server_id;
  std::string branch_id = "B1";
  std::string status = "completed";
  std::int64_t total = 0;
  std::string created_at;
  std::string raw = "{}";
  std::vector<std::pair<std::string, std::int64_t>> legs;  // (method, amount) in leg order
};

struct RefundRow {
  std::string rkey;
  std::string order_id;
  std::string till_id = "T1";
  std::int64_t amount = 0;
  std::string issued_at;
  std::string raw = "{}";
};

inline Result<void> put_order(sqlite::Connection& conn, const OrderRow& o) {
  auto r = conn.execute(
      "INSERT INTO ledger_orders(okey, server_id, branch_id, till_id, status, payment_method, total_amount, "
      "created_at, raw, origin, local_updated_at) VALUES(?1, ?2, ?3, 'T1', ?4, 'cash', ?5, ?6, ?7, 'local', 0)",
      o.okey, o.server_id, o.branch_id, o.status, o.total, o.created_at, o.raw);
  if (!r) return fail(sqlite::to_velto_error(r.error()));
  for (std::size_t i = 0; i < o.legs.size(); ++i) {
    auto leg = conn.execute("INSERT INTO ledger_payments(okey, idx, method, amount) VALUES(?1, ?2, ?3, ?4)", o.okey,
                            static_cast<std::int64_t>(i), o.legs[i].first, o.legs[i].second);
    if (!leg) return fail(sqlite::to_velto_error(leg.error()));
  }
  return {};
}

inline Result<void> put_refund(sqlite::Connection& conn, const RefundRow& r) {
  auto done = conn.execute(
      "INSERT INTO ledger_refunds(rkey, order_id, till_id, amount, method, is_cash, issued_at, raw, origin, "
      "local_updated_at) VALUES(?1, ?2, ?3, ?4, 'cash', 1, ?5, ?6, 'local', 0)",
      r.rkey, r.order_id, r.till_id, r.amount, r.issued_at, r.raw);
  if (!done) return fail(sqlite::to_velto_error(done.error()));
  return {};
}

inline Result<void> put_till(sqlite::Connection& conn, std::string_view id, std::string_view branch_id) {
  auto done = conn.execute(
      "INSERT INTO ledger_tills(id, branch_id, teller_id, status, opened_at, raw, origin, local_updated_at) "
      "VALUES(?1, ?2, 'U1', 'open', '2024-01-01T00:00:00Z', '{}', 'local', 0)",
      id, branch_id);
  if (!done) return fail(sqlite::to_velto_error(done.error()));
  return {};
}

// The branch stream's window_from (none writes NULL).
inline Result<void> put_stream_window(sqlite::Connection& conn, std::string_view branch_id,
                                      std::optional<std::string> window_from) {
  auto done = conn.execute(
      "INSERT INTO sync_streams(stream, scope_key, window_from) VALUES(?1, ?2, ?3) "
      "ON CONFLICT(stream) DO UPDATE SET window_from = excluded.window_from",
      "branch:" + std::string(branch_id), branch_id, window_from);
  if (!done) return fail(sqlite::to_velto_error(done.error()));
  return {};
}

}  // namespace velto::metrics::test
