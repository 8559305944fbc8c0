// The request lines of a cart: one api::OrderItemInput per cart line, as a charged sale and a
// ticket sent to the kitchen both send them. Pure: works on the lines it is given.
//
// Plain line: item id (when a UUID), size, quantity, unit price, add-ons and optionals whose ids
// are UUIDs. Combo line: item id, quantity, unit price and one pick per part whose slot and item
// ids are UUIDs. Amounts and quantities must fit 32 bits: one that does not is validation naming
// the request member ("quantity", "unit_price", "share", "surcharge").
#pragma once

#include <span>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/cart/cart_line_view.h"

namespace velto::cart {

Result<std::vector<api::OrderItemInput>> order_items_from_cart_lines(std::span<const CartLineView> lines);

}  // namespace velto::cart
