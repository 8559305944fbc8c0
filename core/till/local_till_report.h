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
//
// Memory: the rows are read a slice of orders at a time and folded into the figures as they come
// (TillFiguresFold); what is kept is the sums, the lists the report shows, and the refunds of the
// till's orders, so a till of tens of thousands of sales costs about what one slice does.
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

// The report of `till_id`, none when the ledger has no row for the till, read on the caller's held
// connection. Only reads.
Result<std::optional<LedgerTillReport>> ledger_till_report(ledger::LedgerConn db, std::string_view till_id,
                                                           std::span<const menu::CachedPaymentMethod> methods);

// Reads the cached payment methods, then the report's rows a slice of orders to each hold of the
// store lock (between the holds, other callers of the store go first).
Result<std::optional<LedgerTillReport>> till_report_from_ledger(store::Store& store, std::string_view till_id);

// Whether the till's ledger row has `complete` set; false when there is no row or the read fails.
// Takes the store lock for its one statement.
bool till_is_complete(store::Store& store, std::string_view till_id);

// Whether outbox items of the till that change its figures (ledger::till_open_op_counts) still wait
// here for the service: pending, in flight or dead. False when the read fails. Takes the store
// lock for its one statement.
bool till_has_queued_commands(store::Store& store, std::string_view till_id);

}  // namespace velto::till
