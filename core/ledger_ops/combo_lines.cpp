/*
 * Finds the parts of a combo by their link to the head and adds up their values in 128 bits,
 * narrowing with saturation at the end of each sum.
 */
#include "core/ledger_ops/combo_lines.h"

#include <algorithm>

#include "base/wide_int.h"

namespace velto::ledger_ops {

std::vector<const api::OrderItemFull*> combo_part_lines(std::span<const api::OrderItemFull> items,
                                                        const api::OrderItemFull& head) {
  // The pointers refer into the caller's items, which must outlive the result.
  std::vector<const api::OrderItemFull*> parts;
  for (const api::OrderItemFull& line : items) {
    if (line.combo_line_id && *line.combo_line_id == head.id) parts.push_back(&line);
  }
  return parts;
}

std::int64_t combo_part_value(const api::OrderItemFull& part) {
  i128 value = part.line_total;
  for (const api::OrderItemAddon& a : part.addons) value += a.line_total;
  i128 optionals = 0;
  for (const api::OrderItemOptional& o : part.optionals) optionals += o.price;
  // Optionals of 50 and 30 add 160 at quantity 2, and 80 at quantity 0.
  value += optionals * std::max(part.quantity, 1);
  return saturate_i64(value);
}

std::int64_t combo_value(std::span<const api::OrderItemFull> items, const api::OrderItemFull& head) {
  i128 value = 0;
  for (const api::OrderItemFull* part : combo_part_lines(items, head)) value += combo_part_value(*part);
  return saturate_i64(value);
}

}  // namespace velto::ledger_ops
