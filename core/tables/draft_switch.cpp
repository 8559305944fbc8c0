#include "core/tables/draft_switch.h"

#include "core/cart/cart_context.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_snapshot.h"
#include "core/cart/kitchen_notes.h"
#include "core/tables/held_order_table.h"

namespace velto::tables {

namespace {

std::optional<std::string> table_of_context(std::string_view context) {
  if (context.empty()) return std::nullopt;
  return std::string(context);
}

// Whether the cart of `context` holds lines of a sale other than this held order: its header does
// not name the order and it has lines.
Result<bool> holds_other_sale(const cart::CartConn& db, std::string_view context, std::string_view held_id) {
  if (cart::cart_draft_id(db, context) == held_id) return false;
  auto lines = cart::load_cart_lines(db, context);
  if (!lines) return fail(std::move(lines.error()));
  return !lines->empty();
}

// Parks the cart of `context` for a switch when it holds another sale; whether the park left its
// table.
Result<bool> park_for_switch(const store::StoreLock& locked, const FloorActor& actor, const ParkSession& session,
                             std::string_view context, std::string_view held_id, const HeldParkInput& input,
                             std::vector<std::string>& views) {
  auto other = holds_other_sale(cart::cart_conn(locked), context, held_id);
  if (!other) return fail(std::move(other.error()));
  if (!*other) return false;
  return park_cart_as_held_order(
      locked, actor, session, ParkRequest{std::string(context), input.name, input.started_at, table_of_context(context)},
      views);
}

// The held order a resume may take: found, and not refused to this device (switch step 1).
Result<cart::HeldWire> editable_held_order(const cart::CartConn& db, std::string_view held_id,
                                           std::string_view device_id) {
  auto found = cart::find_held_order(db, held_id);
  if (!found) return fail(std::move(found.error()));
  if (!*found) return fail(VeltoError::validation("draft", "held order not found"));
  if (auto refusal = cart::held_order_edit_refusal(**found, device_id)) return fail(std::move(*refusal));
  return std::move(**found);
}

// Refuses a context whose cart holds another sale: restoring over it would lose that sale.
Result<void> refuse_other_sale(const cart::CartConn& db, std::string_view context, std::string_view held_id) {
  auto other = holds_other_sale(db, context, held_id);
  if (!other) return fail(std::move(other.error()));
  if (!*other) return {};
  return fail(VeltoError::validation(
      "draft", context.empty() ? "the cart still holds a sale" : "that table's cart still holds a sale"));
}

// Refuses an order that another cart of this terminal still holds: two carts of one held order
// would charge its sale twice. An emptied cart that still names it holds nothing of it and gives
// up the name, so a sale started there later does not try to complete this order.
Result<void> refuse_open_elsewhere(const cart::CartConn& db, std::string_view context, std::string_view held_id) {
  auto contexts = cart::cart_context_keys(db);
  if (!contexts) return fail(std::move(contexts.error()));
  for (const std::string& other : *contexts) {
    if (other == context) continue;
    auto meta = cart::load_cart_meta(db, other);
    if (!meta) return fail(std::move(meta.error()));
    if (meta->draft_id != held_id) continue;
    auto lines = cart::load_cart_lines(db, other);
    if (!lines) return fail(std::move(lines.error()));
    if (!lines->empty()) {
      return fail(VeltoError::validation("draft", "that held order is open in another cart"));
    }
    meta->draft_id.reset();
    if (auto r = cart::store_cart_meta(db, other, *meta); !r) return fail(std::move(r.error()));
  }
  return {};
}

// Claims the order for this device and restores its snapshot into `context`, followed by the
// line follow-up; answers the follow-up's views.
Result<std::vector<cart::CartLineView>> take_held_order(const cart::CartConn& db, const FloorActor& actor,
                                                        const cart::FollowUpInputs& follow_up,
                                                        std::string_view context, std::string_view held_id) {
  auto snapshot = cart::claim_held_order(db, held_id, actor.device_id, actor.now);
  if (!snapshot) return fail(std::move(snapshot.error()));
  auto restored = cart::restore_cart_snapshot(db, context, *snapshot);
  if (!restored) return fail(std::move(restored.error()));
  return cart::refresh_cart_after_change(db, follow_up, context, cart::LineChange::changed, std::move(*restored));
}

}  // namespace

Result<DraftSwitchView> switch_cart_to_draft(const store::StoreLock& locked, const FloorActor& actor,
                                             const ParkSession& session, const cart::FollowUpInputs& follow_up,
                                             const DraftSwitchRequest& request, std::vector<std::string>& views) {
  const cart::CartConn db = cart::cart_conn(locked);
  auto found = editable_held_order(db, request.held_id, actor.device_id);
  if (!found) return fail(std::move(found.error()));
  const cart::HeldWire& held = *found;

  DraftSwitchView view;
  bool current_parked = false;
  if (request.park_current) {
    auto parked = park_for_switch(locked, actor, session, request.current_context, request.held_id,
                                  *request.park_current, views);
    if (!parked) return fail(std::move(parked.error()));
    view.table_taken = *parked;
    current_parked = true;
  }
  const std::string target = held.table_id.value_or("");
  if (request.park_target && !(current_parked && target == request.current_context)) {
    auto parked = park_for_switch(locked, actor, session, target, request.held_id, *request.park_target, views);
    if (!parked) return fail(std::move(parked.error()));
    view.table_taken = view.table_taken || *parked;
  } else if (!request.park_target && !target.empty()) {
    if (auto r = refuse_other_sale(db, target, request.held_id); !r) return fail(std::move(r.error()));
  }
  if (auto r = refuse_open_elsewhere(db, target, request.held_id); !r) {
    return fail(std::move(r.error()));
  }

  auto lines = take_held_order(db, actor, follow_up, target, request.held_id);
  if (!lines) return fail(std::move(lines.error()));

  auto meta = cart::load_cart_meta(db, target);
  if (!meta) return fail(std::move(meta.error()));
  meta->name = held.name;
  meta->draft_id = held.id;
  meta->table_label = held.table_label;
  meta->started_at = held.created_at;
  if (auto r = cart::store_cart_meta(db, target, *meta); !r) return fail(std::move(r.error()));
  if (auto r = restore_cart_owner_from_held(db, target, held, request.approval); !r) return fail(std::move(r.error()));

  view.lines = std::move(*lines);
  view.table_id = table_of_context(target);
  view.table_label = held.table_label;
  view.name = held.name;
  view.started_at = held.created_at;
  return view;
}

Result<std::vector<cart::CartLineView>> restore_cart_draft(const store::StoreLock& locked, const FloorActor& actor,
                                                           const cart::FollowUpInputs& follow_up,
                                                           std::string_view context, std::string_view held_id) {
  const cart::CartConn db = cart::cart_conn(locked);
  auto held = editable_held_order(db, held_id, actor.device_id);
  if (!held) return fail(std::move(held.error()));
  if (auto r = refuse_other_sale(db, context, held_id); !r) return fail(std::move(r.error()));
  if (auto r = refuse_open_elsewhere(db, context, held_id); !r) return fail(std::move(r.error()));
  auto meta = cart::load_cart_meta(db, context);
  if (!meta) return fail(std::move(meta.error()));
  // An emptied cart still naming another order it resumed gives that one back before it names this one.
  if (meta->draft_id && *meta->draft_id != held_id) {
    if (auto r = cart::release_held_order(db, *meta->draft_id, actor.device_id, actor.now); !r)
      return fail(std::move(r.error()));
  }
  auto taken = take_held_order(db, actor, follow_up, context, held_id);
  if (!taken) return fail(std::move(taken.error()));

  meta->draft_id = held->id;
  if (auto r = cart::store_cart_meta(db, context, *meta); !r) return fail(std::move(r.error()));
  if (auto r = restore_cart_owner_from_held(db, context, *held, std::nullopt); !r) return fail(std::move(r.error()));
  return cart::cart_lines_with_notes(db, context);
}

Result<void> discard_cart_draft(const store::StoreLock& locked, const FloorActor& actor, std::string_view id,
                                std::vector<std::string>& views) {
  auto table = close_held_order(locked, id, "discarded", actor.device_id, actor.now);
  if (!table) return fail(std::move(table.error()));
  return switch_table_hold(locked, actor, *table, std::nullopt, false, views);
}

}  // namespace velto::tables
