// A held order's table and its end: the held-order writes that move the floor with them. All run
// on the caller's held lock (and transaction), so the list, the floor cache ("floor:tables"),
// the transfer mirror and the floor commands commit or roll back together.
//
// set_held_order_table(held id, table or none, now): checks first, writes after.
//   With a table: not in the floor cache -> validation "table_id" "table is not in this branch";
//   another "held"/"resumed" order on it -> "table is taken by " + its name (or "another order");
//   the cache shows it "seated" -> "table is taken" (also the table this order already sits on).
//   Then: unknown id -> validation "draft" "held order not found"; not "held"/"resumed" ->
//   "held order is already " + status. On success the entry takes the table and its label (or
//   loses both), revision + 1, updated_at = now; the table it left becomes "free", the new one
//   "seated" at now, and waiting transfers of this order aimed at the new table (or, naming no
//   table, at its section) become "fulfilled" (fulfil_held_order_transfers, transfers.h). Answers
//   the updated entry. This is the seating of a held order at a table (assign_held_order_table).
//
// close_held_order(id, "discarded" | "completed", device, now): a missing id, or one already in
//   that status, changes nothing. The other closed status -> "held order is already " + status;
//   discarding one resumed and claimed by another device (or with no device given) -> "held order
//   is being edited on another till"; completing does not look at the claim. Otherwise the
//   status is set, table, label and claim cleared, revision + 1, updated_at = now; the table it
//   stood on becomes "dirty" (completed) or "free" (discarded), and its waiting transfers
//   "cancelled". Answers the table it stood on. Queues nothing: the callers move the table hold.
//
// assign_draft_table: set_held_order_table, then switch_table_hold from the table it had to the
//   one it has (bus false).
// complete_held_order: for the charge of a cart resumed from a held order. Only an order that is
//   "resumed" and claimed by this device is closed as "completed"; then its table hold moves to
//   the table of the sale's context (bus true). Any other state, or a missing id, changes nothing.
// complete_charged_held_order(table): the same, inside the charge of that context's cart, for the
//   held order its header names. One already "completed" or "discarded" refuses the charge:
//   validation "draft" "held order is already " + status (its sale was charged or dropped; a cart
//   still holding it would take the money twice). No order named, or one not in the list, passes.
// complete_fired_held_order(context): for a cart sent to the kitchen as a ticket or a round; the
//   ticket calls (ticket_fire.h) run it in the transaction that queues their round. The held
//   order the context's header names (none named, or missing: nothing) is closed as "completed"
//   when it is "held", or "resumed" and claimed by this device: claim, table and label cleared,
//   revision + 1, updated_at = now, its waiting transfers cancelled. One resumed on another till
//   (that till's sale) or closed already changes nothing. Its table:
//   | the context                            | the held order's table                          |
//   |----------------------------------------|-------------------------------------------------|
//   | that same table                        | stays held, floor cache untouched: the ticket   |
//   |                                        | sits there                                      |
//   | another table, or the walk-in cart     | released (bus false), shown "free"              |
//   | (the order had no table)               | nothing queued                                  |
//
// rename_held_order(id, name, device, now): the name trimmed of Unicode white space (it may become
//   empty). No entry of that id -> validation "draft" "no such parked order"; not "held" or
//   "resumed" -> "held order is already " + status; "resumed" and claimed by another device ->
//   "held order is being edited on another till" (an unclaimed resumed order may be renamed).
//   Otherwise the name is set, revision + 1, updated_at = now. Queues nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/held_orders.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

Result<cart::HeldWire> set_held_order_table(const store::StoreLock& locked, std::string_view held_id,
                                            const std::optional<std::string>& table_id, std::string_view now);

Result<std::optional<std::string>> close_held_order(const store::StoreLock& locked, std::string_view id,
                                                    std::string_view status,
                                                    const std::optional<std::string>& device_id,
                                                    std::string_view now);

Result<void> assign_draft_table(const store::StoreLock& locked, const FloorActor& actor, std::string_view held_id,
                                const std::optional<std::string>& table_id, std::vector<std::string>& views);

Result<void> complete_held_order(const store::StoreLock& locked, const FloorActor& actor, std::string_view held_id,
                                 const std::optional<std::string>& context_table, std::vector<std::string>& views);

Result<void> complete_charged_held_order(const store::StoreLock& locked, const FloorActor& actor,
                                         const std::optional<std::string>& table, std::vector<std::string>& views);

Result<void> complete_fired_held_order(const store::StoreLock& locked, const FloorActor& actor,
                                       std::string_view context, std::vector<std::string>& views);

Result<void> rename_held_order(const store::StoreLock& locked, std::string_view id, std::string_view name,
                               std::string_view device_id, std::string_view now);

}  // namespace velto::tables
