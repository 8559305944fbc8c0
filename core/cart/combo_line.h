// Combos in the cart: a combo (a meal) is one cart line whose `combo` holds its picks, priced by
// the shared combo rules; a line can be turned into a meal draft for the combo sheet.
//
// Guarantees:
//   - A combo is built and checked before the cart lock is taken: a refused combo never touches
//     the cart. Refusals are validation with the empty field and a text of the menu's language:
//     "combo.unavailable" (no such combo or menu item, inactive, outside its sell window, a
//     required slot with nothing to pick), "combo.channel_off" (the point-of-sale channel off),
//     the text of the combo rules' violation, then "combo.pick_choice_required" for the first pick
//     that still needs a modifier-group choice: the same check the combo sheet's quote makes
//     (combos::resolve_combo_picks), so the sheet and the cart never disagree.
//   - A combo whose figures leave the 64-bit range (a quantity that large) is refused with
//     validation "line" and kLineTooLargeText, like any other line.
//   - Adding and replacing change the cart under the cart lock in one transaction, with the rules
//     of insert_or_merge_line and replace_cart_line; a total beyond the 64-bit range is refused
//     with validation "line" and nothing is written.
//
// The combo line: the combo's item id and name, the bundle price as unit price, the quantity (at
// least 1), no size, add-ons or optionals, the notes unless blank (kept untrimmed); one StoredPick
// per priced pick in pricing order (slot sort, slot position, pick position) with the slot's name,
// the item's name, the priced size, quantity, price, share and surcharge, the pick's add-ons and
// optionals as an item line stores them, and its notes unless blank.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_env.h"
#include "core/cart/stored_line.h"
#include "core/combos/combo_sheet.h"
#include "core/combos/sell_context.h"

namespace velto::cart {

Result<StoredLine> build_combo_line(const combos::ComboMenu& menu, const combos::SellContext& context,
                                    std::string_view combo_id, std::span<const combos::ComboPickInput> picks,
                                    std::int64_t quantity, const std::optional<std::string>& notes);

// A built combo line merged into the cart (or appended), then the follow-up of an added line, under
// the cart lock in one transaction.
Result<std::vector<CartLineView>> add_combo_line(const CartEnv& env, std::string_view table_id, const StoredLine& line);
// A built combo line in place of the line with that key (replace_cart_line), then the follow-up
// of an added line (the deals; no staff-drink re-pricing), under the cart lock in one transaction.
Result<std::vector<CartLineView>> replace_combo_line(const CartEnv& env, std::string_view table_id,
                                                     std::string_view line_key, StoredLine line);

// The meal draft of the line with that key (validation "line" "that line is no longer in the
// cart" when it is gone; "meal.target_invalid" when the item has no meal). Writes nothing.
Result<combos::ComboDraft> make_line_a_meal(const combos::ComboMenu& menu, const combos::SellContext& context,
                                            std::span<const CartLineView> lines, std::string_view line_key);

// The draft that reproduces the combo line with that key: its combo (the line's item id), the key
// as the line to replace, its quantity and notes, and one pick per stored part (slot, item, size,
// quantity, add-ons, optional field ids, notes). Validation "line" "that line is no longer in the
// cart" when no line has the key or it is not a combo line. Writes nothing.
Result<combos::ComboDraft> cart_line_combo_draft(std::span<const CartLineView> lines, std::string_view line_key);

}  // namespace velto::cart
