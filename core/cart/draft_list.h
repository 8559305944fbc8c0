// The draft list: the held orders the order-taking screen offers (parked here, or open on another
// till), newest first, each with its item count and total; and the one-time move of the parked
// carts of the older form ("cart:drafts") into the held orders.
//
// Guarantees:
//   - The move is all or nothing: "cart:drafts" becomes "[]" and the drafts join "held:mirror" in
//     one transaction under the cart lock, so a failure leaves both entries as they were and the
//     next listing tries again. It runs only while someone with a branch is signed in and the entry
//     holds at least one readable draft; "[]" and unreadable text are left untouched.
//   - A moved draft becomes a held order with its id, name and lines (no discount, note or deals),
//     status "held", created_at and updated_at the draft's, this terminal as device, revision 1,
//     no table, creator or claim. A draft whose id a held order already has is dropped, that held
//     order left alone; of two drafts with one id the first is kept.
//   - Listed: status "held", and "resumed" unless claimed by this terminal; newest first by the
//     instant of created_at (a stamp that does not read counts as oldest; equal instants keep the
//     list's order).
//   - The move and the sweep of held orders never fail the listing; only the final read of the
//     held orders does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "base/json/json.h"
#include "core/cart/cart_env.h"
#include "core/cart/held_orders.h"
#include "core/cart/stored_line.h"

namespace velto::cart {

// A parked cart of the older form: four required keys, unknown keys skipped.
struct StoredDraft {
  std::string id;
  std::string name;
  std::string created_at;
  std::vector<StoredLine> lines;

  bool operator==(const StoredDraft&) const = default;
  static constexpr std::string_view json_name = "StoredDraft";
  template <class = void>
  static constexpr auto json_fields() {
    using R = StoredDraft;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(created_at), VELTO_FIELD(lines));
  }
};

// One row of the list, wire fields in order.
struct DraftView {
  std::string id;
  std::string name;
  std::int64_t item_count = 0;
  std::int64_t total_minor = 0;
  std::string created_at;
  std::optional<std::string> table_id;
  std::optional<std::string> table_label;
  bool resumed = false;           // open on another till
  bool started_by_other = false;  // its creator is not the signed-in user
  std::optional<std::string> started_by_name;

  bool operator==(const DraftView&) const = default;
};

// The held orders the drafts become (fields as above), in draft order.
std::vector<HeldWire> convert_legacy_drafts(std::span<const StoredDraft> drafts, std::string_view branch_id,
                                            std::string_view device_id);

// Moves "cart:drafts" into the held orders (rules above). Returns whether anything was moved; a
// store failure is returned and nothing is changed.
Result<bool> move_legacy_drafts(CartLock& lock, store::Store& store, std::string_view branch_id,
                                std::string_view device_id);

// The rows of the held orders for this terminal and the signed-in user (empty: nobody).
std::vector<DraftView> draft_views(std::span<const HeldWire> held, std::string_view device_id,
                                   std::string_view user_id);

// The bridge's list_drafts: the move (when signed in with a branch), then `sweep` (the floor's
// held-order sweep, tables/held_order_sweep.h, which takes the cart lock itself; handed in, since
// the floor sits above the cart), then the rows.
Result<std::vector<DraftView>> list_cart_drafts(const CartEnv& env, const std::function<void()>& sweep);

}  // namespace velto::cart
