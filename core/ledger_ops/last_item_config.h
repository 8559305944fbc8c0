// The configuration this terminal last sold a menu item with (size, add-ons, optional fields), for
// the sell screen's "repeat last" offer. Reads only; never fails: every failure gives none.
//
// last_item_config, in order:
// 1. kv "device_code" ("" when absent or unreadable).
// 2. At most 50 orders, newest first (julianday(created_at), then local_updated_at): sold on this
//    terminal (its code, when not empty) or made here (origin "local"), neither "voided" nor
//    "cancelled", whose raw JSON holds the item id (instr: a "_" or "%" in an id is no wildcard).
//    The walk stops at the first order with a qualifying line; an order that does not parse is
//    passed over.
// 3. An order's lines are "items" when a non-empty array, else "local_items" when an array. From
//    the last line back, the first with "menu_item_id" equal to the id, "is_reward" not true, and
//    none of "combo", "combo_line_id", "staff_drink", "staff_drink_id" present and non-null.
// 4. From it: "size_label" (a string); add-ons with a string "addon_item_id" and "quantity" when an
//    integer of at least 1, else 1; optional fields from "optional_field_ids" when an array, else
//    the "optional_field_id" strings of "optionals".
// 5. Once a line was found (an item never sold here is answered with no catalog read): the menu
//    of the locale when the slot holds one, else the item and the sold add-ons read from the
//    cached catalog lists for themselves (menu/item_alone.h), which answers as that menu would
//    and builds none. None when the catalog does not read as a menu or has no item with exactly
//    this id. Kept only what the item still offers: the size when not one-size and an active size
//    of the item has exactly that label; an add-on whose first entry of the id in the add-on list
//    is active with a name; an optional field active among the item's with a name.
// 6. Summary parts: the size label, each add-on's name (" ×N" after it for N of 2 or more), each
//    optional field's name; none when there are no parts. `summary` joins them with " · ",
//    `label` is "order.last_config" in the locale with "{config}" replaced by the summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/store/store.h"

namespace velto::ledger_ops {

struct AddonSelection {
  std::string addon_item_id;
  std::int64_t quantity = 0;

  bool operator==(const AddonSelection&) const = default;
};

struct LastItemConfig {
  std::optional<std::string> size_label;
  std::vector<AddonSelection> addons;
  std::vector<std::string> optional_field_ids;
  std::string summary;
  std::string label;

  bool operator==(const LastItemConfig&) const = default;
};

inline constexpr std::int64_t kLastConfigOrders = 50;

std::optional<LastItemConfig> last_item_config(store::Store& store, menu::MenuSlot& slot,
                                               const menu::MenuSources& sources, std::string_view item_id,
                                               std::string_view locale);

}  // namespace velto::ledger_ops
