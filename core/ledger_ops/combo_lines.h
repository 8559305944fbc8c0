// How a combo's lines are costed, for the refundable lines and the order detail alike.
//
// A combo sells as a head line (`line_kind` "combo") and its part lines ("combo_part"), each part
// naming its head by `combo_line_id`. A part's value is the sum of its add-ons' line totals, its own
// line total, and its optionals' prices times its quantity (below 1 counting as 1); the head's value
// is the sum of its parts' values (0 with no parts). Sums are 64-bit, saturated. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "api/models/orders.h"

namespace velto::ledger_ops {

// The lines whose combo_line_id is the head's id, in the order's order.
std::vector<const api::OrderItemFull*> combo_part_lines(std::span<const api::OrderItemFull> items,
                                                        const api::OrderItemFull& head);

std::int64_t combo_part_value(const api::OrderItemFull& part);

std::int64_t combo_value(std::span<const api::OrderItemFull> items, const api::OrderItemFull& head);

}  // namespace velto::ledger_ops
