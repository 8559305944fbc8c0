// OrderItemInput: one line of a sale or ticket round as the cloud service receives it, with
// its combo picks, add-ons and staff-drink mark.
//
// Request-record rules: json::Maybe members are absent, null or a value, kept apart; a
// std::optional list is absent or a list (null reads as absent, and it is written only when
// present); plain members are required. Each record reads from an object or from an array of
// its members in key order; an array may stop early only where the members left are
// three-state. Members are written in ascending key order, so a written record reads back equal.
//
// These records belong to the cart-records area; they sit here beside the create-order request
// until that area exists, and move there whole.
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

struct AddonInput {
  Uuid addon_item_id;
  std::optional<std::int32_t> quantity;
  json::Maybe<std::int32_t> unit_price;

  static constexpr std::string_view json_name = "AddonInput";
  static constexpr auto json_fields() {
    using R = AddonInput;
    return std::make_tuple(VELTO_FIELD(addon_item_id), VELTO_FIELD(quantity), VELTO_FIELD(unit_price));
  }
  bool operator==(const AddonInput&) const = default;
};

// The staff-drink mark of a line.
struct StaffDrinkLine {
  json::Maybe<std::int32_t> comp_minor;
  Uuid id;
  std::string note;
  json::Maybe<bool> overspent;

  static constexpr std::string_view json_name = "StaffDrinkLine";
  static constexpr auto json_fields() {
    using R = StaffDrinkLine;
    return std::make_tuple(VELTO_FIELD(comp_minor), VELTO_FIELD(id), VELTO_FIELD(note), VELTO_FIELD(overspent));
  }
  bool operator==(const StaffDrinkLine&) const = default;
};

// One component chosen for a combo slot.
struct ComboPickInput {
  std::optional<std::vector<AddonInput>> addons;
  Uuid menu_item_id;
  json::Maybe<std::string> notes;
  std::optional<std::vector<Uuid>> optional_field_ids;
  std::optional<std::int32_t> quantity;
  json::Maybe<std::int32_t> share;
  json::Maybe<std::string> size_label;
  Uuid slot_id;
  json::Maybe<std::int32_t> surcharge;

  static constexpr std::string_view json_name = "ComboPickInput";
  static constexpr auto json_fields() {
    using R = ComboPickInput;
    return std::make_tuple(VELTO_FIELD(addons), VELTO_FIELD(menu_item_id), VELTO_FIELD(notes),
                           VELTO_FIELD(optional_field_ids), VELTO_FIELD(quantity), VELTO_FIELD(share),
                           VELTO_FIELD(size_label), VELTO_FIELD(slot_id), VELTO_FIELD(surcharge));
  }
  bool operator==(const ComboPickInput&) const = default;
};

struct ComboInput {
  std::vector<ComboPickInput> picks;

  static constexpr std::string_view json_name = "ComboInput";
  static constexpr auto json_fields() {
    using R = ComboInput;
    return std::make_tuple(VELTO_FIELD(picks));
  }
  bool operator==(const ComboInput&) const = default;
};

struct OrderItemInput {
  std::optional<std::vector<AddonInput>> addons;
  json::Maybe<ComboInput> combo;
  json::Maybe<Uuid> menu_item_id;
  json::Maybe<std::string> notes;
  std::optional<std::vector<Uuid>> optional_field_ids;
  std::int32_t quantity = 0;
  json::Maybe<std::string> size_label;
  json::Maybe<StaffDrinkLine> staff_drink;
  json::Maybe<std::int32_t> unit_price;

  static constexpr std::string_view json_name = "OrderItemInput";
  static constexpr auto json_fields() {
    using R = OrderItemInput;
    return std::make_tuple(VELTO_FIELD(addons), VELTO_FIELD(combo), VELTO_FIELD(menu_item_id), VELTO_FIELD(notes),
                           VELTO_FIELD(optional_field_ids), VELTO_FIELD(quantity), VELTO_FIELD(size_label),
                           VELTO_FIELD(staff_drink), VELTO_FIELD(unit_price));
  }
  bool operator==(const OrderItemInput&) const = default;
};

}  // namespace velto::orders
