/*
 * Checks the work on all pointers at once, listing open tills and dropping the pointers to one
 * till, against rows and entries written through the fixture's store. The second test covers
 * current_till's migration of the old entry and the stored opening cash suggestion.
 */
#include "core/till/device_tills.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"
#include "core/till/current_till.h"

namespace velto::till {
namespace {

using ledger::test::j;

class DeviceTillsTest : public ledger::test::LedgerFixture {
 protected:
  // The arguments are pasted into the JSON text unescaped, so they must contain no quotes or
  // backslashes.
  void put_till(std::string_view id, std::string_view status, std::string_view opened_at) {
    ASSERT_TRUE(in_tx([&](ledger::LedgerConn db) {
      return ledger::ledger_upsert(db, ledger::kTill, id,
                                   j(R"({"id":")" + std::string(id) + R"(","status":")" + std::string(status) +
                                     R"(","opened_at":")" + std::string(opened_at) + R"("})"),
                                   ledger::LedgerWriteOrigin::Local());
    }));
  }
  // Keeps the listed order and any repeats, so the comparisons check both.
  std::vector<std::string> open_ids() {
    std::vector<std::string> ids;
    for (const auto& t : device_open_tills(*store)) ids.push_back(t.id);
    return ids;
  }
};

TEST_F(DeviceTillsTest, ListsThePointedOpenTillsByOpeningTime) {
  put_till("late", "open", "2024-07-15T09:00:00+03:00");
  put_till("early", "open", "2024-07-15T08:00:00+03:00");
  put_till("gone", "closed", "2024-07-15T07:00:00+03:00");
  // Users a and e share "late", so it is listed twice, while the closed "gone" and the missing
  // "unknown" drop out. "early" comes first by its opening time, although its key sorts after a's.
  for (const auto& [user, till] : std::vector<std::pair<std::string, std::string>>{
           {"a", "late"}, {"b", "early"}, {"c", "gone"}, {"d", "unknown"}, {"e", "late"}}) {
    ASSERT_TRUE(store->kv_set(device_till_key(user), till));
  }
  EXPECT_EQ(open_ids(), (std::vector<std::string>{"early", "late", "late"}));
  EXPECT_EQ(store->kv_get(device_till_key("c")).value(), "gone");  // skipped, left in place

  // Only kv entries are deleted: "late" leaves the list because no pointer names it any more, not
  // because its row changed.
  ASSERT_TRUE(forget_till_pointers(*store, "late"));
  EXPECT_EQ(store->kv_get(device_till_key("a")).value(), std::nullopt);
  EXPECT_EQ(store->kv_get(device_till_key("e")).value(), std::nullopt);
  EXPECT_EQ(store->kv_get(device_till_key("b")).value(), "early");
  EXPECT_EQ(open_ids(), (std::vector<std::string>{"early"}));
}

TEST_F(DeviceTillsTest, LegacyEntryBecomesARowAndAPointer) {
  struct Case {
    std::string legacy;
    std::optional<std::string> pointer;  // "device_till:u1" afterwards
  } cases[] = {
      {"null", std::nullopt},
      {"not json", std::nullopt},
      {R"({"id":"","teller_id":"u1"})", std::nullopt},
      {R"({"id":"t9","teller_id":"u1","status":"open"})", "t9"},
  };
  // The first three entries leave no pointer for different reasons: "null" is skipped by
  // comparison, the second does not parse, and the third has an empty id.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legacy);
    // Each case starts without a pointer, so one found afterwards was set by this migration.
    ASSERT_TRUE(store->kv_delete(device_till_key("u1")));
    ASSERT_TRUE(store->kv_set("current_shift", c.legacy));
    ASSERT_TRUE(migrate_legacy_current_shift(*store));
    EXPECT_EQ(store->kv_get("current_shift").value(), std::nullopt);
    EXPECT_EQ(store->kv_get(device_till_key("u1")).value(), c.pointer);
  }
  // The last case also left a ledger row, since t9 was not there before.
  EXPECT_EQ(load_ledger_till(*store, "t9")->teller_id, "u1");
  for (const auto& [amount, stored] : std::vector<std::pair<std::int64_t, std::string>>{{-500, "0"}, {0, "0"}, {12345, "12345"}}) {
    ASSERT_TRUE(store_suggested_opening_cash(*store, amount));
    EXPECT_EQ(store->kv_get("shift:suggested_open_cash").value(), stored);
  }
}

}  // namespace
}  // namespace velto::till
