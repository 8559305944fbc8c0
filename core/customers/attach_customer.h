// The customer of an order across the queued commands: the "attach_customer" command with its
// order link, the attach a settle's answer left out, and the bill link carried to the server's
// ticket id.
//
// queue_order_customer, in one transaction:
// | step                                      | effect                                                    |
// |-------------------------------------------|-----------------------------------------------------------|
// | an acknowledged "attach:<key>" exists     | deleted, so the id is free                                |
// | "attach:<key>" is in flight               | a second item "attach:<key>:<uuid4>" depending on it      |
// | otherwise                                 | "attach:<key>" queued, or its pending/dead item rewritten |
// |                                           | (payload, event time, dependency; pending, no attempts)   |
// | always                                    | "order_customer:<key>" = the customer (or null)           |
// The dependency is the largest open seq of the order's own item, its ":settle" item and, with a
// customer, "customer:<id>" (read before the lock, so one may be acknowledged meanwhile). Every
// change takes an idempotency key of its own, the item's id followed by ":" and a new UUID (the
// rewritten item's too), so the service applies each change once. An item in flight is never
// rewritten. The payload is {"customer_id": id or null, "order_id": key}, the
// entity ("order_customer", key), the event time the caller's skewed now. After the commit the
// views of "attach_customer" are published; the caller starts the outbox drain.
//
// Failures: an outbox read before the transaction ends the call with its error, nothing written;
// a database failure inside rolls everything back (internal "db: ...").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "base/time/clock.h"
#include "base/time/datetime.h"
#include "core/session/op_stamp.h"
#include "core/session/session.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::customers {

// "attach:" + the order key.
std::string attach_command_id(std::string_view order_key);

// Queues the order's customer change; true when an "attach:<key>" item is open afterwards.
Result<bool> queue_order_customer(store::Store& store, const session::OpStamp& stamp, const DateTime& event_at,
                                  std::string_view order_key, const std::optional<std::string>& customer_id);

// The bridge's attach: requires "customers.attach"; the order id trimmed (empty: validation
// "order_id" "no order to attach to"); a blank customer id takes the customer off; the order key
// is the ledger order's okey found by key or server id, else the text itself.
Result<bool> attach_customer(store::Store& store, const session::SessionSlot& session, const session::OpStamp& stamp,
                             const DateTime& event_at, std::string_view order_id,
                             const std::optional<std::string>& customer_id);

// After the replay applied a settle: when the order's link names a customer, the server's order
// has no text "customer_id" and no attach of the order is open, queues the attach of the linked
// customer. A failure is reported ("customers.reconcile_settle") and otherwise dropped.
void reconcile_settle_customer(store::Store& store, const session::OpStamp& stamp, const DateTime& event_at,
                               std::string_view order_key, const json::Value& server_order);

// After the replay applied an "open_ticket": moves the bill's link from the client id to the
// server id with "sent_seq" (0 without a sequence), in one transaction at the clock's UTC time. No
// readable link: nothing. A failure is reported ("customers.rekey_ticket_customer") and the link
// stays under the client id.
void rekey_ticket_customer(store::Store& store, const Clock& clock, std::string_view client_ticket_id,
                           std::string_view server_ticket_id, std::optional<std::int64_t> sync_seq);

}  // namespace velto::customers
