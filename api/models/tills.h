// The tills group of the cloud API: the till (`Till`) with its status and verification words, the
// short till of the sign-in and pre-fill replies (`TillBrief`), a page of tills, the close answer
// with its last-till warning, the open-bills notice, and the till report (`TillReportResponse`)
// with its lines: payment summary rows, cash movements, reconciliation lines, spot views and the
// order-number range.
//
// Every record reads from an object by key or from an array of its values in declaration order,
// through its field table: json::from_json<R>(text) for a reply body or a kept copy (whitespace
// only after the value; errors carry line and column), json::from_value<R>(value) for a parsed
// value (the same records and errors, without position). Lists (std::vector<R>) and optional
// records (std::optional<R>: null is none) read the same way. Unknown keys are skipped; a key
// given twice fails before its value is read; the first missing required key in declaration
// order is named. Member types state presence:
// - a plain member is required: null is a wrong type;
// - json::Maybe keeps absent, null and a value apart; in an array form that ends early it is
//   absent; written, absent is left out and null written as null;
// - std::optional is empty for an absent key or null, and written only when set.
// Integers take JSON integers within their width only (no fraction or exponent); UUIDs take any
// standard text form and are written lower-case hyphenated; date-times keep their offset and are
// written in it, "Z" for a zero offset. json::to_json(r) writes compact text in declaration order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"

namespace velto::api {

// A till's state. The ledger compares a till's status text with the same words.
enum class TillStatus : std::uint8_t { open, closed, force_closed };

// How a till's opening was verified: with the cloud service, against the tills the terminals of
// the local network announce, not at all (opened offline), or not recorded (an older till).
enum class TillVerification : std::uint8_t { server, lan, unverified, legacy };

}  // namespace velto::api

template <>
struct velto::json::EnumWords<velto::api::TillStatus> {
  static constexpr std::array<std::string_view, 3> words{"open", "closed", "force_closed"};
};
template <>
struct velto::json::EnumWords<velto::api::TillVerification> {
  static constexpr std::array<std::string_view, 4> words{"server", "lan", "unverified", "legacy"};
};

namespace velto::api {

// ---- till ----
//
// Till: one teller's cash-drawer shift as the cloud service holds it: the reply of a forced close,
// the `till` of a till report and of a close answer, the `data` of a page of tills.
//
// 34 fields in key byte order (the array form's positions and the written order). Eleven are
// required; the other 23 keep absent, null and a value apart and are written back as read, so
// a till with only its required keys writes exactly those eleven. Money fields are 32-bit minor
// units; `disagreement_count` is the one 64-bit integer. An array form that stops early names the
// first required position it lacks ("invalid length 10, expected struct Till with 34 elements").
struct Till {
  Uuid branch_id;
  json::Maybe<std::string> branch_name;
  json::Maybe<std::int32_t> cash_discrepancy;
  json::Maybe<DateTime> closed_at;
  json::Maybe<Uuid> closed_by;
  json::Maybe<std::int32_t> closing_cash_declared;
  json::Maybe<std::int32_t> closing_cash_system;
  json::Maybe<std::string> device_code;
  json::Maybe<Uuid> device_id;
  json::Maybe<std::string> device_label;
  std::int64_t disagreement_count = 0;
  json::Maybe<DateTime> flagged_at;
  json::Maybe<std::string> force_close_reason;
  json::Maybe<DateTime> force_closed_at;
  json::Maybe<Uuid> force_closed_by;
  json::Maybe<std::int32_t> held_orders_left_open;
  json::Maybe<std::int32_t> held_orders_left_open_total;
  Uuid id;
  json::Maybe<std::string> notes;
  json::Maybe<std::int32_t> old_bills_at_close;
  json::Maybe<std::int32_t> open_bills_at_close;
  DateTime opened_at;
  bool opened_while_another_open = false;
  std::int32_t opening_cash = 0;
  json::Maybe<std::string> opening_cash_edit_reason;
  json::Maybe<std::int32_t> opening_cash_original;
  bool opening_cash_was_edited = false;
  json::Maybe<Uuid> other_till_id;
  json::Maybe<std::string> reconciliation_status;  // free text; "clean" marks a reviewed close
  TillStatus status = TillStatus::open;
  Uuid teller_id;
  std::string teller_name;
  json::Maybe<std::string> timezone;
  TillVerification verification = TillVerification::server;

  static constexpr std::string_view json_name = "Till";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Till;
    return std::make_tuple(
        VELTO_FIELD(branch_id), VELTO_FIELD(branch_name), VELTO_FIELD(cash_discrepancy), VELTO_FIELD(closed_at),
        VELTO_FIELD(closed_by), VELTO_FIELD(closing_cash_declared), VELTO_FIELD(closing_cash_system),
        VELTO_FIELD(device_code), VELTO_FIELD(device_id), VELTO_FIELD(device_label), VELTO_FIELD(disagreement_count),
        VELTO_FIELD(flagged_at), VELTO_FIELD(force_close_reason), VELTO_FIELD(force_closed_at),
        VELTO_FIELD(force_closed_by), VELTO_FIELD(held_orders_left_open), VELTO_FIELD(held_orders_left_open_total),
        VELTO_FIELD(id), VELTO_FIELD(notes), VELTO_FIELD(old_bills_at_close), VELTO_FIELD(open_bills_at_close),
        VELTO_FIELD(opened_at), VELTO_FIELD(opened_while_another_open), VELTO_FIELD(opening_cash),
        VELTO_FIELD(opening_cash_edit_reason), VELTO_FIELD(opening_cash_original), VELTO_FIELD(opening_cash_was_edited),
        VELTO_FIELD(other_till_id), VELTO_FIELD(reconciliation_status), VELTO_FIELD(status), VELTO_FIELD(teller_id),
        VELTO_FIELD(teller_name), VELTO_FIELD(timezone), VELTO_FIELD(verification));
  }
  bool operator==(const Till&) const = default;
};

// PaginatedTills: one page of a branch's tills; all five keys required.
struct PaginatedTills {
  std::vector<Till> data;
  std::int64_t page = 0;
  std::int64_t per_page = 0;
  std::int64_t total = 0;
  std::int64_t total_pages = 0;

  static constexpr std::string_view json_name = "PaginatedTills";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PaginatedTills;
    return std::make_tuple(VELTO_FIELD(data), VELTO_FIELD(page), VELTO_FIELD(per_page), VELTO_FIELD(total),
                           VELTO_FIELD(total_pages));
  }
  bool operator==(const PaginatedTills&) const = default;
};

// ---- the ledger's till ----
//
// TillRecord: a till as the ledger keeps it, the JSON object in the `raw` of its `ledger_tills`
// row (tills opened here, fetched or announced, or carried over from older stores). 27 fields in
// declaration order. Only `id` is required; a missing key of a plain member reads as its default
// (empty text, 0, false, "open" for `status`), an optional member is empty for an absent key or
// null. Written, every key is there (an empty optional as null); write it with KeyOrder::byte for
// the ledger's text, which lists the keys in byte order. A row's object may hold more keys (the
// service's till as the feed sent it, a local close's held-order counts): readers skip them, so a
// record read and written again loses them. `status` and `verification` hold the words of
// TillStatus and TillVerification as text; `verification` is empty on tills recorded before it.
struct TillRecord {
  std::string id;
  std::string branch_id;
  std::optional<std::string> branch_name;
  std::string teller_id;
  std::string teller_name;
  std::string status = "open";
  std::int64_t opening_cash = 0;
  std::optional<std::int64_t> opening_cash_original;
  bool opening_cash_was_edited = false;
  std::optional<std::string> opening_cash_edit_reason;
  std::optional<std::int64_t> closing_cash_declared;
  std::optional<std::int64_t> closing_cash_system;
  std::optional<std::int64_t> cash_discrepancy;
  std::string opened_at;
  std::optional<std::string> closed_at;
  std::optional<std::string> force_closed_at;
  std::optional<std::string> timezone;
  std::optional<std::string> device_id;
  std::optional<std::string> device_code;
  std::optional<std::string> device_label;
  std::optional<std::string> verification;
  bool opened_while_another_open = false;
  std::optional<std::string> other_till_id;
  std::optional<std::string> reconciliation_status;
  std::int64_t disagreement_count = 0;
  std::optional<std::int64_t> open_bills_at_close;
  std::optional<std::int64_t> old_bills_at_close;

  static constexpr std::string_view json_name = "TillRecord";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Emit;
    using json::Presence;
    using R = TillRecord;
    return std::make_tuple(
        VELTO_FIELD(id), VELTO_FIELD(branch_id, Presence::defaulted),
        VELTO_FIELD(branch_name).emit(Emit::null_when_none), VELTO_FIELD(teller_id, Presence::defaulted),
        VELTO_FIELD(teller_name, Presence::defaulted), VELTO_FIELD(status, Presence::defaulted),
        VELTO_FIELD(opening_cash, Presence::defaulted), VELTO_FIELD(opening_cash_original).emit(Emit::null_when_none),
        VELTO_FIELD(opening_cash_was_edited, Presence::defaulted),
        VELTO_FIELD(opening_cash_edit_reason).emit(Emit::null_when_none),
        VELTO_FIELD(closing_cash_declared).emit(Emit::null_when_none),
        VELTO_FIELD(closing_cash_system).emit(Emit::null_when_none),
        VELTO_FIELD(cash_discrepancy).emit(Emit::null_when_none), VELTO_FIELD(opened_at, Presence::defaulted),
        VELTO_FIELD(closed_at).emit(Emit::null_when_none), VELTO_FIELD(force_closed_at).emit(Emit::null_when_none),
        VELTO_FIELD(timezone).emit(Emit::null_when_none), VELTO_FIELD(device_id).emit(Emit::null_when_none),
        VELTO_FIELD(device_code).emit(Emit::null_when_none), VELTO_FIELD(device_label).emit(Emit::null_when_none),
        VELTO_FIELD(verification).emit(Emit::null_when_none),
        VELTO_FIELD(opened_while_another_open, Presence::defaulted),
        VELTO_FIELD(other_till_id).emit(Emit::null_when_none),
        VELTO_FIELD(reconciliation_status).emit(Emit::null_when_none),
        VELTO_FIELD(disagreement_count, Presence::defaulted),
        VELTO_FIELD(open_bills_at_close).emit(Emit::null_when_none),
        VELTO_FIELD(old_bills_at_close).emit(Emit::null_when_none));
  }
  bool operator==(const TillRecord&) const = default;
};

// ---- till brief ----
//
// TillBrief: the short till of the sign-in reply (`open_till`, std::optional: null is none) and
// of the till pre-fill (`open_elsewhere`, a list; `open_at_branch`, an optional list). Eleven
// fields in key order; the three device fields keep absent and null apart, the rest are
// required, so an array of one to four values names position 4 (`id`).
struct TillBrief {
  Uuid branch_id;
  json::Maybe<std::string> device_code;
  json::Maybe<Uuid> device_id;
  json::Maybe<std::string> device_label;
  Uuid id;
  DateTime opened_at;
  bool opened_while_another_open = false;
  TillStatus status = TillStatus::open;
  Uuid teller_id;
  std::string teller_name;
  TillVerification verification = TillVerification::server;

  static constexpr std::string_view json_name = "TillBrief";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TillBrief;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(device_code), VELTO_FIELD(device_id),
                           VELTO_FIELD(device_label), VELTO_FIELD(id), VELTO_FIELD(opened_at),
                           VELTO_FIELD(opened_while_another_open), VELTO_FIELD(status), VELTO_FIELD(teller_id),
                           VELTO_FIELD(teller_name), VELTO_FIELD(verification));
  }
  bool operator==(const TillBrief&) const = default;
};

// LoginOpenTill: what an online sign-in's answer said of the teller's open till, kept at
// "till:login_open:" + user id. `at` (the sign-in's time, written in UTC) is required; `till` is
// the answer's TillBrief, none when the answer named none: written as null, read as none when
// null or absent.
struct LoginOpenTill {
  DateTime at;
  std::optional<TillBrief> till;

  static constexpr std::string_view json_name = "LoginOpenTill";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LoginOpenTill;
    return std::make_tuple(VELTO_FIELD(at), VELTO_FIELD(till).emit(json::Emit::null_when_none));
  }
  bool operator==(const LoginOpenTill&) const = default;
};

// ---- till report lines ----

// PaymentSummaryRow: what one payment method took during a till; all four keys required, the
// figures 64-bit.
struct PaymentSummaryRow {
  bool is_cash = false;
  std::int64_t order_count = 0;
  std::string payment_method;
  std::int64_t total = 0;

  static constexpr std::string_view json_name = "PaymentSummaryRow";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PaymentSummaryRow;
    return std::make_tuple(VELTO_FIELD(is_cash), VELTO_FIELD(order_count), VELTO_FIELD(payment_method),
                           VELTO_FIELD(total));
  }
  bool operator==(const PaymentSummaryRow&) const = default;
};

// CashMovementSummaryRow: one cash movement of a till as the cloud service reports it. `amount`
// is signed 32-bit minor units (negative for money out); `kind` and `corrects_kind` are free text
// (the system's own kinds are "pay_in", "pay_out", "safe_drop" and "correction"); `corrects_id`
// names the movement a correction reverses. An array of one value names position 3
// (`created_at`), the two before it keeping absent.
struct CashMovementSummaryRow {
  std::int32_t amount = 0;
  json::Maybe<Uuid> corrects_id;
  json::Maybe<std::string> corrects_kind;
  DateTime created_at;
  Uuid id;
  std::string kind;
  std::string moved_by_name;
  std::string note;

  static constexpr std::string_view json_name = "CashMovementSummaryRow";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CashMovementSummaryRow;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(corrects_id), VELTO_FIELD(corrects_kind),
                           VELTO_FIELD(created_at), VELTO_FIELD(id), VELTO_FIELD(kind), VELTO_FIELD(moved_by_name),
                           VELTO_FIELD(note));
  }
  bool operator==(const CashMovementSummaryRow&) const = default;
};

// TillReconciliationLine: the close-time reconciliation of one payment method, in a till report
// and in a close answer. Amounts and `order_count` are 32-bit; `status` is free text (the
// system's own words: "unreviewed", "checked", "disagreed"). The four optional fields keep absent
// and null apart, so an array of two or three values names position 3 (`is_cash`).
struct TillReconciliationLine {
  bool changed_after_close = false;
  std::int32_t current_system_total = 0;
  json::Maybe<std::int32_t> declared_amount;
  bool is_cash = false;
  std::string method;
  json::Maybe<std::string> note;
  std::int32_t order_count = 0;
  json::Maybe<Uuid> payment_method_id;
  DateTime reconciled_at;
  json::Maybe<Uuid> reconciled_by;
  std::string status;
  std::int32_t system_total = 0;

  static constexpr std::string_view json_name = "TillReconciliationLine";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TillReconciliationLine;
    return std::make_tuple(VELTO_FIELD(changed_after_close), VELTO_FIELD(current_system_total),
                           VELTO_FIELD(declared_amount), VELTO_FIELD(is_cash), VELTO_FIELD(method), VELTO_FIELD(note),
                           VELTO_FIELD(order_count), VELTO_FIELD(payment_method_id), VELTO_FIELD(reconciled_at),
                           VELTO_FIELD(reconciled_by), VELTO_FIELD(status), VELTO_FIELD(system_total));
  }
  bool operator==(const TillReconciliationLine&) const = default;
};

// OrderNumberRange: the first and last order number of a till and the device code stamped on
// them. Every member keeps absent, null and a value apart, so `{}` and `[]` read (all absent) and
// an empty range writes `{}`.
struct OrderNumberRange {
  json::Maybe<std::string> device_code;
  json::Maybe<std::int32_t> first;
  json::Maybe<std::int32_t> last;

  static constexpr std::string_view json_name = "OrderNumberRange";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderNumberRange;
    return std::make_tuple(VELTO_FIELD(device_code), VELTO_FIELD(first), VELTO_FIELD(last));
  }
  bool operator==(const OrderNumberRange&) const = default;
};

// TillSpotView: one recorded look at an open till's cash (a cash spot check), as the till report
// lists it under `spot_views`. Eight required fields; the approval, device and print fields keep
// absent and null apart, so an empty array names position 3 (`branch_id`). The ledger's own spot
// view rows are a different shape and are never read with this record.
struct TillSpotView {
  json::Maybe<Uuid> approval_id;
  json::Maybe<Uuid> approved_by;
  json::Maybe<std::string> approved_by_name;
  Uuid branch_id;
  DateTime created_at;
  json::Maybe<Uuid> device_id;
  Uuid id;
  bool printed = false;
  json::Maybe<DateTime> printed_at;
  Uuid till_id;
  DateTime viewed_at;
  Uuid viewed_by;
  std::string viewed_by_name;

  static constexpr std::string_view json_name = "TillSpotView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TillSpotView;
    return std::make_tuple(VELTO_FIELD(approval_id), VELTO_FIELD(approved_by), VELTO_FIELD(approved_by_name),
                           VELTO_FIELD(branch_id), VELTO_FIELD(created_at), VELTO_FIELD(device_id), VELTO_FIELD(id),
                           VELTO_FIELD(printed), VELTO_FIELD(printed_at), VELTO_FIELD(till_id),
                           VELTO_FIELD(viewed_at), VELTO_FIELD(viewed_by), VELTO_FIELD(viewed_by_name));
  }
  bool operator==(const TillSpotView&) const = default;
};

// ---- till report ----
//
// TillReportResponse: the cloud service's report of one till, and the form the report cache
// keeps (json::to_json writes it: declared order, empty optional fields left out, lists always,
// `[]` when empty). 39 fields; the declared order is not the keys' byte order (`as_of_seq` and
// the four 32-bit counts of bills and held orders come after `voided_amount`). Money is 64-bit
// except `held_orders_left_open_total`. In the array form only positions 32 to 35 may be missing,
// so an array of 32 to 36 values names 36 (`order_number_range`).
//
// `as_of_seq` ties a cached report to the change feed: the report is current for its till only
// while it is positive, not above the terminal's feed position and not below the highest server
// sequence among the till's ledger rows (the report cache applies the rule).
struct TillReportResponse {
  std::int64_t cash_adjustments = 0;
  std::optional<std::int64_t> cash_in_refunded_sales;
  std::vector<CashMovementSummaryRow> cash_movements;
  std::int64_t cash_movements_in = 0;
  std::int64_t cash_movements_net = 0;
  std::int64_t cash_movements_out = 0;
  std::int64_t cash_tips = 0;
  std::int64_t expected_cash = 0;
  std::int64_t net_payments = 0;
  std::int64_t non_cash_tips = 0;
  std::vector<PaymentSummaryRow> payment_summary;
  DateTime printed_at;
  std::optional<std::int64_t> refunds_issued_amount;
  std::optional<std::int64_t> refunds_issued_cash;
  std::optional<std::int64_t> refunds_issued_count;
  std::optional<std::int64_t> refunds_issued_service_charge;
  std::optional<std::int64_t> refunds_issued_tax;
  std::int64_t safe_drops = 0;
  std::optional<std::int64_t> service_charge_waived_amount;
  std::optional<std::int64_t> service_charge_waived_count;
  std::optional<std::vector<TillSpotView>> spot_views;
  std::optional<std::int64_t> staff_drinks_count;
  std::optional<std::int64_t> staff_drinks_overspent_count;
  std::optional<std::int64_t> standard_float;
  std::optional<std::int64_t> suggested_safe_drop;
  std::optional<std::string> timezone;
  std::int64_t total_payments = 0;
  std::optional<std::int64_t> total_service_charge;
  std::optional<std::int64_t> total_tax;
  std::int64_t total_tips = 0;
  std::int64_t voided_amount = 0;
  std::optional<std::int64_t> as_of_seq;
  json::Maybe<std::int32_t> held_orders_left_open;
  json::Maybe<std::int32_t> held_orders_left_open_total;
  json::Maybe<std::int32_t> old_bills_at_close;
  json::Maybe<std::int32_t> open_bills_at_close;
  OrderNumberRange order_number_range;
  std::vector<TillReconciliationLine> reconciliation;
  Till till;

  static constexpr std::string_view json_name = "TillReportResponse";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TillReportResponse;
    return std::make_tuple(
        VELTO_FIELD(cash_adjustments), VELTO_FIELD(cash_in_refunded_sales), VELTO_FIELD(cash_movements),
        VELTO_FIELD(cash_movements_in), VELTO_FIELD(cash_movements_net), VELTO_FIELD(cash_movements_out),
        VELTO_FIELD(cash_tips), VELTO_FIELD(expected_cash), VELTO_FIELD(net_payments), VELTO_FIELD(non_cash_tips),
        VELTO_FIELD(payment_summary), VELTO_FIELD(printed_at), VELTO_FIELD(refunds_issued_amount),
        VELTO_FIELD(refunds_issued_cash), VELTO_FIELD(refunds_issued_count),
        VELTO_FIELD(refunds_issued_service_charge), VELTO_FIELD(refunds_issued_tax), VELTO_FIELD(safe_drops),
        VELTO_FIELD(service_charge_waived_amount), VELTO_FIELD(service_charge_waived_count), VELTO_FIELD(spot_views),
        VELTO_FIELD(staff_drinks_count), VELTO_FIELD(staff_drinks_overspent_count), VELTO_FIELD(standard_float),
        VELTO_FIELD(suggested_safe_drop), VELTO_FIELD(timezone), VELTO_FIELD(total_payments),
        VELTO_FIELD(total_service_charge), VELTO_FIELD(total_tax), VELTO_FIELD(total_tips), VELTO_FIELD(voided_amount),
        VELTO_FIELD(as_of_seq), VELTO_FIELD(held_orders_left_open), VELTO_FIELD(held_orders_left_open_total),
        VELTO_FIELD(old_bills_at_close), VELTO_FIELD(open_bills_at_close), VELTO_FIELD(order_number_range),
        VELTO_FIELD(reconciliation), VELTO_FIELD(till));
  }
  bool operator==(const TillReportResponse&) const = default;
};

// ---- close answer ----

// LastTillWarning: whether a closed till was the branch's last open one and how much business is
// still open there; all four keys required, the figures 64-bit.
struct LastTillWarning {
  bool is_last_open_till = false;
  std::int64_t open_bills_amount = 0;
  std::int64_t open_bills_count = 0;
  std::int64_t seated_tables_count = 0;

  static constexpr std::string_view json_name = "LastTillWarning";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LastTillWarning;
    return std::make_tuple(VELTO_FIELD(is_last_open_till), VELTO_FIELD(open_bills_amount),
                           VELTO_FIELD(open_bills_count), VELTO_FIELD(seated_tables_count));
  }
  bool operator==(const LastTillWarning&) const = default;
};

// CloseTillResponse: the cloud service's answer to a till close. The replay reads it from the
// parsed answer and keeps it as text under "till:close_result:" + the till's id; the close reads
// that text back. `last_till_warning` keeps absent and null apart and is written back as read.
struct CloseTillResponse {
  json::Maybe<LastTillWarning> last_till_warning;
  std::vector<TillReconciliationLine> reconciliation;
  Till till;

  static constexpr std::string_view json_name = "CloseTillResponse";
  template <class = void>
  static constexpr auto json_fields() {
    using R = CloseTillResponse;
    return std::make_tuple(VELTO_FIELD(last_till_warning), VELTO_FIELD(reconciliation), VELTO_FIELD(till));
  }
  bool operator==(const CloseTillResponse&) const = default;
};

// ---- open-bills notice ----
//
// OpenBillsNotice: how many bills are still open at a branch, what they add up to, how many are
// older than `old_bill_hours`, when the oldest was opened, the time since which bills have been
// left open and how many tables are seated. The till pre-fill carries the service's notice; the
// till area builds its own from the open tickets. `oldest_opened_at` and `since` are empty for an
// absent key, null or a missing array position (an array of six values reads; of two, it names
// position 3); written only when set.
struct OpenBillsNotice {
  std::int32_t old_bill_hours = 0;
  std::int64_t old_bills_count = 0;
  std::optional<DateTime> oldest_opened_at;
  std::int64_t open_bills_amount = 0;
  std::int64_t open_bills_count = 0;
  std::int64_t seated_tables_count = 0;
  std::optional<DateTime> since;

  static constexpr std::string_view json_name = "OpenBillsNotice";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Emit;
    using json::Presence;
    using R = OpenBillsNotice;
    return std::make_tuple(VELTO_FIELD(old_bill_hours), VELTO_FIELD(old_bills_count),
                           VELTO_FIELD(oldest_opened_at, Presence::defaulted).emit(Emit::when_set),
                           VELTO_FIELD(open_bills_amount), VELTO_FIELD(open_bills_count),
                           VELTO_FIELD(seated_tables_count), VELTO_FIELD(since, Presence::defaulted).emit(Emit::when_set));
  }
  bool operator==(const OpenBillsNotice&) const = default;
};

// TillPreFill: the reply of GET /tills/branches/{id}/current, what the service knows of the
// branch's tills when one is about to open. `last_close_declared` and `open_till` keep absent,
// null and a value apart; `open_at_branch` is none when absent or null; `open_bills_notice` and
// `open_elsewhere` are required and never null. The two amounts are 32-bit (3000000000 fails).
struct TillPreFill {
  bool has_open_till = false;
  json::Maybe<std::int32_t> last_close_declared;
  std::optional<std::vector<TillBrief>> open_at_branch;
  OpenBillsNotice open_bills_notice;
  std::vector<TillBrief> open_elsewhere;
  json::Maybe<Till> open_till;
  std::int32_t suggested_opening_cash = 0;

  static constexpr std::string_view json_name = "TillPreFill";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TillPreFill;
    return std::make_tuple(VELTO_FIELD(has_open_till), VELTO_FIELD(last_close_declared), VELTO_FIELD(open_at_branch),
                           VELTO_FIELD(open_bills_notice), VELTO_FIELD(open_elsewhere), VELTO_FIELD(open_till),
                           VELTO_FIELD(suggested_opening_cash));
  }
  bool operator==(const TillPreFill&) const = default;
};

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::Till);
VELTO_JSON_EXTERN_CODEC(velto::api::PaginatedTills);
VELTO_JSON_EXTERN_CODEC(velto::api::TillRecord);
VELTO_JSON_EXTERN_CODEC(velto::api::TillBrief);
VELTO_JSON_EXTERN_CODEC(velto::api::LoginOpenTill);
VELTO_JSON_EXTERN_CODEC(velto::api::PaymentSummaryRow);
VELTO_JSON_EXTERN_CODEC(velto::api::CashMovementSummaryRow);
VELTO_JSON_EXTERN_CODEC(velto::api::TillReconciliationLine);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderNumberRange);
VELTO_JSON_EXTERN_CODEC(velto::api::TillSpotView);
VELTO_JSON_EXTERN_CODEC(velto::api::TillReportResponse);
VELTO_JSON_EXTERN_CODEC(velto::api::LastTillWarning);
VELTO_JSON_EXTERN_CODEC(velto::api::CloseTillResponse);
VELTO_JSON_EXTERN_CODEC(velto::api::OpenBillsNotice);
VELTO_JSON_EXTERN_CODEC(velto::api::TillPreFill);
