// Ledger retention: keeps the ledger and its report caches bounded on a terminal that sells for
// months on one database.
//
// One pass removes closed tills older than 30 days (closed_at, else opened_at) or beyond the 400
// newest, with their orders (and payment legs), cash movements, refunds, spot views and cached till
// report; removes order, cash and refund rows older than 30 days whose till is gone, when the
// tombstone rule lets them go; and trims order_details (30 days, 2000 newest) and till_reports (30
// days, 400 newest). It never removes what the cloud service may not have: a till with an open
// outbox item (its own, or one of its orders, cash movements or refunds), an order of which an open
// refund item of any till names (by key or server id), or rows acknowledged less than 10 minutes
// ago or beyond the branch's feed cursor, stays; so does an orphan order an open refund names. A
// time that does not parse never removes anything by age.
//
// The whole pass is one transaction under the store lock (take none before calling). After commit
// and release, a pass that deleted anything publishes "tills", "orders", "cash_movements" and
// "refunds" and runs the one-time incremental auto-vacuum switch (its failure ignored). A failure
// rolls the pass back whole and publishes nothing. Time is the store's clock.
#pragma once

#include <cstdint>

#include "base/error.h"
#include "core/store/store.h"

namespace velto::ledger {

inline constexpr std::int64_t kRetentionWindowMs = 2'592'000'000;  // 30 days
inline constexpr std::size_t kClosedTillsKept = 400;
inline constexpr std::int64_t kRecentLocalWriteMs = 600'000;
inline constexpr std::int64_t kOrderDetailsKept = 2000;
inline constexpr std::int64_t kTillReportsKept = 400;

// One pass; the number of rows deleted (cascaded payment legs not counted; saturates).
Result<std::uint32_t> ledger_prune_retention(store::Store& store);

}  // namespace velto::ledger
