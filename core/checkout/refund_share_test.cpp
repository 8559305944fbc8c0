/*
 * Checks how allocate_refund_amount splits a refund over line weights, using a table of amounts,
 * weights and expected shares: partial, full, excessive and negative amounts, zero weights and an
 * empty list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/checkout/refund_order.h"

namespace velto::checkout {
namespace {

// Lines (500 x 2) and (300 x 1) weigh 1000 and 300; what truncation leaves goes to the last line.
TEST(RefundShareTest, AShortRefundIsSharedByWeightAndAFullOneGivesEachLineItsWeight) {
  using V = std::vector<std::int64_t>;
  struct Case {
    std::int64_t amount;
    V weights;
    V shares;
  };
  // The 200 row shows where the remainder lands: truncation gives 153 and 46, and the missing 1
  // goes to the last line that has weight, making 47, not to the trailing zero.
  for (const Case& c : std::vector<Case>{{1000, {1000, 300}, {769, 231}},
                                         {1300, {1000, 300}, {1000, 300}},
                                         {5000, {1000, 300}, {1000, 300}},
                                         {-5, {1000, 300}, {0, 0}},
                                         {1000, {0, 300}, {0, 300}},
                                         {200, {1000, 300, 0}, {153, 47, 0}},
                                         {1000, {}, {}}}) {
    EXPECT_EQ(allocate_refund_amount(c.amount, c.weights), c.shares) << c.amount;
  }
}

}  // namespace
}  // namespace velto::checkout
