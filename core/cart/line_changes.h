// Changing the lines of a cart: quantities, removal with a one-step undo, and the follow-up every
// change of lines runs before it answers.
//
// Guarantees:
//   - Each operation holds the cart lock and writes all it changes (lines, "cart:last_removed",
//     the header's draft id, the held order it gives back) in one transaction: a failure leaves
//     every entry as it was, so a restore can never bring back lines that are still in the cart.
//   - "cart:last_removed" holds the lines the latest removal that removed something took away, in
//     cart order, and nothing older ("[]", missing or unreadable: nothing to restore). Only
//     remove_cart_line fills it; a restore, settle_emptied_cart and the resets empty it.
//   - An unknown line key is no error: the cart is answered unchanged.
//   - Quantities have no upper bound, but a line whose total (or a merged quantity) leaves the
//     64-bit range is refused with validation "line" and nothing is written.
//
//   | operation              | effect                                                    | follow-up |
//   |------------------------|-----------------------------------------------------------|-----------|
//   | set_cart_line_qty >= 1 | the first line with the key gets the quantity             | changed   |
//   | set_cart_line_qty <= 0 | every line with the key goes; not restorable              | changed   |
//   | remove_cart_line       | every line with the key goes into "cart:last_removed"     | removed   |
//   | restore_removed_lines  | the removed lines merge back by key (else appended)       | changed   |
//
// After a change that leaves no lines, settle_emptied_cart lets go of the held order the cart was
// resumed from: the held order goes back, the header's draft id is cleared and the undo record
// emptied.
//
// The follow-up (refresh_cart_after_change) is the one place later steps of a line change hook in:
// the deal refresh after every change, then the re-pricing of staff drinks after the `changed`
// ones. What it reads from outside the cart is gathered by prepare_follow_up before the locks are
// taken (FollowUpInputs). The deal refresh (cart_deals.h) runs after every change, inside the
// change's transaction; then, when a view carries a staff mark, the context is re-priced
// (recompute_staff_drink_comps) and the lines are read again for the answer.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_lines.h"
#include "core/cart/staff_drinks.h"
#include "core/cart/stored_line.h"

namespace velto::cart {

inline constexpr std::string_view kLineGoneText = "that line is no longer in the cart";

// Which change of lines a follow-up runs after.
enum class LineChange : std::uint8_t {
  added,    // a line added or merged (items, configured items, combos)
  removed,  // a line removed into the undo record
  changed,  // a quantity set, lines restored or replaced, a draft switched in
};

// What the follow-up reads from outside the cart, gathered before the locks are taken.
struct FollowUpInputs {
  DealCatalog deals;          // the deal refresh's catalog view and sell context
  StaffRepriceInputs staff;  // the staff pool and the catalog of the staff re-pricing
  std::string locale;        // the language of the notices the follow-up writes
};

Result<FollowUpInputs> prepare_follow_up(const CartEnv& env);

// The follow-up of a change of lines, inside the change's transaction; answers the views.
Result<std::vector<CartLineView>> refresh_cart_after_change(const CartConn& db, const FollowUpInputs& inputs,
                                                            std::string_view table_id, LineChange change,
                                                            std::vector<CartLineView> views);
// The same follow-up over the lines the change has just stored (exactly the context's entry), so
// that they are not read back: the same writes and the same answer.
Result<std::vector<CartLineView>> refresh_cart_after_change(const CartConn& db, const FollowUpInputs& inputs,
                                                            std::string_view table_id, LineChange change,
                                                            std::vector<StoredLine> lines);
Result<std::vector<CartLineView>> refresh_cart_after_change(const CartConn& db, const FollowUpInputs& inputs,
                                                            std::string_view table_id, LineChange change,
                                                            SharedLines lines);

// Runs `change(const CartConn&)` (a held-connection change of lines answering the context's lines
// as it stored them, as a vector or shared) and then the follow-up of `kind` over those lines, under the cart lock in one
// transaction; the follow-up's inputs are gathered first, before the locks.
template <class Change>
Result<std::vector<CartLineView>> change_lines(const CartEnv& env, std::string_view table_id, LineChange kind,
                                               Change&& change) {
  auto inputs = prepare_follow_up(env);
  if (!inputs) return fail(std::move(inputs.error()));
  return change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<std::vector<CartLineView>> {
    auto lines = change(db);
    if (!lines) return fail(std::move(lines.error()));
    return refresh_cart_after_change(db, *inputs, table_id, kind, std::move(*lines));
  });
}

Result<std::vector<CartLineView>> set_cart_line_qty(const CartEnv& env, std::string_view table_id,
                                                    std::string_view line_key, std::int64_t qty);
Result<std::vector<CartLineView>> remove_cart_line(const CartEnv& env, std::string_view table_id,
                                                   std::string_view line_key);
Result<std::vector<CartLineView>> restore_removed_lines(const CartEnv& env, std::string_view table_id);

// Held-connection forms of the three operations, without the follow-up (for callers that run
// their own transaction): `device_id` and `now` stamp the held order settle_emptied_cart gives back.
Result<std::vector<CartLineView>> set_cart_line_qty(const CartConn& db, std::string_view table_id,
                                                    std::string_view line_key, std::int64_t qty,
                                                    std::string_view device_id, std::string_view now);
Result<std::vector<CartLineView>> remove_cart_line(const CartConn& db, std::string_view table_id,
                                                   std::string_view line_key, std::string_view device_id,
                                                   std::string_view now);
Result<std::vector<CartLineView>> restore_removed_lines(const CartConn& db, std::string_view table_id);

// Puts `line` in the place of the first line with `line_key` (validation "line" kLineGoneText when
// there is none; a line that fails check_line_not_negative is refused before the cart is read).
// For the same item the new line takes over the old one's staff mark (or its absence). When
// another line already has the new key, that line takes the quantity instead. Deal fields and
// kitchen notes are not carried over. Held connection; no follow-up (its caller runs it, changed).
Result<std::vector<CartLineView>> replace_cart_line(const CartConn& db, std::string_view table_id,
                                                    std::string_view line_key, StoredLine line);
// replace_cart_line answering the lines as stored (change_lines' step).
Result<std::vector<StoredLine>> replace_stored_line(const CartConn& db, std::string_view table_id,
                                                    std::string_view line_key, StoredLine line);

// When `lines_left` is 0 and the header names a held order: gives it back
// (release_resumed_held_order; a store failure fails the change), clears the header's draft id and
// empties "cart:last_removed".
Result<void> settle_emptied_cart(const CartConn& db, std::string_view table_id, std::size_t lines_left,
                                 std::string_view device_id, std::string_view now);

}  // namespace velto::cart
