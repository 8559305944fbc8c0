// The close-till preview of the till current on this terminal, from the ledger, without the
// network: the expected cash, each payment method's expected total, the last-till warning, and
// whether the server's cached report confirms the figures.
//
// till_close_figures, in order:
// 1. the current till (till::current_till); none or not open: validation "till" "no open till";
// 2. ensure_till_ledger (till_fill.h; may start the till's history fill; not waited for);
// 3. the ledger till report, computed once for the preview; the till not in the ledger: validation
//    "till" "this till is not on this device yet";
// 4. other open tills: those the live LAN peers announce (other than this one; 0 while the LAN is
//    not running) plus the branch's other open tills in the ledger;
// 5. the open bills: the branch's synced "open_ticket" rows with status "open" (their "opened_at"
//    and integer "subtotal"), the seated tables of the floor (floor_layout_view with this
//    terminal's LAN device id, seated_table_count; a failure counts as 0) and the branch's
//    old-bill hours
//    (build_open_bills_notice); unreadable parts count as none;
// 6. server_report_current: the till is complete here, the cached report is current
//    (current_till_report) and nothing of the till is pending; an error reads as not current;
// 7. last_till_warning exactly when no other till is open and a bill is open or a table seated.
// Errors of the current till, the ledger report and the ledger count are passed on; nothing is
// written here.
//
// blind_close_preview: the same figures for someone who counts blind: `blind` set, the expected
// cash, every method's total and count and the warning's open-bill amount 0; the warning's two
// counts and everything else as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/tills.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/ledger_ops/till_fill.h"
#include "core/menu/payment_methods.h"
#include "core/till/current_till.h"
#include "core/session/session.h"
#include "core/till/local_till_report.h"
#include "core/till/open_bills_notice.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::ledger_ops {

struct CloseTillMethodView {
  std::string payment_method_id;  // the method code
  std::string label;
  bool is_cash = false;
  std::int64_t system_total = 0;
  std::int64_t order_count = 0;

  bool operator==(const CloseTillMethodView&) const = default;
};

struct LastTillWarningView {
  std::int64_t open_bills_count = 0;
  std::int64_t open_bills_amount = 0;
  std::int64_t seated_tables_count = 0;

  bool operator==(const LastTillWarningView&) const = default;
};

struct CloseTillPreviewView {
  till::TillView till;
  std::int64_t expected_cash = 0;
  std::vector<CloseTillMethodView> methods;
  std::optional<LastTillWarningView> last_till_warning;
  bool server_report_current = false;
  bool blind = false;  // the amounts were blanked: the user may not see them
  bool from_server = false;

  bool operator==(const CloseTillPreviewView&) const = default;
};

struct CloseMethodFigures {
  std::vector<CloseTillMethodView> methods;
  std::int64_t expected_cash = 0;
  bool nothing_pending = false;  // both pending counters of the ledger report are 0
};

// The figures of a ledger report already computed.
CloseMethodFigures close_method_figures_of(const till::LedgerTillReport& report, const menu::PaymentLabelResolver& label);
// From till_report_from_ledger; none when the ledger does not hold the till.
Result<std::optional<CloseMethodFigures>> close_method_figures(store::Store& store, std::string_view till_id,
                                                              const menu::PaymentLabelResolver& label);

// The branch's other open tills in the ledger. Failures: internal "db: " + the database's text.
Result<std::int64_t> count_other_open_tills(store::Store& store, std::string_view branch_id, std::string_view till_id);

// The open-bills notice of a till screen: `bills`, the bills the Bills list shows open (each with
// its opening time and what it comes to), the seated tables of the floor (a failure counts as 0)
// and the branch's old_bill_hours; bills are old before `now` - the hours, `now` being the clock
// with the server's skew, as the tickets' times are the service's. None without an open bill,
// whatever the tables. Never fails.
std::optional<till::OpenBillsNoticeView> open_bills_notice(store::Store& store, std::span<const till::OpenBill> bills,
                                                           std::string_view branch_id, std::string_view lan_device_id,
                                                           const DateTime& now_with_skew);

std::optional<api::OpenBillsNotice> open_bills_at_close(store::Store& store, std::span<const till::OpenBill> bills,
                                                        std::string_view branch_id, std::int64_t seated_tables,
                                                        const DateTime& now);

struct CloseFiguresContext {
  store::Store& store;
  TillHistoryAsk ask;
  menu::PaymentLabelResolver label;
  // This terminal's LAN device id (Core::lan_device_id), which the floor's held orders are told by.
  std::string lan_device_id;
  // The till ids that live LAN peers announce as open; unset while the LAN is not running (the
  // LAN's own implementation will answer here).
  std::function<std::vector<std::string>()> lan_open_tills;
  // The bills the Bills list shows open (the mirror with this terminal's and its peers' queued
  // settles, voids and new bills laid over), with what each comes to; unset: none.
  std::function<std::vector<till::OpenBill>()> open_bills;
};

Result<CloseTillPreviewView> till_close_figures(const CloseFiguresContext& context);

CloseTillPreviewView blind_close_preview(CloseTillPreviewView view);

}  // namespace velto::ledger_ops
