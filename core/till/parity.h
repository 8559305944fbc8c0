// The report of one till for the UI, and the parity check of the ledger's figures against the
// cloud service's.
//
// check_till_parity takes the best source this terminal has. When the ledger holds every row of
// the till (till_is_complete), the report computed from the ledger; when the server's current
// report of the till is also at hand, the two are compared figure by figure and every difference
// is recorded as a parity divergence (the ledger's report is returned all the same, and nothing is
// written). Otherwise it asks once for the till's history (ensure_till_ledger) and answers with the
// server's cached report corrected by this terminal's commands of the till that the server has not
// taken yet; without a cached report, with the ledger's report; none when there is neither.
//
// The queued commands that correct a cached report are the till's open outbox items of types
// "create_order" and "cash_movement" that are not in flight (an item in flight may already be in
// the server's figures): pending ones and dead ones, whose cash did move. Each adds its cash to
// expected_cash; each cash movement also adds a cash line (note, the signed-in teller's name, the
// command's time), and cash_in, cash_out and cash_movements_net are recomputed over all the cash
// lines, so that the lines and the figures always agree. Cash is told by method_is_cash over the
// cached payment methods, the same test the ledger's own figures use. A payload that does not
// decode adds nothing.
//
// The full reports and their figure maps are built by the ledger operations (the report view of
// a ledger till report or of a server report, the report cache and its digest); they reach this
// check through TillReportSources (ledger_ops::till_report_sources fills them). An unset source
// gives nothing.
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
#include <functional>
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
  std::int64_t cash = 0;  // saturated at the int64 limits
  std::vector<TillReportCashLine> lines;

  bool operator==(const PendingTillCash&) const = default;
};

// From the open outbox items (any order; only those of `till_id`, not inflight, are read).
PendingTillCash pending_till_cash(std::span<const store::OutboxEntry> open_items, std::string_view till_id,
                                  std::span<const menu::CachedPaymentMethod> methods, std::string_view teller_name);

// Adds the pending cash to expected_cash, clears from_server, appends the lines and recomputes
// cash_in, cash_out and cash_movements_net over all cash lines (saturating sums).
void apply_pending_cash(TillReportView& view, const PendingTillCash& pending);

// The ledger operations' side of the check. Each may be left unset (it then gives nothing).
struct TillReportSources {
  // The report computed from the ledger rows of the till; none when the ledger has no such till.
  std::function<Result<std::optional<TillReportView>>(std::string_view till_id)> ledger_report;
  // The server's report when it is current for the till, as a view with the figures unchanged;
  // none when there is none (a failure only skips the comparison).
  std::function<Result<std::optional<TillReportView>>(std::string_view till_id)> current_server_report;
  // The server's report cached for the till, as a view with the figures unchanged and from_server
  // set; none when absent or unreadable.
  std::function<std::optional<TillReportView>(std::string_view till_id)> cached_server_report;
  // The figure map of a report.
  std::function<FigureMap(const TillReportView& report)> figure_map;
  // Asks the server once for the till's history when it can; the answer is not used here.
  std::function<void(std::string_view till_id)> ensure_till_ledger;
};

// The report of `till_id` (see the file comment); none when the till is not on this device.
// Failures of the ledger report and of the outbox read are returned unchanged.
// The teller named on queued cash lines, and whether the terminal is online, come from the session.
Result<std::optional<TillReportView>> check_till_parity(store::Store& store, obs::EventLogRing& log,
                                                        const session::SessionSlot& session, std::string_view till_id,
                                                        const TillReportSources& sources);

}  // namespace velto::till
