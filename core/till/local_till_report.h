// The local till report: what the ledger alone knows about one till, with no network: the till's
// record, its figures (till_figures.h) from its orders with their payments, refunds and cash
// movements, its cash movements in report order, its cash spot checks, and two counts that tell
// whether any of its business is still on its way to or from the cloud service. Callers take the
// ledger's picture of a till as settled when `complete` is true and both counts are 0.
//
// Reading rules: stored JSON that does not parse counts as null and every value taken from it
// falls to its default (0, empty text, absent, false); it is never a failure. A SQLite failure, or
// a column whose stored type does not fit, ends the report with internal "db: " + SQLite's text,
// and nothing of what was gathered is returned. A count too large for its 32-bit field is refused
// (internal), never wrapped.
//
// Refunds: every refund of an order counts with the split of all the order's refunds, under its
// server id and its local key together (refund_split.h); an order's refunded tax and service
// charge are the sums of those splits (0 for refunded and voided orders). A refund of this till for
// an order of another till takes its split from that order's refunds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"
#include "core/ledger/rows.h"
#include "core/menu/cached_payment_method.h"
#include "core/store/store.h"
#include "core/till/refund_split.h"
#include "core/till/till_figures.h"
#include "core/till/till_records.h"

namespace velto::till {

struct LedgerTillReport {
  json::Value till;       // the till's ledger record; null when its text is not JSON
  bool complete = false;  // every ledger row of the till is held here
  TillFigures figures;
  std::vector<LedgerCashMovement> cash_movements;  // in report order (resolve_cash_corrections)
  std::vector<SpotViewLineView> spot_views;
  std::uint32_t open_op_count = 0;      // the till's outbox items not yet accepted by the server
  std::uint32_t unconfirmed_count = 0;  // its rows accepted but not yet delivered by the feed

  bool operator==(const LedgerTillReport&) const = default;
};

// One payment leg as the ledger holds it.
struct TillPaymentRow {
  std::string okey;
  std::int64_t idx = 0;
  std::string method;
  std::int64_t amount = 0;
  std::optional<std::int64_t> is_cash;  // NULL: not recorded; then a leg is cash when its method is "cash"
};

// One refund issued in the till as the ledger holds it.
struct TillRefundRow {
  std::string rkey;
  std::int64_t amount = 0;
  std::string method;
  bool is_cash = false;
  std::string order_id;
};

// A cash movement of the till: its row (note and moved_by_name still empty) and its JSON.
struct TillCashRecord {
  TillCashRow row;
  std::string raw;
};

// A refund naming one of the till's orders, by its local key or its server id.
struct TillOrderRefund {
  OrderRefundRow row;
  std::string order_id;
};

// Everything the report of one till reads from the store, its JSON texts not yet read: the report
// is read in two steps, so that the store lock is held only while rows are copied out and every
// JSON text is read and every figure computed after it is released.
struct TillReportRows {
  json::Value till;  // the till's ledger record; null when its text is not JSON
  bool complete = false;
  std::vector<TillOrderRow> orders;             // create_pending still 0
  std::vector<std::string> open_creates;        // the orders whose create command is still open
  std::vector<TillPaymentRow> payments;
  std::vector<TillCashRecord> cash;
  std::vector<TillOrderRefund> order_refunds;        // whatever till they were issued in
  std::vector<TillRefundRow> till_refunds;           // issued in the till, by rkey
  std::map<std::string, OrderRefunds> other_orders;  // orders of other tills that those refunds name
  std::uint32_t open_op_count = 0;
  std::uint32_t unconfirmed_count = 0;
  std::vector<SpotViewLineView> spot_views;
};

// The rows of `till_id`'s report, none when the ledger has no row for the till. Only reads; runs
// on the caller's held connection.
Result<std::optional<TillReportRows>> read_till_report_rows(ledger::LedgerConn db, std::string_view till_id);

// The report of those rows. Pure.
LedgerTillReport till_report_from_rows(TillReportRows rows, std::span<const menu::CachedPaymentMethod> methods);

// The report of `till_id`, none when the ledger has no row for the till: read_till_report_rows,
// then till_report_from_rows, both on the caller's held connection.
Result<std::optional<LedgerTillReport>> ledger_till_report(ledger::LedgerConn db, std::string_view till_id,
                                                           std::span<const menu::CachedPaymentMethod> methods);

// Reads the cached payment methods, then the report's rows under the store lock; the report is
// made after the lock is released.
Result<std::optional<LedgerTillReport>> till_report_from_ledger(store::Store& store, std::string_view till_id);

// Whether the till's ledger row has `complete` set; false when there is no row or the read fails.
// Takes the store lock for its one statement.
bool till_is_complete(store::Store& store, std::string_view till_id);

}  // namespace velto::till
