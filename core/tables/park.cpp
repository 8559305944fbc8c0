/*
 * Parks a cart as a held order and gives a resumed order's owner back to the cart.
 * park_cart_as_held_order leads: it snapshots the cart, has upsert_held_order write the order,
 * records who created it, moves the table hold and clears the cart last. The held orders form one
 * list that is loaded whole, changed in memory and saved whole, so each change is a load and save
 * under the caller's store lock. The first error ends the work and is returned.
 */
#include "core/tables/park.h"

#include "base/uuid.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_snapshot.h"
#include "core/cart/staff_drinks.h"
#include "core/tables/floor_plan.h"
#include "rules/text.h"

namespace velto::tables {

Result<UpsertedHeldOrder> upsert_held_order(const store::StoreLock& locked, HeldOrderInput input) {
  auto held = cart::load_held_mirror(cart::cart_conn(locked));
  if (!held) return fail(std::move(held.error()));
  UpsertedHeldOrder out;
  std::optional<std::string> label;
  if (input.table_id) {
    auto tables = load_floor_tables(locked);
    if (!tables) return fail(std::move(tables.error()));
    const TableWire* table = find_table(*tables, *input.table_id);
    // The table is kept if the floor plan knows it and no other held order stands on it; the
    // order's own id is passed so that it does not block itself. Otherwise the order is still
    // saved, without a table, and table_not_kept tells the caller.
    if (table && !cart::held_order_for_table(*held, *input.table_id, input.id)) {
      label = table->label;
    } else {
      input.table_id.reset();
      out.table_not_kept = true;
    }
  }

  cart::HeldWire* entry = cart::held_entry(*held, input.id);
  std::optional<std::string> left;  // the table the order stood on, when it moves off it
  if (entry) {
    // A refusal is overruled in one case: an order marked "resumed" that no device claims. Without
    // the exception such an order could not be parked again under its id.
    if (auto refusal = cart::held_order_edit_refusal(*entry, input.device_id);
        refusal && !(entry->status == "resumed" && !entry->claimed_by_device)) {
      return fail(std::move(*refusal));
    }
    // Compared before the table is overwritten below, since the old value is lost then. Parking
    // again at the same table leaves `left` empty, so that table is not freed.
    if (entry->table_id != input.table_id) left = entry->table_id;
    entry->name = std::move(input.name);
    entry->cart = std::move(input.cart);
    entry->table_id = std::move(input.table_id);
    entry->table_label = std::move(label);
    entry->status = "held";
    entry->claimed_by_device.reset();
    entry->device_id = std::move(input.device_id);
    cart::mark_held_changed(*entry, input.stamp);
  } else {
    cart::HeldWire& added = held->emplace_back();
    added.id = std::move(input.id);
    added.branch_id = std::move(input.branch_id);
    added.table_id = std::move(input.table_id);
    added.table_label = std::move(label);
    added.name = std::move(input.name);
    added.cart = std::move(input.cart);
    added.status = "held";
    added.device_id = std::move(input.device_id);
    added.revision = 1;
    added.created_at = input.stamp;
    added.updated_at = input.stamp;
    entry = &added;
  }
  // Copied out while the entry is in its final state, because `entry` points into the local list.
  out.held = *entry;
  // The old table is freed before the new one is seated. Both happen ahead of the save, so an
  // error in either leaves the held list as it was stored.
  if (left) {
    if (auto r = set_cached_table_status(locked, *left, "free", input.stamp); !r) return fail(std::move(r.error()));
  }
  if (out.held.table_id) {
    if (auto r = set_cached_table_status(locked, *out.held.table_id, "seated", input.stamp); !r)
      return fail(std::move(r.error()));
  }
  if (auto saved = cart::save_held_mirror(cart::cart_conn(locked), *held); !saved) return fail(std::move(saved.error()));
  return out;
}

namespace {

// Makes an empty text count as absent, so it cannot win in the chain that picks the stamp.
std::optional<std::string> non_empty(const std::optional<std::string>& text) {
  if (text && !text->empty()) return text;
  return std::nullopt;
}

}  // namespace

Result<bool> park_cart_as_held_order(const store::StoreLock& locked, const FloorActor& actor,
                                     const ParkSession& session, const ParkRequest& request,
                                     std::vector<std::string>& views) {
  const cart::CartConn db = cart::cart_conn(locked);
  // A table's bill carries no staff drink: the marks go first, told as notices, and come back
  // with the rest of the cart when a later step fails.
  if (request.table) {
    auto dropped = cart::strip_staff_marks(db, request.context);
    if (!dropped) return fail(std::move(dropped.error()));
    if (auto noted = cart::note_dropped_staff_marks(db, *dropped, session.locale); !noted)
      return fail(std::move(noted.error()));
  }
  // Has to follow the removal of staff marks, or the snapshot would carry them onto the table's
  // bill.
  auto snapshot = cart::load_cart_snapshot(db, request.context);
  if (!snapshot) return fail(std::move(snapshot.error()));
  if (snapshot->lines.empty()) return fail(VeltoError::validation("cart", "cart is empty"));
  const cart::CartMeta meta = cart::load_cart_meta(db, request.context).value_or(cart::CartMeta{});

  std::string id;
  if (auto draft = cart::cart_draft_id(db, request.context)) {
    auto found = cart::find_held_order(db, *draft);
    // The draft's id is reused if that order is resumed and claimed by this very device. In other
    // cases a new id is made, so parking cannot overwrite an order that another device has taken
    // over.
    if (found && *found && (*found)->status == "resumed" && (*found)->claimed_by_device == actor.device_id) id = *draft;
  }
  if (id.empty()) id = Uuid::v4().to_string();
  // The cart's own start time comes first, then the request's, then the present. A cart begun at
  // 09:00 and parked at 09:20 is stamped 09:00.
  std::string stamp = non_empty(meta.started_at).value_or(non_empty(request.started_at).value_or(actor.now));
  // Read before the upsert, which replaces the order's table; afterwards the old one could not be
  // found.
  const std::optional<std::string> previous = cart::held_order_table_id(db, id);

  auto written = upsert_held_order(locked, HeldOrderInput{id, session.branch_id, request.name,
                                                          cart::cart_snapshot_to_value(*snapshot), request.table,
                                                          actor.device_id, std::move(stamp)});
  if (!written) return fail(std::move(written.error()));

  auto owner = cart::load_cart_owner(db, request.context);
  if (!owner) return fail(std::move(owner.error()));
  // The cart's owner counts as the creator, and the signed-in user stands in when there is none.
  // It is read before the cart is cleared.
  const std::string& creator_id = *owner ? (*owner)->user_id : session.user_id;
  const std::string& creator_name = *owner ? (*owner)->name : session.user_name;
  if (auto r = set_held_order_creator(locked, id, creator_id, creator_name); !r) return fail(std::move(r.error()));

  // Uses the table that was written, not the one requested, since the upsert may have dropped it.
  if (auto r = switch_table_hold(locked, actor, previous, written->held.table_id, false, views); !r)
    return fail(std::move(r.error()));
  if (auto r = cart::clear_cart_state(db, request.context); !r) return fail(std::move(r.error()));
  return written->table_not_kept;
}

Result<void> restore_cart_owner_from_held(const cart::CartConn& db, std::string_view context,
                                          const cart::HeldWire& held,
                                          const std::optional<api::ApprovalView>& approval) {
  // An order without a creator clears the cart's owner, so one left from earlier use of this
  // context does not stay.
  if (!held.created_by) return cart::store_cart_owner(db, context, std::nullopt);
  cart::CartOwner owner;
  owner.user_id = *held.created_by;
  owner.name = held.created_by_name.value_or("");
  owner.approval = approval;
  return cart::store_cart_owner(db, context, owner);
}

Result<void> set_held_order_creator(const store::StoreLock& locked, std::string_view id, std::string_view user_id,
                                    std::string_view user_name) {
  if (user_id.empty()) return {};
  auto held = cart::load_held_mirror(cart::cart_conn(locked));
  if (!held) return fail(std::move(held.error()));
  cart::HeldWire* entry = cart::held_entry(*held, id);
  // The first creator stays: an order begun by one person and parked again by another keeps its
  // name. An unknown id is also a success with nothing written, so the order has to be saved
  // before this is called.
  if (!entry || entry->created_by) return {};
  entry->created_by = std::string(user_id);
  entry->created_by_name =
      rules::trim_white_space(user_name).empty() ? std::nullopt : std::optional<std::string>(user_name);
  return cart::save_held_mirror(cart::cart_conn(locked), *held);
}

}  // namespace velto::tables
