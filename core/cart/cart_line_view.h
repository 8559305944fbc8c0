// The views of a cart's lines as the cart hands them to the UI and to the checkout, and the list of
// the cart's staff-drink lines.
//
// Minimal version: the records only, with the fields of their bridge order. The cart that builds
// them from its stored lines (cart_line_views, cart_lines_with_notes, cart_staff_drink_lines)
// arrives with the cart engine; until then only the checkout's pure conversions read them.
// Money is signed 64-bit minor units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::cart {

// One add-on of a line or of a combo pick.
struct CartAddonView {
  std::string addon_item_id;
  std::string name;
  std::int64_t qty = 0;
  std::int64_t price_modifier_minor = 0;  // per unit

  bool operator==(const CartAddonView&) const = default;
};

// One optional field chosen for a line or a combo pick.
struct CartOptionalView {
  std::string optional_field_id;
  std::string name;
  std::int64_t price_minor = 0;

  bool operator==(const CartOptionalView&) const = default;
};

// What a staff member's allowance covers of a marked line.
struct CartStaffDrinkView {
  std::string staff_id;
  std::string note;
  std::int64_t covered_minor = 0;
  std::int64_t charged_minor = 0;

  bool operator==(const CartStaffDrinkView&) const = default;
};

// One pick of a combo line.
struct CartPartView {
  std::string slot_id;
  std::string slot_name;
  std::string item_id;
  std::string name;
  std::optional<std::string> size_label;
  std::int64_t qty = 0;
  std::int64_t unit_price_minor = 0;
  std::int64_t share_minor = 0;
  std::int64_t surcharge_minor = 0;  // per unit of the pick
  std::vector<CartAddonView> addons;
  std::vector<CartOptionalView> optionals;
  std::optional<std::string> notes;

  bool operator==(const CartPartView&) const = default;
};

// One line of a cart; `kind` is "combo" for a line with picks, else "item".
struct CartLineView {
  std::string key;
  std::string item_id;
  std::string name;
  std::optional<std::string> size_label;
  std::vector<CartAddonView> addons;
  std::vector<CartOptionalView> optionals;
  std::optional<std::string> notes;
  std::int64_t unit_price_minor = 0;
  std::int64_t qty = 0;
  std::int64_t line_total_minor = 0;
  std::optional<std::string> kitchen_note;
  std::optional<CartStaffDrinkView> staff_drink;
  std::string kind;
  std::vector<CartPartView> parts;
  std::int64_t deal_cut_minor = 0;
  std::optional<std::string> deal_name;

  bool operator==(const CartLineView&) const = default;
};

// One staff-drink line of a cart, in line order: its position among all the cart's lines (from 0),
// its quantity and total, and what the allowance covers (`free_minor`). Minimal version: the copy
// of the line's staff mark and its key, item and name arrive with the cart records.
struct StaffDrinkLine {
  std::uint32_t position = 0;
  std::int64_t qty = 0;
  std::int64_t total_minor = 0;
  std::int64_t free_minor = 0;

  bool operator==(const StaffDrinkLine&) const = default;
};

}  // namespace velto::cart
