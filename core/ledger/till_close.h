// Closing a till in the ledger: the write of the close-till command's transaction.
//
// ledger_record_close_till queues the "close_till" item (idempotent on its id: a repeat returns the
// first item's seq and leaves it unchanged), then rewrites the till row named by the item's
// `entity_id` as closed with the same change the pending-command overlay lays over newer server
// versions: "status" "closed", "closed_at" the given time unless the record already holds one,
// "closing_cash_declared" the counted cash, and "held_orders_left_open" / "_total" copied from the
// payload's "request" when not null. The row keeps its origin, sequences and acknowledgement; a
// server row's earlier version is kept aside in srv_raw.
//
// The close time and counted cash are the caller's settled values, not the request's. An item
// without `entity_id`, a till with no row, or a payload that is not JSON is no error: the item is
// queued and nothing else changes. Runs on the caller's connection inside the caller's transaction;
// the item is always queued before the row is read, and on any failure the caller rolls both back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "core/ledger/rows.h"
#include "core/store/outbox.h"

namespace velto::ledger {

// The queued item's seq.
// `expected_cash`, when known, is the drawer's cash by the ledger at the close: the row then holds the
// difference (counted minus expected) until the service's answer replaces it.
Result<std::int64_t> ledger_record_close_till(LedgerConn db, const store::NewOutboxEntry& item,
                                              std::string_view closed_at, std::int64_t counted_cash,
                                              std::optional<std::int64_t> expected_cash = std::nullopt);

}  // namespace velto::ledger
