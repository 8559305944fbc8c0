// A change of a cart's lines asked in one call, and what the cart shows once it has run: its lines,
// totals, header, deals and the notices the change left (bridge records), and the header's
// bookkeeping after a change. core/wiring/cart_wiring.h runs the change and reads the answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_totals.h"
#include "core/cart/deal_rows.h"

namespace velto::cart {

// Which change of lines a CartChangeInput asks for.
enum class CartChangeKind {
  add_item,         // one of a menu item (item_id, with name and unit_price_minor for an item the catalog lacks)
  set_qty,          // line_key to qty (0 or below removes it)
  remove_line,      // line_key, kept for restoring
  restore_removed,  // the lines removed last
  apply_deal,       // deal_id
  remove_deal,      // deal_id: the applied deal's id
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

}  // namespace velto::cart
