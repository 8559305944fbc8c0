// Local command ledger writes: a command of this terminal that brings a new ledger row queues its
// outbox item and writes the row (origin "local") in the caller's transaction.
//
// Each append queues the item first (idempotent on the item's id: a repeat returns the first
// item's seq), then writes the record under the item's `entity_id`:
//   ledger_append_local_order    create_order, settle_open_ticket   "order"
//   ledger_append_local_refund   refund_order                       "refund"
//   ledger_local_cash_movement   cash_movement                      "cash_movement"
//   ledger_append_local_till     open_till                          "till"
// The order, refund and cash appends leave a row that already stands under the key untouched,
// whatever its origin (the feed or a peer may have brought it first). The till append writes the
// row in any case (keeping its srv_seq and acked) and marks the till complete: every row of a till
// opened here is held here.
//
// The caller begins the transaction on the held store lock, collects the views, commits, and on
// any failure rolls back, so the item and the row exist together or not at all. An item without an
// `entity_id` is refused with an internal error naming the broken guarantee ("create_order names
// its row", ...) before anything is written.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "core/ledger/rows.h"
#include "core/store/outbox.h"

namespace velto::ledger {

Result<std::int64_t> ledger_append_local_order(LedgerConn db, const store::NewOutboxEntry& item,
                                               const json::Value& record);
// The same with the record's stored text given (see ledger_upsert_text).
Result<std::int64_t> ledger_append_local_order(LedgerConn db, const store::NewOutboxEntry& item,
                                               const json::Value& record, std::string_view canonical_text);
Result<std::int64_t> ledger_append_local_refund(LedgerConn db, const store::NewOutboxEntry& item,
                                                const json::Value& record);
Result<std::int64_t> ledger_local_cash_movement(LedgerConn db, const store::NewOutboxEntry& item,
                                                const json::Value& record);
Result<std::int64_t> ledger_append_local_till(LedgerConn db, const store::NewOutboxEntry& item,
                                              const json::Value& record);

}  // namespace velto::ledger
