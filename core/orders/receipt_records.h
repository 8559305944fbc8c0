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
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "core/orders/payment_leg.h"

namespace velto::orders {

// One add-on or optional choice as printed.
struct ReceiptModifierView {
  std::string name;
  std::int64_t price_minor = 0;

  static constexpr std::string_view json_name = "ReceiptModifierView";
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

}  // namespace velto::orders
