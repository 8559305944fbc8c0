/*
 * Checks build_open_bills_notice against a fixed clock: the empty list, the strict cutoff to the
 * nanosecond and the lower bound of the threshold.
 */
#include "core/till/open_bills_notice.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto::till {
namespace {

const DateTime kNoticeNow = DateTime::parse_rfc3339("2025-03-01T12:00:00Z").value();

TEST(OpenBillsNoticeTest, NoBillsNoNotice) {
  EXPECT_EQ(build_open_bills_notice({}, 3, 4, std::nullopt, kNoticeNow), std::nullopt);
}

TEST(OpenBillsNoticeTest, CountsTotalsAndFindsTheOldestAndTheOldOnes) {
  const std::vector<OpenBill> bills = {
      {"2025-03-01T08:00:00Z", 1000},               // exactly 4 h: not old
      {"2025-03-01T07:59:59.999999999Z", 500},      // a nanosecond earlier: old
      {"2025-03-01T09:59:59.999999999+02:00", 1},   // the same instant in another offset: old, not the first
      {"whenever", 250},                            // counts, never old, never oldest
  };
  // Four hours before noon puts the cutoff at 08:00:00Z, and the amounts add up to 1000 + 500 + 1
  // + 250 = 1751.
  const auto n = build_open_bills_notice(bills, 2, 4, std::nullopt, kNoticeNow);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->open_bills_count, 4);
  EXPECT_EQ(n->open_bills_amount, 1751);
  EXPECT_EQ(n->old_bills_count, 2);
  EXPECT_EQ(n->old_bill_hours, 4);
  EXPECT_EQ(n->seated_tables_count, 2);
  ASSERT_TRUE(n->oldest_opened_at);
  // Offset 0 tells the second bill from the third, which names the same instant at +02:00.
  EXPECT_EQ(n->oldest_opened_at->offset_seconds, 0);
  EXPECT_EQ(n->oldest_opened_at->nanos, 999999999u);
}

TEST(OpenBillsNoticeTest, AThresholdBelowOneHourCountsAsOne) {
  for (const std::int64_t hours : {0, -5}) {
    const std::vector<OpenBill> bills = {{"2025-03-01T10:30:00Z", 1}};
    // Both values become 1, so the cutoff is 11:00 and the 10:30 bill is old.
    const auto n = build_open_bills_notice(bills, 0, hours, std::nullopt, kNoticeNow);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->old_bill_hours, 1);
    EXPECT_EQ(n->old_bills_count, 1);
  }
}

}  // namespace
}  // namespace velto::till
