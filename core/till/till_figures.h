// Till figures: every money figure of one till's report, computed from the till's rows as the
// local till report (local_till_report.h) gathers them from the ledger, and the preparation of
// those rows: order summaries, cash movements with the kind each correction corrects, and the
// tax and service-charge split of one order's refunds. The same figures the cloud service gives
// in its till report, so that a teller sees them while the service is out of reach.
//
// Everything here is pure: no store, no clock, no session, and nothing fails.
//
// The rules the figures share:
// - A counted order has a status that is neither "refunded" nor "voided" (exact text).
// - The cash taken by an order is the sum of its tenders whose is_cash is set, plus its cash tip.
//   The tip is cash when tip_is_cash says so; when that is absent, when the tip's method
//   (tip_payment_method, else payment_method) is exactly "cash".
// - A correction whose corrects_kind is known counts with that kind (its effective kind).
//
// expected_cash is what the drawer should hold as the till report and the close show it: for a
// till whose record carries the closing system cash, that figure plus the cash of the sales still
// queued for the server; otherwise computed_expected_cash, the drawer computed from the rows
// (opening cash + cash taken by every order not voided + all movements - cash refunds). The cash
// line of method_lines carries expected_cash. cash_sales is the cash the orders took, read from
// them alone (the cash taken by every order not voided), so that the opening cash, cash_sales,
// the movements and the cash refunds add up to computed_expected_cash.
//
// Overflow: every sum is accumulated in 128 bits and saturated to the int64 range when it is
// stored, so a figure never wraps; only rows worth more than 9.2e18 minor units could reach the
// limits. Counts are 64-bit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/wide_int.h"
#include "core/menu/cached_payment_method.h"
#include "core/till/till_records.h"

namespace velto::till {

// One payment of an order, in its stored order.
struct OrderTender {
  std::string method;
  std::int64_t amount = 0;
  bool is_cash = false;

  bool operator==(const OrderTender&) const = default;
};

// One order of the till as the figures read it.
struct TillOrderFigures {
  std::string okey;
  std::string status;
  std::string payment_method;
  std::vector<OrderTender> tenders;
  std::optional<std::string> tip_payment_method;
  std::int64_t total_amount = 0;
  std::int64_t tip_amount = 0;
  std::int64_t tax_amount = 0;
  std::int64_t service_charge_amount = 0;
  std::int64_t service_charge_waived_amount = 0;
  std::int64_t refunded_tax = 0;
  std::int64_t refunded_service_charge = 0;
  bool service_charge_waived = false;
  bool pending_create = false;  // its create command waits in the outbox, unseen by the server
  std::optional<bool> tip_is_cash;
  std::optional<std::string> server_id;  // kept to find the refunds that name the order by it

  bool operator==(const TillOrderFigures&) const = default;
};

// One refund issued in the till.
struct TillRefundFigures {
  std::string method;
  std::int64_t amount = 0;
  std::int64_t tax = 0;
  std::int64_t service_charge = 0;
  bool is_cash = false;

  bool operator==(const TillRefundFigures&) const = default;
};

struct PaymentSummaryEntry {
  std::string method;
  std::int64_t total = 0;
  std::uint64_t order_count = 0;  // distinct orders
  bool is_cash = false;

  bool operator==(const PaymentSummaryEntry&) const = default;
};

// One line of the close-till figures: a method's system total.
struct TillMethodLine {
  std::string method;
  std::optional<std::string> payment_method_id;
  std::int64_t system_total = 0;
  std::uint64_t order_count = 0;
  bool is_cash = false;

  bool operator==(const TillMethodLine&) const = default;
};

struct TillFigures {
  std::vector<PaymentSummaryEntry> payment_summary;  // ascending byte order of method
  std::vector<TillMethodLine> method_lines;          // the cash line first, then byte order

  std::int64_t computed_expected_cash = 0;
  std::int64_t expected_cash = 0;
  std::int64_t total_payments = 0;
  std::int64_t net_payments = 0;
  std::int64_t voided_amount = 0;
  std::int64_t total_tips = 0;
  std::int64_t cash_tips = 0;
  std::int64_t non_cash_tips = 0;
  std::int64_t cash_movements_in = 0;
  std::int64_t cash_movements_out = 0;  // positive for money taken out
  std::int64_t safe_drops = 0;          // positive for money taken out
  std::int64_t cash_adjustments = 0;
  std::int64_t cash_movements_net = 0;
  std::uint64_t refunds_issued_count = 0;
  std::int64_t refunds_issued_amount = 0;
  std::int64_t refunds_issued_cash = 0;
  std::int64_t refunds_issued_tax = 0;
  std::int64_t refunds_issued_service_charge = 0;
  std::int64_t cash_in_refunded_sales = 0;
  std::int64_t cash_sales = 0;  // the cash every order not voided took, refunded ones too
  std::int64_t total_tax = 0;
  std::int64_t total_service_charge = 0;
  std::int64_t service_charge_waived_count = 0;
  std::int64_t service_charge_waived_amount = 0;

  bool operator==(const TillFigures&) const = default;
};

// The figures of a till (see the file comment), through TillFiguresFold: the orders' keys are
// distinct. `closing_cash_system` is the figure a closed till's record carries. Payment method entries are read for the cash line's name and id and for
// the ids of the other lines.
TillFigures till_report_figures(std::int64_t opening_cash, std::optional<std::int64_t> closing_cash_system,
                                std::span<const TillOrderFigures> orders,
                                std::span<const LedgerCashMovement> movements,
                                std::span<const TillRefundFigures> refunds,
                                std::span<const menu::CachedPaymentMethod> methods);

// till_report_figures a row at a time, for a till read in slices: only the sums and one group
// per payment method are kept, never the rows, so its memory does not grow with the till. The
// orders' keys must be distinct, as the ledger's are: an order counts once in each method it used,
// which is the count of the method's distinct orders. The rows may come in any order, and an
// order's refunded shares with it or later (take_refunded_shares); finish gives what
// till_report_figures gives for the same rows.
class TillFiguresFold {
 public:
  void add_order(const TillOrderFigures& o);
  // Nets the refunded tax and service charge of a counted order already added without them.
  void take_refunded_shares(std::int64_t tax, std::int64_t service_charge);
  void add_movement(const LedgerCashMovement& m);
  void add_refund(const TillRefundFigures& r);
  TillFigures finish(std::int64_t opening_cash, std::optional<std::int64_t> closing_cash_system,
                     std::span<const menu::CachedPaymentMethod> methods) const;

 private:
  struct Group {
    i128 total = 0;
    bool is_cash = false;
    std::uint64_t orders = 0;
  };
  void add_to_line(const std::string& method, bool is_cash, i128 amount, bool counts_order);

  std::map<std::string, Group, std::less<>> summary_;  // counted orders' tenders, by method
  std::map<std::string, Group, std::less<>> lines_;    // the close lines' groups (method lines)
  i128 drawer_ = 0;  // the orders' cash, movements and cash refunds (no opening cash)
  i128 cash_sales_ = 0;  // the orders' cash alone
  i128 queued_cash_ = 0, voided_ = 0, tips_ = 0, cash_tips_ = 0, refunded_sales_cash_ = 0, tax_ = 0,
       service_charge_ = 0, waived_amount_ = 0, total_payments_ = 0;
  std::int64_t waived_count_ = 0;
  i128 in_ = 0, out_ = 0, drops_ = 0, adjustments_ = 0, net_ = 0;
  i128 refund_amount_ = 0, refund_cash_ = 0, refund_tax_ = 0, refund_sc_ = 0;
  std::uint64_t refund_count_ = 0;
};

// The cash tender method the cash line is named after when the till has no cash sale: among the
// methods flagged cash, a name of exactly "cash" first, then active before inactive, then the
// earliest created_at (absent or unreadable last), then list order. None without a cash method.
const menu::CachedPaymentMethod* pick_cash_method(std::span<const menu::CachedPaymentMethod> methods);

// ---- order summaries ----------------------------------------------------------------------

// One row of the till's order query.
struct TillOrderRow {
  std::string okey;
  std::string status;
  std::string payment_method;
  std::int64_t total_amount = 0;
  std::int64_t tip_amount = 0;
  std::optional<std::string> tip_payment_method;
  std::optional<std::int64_t> tip_is_cash;  // NULL: not recorded
  std::int64_t srv_seq = 0;
  std::int64_t acked = 0;
  std::int64_t create_pending = 0;  // a create_order command for it is pending, inflight or dead
  std::optional<std::string> server_id;
  std::string raw;  // the order's ledger JSON
};

// The tenders of the till's orders by order key.
using TillPayments = std::unordered_map<std::string, std::vector<OrderTender>>;

// One summary per row, in row order. "tax_amount", "service_charge_amount" and
// "service_charge_waived_amount" come from the order JSON (a JSON integer within int64, else 0;
// text that is not JSON counts as null); waived when "service_charge_waived_by" is a non-empty
// string; pending_create when not acked, srv_seq 0 and its create command is open. Each row takes
// its key's tenders out of `payments` (a repeated key gets none). Refunded shares start at 0.
std::vector<TillOrderFigures> summarize_till_orders(std::vector<TillOrderRow> rows, TillPayments& payments);

// The summary of one row with its tenders, as summarize_till_orders makes it.
TillOrderFigures summarize_till_order(TillOrderRow row, std::vector<OrderTender> tenders);

// ---- cash movements -----------------------------------------------------------------------

// One row of the till's cash movements as the ledger holds it.
struct TillCashRow {
  std::string ckey;
  std::optional<std::string> server_id;
  std::string kind;
  std::string note;
  std::string moved_by_name;
  std::string created_at;
  std::optional<std::string> corrects_id;
  std::int64_t amount = 0;
};

// The report's movements: id = server id when known, else ckey; corrects_kind = the kind of the
// till's movement whose ckey or server id is corrects_id (a later row wins when a key repeats).
// Ordered stably by created_at as an instant (unreadable times first), then by id bytes.
std::vector<LedgerCashMovement> resolve_cash_corrections(std::span<const TillCashRow> rows);

// ---- refund splits ------------------------------------------------------------------------

struct RefundSplit {
  std::int64_t tax = 0;
  std::int64_t service_charge = 0;

  bool operator==(const RefundSplit&) const = default;
};

// One refund of an order, in issue order.
struct RefundShareInput {
  std::string rkey;
  std::int64_t amount = 0;
  std::optional<RefundSplit> stated;  // the refund record names both parts itself
};

// The split of each of one order's refunds, in the order given: stated parts are kept, the
// others take pro_rata_minor (rules/money.h) of the order's total, tax and service charge on the
// running sum of every earlier refund's amount (stated or not). The running sum saturates at the
// int64 limits, where the pro-rata clamp to the order total makes it exact anyway.
std::vector<std::pair<std::string, RefundSplit>> collect_refund_rows(std::int64_t total_amount,
                                                                     std::int64_t tax_amount,
                                                                     std::int64_t service_charge_amount,
                                                                     std::span<const RefundShareInput> refunds);

// ---- shared reading rules ------------------------------------------------------------------

// A count narrowed to the unsigned 32-bit fields of the till report, or none when it does not
// fit; callers refuse such a count instead of wrapping it.
std::optional<std::uint32_t> narrow_count_u32(std::int64_t count);

}  // namespace velto::till
