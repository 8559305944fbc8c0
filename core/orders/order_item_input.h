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
    using json::field;
    return std::make_tuple(field<&AddonInput::addon_item_id>("addon_item_id"),
                           field<&AddonInput::quantity>("quantity"), field<&AddonInput::unit_price>("unit_price"));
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
    using json::field;
    return std::make_tuple(field<&StaffDrinkLine::comp_minor>("comp_minor"), field<&StaffDrinkLine::id>("id"),
                           field<&StaffDrinkLine::note>("note"), field<&StaffDrinkLine::overspent>("overspent"));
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
    using json::field;
    return std::make_tuple(
        field<&ComboPickInput::addons>("addons"), field<&ComboPickInput::menu_item_id>("menu_item_id"),
        field<&ComboPickInput::notes>("notes"), field<&ComboPickInput::optional_field_ids>("optional_field_ids"),
        field<&ComboPickInput::quantity>("quantity"), field<&ComboPickInput::share>("share"),
        field<&ComboPickInput::size_label>("size_label"), field<&ComboPickInput::slot_id>("slot_id"),
        field<&ComboPickInput::surcharge>("surcharge"));
  }
  bool operator==(const ComboPickInput&) const = default;
};

struct ComboInput {
  std::vector<ComboPickInput> picks;

  static constexpr std::string_view json_name = "ComboInput";
  static constexpr auto json_fields() {
    using json::field;
    return std::make_tuple(field<&ComboInput::picks>("picks"));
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
    using json::field;
    return std::make_tuple(
        field<&OrderItemInput::addons>("addons"), field<&OrderItemInput::combo>("combo"),
        field<&OrderItemInput::menu_item_id>("menu_item_id"), field<&OrderItemInput::notes>("notes"),
        field<&OrderItemInput::optional_field_ids>("optional_field_ids"), field<&OrderItemInput::quantity>("quantity"),
        field<&OrderItemInput::size_label>("size_label"), field<&OrderItemInput::staff_drink>("staff_drink"),
        field<&OrderItemInput::unit_price>("unit_price"));
  }
  bool operator==(const OrderItemInput&) const = default;
};

}  // namespace velto::orders
