// The report of one till for the UI: the parity check's own steps, the comparison of the ledger's
// figures with the cloud service's and the correction of a cached server report
// (ledger_ops/till_parity_check.h runs the check over the ledger's reports).
//
// report_till_divergence compares the server's report of a complete till with the ledger's,
// figure by figure, and records every difference as a parity divergence.
//
// with_queued_cash answers with the server's cached report corrected by this terminal's commands
// of the till that the server has not taken yet. The queued commands that correct a cached report
// are the till's open outbox items of types "create_order", "cash_movement" and "refund_order"
// that are not in flight (an item in flight may already be in the server's figures): pending ones
// and dead ones, whose cash did move. Each adds its cash to expected_cash, a sale's to cash_sales
// too; each cash movement also adds a cash line (note, the signed-in teller's name, the command's
// time), and cash_in, cash_out and cash_movements_net are recomputed over all the cash lines, so
// that the lines and the figures always agree. Each refund adds its amount to refunds and one to
// refunds_count; a cash one also to refunds_cash, and takes it from expected_cash, so that the
// drawer's lines (its cash refunds among them) still add up to the expected cash. Cash is told by
// method_is_cash over the cached payment methods, the same test the ledger's own figures use. A
// payload that does not decode adds nothing. A report corrected so is not the server's own
// (from_server false: the screens mark its figures as not yet confirmed).
//
// Divergence lines (at most 20), label "till <id> server vs local":
//   "<label>: <name> server <server text> local <local text>"
//   "<label>: <name> only on the server"
//   "<label>: <name> only on this device"
// Each goes to the event log at level "warn" as "divergence [<kind>] <line>", and one
// background report "parity.divergence" (warning, "<kind>: <n> divergence(s)") follows; the
// background reporter lets that code through at most once every 300,000 ms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/menu/cached_payment_method.h"
#include "core/store/outbox.h"
#include "core/till/till_records.h"

namespace velto::obs {
class EventLogRing;
}  // namespace velto::obs

namespace velto::session {
class SessionSlot;
}  // namespace velto::session

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::till {

// A report as an ordered map from figure name to the figure's text.
using FigureMap = std::map<std::string, std::string>;

inline constexpr std::size_t kMaxDivergenceLines = 20;
inline constexpr std::string_view kParityKindMoney = "money";

// Server names in ascending order (changed or only on the server), then the local names the
// server lacks; the first 20 lines.
std::vector<std::string> diff_report_figures(std::string_view label, const FigureMap& server, const FigureMap& local);

// Records the lines (see the file comment); nothing for an empty list.
void report_parity_divergence(obs::EventLogRing& log, std::string_view kind, std::span<const std::string> lines);

// What the till's queued commands add to a cached server report.
struct PendingTillCash {
  std::int64_t cash = 0;        // saturated at the int64 limits; the cash refunds taken off
  std::int64_t sales_cash = 0;  // the part of it the queued sales took
  std::vector<TillReportCashLine> lines;
  std::int64_t refunds = 0;       // the queued refunds' amounts
  std::int64_t refunds_cash = 0;  // of them, what goes back in cash
  std::int64_t refunds_count = 0;

  bool operator==(const PendingTillCash&) const = default;
};

// From the open outbox items (any order; only those of `till_id`, not inflight, are read).
PendingTillCash pending_till_cash(std::span<const store::OutboxEntry> open_items, std::string_view till_id,
                                  std::span<const menu::CachedPaymentMethod> methods, std::string_view teller_name);

// Adds the pending cash to expected_cash (its sales' part to cash_sales) and the refunds to the
// refund figures, clears from_server, appends the lines and recomputes cash_in, cash_out and
// cash_movements_net over all cash lines (saturating sums).
void apply_pending_cash(TillReportView& view, const PendingTillCash& pending);

// The divergences of the server's report of a complete till from the ledger's (the figure maps of
// both), recorded as the file comment says.
void report_till_divergence(obs::EventLogRing& log, std::string_view till_id, const FigureMap& server,
                            const FigureMap& local);

// The cached server report of `till_id` with the till's queued commands applied; returned as it is
// when nothing is queued and the session is online. The teller named on queued cash lines, and
// whether the terminal is online, come from the session. A failed outbox read is returned.
Result<TillReportView> with_queued_cash(store::Store& store, const session::SessionSlot& session,
                                        std::string_view till_id, TillReportView cached);

}  // namespace velto::till
