// Till records that the till report and the parity check pass around, declared with the fields
// these use. Each belongs to an area that grows it to its full form:
// - LedgerCashMovement: a cash movement as the ledger holds it, listed by the local till report;
// - SpotViewLineView: the cash spot checks;
// - TillReportCashLine, TillReportPaymentLine, ReconciliationLineView, TillReportView: the till
//   report the UI receives (40 fields: who opened the till and how, its figures, payment and cash
//   lines, order number range, reconciliation, bills left open, spot views), built by the ledger
//   operations (core/ledger_ops/till_report_view.h).
// Money is a signed 64-bit count of minor units; times are RFC 3339 text as stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::till {

// One cash movement of a till as the local report lists it from the ledger. `amount` is signed:
// money put into the drawer is positive, a pay-out or a safe drop negative. The cloud service's
// form of the same line is api::CashMovementSummaryRow (api/models/tills.h), whose ids are UUIDs,
// times parsed and amounts 32-bit; the ledger keeps what its writers stored (a local key, a time
// that may not parse, a 64-bit amount), and the report must count every row it holds.
struct LedgerCashMovement {
  std::string id;  // the server id when known, else the local key
  std::string created_at;
  std::string note;  // empty when the movement has none
  std::string kind;  // "pay_in", "pay_out", "safe_drop", "correction" or any other stored word
  std::int64_t amount = 0;
  std::optional<std::string> corrects_id;
  std::optional<std::string> corrects_kind;  // the kind of the movement corrects_id names
  std::string moved_by_name;  // empty when the movement has none

  bool operator==(const LedgerCashMovement&) const = default;
};

// One recorded look at a till's cash (a cash spot check).
struct SpotViewLineView {
  std::string id;
  std::string viewed_by_name;
  std::optional<std::string> approved_by_name;
  std::string viewed_at;
  bool printed = false;
  bool pending = false;  // its command is still queued (pending, inflight or dead)

  bool operator==(const SpotViewLineView&) const = default;
};

// One cash movement as the till report shows it.
struct TillReportCashLine {
  std::int64_t amount = 0;
  std::string note;
  std::string moved_by_name;  // shown when the note is blank
  std::string created_at;

  bool operator==(const TillReportCashLine&) const = default;
};

// What one payment method took during the till.
struct TillReportPaymentLine {
  std::string method;  // the method code
  bool is_cash = false;
  std::int64_t count = 0;
  std::int64_t amount = 0;

  bool operator==(const TillReportPaymentLine&) const = default;
};

// The close reconciliation of one payment method, as the report and the close answer show it.
struct ReconciliationLineView {
  std::string method;  // the method code
  std::string label;   // the method's display label
  bool is_cash = false;
  std::int64_t system_total = 0;
  std::string status;
  std::optional<std::int64_t> declared_amount;
  std::optional<std::string> note;
  bool changed_after_close = false;

  bool operator==(const ReconciliationLineView&) const = default;
};

// The report of one till, built from the ledger or from the server's report; 39 fields in the
// bridge's order, and cash_sales, which the bridge carries in a TillDrawerReport only.
struct TillReportView {
  std::string teller_name;
  std::string opened_at;
  std::optional<std::string> closed_at;
  std::string generated_at;
  bool is_open = false;
  std::int64_t expected_cash = 0;
  std::int64_t opening_cash = 0;
  bool opening_cash_was_edited = false;
  std::optional<std::int64_t> opening_cash_original;
  std::optional<std::string> opening_cash_edit_reason;
  std::optional<std::int64_t> closing_cash_declared;
  std::int64_t total_payments = 0;
  std::int64_t net_payments = 0;
  std::int64_t voided = 0;
  std::int64_t refunds = 0;
  std::int64_t refunds_cash = 0;
  std::int64_t refunds_count = 0;
  std::int64_t cash_in_refunded_sales = 0;
  // The cash the till's sales took, read from the sales: their cash legs and cash tips (refunded
  // sales too, voided ones not), before any refund.
  std::int64_t cash_sales = 0;
  std::int64_t total_tax = 0;
  std::int64_t total_service_charge = 0;
  std::int64_t service_charge_waived_count = 0;
  std::int64_t service_charge_waived_amount = 0;
  std::int64_t cash_movements_net = 0;
  std::int64_t cash_in = 0;
  std::int64_t cash_out = 0;  // as a positive number
  std::vector<TillReportPaymentLine> payments;
  std::vector<TillReportCashLine> cash_movements;
  // The figures are the server's own, unchanged (the UI marks the drawer figure when clear).
  bool from_server = false;
  std::optional<std::string> device_code;
  std::optional<std::int64_t> order_number_first;
  std::optional<std::int64_t> order_number_last;
  std::vector<ReconciliationLineView> reconciliation;
  std::optional<std::int64_t> old_bills_count;
  std::optional<std::int64_t> open_bills_count;
  std::optional<std::int64_t> held_orders_left_open;
  std::optional<std::int64_t> held_orders_left_open_total_minor;
  bool opened_while_another_open = false;
  std::string verification;
  std::vector<SpotViewLineView> spot_views;

  bool operator==(const TillReportView&) const = default;
};

// A till's report with what the drawer's card and paper show beside the published record: the
// cash its sales took, read from their cash legs and cash tips (the report's own cash_sales).
struct TillDrawerReport {
  TillReportView report;
  std::int64_t cash_sales = 0;

  bool operator==(const TillDrawerReport&) const = default;
};

}  // namespace velto::till
