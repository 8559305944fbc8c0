// The sweep of held orders: brings this terminal's held-order list ("held:mirror") back in line
// with its carts. It runs when the core starts and when the drafts are listed.
//
// One run, under the cart lock from start to end, with one device id and one time (`actor.now`)
// for every change it makes. Active ids: the draft ids of this terminal's carts that have lines.
//
// | entry before                          | condition     | after                                      |
// |---------------------------------------|---------------|--------------------------------------------|
// | "resumed", claimed by this terminal   | not active    | "discarded" (close_held_order: table       |
// |                                       |               | freed, transfers cancelled), "release_table"|
// |                                       |               | queued (bus false) for the table it stood  |
// |                                       |               | on, one entry in the cleanup log           |
// | "resumed", no claim or an empty one   | not active    | "held", claim cleared, revision + 1        |
// | anything else                         |               | unchanged                                  |
// Entries of other terminals (parked there, or resumed there) stay in the list: it is this
// terminal's only copy of them, and the floor and the draft list show them as open elsewhere.
// A cart without lines whose header names a draft id loses that draft id first.
//
// Cleanup log: kv "held:cleanup_log", a JSON array, oldest first, the last 200 kept; each entry
// {"cleared_at","held_id","parked_at","resumed_at","started_by","total_minor"} (keys in this
// order): the run's time, and the discarded order's id, created_at, updated_at before the discard,
// created_by_name (null when none) and its snapshot's total (cart_snapshot_total_minor). A log that
// does not read as an array starts again with the new entry; older entries are kept as they are.
//
// Transactions: the draft ids are cleared in one; each discard is one with its table release and
// its log entry, so the cloud never sees a discarded order whose table stays held (a discard that
// fails leaves that order as it was, and the last step then gives it back as "held": nothing is
// lost); the give-backs are one more, written only when something changed.
//
// Never fails: the callers go on with their own work. A context list that cannot be read ends the
// run before any change; a failure of one discard goes on with the next. A cart that names a
// draft but whose lines cannot be read may still hold that order: such a run discards nothing and
// gives back none of this terminal's claims (only claims of nobody go back to "held").
#pragma once

#include "core/cart/cart_lock.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

void sweep_held_orders(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor);

}  // namespace velto::tables
