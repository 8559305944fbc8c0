/*
 * Works out how much tax and service charge belongs to each refund of an order. read_order_refunds
 * copies the rows out of the ledger, refund_splits reads the order's figures from its JSON, and
 * split_order_refunds sorts the rows and passes them to collect_refund_rows. Only the first step
 * uses the connection; the others work on rows they own. The sort has to precede the split,
 * because a computed share depends on the amounts ahead of it.
 */
#include "core/till/refund_split.h"

#include <algorithm>
#include <optional>

#include "base/json/reader.h"
#include "base/time/stamp_key.h"

namespace velto::till {

std::vector<std::pair<std::string, RefundSplit>> split_order_refunds(std::int64_t total_amount, std::int64_t tax_amount,
                                                                     std::int64_t service_charge_amount,
                                                                     std::vector<OrderRefundRow> refunds) {
  // Sorting moves these small keys, not the rows. The pointers lead into the by-value `refunds`,
  // which must not be resized or reordered while they are in use.
  struct Keyed {
    StampKey issued;
    OrderRefundRow* row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(refunds.size());
  for (OrderRefundRow& r : refunds) keyed.push_back(Keyed{StampKey::of(r.issued_at), &r});
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (auto c = a.issued <=> b.issued; c != 0) return c < 0;
    return a.row->rkey < b.row->rkey;
  });

  std::vector<RefundShareInput> inputs;
  inputs.reserve(keyed.size());
  for (const Keyed& k : keyed) {
    RefundShareInput in;
    // The key may be moved out only now: the sort's tie-break reads it through the same pointer.
    in.rkey = std::move(k.row->rkey);
    in.amount = k.row->amount;
    static constexpr std::string_view kKeys[] = {"service_charge_amount", "tax_amount"};
    // A damaged text ends as a null value, so neither part is found and the refund gets computed
    // shares instead of failing the order.
    const json::Value raw = json::parse_members(k.row->raw, kKeys).value_or(json::Value());
    const auto tax = ledger::json_int(raw, "tax_amount");
    const auto sc = ledger::json_int(raw, "service_charge_amount");
    if (tax && sc) in.stated = RefundSplit{*tax, *sc};
    inputs.push_back(std::move(in));
  }
  return collect_refund_rows(total_amount, tax_amount, service_charge_amount, inputs);
}

Result<OrderRefunds> read_order_refunds(ledger::LedgerConn db, std::string_view order_id) {
  auto order = db.conn.query_optional<std::string, std::optional<std::string>, std::string>(
      "SELECT okey, server_id, raw FROM ledger_orders WHERE server_id=?1 OR okey=?1 LIMIT 1", order_id);
  if (!order) return fail(sqlite::to_velto_error(order.error()));

  // The order's two ids; the given id alone when the ledger has no such order.
  std::string first(order_id);
  std::string second(order_id);
  OrderRefunds out;
  if (*order) {
    auto& [okey, server_id, raw] = **order;
    first = okey;
    // Without a server id both parameters hold the local key, and the OR below still returns a
    // matching row once.
    second = server_id.value_or(okey);
    out.order_raw = std::move(raw);
  }

  auto rows = db.conn.query_all<std::string, std::int64_t, std::string, std::string>(
      "SELECT rkey, amount, issued_at, raw FROM ledger_refunds WHERE order_id=?1 OR order_id=?2", first, second);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  out.refunds.reserve(rows->size());
  for (auto& [rkey, amount, issued_at, raw] : *rows) {
    out.refunds.push_back(OrderRefundRow{std::move(rkey), amount, std::move(issued_at), std::move(raw)});
  }
  return out;
}

std::map<std::string, RefundSplit> refund_splits(OrderRefunds rows) {
  static constexpr std::string_view kOrderKeys[] = {"service_charge_amount", "tax_amount", "total_amount"};
  const json::Value order =
      rows.order_raw ? json::parse_members(*rows.order_raw, kOrderKeys).value_or(json::Value()) : json::Value();
  std::map<std::string, RefundSplit> out;
  auto splits = split_order_refunds(ledger::json_int(order, "total_amount").value_or(0),
                                    ledger::json_int(order, "tax_amount").value_or(0),
                                    ledger::json_int(order, "service_charge_amount").value_or(0),
                                    std::move(rows.refunds));
  // The map is ordered by refund key, so the order of issue is gone from here on; were a key to
  // repeat, its last split would stay.
  for (auto& [rkey, split] : splits) out.insert_or_assign(std::move(rkey), split);
  return out;
}

Result<std::map<std::string, RefundSplit>> order_refund_splits(ledger::LedgerConn db, std::string_view order_id) {
  auto rows = read_order_refunds(db, order_id);
  if (!rows) return fail(std::move(rows.error()));
  return refund_splits(std::move(*rows));
}

}  // namespace velto::till
