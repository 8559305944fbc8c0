/*
 * Flattens an order's JSON lines into the kitchen's list. A line whose combo holds an array of
 * picks gives one item per pick and none for itself; any other line gives one item. One running
 * position feeds the ids, so they stay the same only while lines and picks keep their order.
 * Missing or mistyped fields fall back to defaults.
 */
#include "core/combos/kitchen_items.h"

#include <algorithm>

#include "base/wide_int.h"
#include "core/menu/size_label.h"
#include "core/print/kitchen_ids.h"
#include "rules/reconcile.h"
#include "rules/text.h"

namespace velto::combos {

namespace {

// The pointer leads into the caller's line and lives as long as that does. Null means a plain
// line; an empty picks array is not null, so such a line gives no items.
const json::Array* combo_picks(const json::Value& line) {
  const json::Value* combo = line.find("combo");
  if (combo == nullptr) return nullptr;
  const json::Value* picks = combo->find("picks");
  return picks != nullptr ? picks->as_array() : nullptr;
}

std::int64_t quantity_or_one(const json::Value& v) {
  const json::Value* q = v.find("quantity");
  if (q == nullptr) return 1;
  return q->as_i64().value_or(1);
}

std::string kitchen_item_name(const json::Value& v, const KitchenNames& names) {
  const json::Value* id = v.find("menu_item_id");
  const std::string* text = id != nullptr ? id->as_string() : nullptr;
  if (text == nullptr) return "Item";
  const auto it = names.find(*text);
  return it != names.end() ? it->second : "Item";
}

std::optional<std::string> kitchen_size(const json::Value& v) {
  const json::Value* size = v.find("size_label");
  const std::string* text = size != nullptr ? size->as_string() : nullptr;
  // Trimming serves the blank test only: " L " is returned with its spaces.
  if (text == nullptr || rules::trim_white_space(*text).empty() || menu::is_one_size(*text)) return std::nullopt;
  return *text;
}

std::optional<std::string> kitchen_notes(const json::Value& v) {
  const json::Value* notes = v.find("notes");
  const std::string* text = notes != nullptr ? notes->as_string() : nullptr;
  if (text == nullptr) return std::nullopt;
  return *text;
}

}  // namespace

std::vector<std::pair<std::string, KitchenItem>> kitchen_items_from_order_line(const json::Array& lines,
                                                                              std::string_view order_id,
                                                                              std::string_view tag_key,
                                                                              const KitchenNames& names) {
  std::vector<std::pair<std::string, KitchenItem>> out;
  std::uint32_t position = 0;
  auto emit = [&](KitchenItem item) {
    // A plain line, a combo of three picks and another plain line take positions 0, 1 to 3, and 4,
    // while the combo's tag is built from its line index, 1.
    std::string id = print::kitchen_item_uuid(order_id, position++);
    item.line_id = id;
    out.emplace_back(std::move(id), std::move(item));
  };
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const json::Value& line = lines[index];
    const std::int64_t line_qty = quantity_or_one(line);
    if (const json::Array* picks = combo_picks(line)) {
      const ComboTag tag{std::string(tag_key) + ":" + std::to_string(index), kitchen_item_name(line, names)};
      for (const json::Value& pick : *picks) {
        KitchenItem item;
        item.name = kitchen_item_name(pick, names);
        // Both factors come from stored JSON: multiply wide and hold the product at the
        // 32-bit maximum rather than wrap it into a negative count.
        const i128 qty = i128{std::max<std::int64_t>(quantity_or_one(pick), 1)} * std::max<std::int64_t>(line_qty, 1);
        // Narrowed in two steps, to 64 and then to 32 bits: 3 per combo times 2 combos is 6, and
        // 5000000000 times 2 stops at 2147483647.
        item.quantity = rules::clamp_to_i32(saturate_i64(qty));
        item.size_label = kitchen_size(pick);
        item.notes = kitchen_notes(pick);
        item.combo_tag = tag;
        emit(std::move(item));
      }
      continue;
    }
    KitchenItem item;
    item.name = kitchen_item_name(line, names);
    // A stored quantity of 0 or less is kept here, where the combo branch raises it to 1.
    item.quantity = rules::clamp_to_i32(line_qty);
    item.size_label = kitchen_size(line);
    item.notes = kitchen_notes(line);
    emit(std::move(item));
  }
  return out;
}

}  // namespace velto::combos
