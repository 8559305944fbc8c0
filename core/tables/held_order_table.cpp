/*
 * Seats, moves, closes and renames held orders, keeping the held-order list, the cached floor and
 * the waiting transfers in step. A write loads the whole list, changes one entry in place and
 * saves the whole list back. Closing runs through end_held_order, which answers the table the
 * order stood on, because the entry no longer names it and switch_table_hold needs it to move the
 * hold. An error can come after some writes are done, so callers must pass it on for their
 * transaction to roll back.
 */
#include "core/tables/held_order_table.h"

#include "core/cart/cart_meta.h"
#include "core/tables/floor_plan.h"
#include "core/tables/transfer_wire.h"
#include "core/tables/transfers.h"
#include "rules/text.h"

namespace velto::tables {

namespace {

// The two states in which an order can still change table or be closed; any other status is
// treated as final.
bool is_open_held(const cart::HeldWire& h) { return h.status == "held" || h.status == "resumed"; }

// The occupant kind is tested along with the id, so a transfer of another kind of occupant with an
// equal id is left alone.
bool is_waiting_transfer_of(const TransferWire& t, std::string_view held_id) {
  return t.status == "waiting" && t.occupant_kind == "held_order" && t.occupant_id == held_id;
}

// Waiting transfers of `held_id` that `pick` chooses take `status`; the mirror is written only
// when one changed.
template <class Pick>
Result<void> settle_transfers(const store::StoreLock& locked, std::string_view held_id, std::string_view status,
                              std::string_view now, Pick&& pick) {
  // A failed load fails the caller's whole operation, even when the order has no waiting transfer.
  auto transfers = load_transfer_mirror(locked);
  if (!transfers) return fail(std::move(transfers.error()));
  bool changed = false;
  for (auto& t : *transfers) {
    if (!is_waiting_transfer_of(t, held_id) || !pick(t)) continue;
    t.status = std::string(status);
    t.updated_at = std::string(now);
    changed = true;
  }
  if (!changed) return {};
  return store_transfer_mirror(locked, *transfers);
}

// Closes `entry` of `held` as `status`: table, label and claim cleared, one change at `now`, the
// list written; the table it stood on shown `table_left` (untouched when none) and its waiting
// transfers cancelled. Answers the table it stood on.
Result<std::optional<std::string>> end_held_order(const store::StoreLock& locked, std::vector<cart::HeldWire>& held,
                                                  cart::HeldWire& entry, std::string_view status,
                                                  std::optional<std::string_view> table_left, std::string_view now) {
  // Taken out first because it is both the key for the floor update and the answer. Moving from an
  // optional leaves it engaged, so the reset below is still what clears the field.
  std::optional<std::string> table = std::move(entry.table_id);
  const std::string id = entry.id;
  entry.status = std::string(status);
  entry.table_id.reset();
  entry.table_label.reset();
  entry.claimed_by_device.reset();
  cart::mark_held_changed(entry, now);
  // `entry` must be an element of `held`: the list is what gets saved, and a change made to a copy
  // would be lost.
  if (auto saved = cart::save_held_mirror(cart::cart_conn(locked), held); !saved) return fail(std::move(saved.error()));
  if (table && table_left) {
    if (auto r = set_cached_table_status(locked, *table, *table_left, now); !r) return fail(std::move(r.error()));
  }
  // Runs whether or not the order stood on a table.
  if (auto r = settle_transfers(locked, id, "cancelled", now, [](const TransferWire&) { return true; }); !r)
    return fail(std::move(r.error()));
  return table;
}

}  // namespace

// The checks run before the entry is touched, those on the table first: an unknown order aimed at
// an unknown table is reported under "table_id", not "draft". Without a table id they are skipped,
// and the order just leaves its table.
Result<cart::HeldWire> set_held_order_table(const store::StoreLock& locked, std::string_view held_id,
                                            const std::optional<std::string>& table_id, std::string_view now) {
  auto held = cart::load_held_mirror(cart::cart_conn(locked));
  if (!held) return fail(std::move(held.error()));
  std::optional<TableWire> table;
  if (table_id) {
    auto tables = load_floor_tables(locked);
    if (!tables) return fail(std::move(tables.error()));
    const TableWire* found = find_table(*tables, *table_id);
    if (!found) return fail(VeltoError::validation("table_id", "table is not in this branch"));
    // Asked before the "seated" test, because a table with an order on it is shown seated as well
    // and would otherwise get the plainer message without the order's name.
    if (const cart::HeldWire* other = cart::held_order_for_table(*held, *table_id, held_id)) {
      return fail(VeltoError::validation("table_id",
                                         "table is taken by " + (other->name.empty() ? "another order" : other->name)));
    }
    if (found->status == "seated") return fail(VeltoError::validation("table_id", "table is taken"));
    // Copied because `found` points into `tables`, which ends with this block, while the id and
    // label are needed after it.
    table = *found;
  }
  cart::HeldWire* entry = cart::held_entry(*held, held_id);
  if (!entry) return fail(VeltoError::validation("draft", "held order not found"));
  if (!is_open_held(*entry)) return fail(VeltoError::validation("draft", "held order is already " + entry->status));

  // Kept before the overwrite; it is the only record of which table to free.
  const std::optional<std::string> previous = entry->table_id;
  entry->table_id = table_id;
  entry->table_label = table ? std::optional<std::string>(table->label) : std::nullopt;
  cart::mark_held_changed(*entry, now);
  cart::HeldWire updated = *entry;
  if (auto saved = cart::save_held_mirror(cart::cart_conn(locked), *held); !saved) return fail(std::move(saved.error()));
  // Moving from T1 to T2 frees T1 here and seats T2 below; T1 to none only frees T1; a first
  // seating at T2 only seats. When the table stays the same it must not be freed.
  if (previous && previous != table_id) {
    if (auto r = set_cached_table_status(locked, *previous, "free", now); !r) return fail(std::move(r.error()));
  }
  if (table) {
    if (auto r = set_cached_table_status(locked, table->id, "seated", now); !r) return fail(std::move(r.error()));
    // Only a seating fulfils transfers. An order taken off its table keeps its waiting ones.
    if (auto r = fulfil_held_order_transfers(locked, held_id, table->id, now); !r) return fail(std::move(r.error()));
  }
  return updated;
}

Result<std::optional<std::string>> close_held_order(const store::StoreLock& locked, std::string_view id,
                                                    std::string_view status,
                                                    const std::optional<std::string>& device_id,
                                                    std::string_view now) {
  auto held = cart::load_held_mirror(cart::cart_conn(locked));
  if (!held) return fail(std::move(held.error()));
  cart::HeldWire* entry = cart::held_entry(*held, id);
  // A repeated close answers no table, so a caller that passes the answer on does not release the
  // table a second time.
  if (!entry || entry->status == status) return std::optional<std::string>();
  if (!is_open_held(*entry)) return fail(VeltoError::validation("draft", "held order is already " + entry->status));
  // The claim counts only when a resumed order is discarded. An absent `device_id` differs from
  // any claim, so a caller without one cannot discard a claimed order.
  if (entry->status == "resumed" && status == "discarded" && entry->claimed_by_device &&
      entry->claimed_by_device != device_id) {
    return fail(VeltoError::validation("draft", "held order is being edited on another till"));
  }
  const std::string_view left = status == "completed" ? "dirty" : "free";
  return end_held_order(locked, *held, *entry, status, left, now);
}

Result<void> assign_draft_table(const store::StoreLock& locked, const FloorActor& actor, std::string_view held_id,
                                const std::optional<std::string>& table_id, std::vector<std::string>& views) {
  // Read before the update, which overwrites the table and answers only the new state.
  const std::optional<std::string> previous = cart::held_order_table_id(cart::cart_conn(locked), held_id);
  auto updated = set_held_order_table(locked, held_id, table_id, actor.now);
  if (!updated) return fail(std::move(updated.error()));
  // The call above changed only local lists and the floor cache; the table hold itself moves here.
  return switch_table_hold(locked, actor, previous, updated->table_id, false, views);
}

Result<void> complete_held_order(const store::StoreLock& locked, const FloorActor& actor, std::string_view held_id,
                                 const std::optional<std::string>& context_table, std::vector<std::string>& views) {
  auto found = cart::find_held_order(cart::cart_conn(locked), held_id);
  if (!found) return fail(std::move(found.error()));
  // Answers success, so the charge goes on without closing anything. Past this line the order is
  // resumed, and completing ignores claims, so close_held_order does not refuse it for its state.
  if (!*found || (*found)->status != "resumed" || (*found)->claimed_by_device != actor.device_id) return {};
  auto table = close_held_order(locked, held_id, "completed", actor.device_id, actor.now);
  if (!table) return fail(std::move(table.error()));
  // For an order on T1 charged without a context table, the cache already shows T1 "dirty", and
  // the hold goes from T1 to none with bus true.
  return switch_table_hold(locked, actor, *table, context_table, true, views);
}

Result<void> complete_charged_held_order(const store::StoreLock& locked, const FloorActor& actor,
                                         const std::optional<std::string>& table, std::vector<std::string>& views) {
  const cart::CartConn db = cart::cart_conn(locked);
  // No table means the walk-in cart, whose context is the empty string.
  auto meta = cart::load_cart_meta(db, table.value_or(""));
  if (!meta) return fail(std::move(meta.error()));
  if (!meta->draft_id || meta->draft_id->empty()) return {};
  auto found = cart::find_held_order(db, *meta->draft_id);
  if (!found) return fail(std::move(found.error()));
  // A closed order's sale was charged, or dropped, already: charging this cart too would take the
  // money twice.
  if (*found && ((*found)->status == "completed" || (*found)->status == "discarded")) {
    return fail(VeltoError::validation("draft", "held order is already " + (*found)->status));
  }
  // An order that is still "held", or claimed by another device, also gets here;
  // complete_held_order leaves it as it is and the charge is not refused.
  return complete_held_order(locked, actor, *meta->draft_id, table, views);
}

// Ends the order through end_held_order directly, because close_held_order would show the table of
// a "completed" order as "dirty", while here it is either left untouched or shown "free".
Result<void> complete_fired_held_order(const store::StoreLock& locked, const FloorActor& actor,
                                       std::string_view context, std::vector<std::string>& views) {
  const cart::CartConn db = cart::cart_conn(locked);
  // The header read as a result: a failed read must fail the call, not pass as "no held order".
  auto meta = cart::load_cart_meta(db, context);
  if (!meta) return fail(std::move(meta.error()));
  if (!meta->draft_id || meta->draft_id->empty()) return {};
  auto held = cart::load_held_mirror(db);
  if (!held) return fail(std::move(held.error()));
  // Looked up in the loaded list, not fetched as a copy, because end_held_order changes this entry
  // and saves the list around it.
  cart::HeldWire* entry = cart::held_entry(*held, *meta->draft_id);
  // Another till's claim is its own sale in the making; a closed order has nothing left to close.
  if (!entry || cart::held_order_edit_refusal(*entry, actor.device_id)) return {};
  // Worked out before the close, which clears the entry's table. The test for an empty context
  // keeps the walk-in cart from matching an entry whose table id is an empty string.
  const bool same_table = !context.empty() && entry->table_id == context;
  // On its own table the ticket takes the order's place: the table stays held as it is.
  auto table = end_held_order(locked, *held, *entry, "completed",
                              same_table ? std::nullopt : std::optional<std::string_view>("free"), actor.now);
  if (!table) return fail(std::move(table.error()));
  // An order on T1 fired from T1 stops here, since a release would free the table under its
  // ticket. Fired from T2 or the walk-in cart, it goes on to release T1.
  if (same_table) return {};
  return switch_table_hold(locked, actor, *table, std::nullopt, false, views);
}

Result<void> rename_held_order(const store::StoreLock& locked, std::string_view id, std::string_view name,
                               std::string_view device_id, std::string_view now) {
  const cart::CartConn db = cart::cart_conn(locked);
  auto held = cart::load_held_mirror(db);
  if (!held) return fail(std::move(held.error()));
  cart::HeldWire* entry = cart::held_entry(*held, id);
  if (!entry) return fail(VeltoError::validation("draft", "no such parked order"));
  // The exception lets a resumed order with no claim through, although the shared edit check
  // refuses it; every other refusal stands.
  if (auto refusal = cart::held_order_edit_refusal(*entry, device_id);
      refusal && !(entry->status == "resumed" && !entry->claimed_by_device)) {
    return fail(std::move(*refusal));
  }
  // A name of white space alone becomes empty, and set_held_order_table then calls the order
  // "another order" in its message. The revision rises even when the name stays the same.
  entry->name = std::string(rules::trim_white_space(name));
  cart::mark_held_changed(*entry, now);
  return cart::save_held_mirror(db, *held);
}

}  // namespace velto::tables
