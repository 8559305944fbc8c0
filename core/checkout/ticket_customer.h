// The customer of an open bill: set or cleared at once on this terminal, and told to the server in
// the cheapest way that is still correct.
//
// set_ticket_customer (bill id, optional customer id; blank counts as none = clear):
// - Needs "customers.attach" (forbidden "customers"/"customers.attach" otherwise); a blank bill id is
//   validation "ticket_id": "no bill to attach to". Nothing is written on a refusal.
// - In one store transaction: kv "ticket_customer:" + bill = {"customer_id": id or null}; then
//   | the bill's own "open_ticket" command (id = bill id) | what happens                            |
//   |-----------------------------------------------------|-----------------------------------------|
//   | pending or dead, payload with an object "request"   | fold: request's "customer_id" set (or   |
//   |                                                     | removed), dependency raised to the      |
//   |                                                     | customer's "customer:" item; unsent     |
//   |                                                     | commands of the bill dropped            |
//   | otherwise, a command of the bill in flight          | unsent ones dropped; a copy queued as   |
//   |                                                     | "ticket-customer:{bill}:{uuid4}" after  |
//   |                                                     | the in-flight one                        |
//   | otherwise, a customer given, or the server's bill   | "ticket-customer:{bill}" queued or       |
//   | names one (or the bill is not among the synced ones) | re-pended, with its dependency renewed  |
//   | otherwise (clearing what the server never had)      | unsent commands dropped; nothing queued |
//   Acknowledged commands of the bill leave the table first (own command only). After a fold, or when
//   clearing what the server never had, the link is deleted again.
// - "Commands of the bill" are the items whose id is exactly "ticket-customer:{bill}" or begins with
//   it followed by ":": an exact prefix match, so no bill id (not even "%" or "_") reaches another
//   bill's commands.
// - The command: op "set_ticket_customer", payload {"customer_id": id or null, "ticket_id": bill},
//   event time `now` (the clock plus the server skew), dependency the later of the bill's own open
//   item and the customer's "customer:" item, the queuing stamp; an idempotency key of its own, the
//   id followed by ":" and a new UUID (a re-pended item's too), so the service applies each change.
// After the commit the views of "set_ticket_customer" are published ("outbox", "open_tickets").
// Store failures roll everything back and are internal "db: ...".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time/datetime.h"
#include "core/session/session.h"
#include "core/store/store.h"

namespace velto::checkout {

Result<void> set_ticket_customer(store::Store& store, const session::SessionSlot& session, std::string_view bill_id,
                                 const std::optional<std::string>& customer_id, const DateTime& now,
                                 std::int64_t skew_secs);

}  // namespace velto::checkout
