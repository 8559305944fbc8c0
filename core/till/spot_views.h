// The cash spot checks of a till as its report lists them.
//
// The cash spot area's listing (the looks and prints themselves: cash_spot.h): one SpotViewLineView per ledger_spot_views row
// of the till, filled from the row's JSON ("id", "viewed_by_name", "viewed_at" as texts, else
// empty; "approved_by_name" when a non-empty text; "printed" when a boolean, else false; text that
// is not JSON gives empty fields), pending while an outbox item of entity type
// "spot_report_view" for it is pending, inflight or dead. Ordered by viewed_at as an instant
// (unreadable times first), then by id bytes.
#pragma once

#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/ledger/rows.h"
#include "core/till/till_records.h"

namespace velto::till {

// Runs on the caller's held connection; a SQLite failure is internal "db: " + its text.
Result<std::vector<SpotViewLineView>> list_spot_views(ledger::LedgerConn db, std::string_view till_id);

}  // namespace velto::till
