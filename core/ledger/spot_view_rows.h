// Cash spot view rows (ledger_spot_views): one row per view of a till's cash, written whole by
// whichever side brought it last. No feed sequences and no key resolution.
#pragma once

#include <optional>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "core/ledger/rows.h"

namespace velto::ledger {

// Inserts or replaces the view's row: id, till_id, viewed_at (the view's non-empty "viewed_at", else
// ""), raw (compact JSON), origin and local_updated_at. A view without a non-empty "id" or
// "till_id" writes nothing and succeeds. Runs in the caller's transaction.
Result<void> insert_spot_view_row(LedgerConn db, const json::Value& view, std::string_view origin);

// The stored view; none when there is no row or its text does not parse.
Result<std::optional<json::Value>> ledger_read_spot_view(LedgerConn db, std::string_view id);

}  // namespace velto::ledger
