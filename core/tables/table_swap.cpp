/*
 * Trades what two table ids carry across the cached floor, the held-order mirror, the per-table
 * carts, the synced ticket rows and the outbox. swap_floor_tables judges occupancy inside its
 * transaction, then swap_cached_tables and swap_open_ticket_tables write the trade and fill a
 * TableSwapRecord with what moved and how it was left. After the caller's drain,
 * undo_refused_table_swap looks the command up by its id and, when it is dead, passes that record
 * to undo_table_swap. The undo compares the current state with the recorded one piece by piece, so
 * the record must reach it exactly as the swap returned it.
 */
#include "core/tables/table_swap.h"

#include <algorithm>
#include <string>
#include <vector>

#include "api/models/floor_commands.h"
#include "base/sqlite/db_error.h"
#include "base/uuid.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_context.h"
#include "core/store/names.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"

namespace velto::tables {

namespace {

// The pointer leads into the caller's vector, so set_state through it edits the list that
// store_floor_tables later writes. It holds until that vector grows or goes away; an id not in the
// list gives null.
TableWire* table_in(std::vector<TableWire>& tables, std::string_view id) {
  for (auto& t : tables)
    if (t.id == id) return &t;
  return nullptr;
}

// Serves both as the snapshot taken before a change and as the value undo_table_swap compares, so
// a field added to CarriedTableState has to be added here and in set_state as well.
CarriedTableState state_of(const TableWire& t) { return {t.status, t.seated_at, t.party_size}; }

void set_state(TableWire& t, const CarriedTableState& s) {
  t.status = s.status;
  t.seated_at = s.seated_at;
  t.party_size = s.party_size;
}

// Stands for an unoccupied table, and also for a partner the cache does not hold, whose state
// cannot be known.
const CarriedTableState kEmpty{"free", std::nullopt, std::nullopt};

// An order in another status, such as "completed", keeps its table as a record of where it was.
// The undo asks the same question, so an order closed since the swap is not moved back.
bool held_is_open(const cart::HeldWire& h) { return h.status == "held" || h.status == "resumed"; }

// Rewrites the "table_id" of the rows in `ids` (or of every row, when `ids` is null) found on
// `from` to `to`; answers the ids rewritten.
Result<std::vector<std::string>> move_tickets(const store::StoreLock& locked, std::string_view branch_id,
                                              std::string_view from, std::string_view to,
                                              const std::vector<std::string>* ids,
                                              const std::vector<std::string>* skip) {
  // The rows are all fetched before the first UPDATE, so the loop does not write to a table it is
  // still stepping through.
  auto rows = locked.conn().query_all<std::string, std::string>(
      "SELECT id, data FROM sync_rows WHERE branch_id=?1 AND type='open_ticket'", branch_id);
  if (!rows) return fail(sqlite::to_velto_error(rows.error()));
  std::vector<std::string> moved;
  for (auto& [id, data] : *rows) {
    // The id list narrows the choice but does not replace the check on `from` below: a listed
    // ticket that has since gone to a third table fails that check and stays there.
    if (ids && std::find(ids->begin(), ids->end(), id) == ids->end()) continue;
    if (skip && std::find(skip->begin(), skip->end(), id) != skip->end()) continue;
    // A row that does not parse, is no object or has no string "table_id" is passed over instead
    // of failing, so one odd row cannot block a swap.
    auto value = json::parse(data);
    if (!value || !value->is_object()) continue;
    json::Value* table = value->as_object()->find("table_id");
    if (!table || !table->as_string() || *table->as_string() != from) continue;
    *table = json::Value(to);
    // The document is written out again from its parsed form, so its key order may change. Rows
    // that did not match keep their text byte for byte.
    auto r = locked.conn().execute(
        "UPDATE sync_rows SET data=?1 WHERE branch_id=?2 AND type='open_ticket' AND id=?3", json::to_string(*value),
        branch_id, id);
    if (!r) return fail(sqlite::to_velto_error(r.error()));
    moved.push_back(id);
  }
  return moved;
}

}  // namespace

// One sign is enough, since the sources can disagree: a table cached "free" with an order parked
// on it is occupied, and so is an id missing from the cache that an open ticket names.
bool table_is_occupied(const std::vector<cart::HeldWire>& held, const std::vector<TableWire>& tables,
                       const std::vector<api::OpenTicketView>& open_tickets, std::string_view table_id) {
  if (cart::held_order_for_table(held, table_id, std::nullopt)) return true;
  if (const TableWire* t = find_table(tables, table_id); t && t->status == "seated") return true;
  for (const auto& ticket : open_tickets) {
    if (ticket.status == "open" && ticket.table_id.has_value() && ticket.table_id.value().to_string() == table_id) {
      return true;
    }
  }
  return false;
}

// The result depends on `occupied`, not on the cached status. A "free" table with a held order and
// no seated time gives "seated" at `now`; a table seated at t0 with a party of 4 gives exactly
// that; an unoccupied "dirty" table gives "free".
CarriedTableState carried_table_state(const TableWire& table, bool occupied, std::string_view now) {
  if (!occupied) return kEmpty;
  return {"seated", table.seated_at ? table.seated_at : std::optional<std::string>(now), table.party_size};
}

// The floor is stored first, then the held orders, then the carts, so a failure in a later step
// leaves earlier writes behind it. Call it inside a transaction that drops them on error. The
// tickets are not touched here, and their two lists in the record stay empty.
Result<TableSwapRecord> swap_cached_tables(const store::StoreLock& locked, std::string_view a, std::string_view b,
                                           bool occupied_a, bool occupied_b, std::string_view now) {
  if (a == b) return fail(VeltoError::validation("table_id", "pick two different tables"));
  if (!occupied_a && !occupied_b) return fail(VeltoError::validation("table_id", "both tables are empty"));
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  TableWire* ta = table_in(*tables, a);
  TableWire* tb = table_in(*tables, b);
  // Only a one-way move has a receiving table. When both are occupied, a cached "held" or "dirty"
  // does not stop the trade, as a party is there anyway.
  if (occupied_a != occupied_b) {
    const TableWire* receiving = occupied_a ? tb : ta;
    if (receiving && receiving->status == "held") {
      return fail(VeltoError::validation("table_id", "table is held for a booking"));
    }
    if (receiving && receiving->status == "dirty") {
      return fail(VeltoError::validation("table_id", "table needs clearing first"));
    }
  }
  TableSwapRecord record;
  record.a.table_id = std::string(a);
  record.b.table_id = std::string(b);
  // Both carried states are worked out before either table is changed; otherwise the second would
  // be read from a table already overwritten. With a seated at t0 for 4 and b empty, a ends "free"
  // and b ends seated at t0 for 4.
  const std::optional<CarriedTableState> carried_a =
      ta ? std::optional(carried_table_state(*ta, occupied_a, now)) : std::nullopt;
  const std::optional<CarriedTableState> carried_b =
      tb ? std::optional(carried_table_state(*tb, occupied_b, now)) : std::nullopt;
  if (ta) {
    // The braces are evaluated left to right, and the old state is copied before set_state
    // overwrites it. `cached` tells the undo that this side has a state to give back.
    record.a = {std::string(a), true, state_of(*ta), carried_b.value_or(kEmpty)};
    set_state(*ta, record.a.after);
  }
  if (tb) {
    record.b = {std::string(b), true, state_of(*tb), carried_a.value_or(kEmpty)};
    set_state(*tb, record.b.after);
  }
  if (auto r = store_floor_tables(locked, *tables); !r) return fail(std::move(r.error()));

  const cart::CartConn db = cart::cart_conn(locked);
  auto held = cart::load_held_mirror(db);
  if (!held) return fail(std::move(held.error()));
  // set_state leaves labels alone, so these are still the tables' own. An uncached table has none,
  // and an order moved there loses its label.
  const std::optional<std::string> label_a = ta ? std::optional(ta->label) : std::nullopt;
  const std::optional<std::string> label_b = tb ? std::optional(tb->label) : std::nullopt;
  for (auto& h : *held) {
    if (!held_is_open(h) || !h.table_id) continue;
    // Each order is visited once and its side is decided before it is rewritten, so an order sent
    // to b is not picked up again as one of b's. The tickets, moved in two passes, need a skip
    // list for this.
    const bool on_a = *h.table_id == a;
    if (!on_a && *h.table_id != b) continue;
    // The old table and label are saved before they are overwritten. The revision is filled in
    // after mark_held_changed, because the undo must compare with the number the swap left, not
    // the one it found.
    record.held.push_back({h.id, h.table_id, h.table_label, 0});
    h.table_id = std::string(on_a ? b : a);
    h.table_label = on_a ? label_b : label_a;
    cart::mark_held_changed(h, now);
    record.held.back().revision = h.revision;
  }
  if (auto r = cart::save_held_mirror(db, *held); !r) return fail(std::move(r.error()));

  auto carts = cart::exchange_table_carts(db, a, b, label_a, label_b);
  if (!carts) return fail(std::move(carts.error()));
  // An empty answer means no carts traded places; record.carts then stays empty and the undo
  // leaves the carts alone.
  if (*carts) record.carts = TableSwapRecord::SwappedCarts{label_a, label_b, std::move(**carts)};
  return record;
}

Result<TicketSwap> swap_open_ticket_tables(const store::StoreLock& locked, std::string_view branch_id,
                                           std::string_view a, std::string_view b) {
  // With k1 on a and k2 on b, the first pass puts k1 on b. The second finds both there, skips k1
  // and brings k2 to a.
  TicketSwap swap;
  auto to_b = move_tickets(locked, branch_id, a, b, nullptr, nullptr);
  if (!to_b) return fail(std::move(to_b.error()));
  swap.to_b = std::move(*to_b);
  // The ones just moved onto b must not come straight back.
  auto to_a = move_tickets(locked, branch_id, b, a, nullptr, &swap.to_b);
  if (!to_a) return fail(std::move(to_a.error()));
  swap.to_a = std::move(*to_a);
  return swap;
}

// Tables, held orders and tickets are judged one at a time, so one changed piece does not keep the
// others from going back; the carts go back as a pair. Like the swap, it writes in several steps
// and needs the caller's transaction.
Result<void> undo_table_swap(const store::StoreLock& locked, std::string_view branch_id,
                             const TableSwapRecord& record, std::string_view now, std::vector<std::string>& views) {
  auto tables = load_floor_tables(locked);
  if (!tables) return fail(std::move(tables.error()));
  bool tables_changed = false;
  for (const auto* side : {&record.a, &record.b}) {
    if (!side->cached) continue;
    TableWire* t = table_in(*tables, side->table_id);
    if (!t || state_of(*t) != side->after) continue;  // changed since: that change stands
    set_state(*t, side->before);
    tables_changed = true;
    views.push_back(table_status_note(side->table_id, now));
  }
  if (tables_changed) {
    if (auto r = store_floor_tables(locked, *tables); !r) return r;
  }

  const cart::CartConn db = cart::cart_conn(locked);
  auto held = cart::load_held_mirror(db);
  if (!held) return fail(std::move(held.error()));
  bool held_changed = false;
  for (const auto& moved : record.held) {
    cart::HeldWire* h = cart::held_entry(*held, moved.id);
    if (!h || h->revision != moved.revision || !held_is_open(*h)) continue;
    h->table_id = moved.from_table;
    h->table_label = moved.from_label;
    // Going back is a change of its own, so the order is marked again instead of being given its
    // old revision.
    cart::mark_held_changed(*h, now);
    held_changed = true;
  }
  if (held_changed) {
    if (auto r = cart::save_held_mirror(db, *held); !r) return r;
  }
  if (record.carts) {
    auto stands = cart::table_cart_entries(db, record.a.table_id, record.b.table_id);
    if (!stands) return fail(std::move(stands.error()));
    if (*stands == record.carts->after) {  // a cart changed since stays, and so does the other
      // The exchange is its own reverse, so the same call with the same table order undoes it. The
      // labels come from the record, as the floor may have been relabelled since.
      auto back = cart::exchange_table_carts(db, record.a.table_id, record.b.table_id, record.carts->label_a,
                                             record.carts->label_b);
      if (!back) return fail(std::move(back.error()));
    }
  }
  const std::string& a = record.a.table_id;
  const std::string& b = record.b.table_id;
  // Tickets return in the order they left. The second pass skips those just put back on a, so they
  // are not sent to b again.
  if (auto r = move_tickets(locked, branch_id, b, a, &record.tickets_to_b, nullptr); !r) return fail(std::move(r.error()));
  if (auto r = move_tickets(locked, branch_id, a, b, &record.tickets_to_a, &record.tickets_to_b); !r)
    return fail(std::move(r.error()));
  return {};
}

Result<CommittedSwap> swap_floor_tables(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                                        std::string_view branch_id, std::string_view a, std::string_view b,
                                        const SwapNeighbours& neighbours) {
  // The key is made outside the transaction because it has two uses: it names the queued command,
  // and it is returned as item_id for undo_refused_table_swap to find that command.
  std::string key = "swap:";
  Uuid::v4().append_to(key);
  const auto held_carts = cart_lock.lock();
  auto swapped = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                                     -> Result<TableSwapRecord> {
    // Held orders and floor are read under the same store lock as the writes, so they cannot
    // change between the check and the swap. A failed read counts as empty only for this check:
    // swap_cached_tables loads both again and returns the error.
    const std::vector<cart::HeldWire> held =
        cart::load_held_mirror(cart::cart_conn(locked)).value_or(std::vector<cart::HeldWire>{});
    const std::vector<TableWire> tables = load_floor_tables(locked).value_or(std::vector<TableWire>{});
    const bool occupied_a = table_is_occupied(held, tables, neighbours.open_tickets, a);
    const bool occupied_b = table_is_occupied(held, tables, neighbours.open_tickets, b);
    auto record = swap_cached_tables(locked, a, b, occupied_a, occupied_b, actor.now);
    if (!record) return record;
    for (const auto* side : {&record->a, &record->b}) {
      if (side->cached) views.push_back(table_status_note(side->table_id, actor.now));
    }
    auto tickets = swap_open_ticket_tables(locked, branch_id, a, b);
    if (!tickets) return fail(std::move(tickets.error()));
    // The record is complete only from here on; without these lists the undo would move no tickets
    // back.
    record->tickets_to_b = std::move(tickets->to_b);
    record->tickets_to_a = std::move(tickets->to_a);
    views.emplace_back(store::view::open_tickets);
    json::Object request;
    request.set("branch_id", json::Value(branch_id));
    request.set("table_a", json::Value(a));
    request.set("table_b", json::Value(b));
    // Queued in the same transaction as the local changes, so neither a swap without its command
    // nor a command without its swap is committed.
    auto seq = queue_floor_op(locked, actor, store::op::swap_tables, key,
                              json::to_json(api::SwapCommand{json::Value(std::move(request))}), views);
    if (!seq) return fail(std::move(seq.error()));
    return record;
  });
  if (!swapped) return fail(std::move(swapped.error()));

  return CommittedSwap{std::move(key), std::move(*swapped)};
}

Result<std::optional<VeltoError>> undo_refused_table_swap(cart::CartLock& cart_lock, store::Store& store,
                                                          const FloorActor& actor, std::string_view branch_id,
                                                          const CommittedSwap& swap) {
  const std::string& key = swap.item_id;
  const std::array<std::string, 1> types{std::string(store::op::swap_tables)};
  auto open = store::outbox_list_open_of_types(store, types);
  if (!open) return std::optional<VeltoError>{};  // the swap stands; nothing says the server refused it
  auto item = std::find_if(open->begin(), open->end(), [&](const store::OutboxEntry& e) { return e.id == key; });
  // A command no longer listed, or listed in another status, gives no refusal and leaves the swap
  // as it is. Only "dead" goes on to the undo.
  if (item == open->end() || item->status != "dead") return std::optional<VeltoError>{};

  const auto held_carts = cart_lock.lock();
  auto undone = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views) {
    auto r = undo_table_swap(locked, branch_id, swap.record, actor.now, views);
    if (r) {
      // Both views are named even when nothing could be moved back.
      views.emplace_back(store::view::floor);
      views.emplace_back(store::view::open_tickets);
    }
    return r;
  });
  if (!undone) return fail(std::move(undone.error()));
  (void)store::outbox_discard_dead(store, key);
  // A missing text and one of only blanks, such as " \n", both get the fixed sentence, so the
  // caller always has something to show.
  const bool blank = !item->last_error ||
                     item->last_error->find_first_not_of(" \t\r\n") == std::string::npos;
  return std::optional<VeltoError>(
      VeltoError::validation("", blank ? "the floor changed — nothing was moved" : *item->last_error));
}

}  // namespace velto::tables
