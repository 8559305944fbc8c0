// Staff drink ledger entries (ledger_staff_drinks): one row per drink taken from the branch's daily
// pool, so that the terminal counts a business day's drinks without the network. No feed sequences,
// acknowledgement or key resolution: a row is written whole by whichever side brought the drink last
// ("local", "server" or "peer"); which version may replace which is the callers' decision.
//
// Both operations run in the caller's transaction on the held store lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "core/ledger/rows.h"
#include "core/store/outbox.h"

namespace velto::ledger {

// Inserts or replaces the drink's row. A record without a non-empty "id", "branch_id" or
// "business_date" writes nothing and succeeds. business_date keeps the date of a date-time text
// (its first 10 bytes); quantity is the JSON integer (0 for a negative one; 1 when absent or not an
// integer within range); recorded_at "" when absent.
Result<void> upsert_staff_drink_row(LedgerConn db, const json::Value& drink, std::string_view origin);

// Records a drink of this terminal: queues the item, then writes the row as "local". Returns the
// item's seq; a failure of either leaves both to the caller's rollback.
Result<std::int64_t> queue_staff_drink_op(LedgerConn db, const store::NewOutboxEntry& item, const json::Value& drink);

}  // namespace velto::ledger
