// build_receipt_lines: the lines of a sale's receipt snapshot from the lines of the cart it was
// charged from, as the customer sees them: names with quantities, priced add-ons and optionals,
// the parts of a combo, the loyalty reward that covered a line and the staff-pool badge.
//
// One ReceiptLineView per cart line, in cart order; a line is identified by its position in the
// cart (0 first). Pure: it reads no store and never fails. Its two labels are the catalog's texts
// in the sale's language (`locale`): "loyalty.reward" and "staff_pool.badge", each looked up once,
// when a line needs it.
//
// Rules (money in signed 64-bit minor units; every product is taken in 128 bits and saturated at
// the signed 64-bit limits, never wrapped):
// - A quantity used as a multiplier counts as 1 below 2; shown quantities are copied unchanged.
// - A label with a count is "<label> ×<count>" (one blank, U+00D7, the count).
// - Add-ons: labelled by name (with their quantity when above 1); amount = counted add-on quantity
//   × unit price (the line's own quantity does not enter). Optionals: name and price.
// - Combo parts: E = counted part quantity × counted line quantity is the part's `qty`; its
//   surcharge is E × the per-unit surcharge; its add-ons cost counted quantity × E × unit price,
//   its optionals price × E.
// - Size labels and slot names only when not empty; notes trimmed of Unicode white space, none
//   when nothing is left.
// - A reward of U >= 1 units at the line's position covers the smaller of the line total (0 when
//   below 1) and U × (line total ÷ quantity, truncated); nothing when the quantity is below 1, but
//   the label is still set. `line_total_minor` is the line total less the cover.
// - The first staff-drink line at the position gives the badge and the comp amount.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/receipts.h"
#include "core/cart/cart_line_view.h"

namespace velto::checkout {

std::vector<api::ReceiptLineView> build_receipt_lines(std::span<const cart::CartLineView> lines,
                                                      const std::map<std::uint32_t, std::int64_t>& reward_units,
                                                      std::span<const cart::StaffDrinkLine> staff_drinks,
                                                      std::string_view locale);

}  // namespace velto::checkout
