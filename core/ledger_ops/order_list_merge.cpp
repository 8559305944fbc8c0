/*
 * Indexes the second list's order_refs in a set, then moves the entries of both by-value arguments
 * into one result, filtering only the first list.
 */
#include "core/ledger_ops/order_list_merge.h"

#include <set>
#include <string>

namespace velto::ledger_ops {

std::vector<OrderSummaryView> merge_order_summaries(std::vector<OrderSummaryView> first,
                                                    std::vector<OrderSummaryView> second) {
  std::set<std::string, std::less<>> keys;
  for (const OrderSummaryView& o : second) {
    if (o.order_ref) keys.insert(*o.order_ref);
  }
  std::vector<OrderSummaryView> out;
  out.reserve(first.size() + second.size());
  for (OrderSummaryView& o : first) {
    // Duplicates within the first list are not merged with each other.
    if (!o.order_ref || !keys.contains(*o.order_ref)) out.push_back(std::move(o));
  }
  for (OrderSummaryView& o : second) out.push_back(std::move(o));
  return out;
}

}  // namespace velto::ledger_ops
