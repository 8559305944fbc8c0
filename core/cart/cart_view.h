// A change of a cart's lines asked in one call, and what the cart shows once it has run: its lines,
// totals, header, deals and the notices the change left (bridge records), and the header's
// bookkeeping after a change. change_cart_view runs the change and reads the answer in one
// transaction; read_cart_view reads the same answer without a change.
//
// | kind               | the change                                                        |
// |--------------------|-------------------------------------------------------------------|
// | add_item           | one of a menu item (add_item_to_cart)                             |
// | set_qty            | line_key to qty (set_cart_line_qty)                               |
// | remove_line        | line_key, kept for restoring (remove_cart_line)                   |
// | restore_removed    | the lines removed last (restore_removed_lines)                    |
// | apply_deal         | deal_id in its best form (apply_deal_to_cart)                     |
// | remove_deal        | deal_id, an applied deal's id (remove_cart_deal)                  |
// | add_configured     | item_id with its size, add-ons, optionals, qty and notes          |
// |                    | (add_configured_to_cart)                                          |
// | replace_configured | the same in the place of line_key (replace_configured_line)       |
// | add_combo          | the combo's line built by the caller (add_combo_line)             |
// | replace_combo      | the same in the place of line_key (replace_combo_line)            |
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_totals.h"
#include "core/cart/deal_rows.h"
#include "core/cart/stored_line.h"
#include "core/combos/combo_model.h"
#include "rules/configured_item.h"

namespace velto::cart {

// Which change of lines a CartChangeInput asks for.
enum class CartChangeKind {
  add_item,         // one of a menu item (item_id, with name and unit_price_minor for an item the catalog lacks)
  set_qty,          // line_key to qty (0 or below removes it)
  remove_line,      // line_key, kept for restoring
  restore_removed,  // the lines removed last
  apply_deal,       // deal_id
  remove_deal,      // deal_id: the applied deal's id
  add_configured,      // item_id, size_label, addons, optional_field_ids, qty (below 1: 1), notes
  replace_configured,  // line_key and the fields of add_configured
  add_combo,           // combo_id, picks, qty (below 1: 1), notes
  replace_combo,       // line_key and the fields of add_combo
};

// The fields a kind does not use are ignored.
struct CartChangeInput {
  CartChangeKind kind = CartChangeKind::add_item;
  std::string item_id;
  std::string name;
  std::int64_t unit_price_minor = 0;
  std::string line_key;
  std::int64_t qty = 0;
  std::string deal_id;
  // The header's start stamp (RFC 3339) when the change leaves lines in a cart whose header has
  // none; empty: none is stamped.
  std::string started_at;
  // A configured item's (add_configured, replace_configured) and a combo's (add_combo, replace_combo).
  std::optional<std::string> size_label;
  std::vector<rules::AddonSelection> addons;
  std::vector<std::string> optional_field_ids;
  std::optional<std::string> notes;
  std::string combo_id;
  std::vector<combos::ComboPickInput> picks;

  bool operator==(const CartChangeInput&) const = default;
};

// The cart after a change, as its screen shows it.
struct CartView {
  std::vector<CartLineView> lines;  // named in the display language
  CartTotals totals;
  CartMeta meta;
  std::vector<DealSuggestion> deal_suggestions;  // best first
  std::vector<AppliedDealView> applied_deals;
  std::vector<std::string> deal_notices;         // taken: each is answered once
  std::vector<std::string> staff_drink_notices;  // taken: each is answered once

  bool operator==(const CartView&) const = default;
};

// The header kept right after a change of lines, under the cart lock in one transaction: a cart
// left without lines loses its name, start stamp and customer, and the held order it was resumed
// from is given back (release_resumed_held_order) and its draft id cleared; a cart with lines whose
// header has no start stamp takes `started_at` (none when it is empty). Stored only when it
// changed; answers the header as stored. A store failure fails it with nothing written.
Result<CartMeta> keep_cart_header(const CartEnv& env, std::string_view table_id, std::string_view started_at);
// The same inside the caller's transaction; `device_id` and `now` stamp the held order given back.
Result<CartMeta> keep_cart_header(const CartConn& db, std::string_view table_id, std::string_view started_at,
                                  std::string_view device_id, std::string_view now);

// Whether the kind adds or replaces a combo's line (which the caller builds: it needs the sale's
// context).
bool is_combo_change(CartChangeKind kind);

// Runs `change` on the context's cart and answers what the cart then shows, all of it under the
// cart lock in one transaction, so that the answer is the cart as the change left it and nothing
// else changed in between:
//   1. the change (for a combo's kinds `combo_line`, the line the caller built from the change's
//      combo and picks) with the follow-up of a change of lines (line_changes.h);
//   2. the staff drinks re-priced and their notices taken, the deals refreshed and their notices
//      taken (each answered once);
//   3. the lines with their kitchen notes, named in the menu's language; the totals; the header
//      kept right (keep_cart_header); the deal suggestions and the applied deals.
// What the change needs from outside the cart (the menu, the deal catalog, the staff pool, the
// session) is read first, before the locks. A refused change, or any later step that fails, fails
// the call with nothing written and nothing taken: the cart and its notices are as they were.
Result<CartView> change_cart_view(const CartEnv& env, std::string_view table_id, const CartChangeInput& change,
                                  const StoredLine* combo_line = nullptr);

// The cart as its screen shows it when it loads (steps 2 and 3 above, the header as stored), in
// one transaction under the cart lock. A failure fails the call with nothing taken.
Result<CartView> read_cart_view(const CartEnv& env, std::string_view table_id);

}  // namespace velto::cart
