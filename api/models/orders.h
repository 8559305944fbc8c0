// The orders group of the cloud API: the server's order (`Order`) and its payment legs, the full
// order with its lines, deals and delivery block (`OrderFull`) and the text the order-detail cache
// keeps of it, and the order page (`PaginatedOrders` with its `OrderSummary`) and list reader.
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

#include "api/models/discount_value.h"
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
  template <class = void>
  static constexpr auto json_fields() {
    using R = PaymentLeg;
    return std::make_tuple(VELTO_FIELD(amount), VELTO_FIELD(is_cash), VELTO_FIELD(method));
  }
  bool operator==(const PaymentLeg&) const = default;
};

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

// ---- order header ----
//
// OrderHeader: the 68 fields that an order page's `Order` and the full order `OrderFull` share.
// Keys, kinds and positions are the same in both (key byte order, positions 0..67 of either
// array form); presence differs. `Opt` holds the 45 fields that `Order` keeps in three states
// (json::Maybe: absent, null, a value) and `OrderFull` in two (std::optional: absent and null both
// none). The five fields that both read absent and null alike (`discount_rate`,
// `display_number`, `price_flagged`, `service_charge_amount`, `service_mode`) are std::optional in
// both; the 18 plain members are required in both. The reader checks kinds and ranges only, no
// word lists: integers refuse a fraction or exponent and values beyond their width (money is
// 32-bit), `discount_value` is a 64-bit integer or a number with a fraction (discount_value.h),
// floats take integers, UUIDs and time stamps must parse (a time stamp keeps its offset). Its table is `header_fields<R>(utc)`, R the record built on it and
// `utc` how its three time stamps write a zero offset.
template <template <class> class Opt>
struct OrderHeader {
  Opt<std::int32_t> amount_tendered;
  Uuid branch_id;
  Opt<std::int32_t> change_given;
  DateTime created_at;
  Opt<Uuid> customer_id;
  Opt<std::string> customer_name;
  Opt<std::string> delivery_channel;
  std::int32_t delivery_fee = 0;
  Opt<double> delivery_lat;
  Opt<double> delivery_lng;
  Opt<Uuid> delivery_order_id;
  Opt<std::string> device_code;
  Opt<Uuid> device_id;
  std::int32_t discount_amount = 0;
  Opt<Uuid> discount_applied_by;
  Opt<std::string> discount_applied_by_name;
  Opt<Uuid> discount_approval_id;
  Opt<std::string> discount_approved_by_name;
  Opt<Uuid> discount_id;
  Opt<std::string> discount_kind;
  Opt<std::int32_t> discount_percent_bps;
  std::optional<double> discount_rate;
  Opt<std::string> discount_type;
  DiscountValue discount_value;
  std::optional<std::string> display_number;
  Uuid id;
  Opt<Uuid> idempotency_key;
  Opt<Uuid> loyalty_customer_id;
  Opt<std::string> loyalty_member_name;
  Opt<std::string> notes;
  Opt<Uuid> open_ticket_id;
  std::int32_t order_number = 0;
  Opt<std::string> order_ref;
  std::string order_type;
  std::vector<PaymentLeg> payment_legs;
  std::string payment_method;
  Opt<std::int32_t> price_expected_total;
  std::optional<bool> price_flagged;
  std::optional<std::int32_t> service_charge_amount;
  Opt<double> service_charge_rate_applied;
  Opt<bool> service_charge_taxable_applied;
  Opt<std::int32_t> service_charge_waived_amount;
  Opt<DateTime> service_charge_waived_at;
  Opt<Uuid> service_charge_waived_by;
  Opt<std::string> service_charge_waived_by_name;
  std::optional<std::string> service_mode;
  Uuid shift_id;
  Opt<Uuid> started_by;
  Opt<std::string> started_by_name;
  std::string status;
  std::int32_t subtotal = 0;
  std::int32_t tax_amount = 0;
  Opt<bool> tax_inclusive;
  Opt<double> tax_rate_applied;
  Uuid teller_id;
  std::string teller_name;
  Uuid till_id;
  Opt<std::string> timezone;
  Opt<std::int32_t> tip_amount;
  Opt<std::string> tip_payment_method;
  std::int32_t total_amount = 0;
  Opt<std::string> verification;
  Opt<std::string> void_note;
  Opt<std::string> void_reason;
  Opt<DateTime> voided_at;
  Opt<Uuid> voided_by;
  Opt<Uuid> waiter_id;
  Opt<std::string> waiter_name;

  template <class R>
  static constexpr auto header_fields(UtcStyle utc) {
    return std::make_tuple(
        VELTO_FIELD(amount_tendered), VELTO_FIELD(branch_id), VELTO_FIELD(change_given),
        VELTO_FIELD(created_at).utc(utc), VELTO_FIELD(customer_id), VELTO_FIELD(customer_name),
        VELTO_FIELD(delivery_channel), VELTO_FIELD(delivery_fee), VELTO_FIELD(delivery_lat), VELTO_FIELD(delivery_lng),
        VELTO_FIELD(delivery_order_id), VELTO_FIELD(device_code), VELTO_FIELD(device_id), VELTO_FIELD(discount_amount),
        VELTO_FIELD(discount_applied_by), VELTO_FIELD(discount_applied_by_name), VELTO_FIELD(discount_approval_id),
        VELTO_FIELD(discount_approved_by_name), VELTO_FIELD(discount_id), VELTO_FIELD(discount_kind),
        VELTO_FIELD(discount_percent_bps), VELTO_FIELD(discount_rate), VELTO_FIELD(discount_type),
        VELTO_FIELD(discount_value), VELTO_FIELD(display_number), VELTO_FIELD(id), VELTO_FIELD(idempotency_key),
        VELTO_FIELD(loyalty_customer_id), VELTO_FIELD(loyalty_member_name), VELTO_FIELD(notes),
        VELTO_FIELD(open_ticket_id), VELTO_FIELD(order_number), VELTO_FIELD(order_ref), VELTO_FIELD(order_type),
        VELTO_FIELD(payment_legs), VELTO_FIELD(payment_method), VELTO_FIELD(price_expected_total),
        VELTO_FIELD(price_flagged), VELTO_FIELD(service_charge_amount), VELTO_FIELD(service_charge_rate_applied),
        VELTO_FIELD(service_charge_taxable_applied), VELTO_FIELD(service_charge_waived_amount),
        VELTO_FIELD(service_charge_waived_at).utc(utc), VELTO_FIELD(service_charge_waived_by),
        VELTO_FIELD(service_charge_waived_by_name), VELTO_FIELD(service_mode), VELTO_FIELD(shift_id),
        VELTO_FIELD(started_by), VELTO_FIELD(started_by_name), VELTO_FIELD(status), VELTO_FIELD(subtotal),
        VELTO_FIELD(tax_amount), VELTO_FIELD(tax_inclusive), VELTO_FIELD(tax_rate_applied), VELTO_FIELD(teller_id),
        VELTO_FIELD(teller_name), VELTO_FIELD(till_id), VELTO_FIELD(timezone), VELTO_FIELD(tip_amount),
        VELTO_FIELD(tip_payment_method), VELTO_FIELD(total_amount), VELTO_FIELD(verification), VELTO_FIELD(void_note),
        VELTO_FIELD(void_reason), VELTO_FIELD(voided_at).utc(utc), VELTO_FIELD(voided_by), VELTO_FIELD(waiter_id),
        VELTO_FIELD(waiter_name));
  }
  bool operator==(const OrderHeader&) const = default;
};

// ---- server order ----
//
// Order: one sale as the cloud service's order pages describe it, and as the ledger stores a
// server order row: the header above with its 45 three-state fields (written: left out when
// absent, null when null) and five plain optional ones (written only when set).
//
// The array form may stop after position 60, `total_amount`, leaving the three-state fields after
// it absent; stopping earlier fails with "invalid length N, expected struct Order with 68
// elements", N the first position that must be there (five values name 7: positions 5 and 6 are
// three-state). A time stamp is written back in its own offset, "Z" for zero.
struct Order : OrderHeader<json::Maybe> {
  static constexpr std::string_view json_name = "Order";
  template <class = void>
  static constexpr auto json_fields() { return header_fields<Order>(UtcStyle::z); }
  bool operator==(const Order&) const = default;
};

// One order from a whole JSON document in either form (object or array).
json::JsonResult<Order> order_from_json(std::string_view text);

// The order as the JSON object that the ledger stores for a server row: keys in byte order,
// absent fields left out, null ones null, empty optional fields left out, non-finite floats null.
json::Value write_order_json(const Order& order);

// ---- order lines ----
//
// OrderItemFull: one line of the full order (`items`), with the add-ons sold on it
// (OrderItemAddon) and the optional fields chosen on it (OrderItemOptional).
//
// Declared order is key byte order (for OrderItemFull, `addons` and `optionals` come last); it is
// the array form's positions. Presence follows the member type: plain = required, a json::Value
// member holds null; std::optional = absent and null both empty (`deductions_snapshot` must be
// present but may be null); json::Maybe = absent / null / value kept apart. An OrderItemFull
// array needs all 30 values ("struct OrderItemFull with 30 elements"); an add-on needs all 10
// (three values name 4: `line_cost` is three-state); an optional reads from 10 or 11. Money is
// 32-bit minor units, costs 64-bit. Written: optional fields only when set, three-state ones
// when not absent, `deductions_snapshot` always (null when none), the lists always.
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
  template <class = void>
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
  template <class = void>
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
  template <class = void>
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

// ---- order deals and delivery block ----
//
// OrderDeal: one deal applied to an order, with the lines it covered (OrderDealLine). Eight
// fields in key order; only `discount_server` is three-state, `name_translations` holds any value
// (null included), `lines` must be a list. Its array form needs positions 0, 1 and 3..7 (two
// values name 3). OrderDealLine's three fields are all required.
struct OrderDealLine {
  std::int32_t discount = 0;
  Uuid order_item_id;
  std::int32_t units = 0;

  static constexpr std::string_view json_name = "OrderDealLine";
  template <class = void>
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
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderDeal;
    return std::make_tuple(VELTO_FIELD(deal_rule_id), VELTO_FIELD(discount), VELTO_FIELD(discount_server),
                           VELTO_FIELD(id), VELTO_FIELD(lines), VELTO_FIELD(name), VELTO_FIELD(name_translations),
                           VELTO_FIELD(times));
  }
  bool operator==(const OrderDeal&) const = default;
};

// OrderDeliveryInfo: the delivery block of a delivery order. `channel` and `customer_phone` are
// required texts; the ten others are three-state. The array form needs at least three values
// ([] and [a] name 1, [a, b] names 2) and at most twelve.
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
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderDeliveryInfo;
    return std::make_tuple(VELTO_FIELD(address_line), VELTO_FIELD(channel), VELTO_FIELD(customer_phone),
                           VELTO_FIELD(delivery_notes), VELTO_FIELD(delivery_ref), VELTO_FIELD(floor),
                           VELTO_FIELD(landmark), VELTO_FIELD(payment_method_hint), VELTO_FIELD(place_name),
                           VELTO_FIELD(road_distance_meters), VELTO_FIELD(unit_number), VELTO_FIELD(zone_name));
  }
  bool operator==(const OrderDeliveryInfo&) const = default;
};

// ---- order full ----
//
// OrderFull: the cloud service's full order record (one sale with its header, lines, payment legs,
// deals, delivery block and warnings), as GET /orders/{id} returns it, as the store caches it in
// `order_details`, and as the order detail is built from it.
//
// 73 fields: the 68 of the header (above) with its 45 variable fields in two states, then
// `deals`, `delivery`, `items`, `loyalty_redemption_refused` and `warnings`; the declared order is
// also the array form's positions. Required (checked in declared order once every given key has
// read): branch_id, created_at, delivery_fee, discount_amount, discount_value, id, order_number,
// order_type, payment_legs, payment_method, shift_id, status, subtotal, tax_amount, teller_id,
// teller_name, till_id, total_amount, items. The 52 other plain optional fields (`deals` and
// `warnings` among them) are none when absent or null; none differs from an empty list.
// `delivery` and `loyalty_redemption_refused` keep absent, null and a value apart. The array form
// needs all 73 values but may stop where position 69 or 71 would stand (those fields are then
// absent): 61 values name 61, 69 name 70, 72 name 72; a 74th is "trailing characters" from text
// and "invalid length 74, expected fewer elements in array" from a parsed value. Keys are matched
// whole and case-sensitively, unknown keys skipped; from a parsed object keys come in byte order,
// so of several bad values the one whose key sorts first is reported.
struct OrderFull : OrderHeader<std::optional> {
  std::optional<std::vector<OrderDeal>> deals;
  json::Maybe<OrderDeliveryInfo> delivery;
  std::vector<OrderItemFull> items;
  json::Maybe<std::string> loyalty_redemption_refused;
  std::optional<std::vector<std::string>> warnings;

  static constexpr std::string_view json_name = "OrderFull";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderFull;
    return std::tuple_cat(header_fields<OrderFull>(UtcStyle::plus_zero),
                          std::make_tuple(VELTO_FIELD(deals), VELTO_FIELD(delivery), VELTO_FIELD(items),
                                          VELTO_FIELD(loyalty_redemption_refused), VELTO_FIELD(warnings)));
  }
  bool operator==(const OrderFull&) const = default;
};

// A full order from a whole reply body (object or array form, then only whitespace); errors carry
// the line and column where reading stopped.
json::JsonResult<OrderFull> order_full_from_json(std::string_view text);

// A full order from a parsed value: an object by key, an array by position; any other value is an
// invalid type naming the record. Errors carry no position. Copies the cache holds in an older
// layout (a zero offset as "Z", keys in any order, plain optional fields as null) read the same.
json::JsonResult<OrderFull> order_full_from_value(const json::Value& value);

// The text the order-detail cache keeps for a fetched order: compact, keys in byte order at every
// level (nested records and held values too), plain optional fields only when set, `delivery` and
// `loyalty_redemption_refused` left out when absent and null when null, every line's
// `deductions_snapshot` always (null when none), time stamps at their own offset with a zero
// offset as "+00:00" and a fraction of 3, 6 or 9 digits only when not zero. It reads back equal.
std::string order_full_cache_text(const OrderFull& order);

// ---- order pages ----
//
// OrderSummary: the figures over the orders that an order list query matches. 15 signed 64-bit
// fields in key order; `completed`, `discounts`, `revenue`, `tips` and `voided` are required, the
// ten others none when absent or null. The array form needs all 15 values (null allowed for the
// optional ones): 14 values name 14.
struct OrderSummary {
  std::int64_t completed = 0;
  std::optional<std::int64_t> delivery_fees;
  std::optional<std::int64_t> delivery_orders;
  std::optional<std::int64_t> delivery_revenue;
  std::int64_t discounts = 0;
  std::optional<std::int64_t> in_mall_fees;
  std::optional<std::int64_t> in_mall_orders;
  std::optional<std::int64_t> in_mall_revenue;
  std::optional<std::int64_t> line_items;
  std::optional<std::int64_t> outside_fees;
  std::optional<std::int64_t> outside_orders;
  std::optional<std::int64_t> outside_revenue;
  std::int64_t revenue = 0;
  std::int64_t tips = 0;
  std::int64_t voided = 0;

  static constexpr std::string_view json_name = "OrderSummary";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderSummary;
    return std::make_tuple(VELTO_FIELD(completed), VELTO_FIELD(delivery_fees), VELTO_FIELD(delivery_orders),
                           VELTO_FIELD(delivery_revenue), VELTO_FIELD(discounts), VELTO_FIELD(in_mall_fees),
                           VELTO_FIELD(in_mall_orders), VELTO_FIELD(in_mall_revenue), VELTO_FIELD(line_items),
                           VELTO_FIELD(outside_fees), VELTO_FIELD(outside_orders), VELTO_FIELD(outside_revenue),
                           VELTO_FIELD(revenue), VELTO_FIELD(tips), VELTO_FIELD(voided));
  }
  bool operator==(const OrderSummary&) const = default;
};

// PaginatedOrders: one page of orders, the reply of GET /orders. Six required fields in key
// order (also the array form's): `data` (a list of Order), `page`, `per_page`, `summary` (an
// OrderSummary; null refused), `total`, `total_pages` (signed 64-bit).
struct PaginatedOrders {
  std::vector<Order> data;
  std::int64_t page = 0;
  std::int64_t per_page = 0;
  OrderSummary summary;
  std::int64_t total = 0;
  std::int64_t total_pages = 0;

  static constexpr std::string_view json_name = "PaginatedOrders";
  template <class = void>
  static constexpr auto json_fields() {
    using R = PaginatedOrders;
    return std::make_tuple(VELTO_FIELD(data), VELTO_FIELD(page), VELTO_FIELD(per_page), VELTO_FIELD(summary),
                           VELTO_FIELD(total), VELTO_FIELD(total_pages));
  }
  bool operator==(const PaginatedOrders&) const = default;
};

// A whole reply body that is one page; errors carry the line and column.
json::JsonResult<PaginatedOrders> paginated_orders_from_json(std::string_view text);

// ---- order lists ----
//
// Order lists: the `data` array of an order page, read from the reply text into orders.
//
// Each element is an Order in object or array form. A list is read in one pass straight into the
// records and whole or not at all; errors carry the line and column where reading stopped. The
// reader stands before the list's value (inside the page object); on success it stands just
// after the list's closing `]`. Null or any other non-array fails expecting "a sequence".
json::JsonResult<std::vector<Order>> decode_order_list(json::TextReader& reader);

// A whole document that is one list of orders.
json::JsonResult<std::vector<Order>> order_list_from_json(std::string_view text);

}  // namespace velto::api

// Compiled once, in api/models/record_codecs_*.cpp.
VELTO_JSON_EXTERN_CODEC(velto::api::PaymentLeg);
VELTO_JSON_EXTERN_CODEC(velto::api::Order);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderItemAddon);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderItemOptional);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderItemFull);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderDealLine);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderDeal);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderDeliveryInfo);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderFull);
VELTO_JSON_EXTERN_CODEC(velto::api::OrderSummary);
VELTO_JSON_EXTERN_CODEC(velto::api::PaginatedOrders);
