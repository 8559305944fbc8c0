// Combo validation and pricing: checks a combo's picks against its slots and, when they fill
// it, splits the bundle price over the picks, adds size and choice surcharges and prices each
// pick's add-ons and optional fields as a configured item.
//
// Input is the smallest part of the recipes service's combo model that the rules read. Pure.
// The first problem found is returned (checks first, then pricing in pricing order); figures
// that leave the signed 64-bit range are refused (`out_of_range`), never wrapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "rules/catalog.h"
#include "rules/configured_item.h"
#include "rules/json_fields.h"

namespace velto::rules {

// The channels a combo is sold on. Read from an object (each key true when absent, a value that
// is not a boolean fails, other keys skipped) or from an array of up to four booleans in this
// order (missing ones true).
struct Sell {
  bool pos = true;
  bool qr = true;
  bool online = true;
  bool delivery = true;

  bool operator==(const Sell&) const = default;
  static constexpr std::string_view json_name = "Sell";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Sell;
    return std::make_tuple(detail::defaulted_field<&R::pos>("pos"), detail::defaulted_field<&R::qr>("qr"),
                           detail::defaulted_field<&R::online>("online"),
                           detail::defaulted_field<&R::delivery>("delivery"));
  }
};

// The extra charge of a combo choice taken in another size: both keys required, or an array of
// exactly these two values.
struct SizeSurcharge {
  std::string size_label;
  std::int64_t surcharge = 0;

  bool operator==(const SizeSurcharge&) const = default;
  static constexpr std::string_view json_name = "SizeSurcharge";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SizeSurcharge;
    return std::make_tuple(VELTO_FIELD(size_label), VELTO_FIELD(surcharge));
  }
};

// One choice of a slot: one menu item, or (without item id) a whole category.
struct ComboChoice {
  std::optional<std::string> menu_item_id;
  std::optional<std::string> category_id;
  std::optional<std::string> included_size_label;  // the size the bundle price includes
  std::int64_t surcharge = 0;                      // per unit picked through this choice
  std::vector<SizeSurcharge> size_surcharges;      // for picking another size
  std::optional<std::string> id;                   // the choice's own id, when the catalog gives one
  std::int64_t sort = 0;                           // display order within the slot

  bool operator==(const ComboChoice&) const = default;
};

struct ComboSlot {
  std::string id;
  std::int64_t sort = 0;
  std::int64_t min = 0;  // least units of picks
  std::int64_t max = 0;  // most units of picks
  std::vector<ComboChoice> choices;
};

struct ComboModel {
  std::vector<ComboSlot> slots;  // in the combo's order
  std::int64_t bundle_price_minor = 0;
};

// One pick, as the recipes service prepares it.
struct ComboPick {
  std::string slot_id;
  ItemContextRef item;  // the picked menu item's inputs, held by the caller; `item.item->id` is its id
  std::optional<std::string> category_id;
  ItemSelection selection;  // size, add-ons and optional fields
  std::int64_t quantity = 0;  // units of this pick in one combo
};

enum class ComboViolationKind : std::uint8_t {
  unknown_slot,      // slot_id
  bad_quantity,      // slot_id
  not_a_choice,      // slot_id, item_id
  too_few,           // slot_id, limit (the slot's min), count
  too_many,          // slot_id, limit (the slot's max), count
  item_unavailable,  // item_id, addon_id when a chosen add-on is unknown to the item
  out_of_range,      // item_id: a figure of this pick leaves the signed 64-bit range
};

struct ComboViolation {
  ComboViolationKind kind = ComboViolationKind::unknown_slot;
  std::string slot_id;
  std::string item_id;
  std::optional<std::string> addon_id;
  std::int64_t limit = 0;
  std::int64_t count = 0;  // saturated at the 64-bit range

  bool operator==(const ComboViolation&) const = default;
};

struct ComboLine {
  std::string slot_id;
  std::string item_id;
  std::string size_label;           // the pick's size, else the included size
  std::string included_size_label;  // the size the bundle includes
  ConfiguredItem configured;        // add-ons and optional fields in the chosen size
  std::size_t pick_index = 0;       // position of the pick in the list handed in
  std::int64_t qty = 0;
  std::int64_t units = 0;  // qty times the combo quantity
  std::int64_t unit_price_minor = 0;
  std::int64_t share_minor = 0;      // of one bundle price
  std::int64_t surcharge_minor = 0;  // per unit: size surcharge plus the choice's surcharge
  std::int64_t share_total_minor = 0;
  std::int64_t surcharge_total_minor = 0;
  std::int64_t line_total_minor = 0;
  std::int64_t extras_minor = 0;  // per unit: add-ons and optional fields
  std::int64_t extras_total_minor = 0;
};

struct ComboPricing {
  std::vector<ComboLine> lines;  // by slot `sort`, slot position, pick position
  std::int64_t bundle_price_minor = 0;
  std::int64_t combo_qty = 1;
  std::int64_t upcharge_minor = 0;    // per combo: sum of qty * (surcharge + extras)
  std::int64_t a_la_carte_minor = 0;  // per combo: sum of qty * (unit price + extras)
  std::int64_t compare_minor = 0;     // a la carte less upcharge
};

std::expected<ComboPricing, ComboViolation> validate_combo(const ComboModel& combo, std::span<const ComboPick> picks,
                                                           std::int64_t combo_qty);

// The first choice naming the item; else, with a category, the first choice without item id of
// that category; else none.
const ComboChoice* find_slot_choice(const ComboSlot& slot, std::string_view item_id,
                                    std::optional<std::string_view> category_id);

// The choice's included size, else the item's active size of the lowest effective price
// (`branch_price`, else `price`; the first of equal prices); none when no active size is priced.
std::optional<std::string> default_size_label(const ItemView& item, const ComboChoice& choice);

// True when the combo has slots and each has min == max and exactly one choice naming an item.
bool combo_slots_fixed(const ComboModel& combo);

}  // namespace velto::rules
