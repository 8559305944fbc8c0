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
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/json.h"
#include "base/uuid.h"

namespace velto::orders {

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

}  // namespace velto::orders
