// Switching the cart to a held order, resuming one into a cart and discarding one: the
// transaction halves. The callers (core/wiring/held_order_wiring.h) gate the act and read the actor
// before; these run on the held lock, inside one transaction with the cart lock held, so nothing
// of a failed call stays behind.
//
// switch_cart_to_draft(current context, held id, parks, approval kept by the act check):
//   1. The held order: missing -> validation "draft" "held order not found"; resumed by another
//      till (or by none) -> "held order is being edited on another till"; closed -> "held order
//      is already " + status.
//   2. The current cart parked when asked, unless its header names this order or it has no
//      lines (onto its own table; a walk-in park holds no table).
//   3. The target context: the order's table, else the walk-in cart. Its cart parked when asked
//      (skipped when it is the current cart just parked). Asked for no park, a table's cart that
//      still holds lines of another sale is refused: validation "draft" "that table's cart still
//      holds a sale" (restoring over it would lose that sale).
//   3a. Another cart of this terminal whose header names the order and that holds lines refuses
//      the switch: validation "draft" "that held order is open in another cart" (two
//      carts of one order would charge it twice). An emptied cart
//      that still names it loses the name (its header's draft id cleared).
//   4. The order claimed for this device; its snapshot restored into the target; the line
//      follow-up; the header takes the order's name, id, table label and created_at (covers,
//      booking, guest and customer stay); the owner from the order's creator.
//   Answers DraftSwitchView; `table_taken` when a park had to leave its table.
//
// restore_cart_draft(context, held id): a held order resumed into the given cart, parking
//   nothing (the caller checks the resume act first).
//   1. The held order: refused as in the switch's step 1.
//   2. The context: a cart holding lines of another sale (its header does not name this order)
//      is refused: validation "draft" "that table's cart still holds a sale" (the walk-in cart:
//      "the cart still holds a sale"). Another cart naming this order is refused, or loses the
//      name, as in the switch's step 3a. An emptied cart whose header names another order resumed
//      here gives that one back (cart/cart_meta.h).
//   3. The order claimed for this device; its snapshot restored into the context; the line
//      follow-up; the header's draft id set to the order (the rest of the header stays), so the
//      charge completes it and an emptied cart gives it back; the owner from the order's creator.
//   Answers the context's lines with their kitchen notes. It queues no floor command: the order
//   keeps its table until it is completed, parked again or discarded.
//
// discard_cart_draft(id): closes the held order as "discarded" (tables/held_order_table.h: a
//   missing or already discarded one changes nothing; a completed one, or one resumed on another
//   till, is refused) and releases the table it stood on (bus false). It touches no cart.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "api/models/order_requests.h"
#include "core/cart/cart_line_view.h"
#include "core/cart/line_changes.h"
#include "core/store/store.h"
#include "core/tables/park.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

// A park asked of a switch, filled from the header of the cart it parks.
struct HeldParkInput {
  std::string name;
  std::optional<std::string> draft_id;  // accepted, not used: the park reads the header's
  std::optional<std::string> started_at;

  bool operator==(const HeldParkInput&) const = default;
};

struct DraftSwitchView {
  std::vector<cart::CartLineView> lines;
  std::optional<std::string> table_id;  // the context loaded: the order's table, none for walk-in
  std::optional<std::string> table_label;
  std::string name;
  std::string started_at;  // the order's created_at
  bool table_taken = false;

  bool operator==(const DraftSwitchView&) const = default;
};

struct DraftSwitchRequest {
  std::string current_context;  // "" is the walk-in cart
  std::string held_id;
  std::optional<HeldParkInput> park_current;
  std::optional<HeldParkInput> park_target;
  std::optional<api::ApprovalView> approval;  // the one the act check let through, or none
};

Result<DraftSwitchView> switch_cart_to_draft(const store::StoreLock& locked, const FloorActor& actor,
                                             const ParkSession& session, const cart::FollowUpInputs& follow_up,
                                             const DraftSwitchRequest& request, std::vector<std::string>& views);

Result<std::vector<cart::CartLineView>> restore_cart_draft(const store::StoreLock& locked, const FloorActor& actor,
                                                           const cart::FollowUpInputs& follow_up,
                                                           std::string_view context, std::string_view held_id);

Result<void> discard_cart_draft(const store::StoreLock& locked, const FloorActor& actor, std::string_view id,
                                std::vector<std::string>& views);

}  // namespace velto::tables
