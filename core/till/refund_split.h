// The tax and service-charge share of each refund of one order, as the till report nets them out
// of the till's tax and service charge.
//
// An order's refunds may name it by its server id or, when they were taken before the server
// named the order, by its local key; both kinds are gathered into one list, ordered by the
// instant they were issued (the stored texts may carry different offsets; unreadable times first,
// then the refund key), before the shares are split with collect_refund_rows (till_figures.h).
// So the running sum, the rounding and the clamp to the order's total hold over all of them.
//
// The order's "total_amount", "tax_amount" and "service_charge_amount" and a refund's own
// "tax_amount" and "service_charge_amount" count only as JSON integers within int64; a refund
// states its parts only when both are given. Text that is not JSON counts as null.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "core/ledger/rows.h"
#include "core/till/till_figures.h"

namespace velto::till {

// One refund row of an order as the split reads it.
struct OrderRefundRow {
  std::string rkey;
  std::int64_t amount = 0;
  std::string issued_at;
  std::string raw;
};

// The splits of one order's refunds (all of them, in any order), given the order's total, tax
// and service charge (all 0 when the order is not in the ledger: only stated parts then count).
// Pure.
std::vector<std::pair<std::string, RefundSplit>> split_order_refunds(std::int64_t total_amount, std::int64_t tax_amount,
                                                                     std::int64_t service_charge_amount,
                                                                     std::vector<OrderRefundRow> refunds);

// One order and all its refunds as the ledger holds them, their JSON not yet read.
struct OrderRefunds {
  std::optional<std::string> order_raw;  // none when the ledger has no such order
  std::vector<OrderRefundRow> refunds;
};

// The rows of the order whose server id or local key is `order_id`, and its refunds: those naming
// either of its ids; when no order row has that id, those naming `order_id`. Runs on the caller's
// held connection and only reads; a SQLite failure is internal "db: " + its text.
Result<OrderRefunds> read_order_refunds(ledger::LedgerConn db, std::string_view order_id);

// The split of every refund of those rows by refund key, the order's figures read from its JSON.
// An order that no refund names gives an empty map. Pure.
std::map<std::string, RefundSplit> refund_splits(OrderRefunds rows);

// read_order_refunds, then refund_splits.
Result<std::map<std::string, RefundSplit>> order_refund_splits(ledger::LedgerConn db, std::string_view order_id);

}  // namespace velto::till
