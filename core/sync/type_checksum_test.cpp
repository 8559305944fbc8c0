/*
 * Checks type_rows_checksum against a real store, with rows written straight into sync_rows by a
 * fixture helper instead of by a pull.
 */
#include "core/sync/type_checksum.h"

#include <gtest/gtest.h>

#include "core/ledger/ledger_test_fixture.h"

namespace velto::sync {
namespace {

class TypeChecksumTest : public ledger::test::LedgerFixture {
 protected:
  void mirror(std::string_view branch, std::string_view type, std::string_view id, std::int64_t seq) {
    // Held only until this helper returns, so the checksum call can take the store lock itself.
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES(?1, ?2, ?3, ?4, '{}')", type, id, branch, seq));
  }
};

TEST_F(TypeChecksumTest, OnlyTheBranchsRowsOfEachSyncedTypeCountAndLedgerTypesGetNoEntry) {
  mirror("b1", "category", "b", 2);
  mirror("b1", "category", "a", 10);
  mirror("b2", "category", "c", 1);   // another branch
  mirror("b1", "menu_item", "m", 0);  // a peer's row the server has not confirmed
  mirror("b1", "order", "o", 4);      // a ledger word in the mirror still counts as ledger
  const std::vector<std::string> types = {"category", "menu_item", "order", "Order", "empty", "category"};

  const auto sums = type_rows_checksum(*store, "b1", types);
  // Six names give four entries: order is skipped and the second category lands on the first one's
  // key.
  EXPECT_EQ(sums.size(), 4u);
  // Row b was inserted before a, yet the digest covers a first: insertion order must not matter.
  EXPECT_EQ(sums.at("category"), (api::TypeChecksum{"f63b12ffb3436840", 2}));  // "a:10\nb:2"
  EXPECT_EQ(sums.at("menu_item").count, 1);
  EXPECT_FALSE(sums.contains("order"));
  EXPECT_EQ(sums.at("Order"), (api::TypeChecksum{"e3b0c44298fc1c14", 0}));
  EXPECT_EQ(sums.at("empty"), (api::TypeChecksum{"e3b0c44298fc1c14", 0}));
  EXPECT_TRUE(type_rows_checksum(*store, "b1", {}).empty());
}

}  // namespace
}  // namespace velto::sync
