// Moving a party to another table, or swapping the parties of two tables: one operation on two
// table ids. The occupant of a table takes its carried state along (status "seated", its seated
// time or now when it has none, its party size); an empty table gives "free" with neither. Held
// orders on the tables ("held" or "resumed") follow their table; open tickets of the two tables
// in the synced rows trade tables too, and so do this terminal's carts of the two table contexts
// (a round taken and not yet sent goes with its party, never to whoever sits at the table it left):
// every per-context entry (cart_keys.h) of one is written under the other, a header that names its
// table by label taking the label of the table it moves to. Labels, sections, shapes and booking
// hints stay put.
//
// A table is occupied when a held order sits on it, its cached status is "seated", or an open
// ticket of the branch names it (table_is_occupied; unreadable lists count as nothing there).
//
// Refusals (validation "table_id"), in this order, before anything is written:
//   the same id twice -> "pick two different tables"; neither occupied -> "both tables are empty";
//   only one occupied and the receiving table cached "held" -> "table is held for a booking",
//   "dirty" -> "table needs clearing first". A receiving id the cache does not hold is not refused.
//
// swap_floor_tables: the cache, the held orders, the carts, the tickets and the "swap_tables"
// command ("swap:" + v4, {"request":{"branch_id","table_a","table_b"}}) in one transaction, each
// cached table of the two noted as moved (table_hold.h: table_status_note); then the caller runs
// the drain (no lock held) and undo_refused_table_swap. Both take the cart lock (cart_lock.h)
// before the store lock, as every change of a cart or of the held orders does. When the server refused the
// command for good (its item is dead), the swap is undone in one transaction, but only what it moved and nobody changed since: a
// table whose carried state is still what the swap gave gets its old state back, a held order
// whose revision is still the swap's goes back to its table, a ticket still on the table it was
// moved to goes back, and the two carts trade back when every entry of both is still what the swap
// left (a cart changed since stays where it is, with the other). The dead item is discarded, and the refusal is validation "" with the
// item's last error (the caller refreshes the floor and fails with it), or "the floor changed — nothing was moved". A command
// still pending (offline) leaves the swap in place.
//
// swap_open_ticket_tables: every synced "open_ticket" row of the branch whose "table_id" (a
// string) is a becomes b and one on b becomes a; other rows are not rewritten. Answers the ids
// moved each way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/tickets.h"
#include "base/error.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_lock.h"
#include "core/cart/held_orders.h"
#include "core/store/store.h"
#include "core/tables/floor_plan.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

struct CarriedTableState {
  std::string status;
  std::optional<std::string> seated_at;
  std::optional<std::int32_t> party_size;

  bool operator==(const CarriedTableState&) const = default;
};

bool table_is_occupied(const std::vector<cart::HeldWire>& held, const std::vector<TableWire>& tables,
                       const std::vector<api::OpenTicketView>& open_tickets, std::string_view table_id);

CarriedTableState carried_table_state(const TableWire& table, bool occupied, std::string_view now);

// What one swap changed, enough to take back exactly that.
struct TableSwapRecord {
  struct Side {
    std::string table_id;
    bool cached = false;
    CarriedTableState before;
    CarriedTableState after;
  };
  Side a;
  Side b;
  struct MovedHeld {
    std::string id;
    std::optional<std::string> from_table;
    std::optional<std::string> from_label;
    std::int64_t revision = 0;  // the revision the swap gave it
  };
  std::vector<MovedHeld> held;
  std::vector<std::string> tickets_to_b;  // open tickets moved from a to b
  std::vector<std::string> tickets_to_a;
  // The carts of the two table contexts, when either held anything and they traded places: the
  // tables' labels then and every entry of both as the swap left them.
  struct SwappedCarts {
    std::optional<std::string> label_a;
    std::optional<std::string> label_b;
    cart::TableCartEntries after;
  };
  std::optional<SwappedCarts> carts;
};

Result<TableSwapRecord> swap_cached_tables(const store::StoreLock& locked, std::string_view a, std::string_view b,
                                           bool occupied_a, bool occupied_b, std::string_view now);

struct TicketSwap {
  std::vector<std::string> to_b;
  std::vector<std::string> to_a;
};
Result<TicketSwap> swap_open_ticket_tables(const store::StoreLock& locked, std::string_view branch_id,
                                           std::string_view a, std::string_view b);

// Takes back what `record` moved and nobody changed since (see the file comment); each table
// given back its state is noted at `now` (table_hold.h: table_status_note) in `views`.
Result<void> undo_table_swap(const store::StoreLock& locked, std::string_view branch_id,
                             const TableSwapRecord& record, std::string_view now, std::vector<std::string>& views);

struct SwapNeighbours {
  std::vector<api::OpenTicketView> open_tickets;  // the branch's open bills, read before
};

// A committed swap, kept for its check once the drain has run.
struct CommittedSwap {
  std::string item_id;  // its "swap_tables" command
  TableSwapRecord record;
};

// The swap and its command in one transaction (see the file comment).
Result<CommittedSwap> swap_floor_tables(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                                        std::string_view branch_id, std::string_view a, std::string_view b,
                                        const SwapNeighbours& neighbours);

// After the drain has run: none while the command stands (acked, or still pending); when the
// server refused it for good, the swap undone, its dead item discarded and the refusal answered,
// for the caller to refresh the floor and fail with.
Result<std::optional<VeltoError>> undo_refused_table_swap(cart::CartLock& cart_lock, store::Store& store,
                                                          const FloorActor& actor, std::string_view branch_id,
                                                          const CommittedSwap& swap);

}  // namespace velto::tables
