// A cart line as the cart keeps it between calls and across restarts (`StoredLine`), with the
// records nested in it: add-ons, optional fields, the staff-drink mark and the picks of a combo.
//
// Where these records live: "cart:lines" and "cart:last_removed" (each optionally followed by
// "@table:" and the table id) hold a JSON array of lines as text; drafts and the cart snapshots of
// held orders hold the same array inside a larger document. Both forms come from the field tables
// below:
//
//   std::string text = json::to_json(lines);         // "[...]", keys in the tables' order, "[]" when empty
//   json::Value doc = json::to_value(lines);         // the snapshot form: keys in byte order at every level
//   auto back = json::from_json<std::vector<StoredLine>>(text);   // or json::from_value(doc)
//
// Reading (both forms, same rules): an object by its keys (unknown keys skipped with their value, a
// key given twice fails naming it, required keys checked in table order) or an array of the values
// in table order, which may stop early only where the fields left have defaults. Integers are
// signed 64-bit JSON integers (no fraction, no exponent); texts JSON strings; lists JSON arrays
// (null refused). `size_label`, `notes`, `staff_drink`, `combo`, `deal_name` and a pick's
// `size_label` / `notes` take null as none. A record's key numbering is its table:
// `json::field_index<StoredLine>(key)` (12 for any other key) and `json::field_index<StoredPick>(key)`.
//
// Writing never fails. Text form: no white space, keys in table order; a line always has its
// first eight keys (a missing size or note as null, empty lists as []), then `staff_drink` only
// for a marked line, `combo` only for a combo line, `deal_cut` only when not 0, `deal_name` only
// when set. A pick always has all twelve keys; a staff mark all four (`approval` null when none).
//
// Money is signed 64-bit minor units. How the cart totals a line: the extras of a line or pick are
// the add-ons' `price_modifier_minor` times `qty` plus the optionals' `price_minor`; a plain line
// is `qty` times (unit price + extras); a combo line is the line's `qty` times the sum over its
// picks of (`share_minor` + the pick's `qty` times (`surcharge_minor` + the pick's extras)).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/order_requests.h"
#include "base/json/json.h"

namespace velto::cart {

// One add-on chosen on a line or a pick: units per unit of the line.
struct StoredAddon {
  std::string addon_item_id;
  std::string name;
  std::int64_t price_modifier_minor = 0;  // one unit of the add-on
  std::int64_t qty = 0;

  bool operator==(const StoredAddon&) const = default;
  static constexpr std::string_view json_name = "StoredAddon";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredAddon;
    return std::make_tuple(VELTO_FIELD(addon_item_id), VELTO_FIELD(name), VELTO_FIELD(price_modifier_minor),
                           VELTO_FIELD(qty));
  }
};

// One optional field chosen on a line or a pick; its price counts once per unit of the line.
struct StoredOptional {
  std::string optional_field_id;
  std::string name;
  std::int64_t price_minor = 0;

  bool operator==(const StoredOptional&) const = default;
  static constexpr std::string_view json_name = "StoredOptional";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredOptional;
    return std::make_tuple(VELTO_FIELD(optional_field_id), VELTO_FIELD(name), VELTO_FIELD(price_minor));
  }
};

// A line marked as a staff member's drink.
struct StoredStaffMark {
  std::string id;  // the staff member
  std::string note;
  std::optional<api::ApprovalView> approval;  // the manager approval that allowed it
  std::int64_t free_per_unit_minor = 0;       // what the allowance covers of one unit

  bool operator==(const StoredStaffMark&) const = default;
  static constexpr std::string_view json_name = "StoredStaffMark";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredStaffMark;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(note), VELTO_FIELD(approval, Presence::defaulted),
                           VELTO_FIELD(free_per_unit_minor, Presence::defaulted));
  }
};

// One item chosen for a slot of a combo, with the prices fixed when the combo was added.
struct StoredPick {
  std::string slot_id;
  std::string slot_name;
  std::string item_id;
  std::string name;
  std::optional<std::string> size_label;  // none for an item sold in one size
  std::int64_t qty = 0;                   // units of the item in one combo
  std::int64_t unit_price_minor = 0;      // the item's own price; not part of the line total
  std::int64_t share_minor = 0;           // the pick's part of the combo price, once per combo
  std::int64_t surcharge_minor = 0;       // per unit of the pick
  std::vector<StoredAddon> addons;
  std::vector<StoredOptional> optionals;
  std::optional<std::string> notes;

  bool operator==(const StoredPick&) const = default;
  static constexpr std::string_view json_name = "StoredPick";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredPick;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(slot_id), VELTO_FIELD(slot_name, Presence::defaulted), VELTO_FIELD(item_id),
                           VELTO_FIELD(name), VELTO_FIELD(size_label, Presence::defaulted), VELTO_FIELD(qty),
                           VELTO_FIELD(unit_price_minor), VELTO_FIELD(share_minor), VELTO_FIELD(surcharge_minor),
                           VELTO_FIELD(addons, Presence::defaulted), VELTO_FIELD(optionals, Presence::defaulted),
                           VELTO_FIELD(notes, Presence::defaulted));
  }
};

// The picks of a combo line; an empty list is a combo with no picks.
struct StoredCombo {
  std::vector<StoredPick> picks;

  bool operator==(const StoredCombo&) const = default;
  static constexpr std::string_view json_name = "StoredCombo";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredCombo;
    return std::make_tuple(VELTO_FIELD(picks));
  }
};

struct StoredLine {
  std::string item_id;
  std::string name;
  std::int64_t unit_price_minor = 0;
  std::int64_t qty = 0;
  std::optional<std::string> size_label;
  std::vector<StoredAddon> addons;
  std::vector<StoredOptional> optionals;
  std::optional<std::string> notes;
  std::optional<StoredStaffMark> staff_drink;
  std::optional<StoredCombo> combo;
  std::int64_t deal_cut = 0;  // what an applied deal takes off the line's total
  std::optional<std::string> deal_name;

  bool operator==(const StoredLine&) const = default;
  static constexpr std::string_view json_name = "StoredLine";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredLine;
    using json::Emit;
    using json::Presence;
    return std::make_tuple(
        VELTO_FIELD(item_id), VELTO_FIELD(name), VELTO_FIELD(unit_price_minor), VELTO_FIELD(qty),
        VELTO_FIELD(size_label, Presence::defaulted), VELTO_FIELD(addons, Presence::defaulted),
        VELTO_FIELD(optionals, Presence::defaulted), VELTO_FIELD(notes, Presence::defaulted),
        VELTO_FIELD(staff_drink, Presence::defaulted).emit(Emit::when_set),
        VELTO_FIELD(combo, Presence::defaulted).emit(Emit::when_set),
        VELTO_FIELD(deal_cut, Presence::defaulted).emit(Emit::when_not_default),
        VELTO_FIELD(deal_name, Presence::defaulted).emit(Emit::when_set));
  }
};

}  // namespace velto::cart
