#include "core/sync/synced.h"

#include <gtest/gtest.h>

#include <limits>

namespace velto::sync {
namespace {

// Expected values were computed once with Python's hashlib and uuid modules.
TEST(SyncedTest, RowsChecksumMatchesTheServerForm) {
  struct Case {
    std::vector<ChecksumRow> rows;
    const char* checksum;
  };
  const Case cases[] = {
      {{}, "e3b0c44298fc1c14"},
      {{{"a", 1}}, "2b2c40a6706d9e5f"},
      // Sorted as text: "a:10" before "a:9"; the order given does not matter.
      {{{"b", -3}, {"a", 9}, {"a", 10}}, "2b15aea0d7ac5efd"},
      {{{"a", 10}, {"b", -3}, {"a", 9}}, "2b15aea0d7ac5efd"},
      {{{"x", 5}, {"x", 5}}, "4ac2d5af191a5d74"},  // both lines count
      {{{"\xc3\xa9", std::numeric_limits<std::int64_t>::min()}}, "974d28078f3de14b"},
  };
  for (const auto& c : cases) EXPECT_EQ(rows_checksum(c.rows), c.checksum);
}

TEST(SyncedTest, LedgerTypeWordsAreExact) {
  for (const char* w : {"till", "order", "refund", "staff_drink", "cash_movement"}) EXPECT_TRUE(is_ledger_type(w)) << w;
  for (const char* w : {"Till", "orders", "ORDER", "open_ticket", "menu_item", "", "cash movement"}) {
    EXPECT_FALSE(is_ledger_type(w)) << w;
  }
}

}  // namespace
}  // namespace velto::sync
