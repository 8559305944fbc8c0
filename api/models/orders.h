// The orders group of the cloud API: the server's order (`Order`), its payment legs, the full
// order with its lines, deals and delivery block (`OrderFull`), and the order list reader.
//
// Every record reads from an object by key or from an array of its values in declaration order,
// through its field table; the sections below state each record's own presence and kind rules.
#pragma once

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

// ---- payment leg ----
//
// PaymentLeg: one part of an order's payment as the cloud service records it.
//
// Three fields in key order (also the array form's positions): `amount` (32-bit minor units,
// required), `is_cash` (absent, null or a flag, kept apart), `method` (text, required). A leg
// reads from an object (unknown keys skipped, a repeated key fails before its value is read,
// `amount` reported missing before `method`) or from an array [amount, is_cash?, method]. A
// list is read whole or not at all; null is not a list.
struct PaymentLeg {
  std::int32_t amount = 0;
  json::Maybe<bool> is_cash;
  std::string method;

  static constexpr std::string_view json_name = "PaymentLeg";
  static constexpr auto json_fields() {
    using R = PaymentLeg;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(is_cash), VELTO_FIELD(method));
  }
  bool operator==(const PaymentLeg&) const = default;
};
static_assert(json::keys_in_byte_order<PaymentLeg>());

// Reads a list of legs from reply text, the reader standing before the list's value; on success
// it stands just after the closing `]`. Errors carry the line and column where reading stopped.
json::JsonResult<std::vector<PaymentLeg>> decode_payment_leg_list(json::TextReader& reader);

// Reads a stored order detail's `payment_legs` from a parsed value (no positions in errors; a
// fourth value in an array form is "invalid length 4, expected fewer elements in array").
json::JsonResult<std::vector<PaymentLeg>> payment_legs_from_value(const json::Value& value);

// Whether a leg counts as cash: its own flag when it carries one; else the cash flag of the
// cached payment method that `method` names (pass it when the caller found one); else whether
// `method` is exactly "cash".
bool payment_leg_is_cash(const PaymentLeg& leg, std::optional<bool> cached_method_is_cash);

// ---- server order ----
//
// Order: one sale as the cloud service's order pages describe it, and as the ledger stores a
// server order row.
//
// 68 fields in key byte order, which is also the array form's positions (the order list reader below reads
// lists of both forms). Presence follows the member type: a plain member is required (null is a
// wrong type), json::Maybe is absent / null / value kept apart (written: left out / null /
// value), std::optional is empty or a value (a missing key and null both empty it; written only
// when set). The reader checks kinds and ranges only, no word lists: integers refuse a fraction
// or exponent, floats take integers, UUIDs and time stamps must parse (a time stamp keeps its
// offset and is written back in it, "Z" for zero).
struct Order {
  json::Maybe<std::int32_t> amount_tendered;
  Uuid branch_id;
  json::Maybe<std::int32_t> change_given;
  DateTime created_at;
  json::Maybe<Uuid> customer_id;
  json::Maybe<std::string> customer_name;
  json::Maybe<std::string> delivery_channel;
  std::int32_t delivery_fee = 0;
  json::Maybe<double> delivery_lat;
  json::Maybe<double> delivery_lng;
  json::Maybe<Uuid> delivery_order_id;
  json::Maybe<std::string> device_code;
  json::Maybe<Uuid> device_id;
  std::int32_t discount_amount = 0;
  json::Maybe<Uuid> discount_applied_by;
  json::Maybe<std::string> discount_applied_by_name;
  json::Maybe<Uuid> discount_approval_id;
  json::Maybe<std::string> discount_approved_by_name;
  json::Maybe<Uuid> discount_id;
  json::Maybe<std::string> discount_kind;
  json::Maybe<std::int32_t> discount_percent_bps;
  std::optional<double> discount_rate;
  json::Maybe<std::string> discount_type;
  std::int64_t discount_value = 0;
  std::optional<std::string> display_number;
  Uuid id;
  json::Maybe<Uuid> idempotency_key;
  json::Maybe<Uuid> loyalty_customer_id;
  json::Maybe<std::string> loyalty_member_name;
  json::Maybe<std::string> notes;
  json::Maybe<Uuid> open_ticket_id;
  std::int32_t order_number = 0;
  json::Maybe<std::string> order_ref;
  std::string order_type;
  std::vector<PaymentLeg> payment_legs;
  std::string payment_method;
  json::Maybe<std::int32_t> price_expected_total;
  std::optional<bool> price_flagged;
  std::optional<std::int32_t> service_charge_amount;
  json::Maybe<double> service_charge_rate_applied;
  json::Maybe<bool> service_charge_taxable_applied;
  json::Maybe<std::int32_t> service_charge_waived_amount;
  json::Maybe<DateTime> service_charge_waived_at;
  json::Maybe<Uuid> service_charge_waived_by;
  json::Maybe<std::string> service_charge_waived_by_name;
  std::optional<std::string> service_mode;
  Uuid shift_id;
  json::Maybe<Uuid> started_by;
  json::Maybe<std::string> started_by_name;
  std::string status;
  std::int32_t subtotal = 0;
  std::int32_t tax_amount = 0;
  json::Maybe<bool> tax_inclusive;
  json::Maybe<double> tax_rate_applied;
  Uuid teller_id;
  std::string teller_name;
  Uuid till_id;
  json::Maybe<std::string> timezone;
  json::Maybe<std::int32_t> tip_amount;
  json::Maybe<std::string> tip_payment_method;
  std::int32_t total_amount = 0;
  json::Maybe<std::string> verification;
  json::Maybe<std::string> void_note;
  json::Maybe<std::string> void_reason;
  json::Maybe<DateTime> voided_at;
  json::Maybe<Uuid> voided_by;
  json::Maybe<Uuid> waiter_id;
  json::Maybe<std::string> waiter_name;

  static constexpr std::string_view json_name = "Order";
  static constexpr auto json_fields() {
    using R = Order;
    return std::make_tuple(
        VELTO_FIELD(amount_tendered), VELTO_FIELD(branch_id), VELTO_FIELD(change_given), VELTO_FIELD(created_at),
        VELTO_FIELD(customer_id), VELTO_FIELD(customer_name), VELTO_FIELD(delivery_channel), VELTO_FIELD(delivery_fee),
        VELTO_FIELD(delivery_lat), VELTO_FIELD(delivery_lng), VELTO_FIELD(delivery_order_id), VELTO_FIELD(device_code),
        VELTO_FIELD(device_id), VELTO_FIELD(discount_amount), VELTO_FIELD(discount_applied_by),
        VELTO_FIELD(discount_applied_by_name), VELTO_FIELD(discount_approval_id),
        VELTO_FIELD(discount_approved_by_name), VELTO_FIELD(discount_id), VELTO_FIELD(discount_kind),
        VELTO_FIELD(discount_percent_bps), VELTO_FIELD(discount_rate), VELTO_FIELD(discount_type),
        VELTO_FIELD(discount_value), VELTO_FIELD(display_number), VELTO_FIELD(id), VELTO_FIELD(idempotency_key),
        VELTO_FIELD(loyalty_customer_id), VELTO_FIELD(loyalty_member_name), VELTO_FIELD(notes),
        VELTO_FIELD(open_ticket_id), VELTO_FIELD(order_number), VELTO_FIELD(order_ref), VELTO_FIELD(order_type),
        VELTO_FIELD(payment_legs), VELTO_FIELD(payment_method), VELTO_FIELD(price_expected_total),
        VELTO_FIELD(price_flagged), VELTO_FIELD(service_charge_amount), VELTO_FIELD(service_charge_rate_applied),
        VELTO_FIELD(service_charge_taxable_applied), VELTO_FIELD(service_charge_waived_amount),
        VELTO_FIELD(service_charge_waived_at), VELTO_FIELD(service_charge_waived_by),
        VELTO_FIELD(service_charge_waived_by_name), VELTO_FIELD(service_mode), VELTO_FIELD(shift_id),
        VELTO_FIELD(started_by), VELTO_FIELD(started_by_name), VELTO_FIELD(status), VELTO_FIELD(subtotal),
        VELTO_FIELD(tax_amount), VELTO_FIELD(tax_inclusive), VELTO_FIELD(tax_rate_applied), VELTO_FIELD(teller_id),
        VELTO_FIELD(teller_name), VELTO_FIELD(till_id), VELTO_FIELD(timezone), VELTO_FIELD(tip_amount),
        VELTO_FIELD(tip_payment_method), VELTO_FIELD(total_amount), VELTO_FIELD(verification), VELTO_FIELD(void_note),
        VELTO_FIELD(void_reason), VELTO_FIELD(voided_at), VELTO_FIELD(voided_by), VELTO_FIELD(waiter_id),
        VELTO_FIELD(waiter_name));
  }
  bool operator==(const Order&) const = default;
};
static_assert(json::field_count<Order>() == 68);
static_assert(json::keys_in_byte_order<Order>());

// One order from a whole JSON document in either form (object or array).
json::JsonResult<Order> order_from_json(std::string_view text);

// The order as the JSON object that the ledger stores for a server row: keys in byte order,
// absent fields left out, null ones null, empty optional fields left out, non-finite floats null.
json::Value write_order_json(const Order& order);

// ---- order item full ----
//
// OrderItemFull: one line of the cloud service's full order (`items`), with the add-ons sold on
// it (OrderItemAddon) and the optional fields chosen on it (OrderItemOptional).
//
// Declared order is key byte order (for OrderItemFull, `addons` and `optionals` come last); it is
// the array form's positions. Presence follows the member type: plain = required, a json::Value
// member holds null; std::optional = absent and null both empty (`deductions_snapshot` must be
// present but may be null); json::Maybe = absent / null / value kept apart. An OrderItemFull
// array needs all 30 values; add-ons and optionals may stop early only before three-state
// fields. Money is 32-bit minor units, costs 64-bit.
//
// These records belong to the cloud API models; they sit here for the stored order detail's
// readers until that area exists, and move there whole.
struct OrderItemAddon {
  Uuid addon_item_id;
  std::string addon_name;
  Uuid id;
  json::Maybe<std::int64_t> line_cost;
  std::int32_t line_total = 0;
  json::Value name_translations;
  Uuid order_item_id;
  std::int32_t quantity = 0;
  std::optional<std::int32_t> staff_comp_minor;
  std::int32_t unit_price = 0;

  static constexpr std::string_view json_name = "OrderItemAddon";
  static constexpr auto json_fields() {
    using R = OrderItemAddon;
    return std::make_tuple(VELTO_FIELD(addon_item_id), VELTO_FIELD(addon_name), VELTO_FIELD(id), VELTO_FIELD(line_cost),
                           VELTO_FIELD(line_total), VELTO_FIELD(name_translations), VELTO_FIELD(order_item_id),
                           VELTO_FIELD(quantity), VELTO_FIELD(staff_comp_minor), VELTO_FIELD(unit_price));
  }
  bool operator==(const OrderItemAddon&) const = default;
};

struct OrderItemOptional {
  json::Maybe<std::int64_t> cost;
  std::string field_name;
  Uuid id;
  json::Maybe<std::string> ingredient_name;
  json::Maybe<std::string> ingredient_unit;
  json::Value name_translations;
  json::Maybe<Uuid> optional_field_id;
  Uuid order_item_id;
  json::Maybe<Uuid> org_ingredient_id;
  std::int32_t price = 0;
  json::Maybe<double> quantity_deducted;

  static constexpr std::string_view json_name = "OrderItemOptional";
  static constexpr auto json_fields() {
    using R = OrderItemOptional;
    return std::make_tuple(VELTO_FIELD(cost), VELTO_FIELD(field_name), VELTO_FIELD(id), VELTO_FIELD(ingredient_name),
                           VELTO_FIELD(ingredient_unit), VELTO_FIELD(name_translations), VELTO_FIELD(optional_field_id),
                           VELTO_FIELD(order_item_id), VELTO_FIELD(org_ingredient_id), VELTO_FIELD(price),
                           VELTO_FIELD(quantity_deducted));
  }
  bool operator==(const OrderItemOptional&) const = default;
};

struct OrderItemFull {
  std::optional<Uuid> combo_line_id;
  std::optional<std::int32_t> combo_share;
  std::optional<Uuid> combo_slot_id;
  std::optional<std::string> combo_slot_name;
  std::optional<json::Value> combo_slot_name_translations;
  std::optional<std::int32_t> combo_surcharge;
  std::optional<std::int32_t> combo_unit_price;
  bool cost_missing = false;
  std::optional<std::int32_t> deal_minor;
  std::optional<json::Value> deductions_snapshot;
  Uuid id;
  std::optional<bool> is_reward;
  std::string item_name;
  std::optional<std::int64_t> line_cost;
  std::optional<std::string> line_kind;
  std::int32_t line_total = 0;
  std::optional<Uuid> menu_item_id;
  json::Value name_translations;
  std::optional<std::string> notes;
  Uuid order_id;
  std::int32_t quantity = 0;
  std::optional<std::int32_t> reward_covered;
  std::optional<std::int32_t> reward_units;
  std::optional<std::string> size_label;
  std::optional<std::int32_t> staff_comp_minor;
  std::optional<Uuid> staff_drink_id;
  std::optional<std::int64_t> unit_cost;
  std::int32_t unit_price = 0;
  std::vector<OrderItemAddon> addons;
  std::vector<OrderItemOptional> optionals;

  static constexpr std::string_view json_name = "OrderItemFull";
  static constexpr auto json_fields() {
    using json::Presence;
    using R = OrderItemFull;
    return std::make_tuple(
        VELTO_FIELD(combo_line_id), VELTO_FIELD(combo_share), VELTO_FIELD(combo_slot_id), VELTO_FIELD(combo_slot_name),
        VELTO_FIELD(combo_slot_name_translations), VELTO_FIELD(combo_surcharge), VELTO_FIELD(combo_unit_price),
        VELTO_FIELD(cost_missing), VELTO_FIELD(deal_minor),
        VELTO_FIELD(deductions_snapshot, Presence::required_nullable), VELTO_FIELD(id), VELTO_FIELD(is_reward),
        VELTO_FIELD(item_name), VELTO_FIELD(line_cost), VELTO_FIELD(line_kind), VELTO_FIELD(line_total),
        VELTO_FIELD(menu_item_id), VELTO_FIELD(name_translations), VELTO_FIELD(notes), VELTO_FIELD(order_id),
        VELTO_FIELD(quantity), VELTO_FIELD(reward_covered), VELTO_FIELD(reward_units), VELTO_FIELD(size_label),
        VELTO_FIELD(staff_comp_minor), VELTO_FIELD(staff_drink_id), VELTO_FIELD(unit_cost), VELTO_FIELD(unit_price),
        VELTO_FIELD(addons), VELTO_FIELD(optionals));
  }
  bool operator==(const OrderItemFull&) const = default;
};

// One element of a full order's `items`: an object by key or an array by position; any other
// value is an invalid type naming the record.
json::JsonResult<OrderItemFull> order_item_full_from_value(const json::Value& value);

// A stored order detail's `items`: must be an array ("a sequence"); all lines or none.
json::JsonResult<std::vector<OrderItemFull>> order_items_from_value(const json::Value& value);

// ---- order full ----
//
// OrderFull: the cloud service's full order record (one sale with its header, lines, payment legs,
// deals, delivery block and warnings), as GET /orders/{id} returns it, as the store caches it in
// `order_details`, and as the order detail is built from it.
//
// 73 fields: the 68 of the server order (above: same keys, kinds and presence, key byte
// order), then `deals`, `delivery`, `items`, `loyalty_redemption_refused` and `warnings`; the
// declared order is also the array form's positions. Required (checked in declared order once
// every given key has read): branch_id, created_at, delivery_fee, discount_amount, discount_value,
// id, order_number, order_type, payment_legs, payment_method, shift_id, status, subtotal,
// tax_amount, teller_id, teller_name, till_id, total_amount, items. Money is 32-bit (a value beyond
// it is refused, never wrapped) except `discount_value` (64-bit). `deals`, `delivery` and `warnings`
// are none when absent or null (none differs from an empty list); `loyalty_redemption_refused`
// keeps absent, null and a text apart. Keys are matched whole and case-sensitively, unknown keys
// skipped; from a parsed object, keys come in byte order, so of several bad values the one whose
// key sorts first is reported.
//
// The nested records OrderDeal (with OrderDealLine) and OrderDeliveryInfo belong to the cloud API
// models; they sit here for the stored order detail's readers until that area exists, and move
// there whole.
// One order line covered by a deal.
struct OrderDealLine {
  std::int32_t discount = 0;
  Uuid order_item_id;
  std::int32_t units = 0;

  static constexpr std::string_view json_name = "OrderDealLine";
  static constexpr auto json_fields() {
    using R = OrderDealLine;
    return std::make_tuple(VELTO_FIELD(discount), VELTO_FIELD(order_item_id), VELTO_FIELD(units));
  }
  bool operator==(const OrderDealLine&) const = default;
};

// One deal applied to an order.
struct OrderDeal {
  Uuid deal_rule_id;
  std::int32_t discount = 0;
  json::Maybe<std::int32_t> discount_server;
  Uuid id;
  std::vector<OrderDealLine> lines;
  std::string name;
  json::Value name_translations;  // required; null kept as a value
  std::int32_t times = 0;

  static constexpr std::string_view json_name = "OrderDeal";
  static constexpr auto json_fields() {
    using R = OrderDeal;
    return std::make_tuple(VELTO_FIELD(deal_rule_id), VELTO_FIELD(discount), VELTO_FIELD(discount_server),
                           VELTO_FIELD(id), VELTO_FIELD(lines), VELTO_FIELD(name), VELTO_FIELD(name_translations),
                           VELTO_FIELD(times));
  }
  bool operator==(const OrderDeal&) const = default;
};

// The delivery block of a delivery order. `channel` and `customer_phone` are required; the array
// form needs at least those three values and at most twelve.
struct OrderDeliveryInfo {
  json::Maybe<std::string> address_line;
  std::string channel;
  std::string customer_phone;
  json::Maybe<std::string> delivery_notes;
  json::Maybe<std::string> delivery_ref;
  json::Maybe<std::string> floor;
  json::Maybe<std::string> landmark;
  json::Maybe<std::string> payment_method_hint;
  json::Maybe<std::string> place_name;
  json::Maybe<std::int32_t> road_distance_meters;
  json::Maybe<std::string> unit_number;
  json::Maybe<std::string> zone_name;

  static constexpr std::string_view json_name = "OrderDeliveryInfo";
  static constexpr auto json_fields() {
    using R = OrderDeliveryInfo;
    return std::make_tuple(VELTO_FIELD(address_line), VELTO_FIELD(channel), VELTO_FIELD(customer_phone),
                           VELTO_FIELD(delivery_notes), VELTO_FIELD(delivery_ref), VELTO_FIELD(floor),
                           VELTO_FIELD(landmark), VELTO_FIELD(payment_method_hint), VELTO_FIELD(place_name),
                           VELTO_FIELD(road_distance_meters), VELTO_FIELD(unit_number), VELTO_FIELD(zone_name));
  }
  bool operator==(const OrderDeliveryInfo&) const = default;
};

struct OrderFull : Order {
  std::optional<std::vector<OrderDeal>> deals;
  std::optional<OrderDeliveryInfo> delivery;
  std::vector<OrderItemFull> items;
  json::Maybe<std::string> loyalty_redemption_refused;
  std::optional<std::vector<std::string>> warnings;

  static constexpr std::string_view json_name = "OrderFull";
  static constexpr auto json_fields() {
    using R = OrderFull;
    return std::tuple_cat(Order::json_fields(),
                          std::make_tuple(VELTO_FIELD(deals), VELTO_FIELD(delivery), VELTO_FIELD(items),
                                          VELTO_FIELD(loyalty_redemption_refused), VELTO_FIELD(warnings)));
  }
  bool operator==(const OrderFull&) const = default;
};
static_assert(json::field_count<OrderFull>() == 73);

// A full order from a parsed value: an object by key, an array by position; any other value is an
// invalid type naming the record. Errors carry no position; json::from_json<OrderFull> reads the
// same record from text with line and column.
json::JsonResult<OrderFull> order_full_from_value(const json::Value& value);

// ---- order lists ----
//
// Order lists: the `data` array of an order page, read from the reply text into orders.
//
// Each element is an Order in object form or in array form (positions 0..67 in key order; the
// array may stop after position 60, `total_amount`, leaving the three-state fields after it
// absent; stopping earlier fails with "invalid length N, expected struct Order with 68
// elements", N the first position that must be there). A list is read in one pass straight into
// the records and whole or not at all; errors carry the line and column where reading stopped.
// The reader stands before the list's value (inside the page object); on success it stands just
// after the list's closing `]`. Null or any other non-array fails expecting "a sequence".
json::JsonResult<std::vector<Order>> decode_order_list(json::TextReader& reader);

// A whole document that is one list of orders.
json::JsonResult<std::vector<Order>> order_list_from_json(std::string_view text);

}  // namespace velto::api
