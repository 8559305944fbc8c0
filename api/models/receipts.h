// The receipt snapshot of a sale (`ReceiptView`) and the line, combo-part, modifier, deal and
// payment records inside it. The snapshot is kept as "local_receipt" in a local order's JSON,
// which peers and the cloud service receive with the order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/orders.h"
#include "base/json/json.h"

namespace velto::api {

// ---- receipt records ----
//
// The line, combo-part, modifier, deal and payment records of a receipt snapshot, and the
// readers of their lists from the snapshot's parsed JSON.
//
// Every field has a default (empty text, 0, absent, empty list) that a missing key, or an array
// form that stops early, leaves in place; null is a wrong type except for the optional texts,
// where it means absent. A record reads from an object by key or from an array by position (the
// declaration order below; more elements than fields is "invalid length N, expected fewer
// elements in array"). Lists are all or nothing. Written, each record is an object holding every
// field (absent texts as null) with its keys in byte order. Errors carry no position: they are
// read from parsed values, and their one caller treats any of them as "no snapshot".
// One add-on or optional choice as printed.
struct ReceiptModifierView {
  std::string name;
  std::int64_t price_minor = 0;

  static constexpr std::string_view json_name = "ReceiptModifierView";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Presence;
    using R = ReceiptModifierView;
    return std::make_tuple(VELTO_FIELD(name, Presence::defaulted), VELTO_FIELD(price_minor, Presence::defaulted));
  }
  bool operator==(const ReceiptModifierView&) const = default;
};

// One component of a combo line.
struct ReceiptPartView {
  std::string name;
  std::int64_t qty = 0;
  std::optional<std::string> size_label;
  std::optional<std::string> slot_name;
  std::int64_t surcharge_minor = 0;
  std::vector<ReceiptModifierView> addons;
  std::vector<ReceiptModifierView> optionals;
  std::optional<std::string> note;

  static constexpr std::string_view json_name = "ReceiptPartView";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Presence;
    using R = ReceiptPartView;
    return std::make_tuple(VELTO_FIELD(name, Presence::defaulted), VELTO_FIELD(qty, Presence::defaulted),
                           VELTO_FIELD(size_label, Presence::defaulted), VELTO_FIELD(slot_name, Presence::defaulted),
                           VELTO_FIELD(surcharge_minor, Presence::defaulted), VELTO_FIELD(addons, Presence::defaulted),
                           VELTO_FIELD(optionals, Presence::defaulted), VELTO_FIELD(note, Presence::defaulted));
  }
  bool operator==(const ReceiptPartView&) const = default;
};

// One sold line (an item or a combo).
struct ReceiptLineView {
  std::string name;
  std::int64_t qty = 0;
  std::optional<std::string> size_label;
  std::int64_t line_total_minor = 0;
  std::optional<std::string> reward_label;
  std::optional<std::string> staff_label;
  std::int64_t staff_comp_minor = 0;
  std::vector<ReceiptModifierView> addons;
  std::vector<ReceiptModifierView> optionals;
  std::string kind;
  std::int64_t unit_price_minor = 0;
  std::vector<ReceiptPartView> parts;
  std::int64_t deal_minor = 0;
  std::optional<std::string> note;

  static constexpr std::string_view json_name = "ReceiptLineView";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Presence;
    using R = ReceiptLineView;
    return std::make_tuple(
        VELTO_FIELD(name, Presence::defaulted), VELTO_FIELD(qty, Presence::defaulted),
        VELTO_FIELD(size_label, Presence::defaulted), VELTO_FIELD(line_total_minor, Presence::defaulted),
        VELTO_FIELD(reward_label, Presence::defaulted), VELTO_FIELD(staff_label, Presence::defaulted),
        VELTO_FIELD(staff_comp_minor, Presence::defaulted), VELTO_FIELD(addons, Presence::defaulted),
        VELTO_FIELD(optionals, Presence::defaulted), VELTO_FIELD(kind, Presence::defaulted),
        VELTO_FIELD(unit_price_minor, Presence::defaulted), VELTO_FIELD(parts, Presence::defaulted),
        VELTO_FIELD(deal_minor, Presence::defaulted), VELTO_FIELD(note, Presence::defaulted));
  }
  bool operator==(const ReceiptLineView&) const = default;
};

// One deal applied to the sale.
struct ReceiptDealView {
  std::string name;
  std::int64_t discount_minor = 0;

  static constexpr std::string_view json_name = "ReceiptDealView";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Presence;
    using R = ReceiptDealView;
    return std::make_tuple(VELTO_FIELD(name, Presence::defaulted), VELTO_FIELD(discount_minor, Presence::defaulted));
  }
  bool operator==(const ReceiptDealView&) const = default;
};

// One payment row of a receipt.
struct ReceiptPaymentView {
  std::string label;
  std::int64_t amount_minor = 0;

  static constexpr std::string_view json_name = "ReceiptPaymentView";
  template <class = void>
  static constexpr auto json_fields() {
    using json::Presence;
    using R = ReceiptPaymentView;
    return std::make_tuple(VELTO_FIELD(label, Presence::defaulted), VELTO_FIELD(amount_minor, Presence::defaulted));
  }
  bool operator==(const ReceiptPaymentView&) const = default;
};

// The snapshot's `lines`, a line's `parts`, a line's or part's `addons` / `optionals`, the
// snapshot's `deals` and `payments`. Each value must be an array ("a sequence"); an element
// that is neither object nor array is an invalid type naming the record.
json::JsonResult<std::vector<ReceiptLineView>> receipt_lines_from_value(const json::Value& value);
json::JsonResult<std::vector<ReceiptPartView>> receipt_parts_from_value(const json::Value& value);
json::JsonResult<std::vector<ReceiptModifierView>> receipt_modifiers_from_value(const json::Value& value);
json::JsonResult<std::vector<ReceiptDealView>> receipt_deals_from_value(const json::Value& value);
json::JsonResult<std::vector<ReceiptPaymentView>> receipt_payments_from_value(const json::Value& value);

// The payment rows of a receipt rebuilt from an order's legs: one row per leg (label = method,
// amount widened) when there are two or more legs; none otherwise.
std::vector<ReceiptPaymentView> receipt_payments_from_legs(const std::vector<PaymentLeg>& legs);

// ---- receipt snapshot ----
//
// ReceiptView: the receipt snapshot of one sale, fixed when the sale is charged, and kept as the
// member "local_receipt" of the local order's JSON in the ledger.
//
// 39 fields in the declared order below, which is also the array form's positions. The reader is
// lenient about presence and strict about kinds: every key may be missing (texts empty, amounts
// 0, flags false, `tax_rate` 0.0, optional texts and `order_number` none, lists empty), and an
// array form may stop early with the same defaults; unknown keys are skipped (keys match byte for
// byte, letter case included). Null is accepted only for the optional fields, where it means none.
// Integers must be JSON integers within the signed 64-bit range (2500.0 and 1e3 fail); `tax_rate`
// takes any number. A key met twice in one object, or an array longer than 39, fails. The first
// failure fails the whole record. The nested line, part, modifier, payment and deal records are
// the receipt records above. Written, the record is an object of all 39 keys, none as null.
struct ReceiptView {
  std::string local_order_id;
  std::optional<std::int64_t> order_number;
  std::optional<std::string> order_ref;
  std::string display_number;
  bool is_voided = false;
  std::vector<ReceiptLineView> lines;
  std::string payment_label;
  std::int64_t subtotal_minor = 0;
  std::int64_t discount_minor = 0;
  std::int64_t tax_minor = 0;
  std::int64_t service_charge_minor = 0;
  bool tax_inclusive = false;
  double tax_rate = 0.0;
  std::int64_t service_charge_waived_minor = 0;
  std::optional<std::string> service_charge_waived_by_name;
  std::int64_t delivery_fee_minor = 0;
  std::int64_t total_minor = 0;
  std::int64_t tip_minor = 0;
  std::int64_t amount_tendered_minor = 0;
  std::int64_t change_minor = 0;
  bool is_cash = false;
  std::optional<std::string> customer_name;
  std::optional<std::string> teller_name;
  bool is_delivery = false;
  std::optional<std::string> delivery_channel;
  std::optional<std::string> customer_phone;
  std::optional<std::string> delivery_address;
  std::optional<std::string> delivery_zone;
  std::optional<std::string> delivery_ref;
  std::optional<std::string> payment_hint;
  std::optional<std::string> delivery_notes;
  std::optional<std::string> note;
  bool queued_offline = false;
  std::string created_at;  // as written; not interpreted
  std::vector<ReceiptPaymentView> payments;
  std::optional<std::string> loyalty_notice;
  std::optional<std::string> staff_notice;
  std::vector<ReceiptDealView> deals;
  std::optional<std::string> service_mode;

  static constexpr std::string_view json_name = "ReceiptView";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ReceiptView;
    constexpr auto d = json::Presence::defaulted;
    return std::make_tuple(
        VELTO_FIELD(local_order_id, d), VELTO_FIELD(order_number, d), VELTO_FIELD(order_ref, d),
        VELTO_FIELD(display_number, d), VELTO_FIELD(is_voided, d), VELTO_FIELD(lines, d), VELTO_FIELD(payment_label, d),
        VELTO_FIELD(subtotal_minor, d), VELTO_FIELD(discount_minor, d), VELTO_FIELD(tax_minor, d),
        VELTO_FIELD(service_charge_minor, d), VELTO_FIELD(tax_inclusive, d), VELTO_FIELD(tax_rate, d),
        VELTO_FIELD(service_charge_waived_minor, d), VELTO_FIELD(service_charge_waived_by_name, d),
        VELTO_FIELD(delivery_fee_minor, d), VELTO_FIELD(total_minor, d), VELTO_FIELD(tip_minor, d),
        VELTO_FIELD(amount_tendered_minor, d), VELTO_FIELD(change_minor, d), VELTO_FIELD(is_cash, d),
        VELTO_FIELD(customer_name, d), VELTO_FIELD(teller_name, d), VELTO_FIELD(is_delivery, d),
        VELTO_FIELD(delivery_channel, d), VELTO_FIELD(customer_phone, d), VELTO_FIELD(delivery_address, d),
        VELTO_FIELD(delivery_zone, d), VELTO_FIELD(delivery_ref, d), VELTO_FIELD(payment_hint, d),
        VELTO_FIELD(delivery_notes, d), VELTO_FIELD(note, d), VELTO_FIELD(queued_offline, d),
        VELTO_FIELD(created_at, d), VELTO_FIELD(payments, d), VELTO_FIELD(loyalty_notice, d),
        VELTO_FIELD(staff_notice, d), VELTO_FIELD(deals, d), VELTO_FIELD(service_mode, d));
  }
  bool operator==(const ReceiptView&) const = default;
};

// The snapshot from a parsed value: an object by key, an array by position; any other value is an
// invalid type naming the record. Errors carry no position (json::from_json<ReceiptView> reads the
// same record from text, with line and column).
json::JsonResult<ReceiptView> receipt_view_from_value(const json::Value& value);

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::ReceiptModifierView);
VELTO_JSON_EXTERN_CODEC(velto::api::ReceiptPartView);
VELTO_JSON_EXTERN_CODEC(velto::api::ReceiptLineView);
VELTO_JSON_EXTERN_CODEC(velto::api::ReceiptDealView);
VELTO_JSON_EXTERN_CODEC(velto::api::ReceiptPaymentView);
VELTO_JSON_EXTERN_CODEC(velto::api::ReceiptView);
