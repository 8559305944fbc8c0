// The kitchen's lines of an order: one item per plain line and one per pick of a combo line,
// each with its stable kitchen line id.
//
// Reads the order's lines as JSON values (the stored order's form): `menu_item_id`, `quantity`,
// `size_label`, `notes` and, on a combo line, the picks under "/combo/picks". A quantity is a
// JSON integer; anything else (a fraction, a text, a missing key, an integer past the signed
// 64-bit range) counts as 1. A combo pick's quantity is pick quantity (at least 1) times line
// quantity (at least 1), computed wide and held at the 32-bit maximum; a plain line's quantity is
// held to the 32-bit range. Item ids are `print::kitchen_item_uuid` of the order id and the
// item's running position (from 0, every pick counting), so every terminal finds the same ids.
// Pure; never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json/value.h"

namespace velto::combos {

// The combo a kitchen item belongs to: "<caller key>:<line index>" and the combo line's name.
struct ComboTag {
  std::string key;
  std::string combo_name;

  bool operator==(const ComboTag&) const = default;
};

// One line of the kitchen display, wire fields in order.
struct KitchenItem {
  std::string line_id;  // the kitchen line id
  std::string name;
  std::int32_t quantity = 0;
  std::optional<std::string> size_label;  // never blank, never one-size
  std::vector<std::string> modifiers;     // empty here
  std::optional<std::string> notes;
  std::optional<std::string> station_id;    // absent here
  std::optional<std::string> station_name;  // absent here
  bool bumped = false;
  std::optional<ComboTag> combo_tag;

  bool operator==(const KitchenItem&) const = default;
};

// Menu item id to name; a missing id reads as "Item".
using KitchenNames = std::unordered_map<std::string, std::string>;

// (kitchen line id, item) pairs in order; `tag_key` starts each combo tag's key.
std::vector<std::pair<std::string, KitchenItem>> kitchen_items_from_order_line(const json::Array& lines,
                                                                              std::string_view order_id,
                                                                              std::string_view tag_key,
                                                                              const KitchenNames& names);

}  // namespace velto::combos
