// Sending a cart to the kitchen as an open ticket (a bill kept open, usually on a table, that grows
// in rounds): fire_ticket opens a new ticket whose first round is the cart, add_ticket_round adds
// the cart as a further round to a ticket already open. Neither calls the cloud service: each
// queues one command that the outbox drain replays.
//
// Guarantees:
//   - One store transaction, under the cart lock, holds the command, the completion of the held
//     order the cart was resumed from (complete_fired_held_order) and the emptied cart: after a
//     crash or a failed statement there is the command and an empty cart, or neither, and the
//     cart keeps its lines. Once that transaction has committed the call succeeds: nothing that
//     follows (the LAN notice, the outbox read for `queued`) can turn it into a failure, so a
//     retry never fires the same round twice.
//   - Only after the commit is the round announced to the branch's other terminals
//     (commit_and_announce_round, kitchen_ticket.h: "kitchen.fired", round 1 for a new ticket,
//     0 for an added round).
//   - A refusal writes nothing and announces nothing.
//
// Order of checks, then the writes (validation field / detail unless said):
//   | step                                   | fire_ticket                   | add_ticket_round              |
//   |----------------------------------------|-------------------------------|-------------------------------|
//   | the session (FireSession, read before) | its branch must be a UUID:    | none: needs the same session  |
//   |                                        | "branch_id" "bad branch id"   | (the caller's gate)           |
//   | the ticket                             | a new one                     | a cached open ticket of the   |
//   |                                        |                               | branch, or an item of id T    |
//   |                                        |                               | with op "open_ticket" in the  |
//   |                                        |                               | outbox (any status: an acked  |
//   |                                        |                               | one is on the service, its    |
//   |                                        |                               | row not pulled yet); else     |
//   |                                        |                               | "ticket_id" "this bill is not |
//   |                                        |                               | on this device yet"           |
//   | staff-drink marks                      | taken off the context's lines (a bill carries none)           |
//   | the cart's lines                       | none: "cart" "cart is empty"                                  |
//   | request lines                          | cart::order_items_from_cart_lines (its 32-bit refusals)       |
//   | the command                            | "open_ticket", id = key = the | "ticket_add_round", id = key  |
//   |                                        | new ticket id T               | = the new round key R         |
//   | depends_on_seq                         | the open "customer:" + C item | the open item T               |
//   | the held order, the cart               | complete_fired_held_order, then clear_cart_state             |
//
// fire_ticket's request (CreateOpenTicketRequest, keys in byte order, absent members left out):
// branch; the booking (the argument when not blank, else the header's) when it is a UUID; the
// customer (the argument when not blank, else the header's) when the session may attach customers
// and it is a UUID once trimmed; the customer name (the first not blank of the argument, the
// header's name, its guest name); covers (the argument, else the header's); idempotency key T;
// the lines; notes (the argument when not blank, else the cart's note when not blank); the round
// key; the table when the context's id is a UUID. A booking named (even one that is not a UUID)
// is marked "seated" in the cached floor in the same transaction. Both payloads are compact JSON:
// {"ticket_id":T,"request":{...}} and {"ticket_id":T,"round_id":R,"request":{"idempotency_key":R,
// "items":[...]}}.
//
// `queued` (TicketFiredView) is true while the command is pending or inflight when the call
// returns; a failed read of the outbox there answers true (the command was just queued).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/cart/cart_lock.h"
#include "core/lan/lan_send.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"

namespace velto::tables {

// What a round's call answers: the ticket, no notice, and whether its command still waits.
struct TicketFiredView {
  std::string ticket_id;
  std::optional<std::string> notice;
  bool queued = false;

  bool operator==(const TicketFiredView&) const = default;
};

// The signed-in session's side of a firing, read before the cart lock is taken.
struct FireSession {
  std::string branch_id;
  bool may_attach_customers = false;  // "customers.attach"
};

struct FireTicketInput {
  std::optional<std::string> table_id;  // the cart's context; none is the walk-in cart
  std::optional<std::string> customer_name;
  std::optional<std::string> notes;
  std::optional<std::int32_t> guest_count;
  std::optional<std::string> booking_id;
  std::optional<std::string> customer_id;
};

Result<TicketFiredView> fire_ticket(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                                    const FireSession& session, const FireTicketInput& input,
                                    const lan::LanBroadcast& send);

Result<TicketFiredView> add_ticket_round(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                                         std::string_view branch_id, const std::optional<std::string>& table_id,
                                         std::string_view ticket_id, const lan::LanBroadcast& send);

// Whether this terminal knows the ticket: a synced open ticket of the branch, or an outbox item of
// id `ticket_id` whose op is "open_ticket" (any status). A failed outbox read is the store's error.
Result<bool> ticket_known_here(store::Store& store, std::string_view branch_id, std::string_view ticket_id);

}  // namespace velto::tables
