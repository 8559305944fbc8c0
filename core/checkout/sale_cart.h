// read_cart_for_sale: the sale's view of a cart context, read on the caller's held connection (the
// charge reads it under the cart lock, inside the store lock it then writes the sale under):
//   lines        the context's lines with their kitchen notes (cart::cart_lines_with_notes)
//   bill_rows    per stored line, its price rows (cart::cart_line_totals of that line alone)
//   staff_approval  the approval of the first staff-drink line that carries one
//   note, deals  the cart's note and its applied deals
//   discount     the effective bill discount (kind byte, value), the preset id it came from and the
//                discount kind the cart names ("preset" when it names none)
// The first read that fails is returned as it came.
#pragma once

#include <string_view>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/checkout/order_builder.h"

namespace velto::checkout {

Result<CartForSale> read_cart_for_sale(const cart::CartConn& db, std::string_view table_id);

}  // namespace velto::checkout
