// tills_needing_review: the tills whose figures the ledger parity pass should still hold against
// the cloud service's till reports.
//
// Reads ledger_tills only. A till qualifies when complete = 1 and either its status is 'open',
// or it closed (closed_at, else opened_at) at or after now - 48 h, compared in UTC on whole
// seconds, and its raw record's top-level reconciliation_status is not exactly "clean" (missing
// or null counts as unreviewed). Times are read as DateTime reads them (any offset, "t", "UTC");
// a closed till whose time does not read has no place in the window and is left out. A raw
// record that is not well-formed JSON counts as unreviewed: it cannot say it was reconciled, and
// one such row must not fail the query and so silently stop every till check. The result is at
// most 20 ids, newest close instant first (ties by id descending, so the order is total; an open
// till whose time does not read comes last), whatever offsets the times were stored with.
//
// The caller holds the store lock around the call; the clock is read (UTC, no server skew)
// before the query. Failures are internal "db: ..." errors and return no partial list.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "base/sqlite/connection.h"
#include "base/time/clock.h"

namespace velto::till {

// The cutoff the query compares against: now - 172,800 s as RFC 3339 with a 3/6/9-digit
// fraction only when not zero and the offset written "+00:00".
std::string review_cutoff_text(const Clock& clock);

Result<std::vector<std::string>> tills_needing_review(sqlite::Connection& db, const Clock& clock);

}  // namespace velto::till
