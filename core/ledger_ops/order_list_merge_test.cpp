/*
 * Checks the merge on one input that mixes entries with and without an order_ref.
 */
#include "core/ledger_ops/order_list_merge.h"

#include <gtest/gtest.h>

namespace velto::ledger_ops {
namespace {

OrderSummaryView order(std::string id, std::optional<std::string> key) {
  OrderSummaryView o;
  o.id = std::move(id);
  o.order_ref = std::move(key);
  return o;
}

TEST(OrderListMerge, AnOrderTheServerReturnsIsListedOnceInItsForm) {
  std::vector<std::string> ids;
  for (const auto& o : merge_order_summaries({order("a", std::nullopt), order("b", "k"), order("d", "m")},
                                             {order("c", "k"), order("e", std::nullopt)})) {
    ids.push_back(o.id);
  }
  // b gives way to c, which shares key k; a has no key and nothing matches d's m, so both stay.
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "d", "c", "e"}));
}

}  // namespace
}  // namespace velto::ledger_ops
