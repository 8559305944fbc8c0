// The order detail from what the terminal holds: a stored order's JSON turned into the full order
// record, and the look-up of an order's detail without the cloud service.
//
// order_detail_from_ledger completes the keys a stored order may lack ("delivery_fee",
// "discount_amount" and "discount_value" 0, "order_type" "takeaway", "payment_legs" and "items" [],
// "shift_id" a copy of "till_id", each where absent or null; on every line object a missing
// "cost_missing" true, "addons" and "optionals" [] and "name_translations" {}) and reads the object
// as an api::OrderFull; none when the value is not an object or does not read.
//
// order_detail_local(store, id) finds the detail by server id or local key: the cached server copy
// (`order_details`) when it reads, else the ledger row when it has a server id and a non-empty
// "items" array; none otherwise (an order only this terminal knows has no detail here). Newer local
// intent is never hidden by an older server copy: a void of the order still queued (pending,
// inflight or dead) is laid over whichever source is used, as the ledger's overlay lays it; and
// while a refund of the order is still queued, a status other than "voided" or "refunded" becomes
// "refunded" when the order's refunds in the ledger (under its server id or local key) reach its
// total, else "partially_refunded".
//
// A cached copy is never trusted past a newer ledger row: when the order's row changed after the
// copy was fetched (its local_updated_at after the copy's fetched_at), the row's "status" and void fields ("voided_at",
// "void_reason", "void_note", where the row has them) are laid over the copy before the queued
// intent, and the answer says `behind_ledger`, so a caller online can fetch the order anew.
//
// It takes the store lock for its reads only and releases it before any JSON work, so it must not
// be called while this thread holds the lock. Store failures are internal "db: ..."; unreadable
// texts never fail, they lead to the next source or to none.
#pragma once

#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "api/models/orders.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::orders {

struct LocalOrderDetail {
  api::OrderFull order;
  bool behind_ledger = false;  // from a cached copy older than the order's ledger row
};

std::optional<api::OrderFull> order_detail_from_ledger(json::Value order);

Result<std::optional<LocalOrderDetail>> order_detail_local(store::Store& store, std::string_view order_id);

}  // namespace velto::orders
