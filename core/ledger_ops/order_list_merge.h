// The merge of an order search's two pages (the locally known unsynced orders first, the server's
// page second): the first list's entries whose order_ref is absent or not among the second list's
// order_refs, in their order, then every entry of the second list in its order. An order the
// server already returns is listed once, in the server's form; an entry without a key is never
// dropped.
#pragma once

#include <vector>

#include "core/ledger_ops/order_summaries.h"

namespace velto::ledger_ops {

std::vector<OrderSummaryView> merge_order_summaries(std::vector<OrderSummaryView> first,
                                                    std::vector<OrderSummaryView> second);

}  // namespace velto::ledger_ops
