#include "core/tables/draft_switch.h"

#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_snapshot.h"
#include "core/tables/held_order_table.h"

namespace velto::tables {

namespace {

std::optional<std::string> table_of_context(std::string_view context) {
  if (context.empty()) return std::nullopt;
  return std::string(context);
}

// Parks the cart of `context` for a switch unless its header already names the order or it has
// no lines; whether the park left its table.
Result<bool> park_for_switch(const store::StoreLock& locked, const FloorActor& actor, const ParkSession& session,
                             std::string_view context, std::string_view held_id, const HeldParkInput& input,
                             std::vector<std::string>& views) {
  const cart::CartConn db = cart::cart_conn(locked);
  if (cart::cart_draft_id(db, context) == held_id) return false;
  auto lines = cart::load_cart_lines(db, context);
  if (!lines) return fail(std::move(lines.error()));
  if (lines->empty()) return false;
  return park_cart_as_held_order(
      locked, actor, session, ParkRequest{std::string(context), input.name, input.started_at, table_of_context(context)},
      views);
}

}  // namespace

Result<DraftSwitchView> switch_cart_to_draft(const store::StoreLock& locked, const FloorActor& actor,
                                             const ParkSession& session, const cart::FollowUpInputs& follow_up,
                                             const DraftSwitchRequest& request, std::vector<std::string>& views) {
  const cart::CartConn db = cart::cart_conn(locked);
  auto found = cart::find_held_order(db, request.held_id);
  if (!found) return fail(std::move(found.error()));
  if (!*found) return fail(VeltoError::validation("draft", "held order not found"));
  if (auto refusal = cart::held_order_edit_refusal(**found, actor.device_id)) return fail(std::move(*refusal));
  const cart::HeldWire& held = **found;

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
  } else if (!request.park_target && !target.empty() && cart::cart_draft_id(db, target) != request.held_id) {
    auto lines = cart::load_cart_lines(db, target);
    if (!lines) return fail(std::move(lines.error()));
    if (!lines->empty()) return fail(VeltoError::validation("draft", "that table's cart still holds a sale"));
  }

  auto snapshot = cart::claim_held_order(db, request.held_id, actor.device_id, actor.now);
  if (!snapshot) return fail(std::move(snapshot.error()));
  auto restored = cart::restore_cart_snapshot(db, target, *snapshot);
  if (!restored) return fail(std::move(restored.error()));
  auto lines = cart::refresh_cart_after_change(db, follow_up, target, cart::LineChange::changed, std::move(*restored));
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

Result<void> discard_cart_draft(const store::StoreLock& locked, const FloorActor& actor, std::string_view id,
                                std::vector<std::string>& views) {
  auto table = close_held_order(locked, id, "discarded", actor.device_id, actor.now);
  if (!table) return fail(std::move(table.error()));
  return switch_table_hold(locked, actor, *table, std::nullopt, false, views);
}

}  // namespace velto::tables
