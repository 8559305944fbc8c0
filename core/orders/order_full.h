// OrderFull: the cloud service's full order record (one sale with its header, lines, payment legs,
// deals, delivery block and warnings), as GET /orders/{id} returns it, as the store caches it in
// `order_details`, and as the order detail is built from it.
//
// 73 fields: the 68 of the server order (server_order.h: same keys, kinds and presence, key byte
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
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/uuid.h"
#include "core/orders/order_item_full.h"
#include "core/orders/server_order.h"

namespace velto::orders {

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

// A full order from a parsed value: an object by key, an array by position; any other value is an
// invalid type naming the record. Errors carry no position; json::from_json<OrderFull> reads the
// same record from text with line and column.
json::JsonResult<OrderFull> order_full_from_value(const json::Value& value);

}  // namespace velto::orders
