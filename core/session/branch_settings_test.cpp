/*
 * Tests the settings readers against a real store, writing rows into sync_rows and entries into kv
 * directly. One table of cases covers the order of sources, another test covers the session's
 * errors and failing reads, and the last covers the limits on old_bill_hours. Where a test takes
 * the store lock itself, it does so in a helper or an inner block, so the lock is released before
 * the reader under test takes it.
 */
#include "core/session/branch_settings.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"

namespace velto::session {
namespace {

using testing::ManualClock;
using testing::ManualSleeper;

class BranchSettingsTest : public velto::test::CoreFixture {
 protected:
  void sign_in(std::optional<std::string> branch) {
    velto::test::sign_in(*core, SessionState{.snapshot = {.branch_id = std::move(branch)}});
  }
  // Writes the branch as both id and branch_id, as the query requires, and replaces the earlier
  // row so that a loop can call it repeatedly. A failed ASSERT here leaves only this helper, not
  // the calling test.
  void synced(const std::string& branch, const std::string& data) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES('branch_settings', ?1, ?1, 1, ?2)",
        branch, data));
  }
};

TEST_F(BranchSettingsTest, SyncedSectionFirstThenTheCachedCopy) {
  struct Case {
    const char* what;
    std::optional<std::string> record;  // the synced row's data for branch B1
    std::optional<std::string> cache;   // kv "cache:loyalty_settings"
    BranchSettingsRead expected;
  };
  using S = BranchSettingsSource;
  const Case cases[] = {
      {"section in the record", R"({"loyalty":{"points_per_unit":2}})", R"({"old":true})",
       {json::parse(R"({"points_per_unit":2})").value(), S::synced}},
      {"null in the record hides the cache", R"({"loyalty":null})", R"({"old":true})", {std::nullopt, S::synced}},
      {"record without the section", R"({"staff_pool":{}})", R"({"old":true})",
       {json::parse(R"({"old":true})").value(), S::cache}},
      {"record that is not an object", "[1]", "7", {json::Value(std::int64_t{7}), S::cache}},
      {"record that does not parse", "{oops", "null", {json::Value(), S::cache}},
      {"no record, plain text cached", std::nullopt, "gold tier", {json::Value("gold tier"), S::cache}},
      {"nothing anywhere", std::nullopt, std::nullopt, {std::nullopt, S::cache}},
  };
  sign_in("B1");
  // Another branch's row stays in place through all the cases, so a lookup that ignored the branch
  // would show up.
  synced("B2", R"({"loyalty":{"other":"branch"}})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      auto locked = core->store().store_lock();
      ASSERT_TRUE(locked.conn().execute("DELETE FROM sync_rows WHERE branch_id='B1'"));
    }
    // The row and the cache entry are both cleared for each case, or a case without one of them
    // would see the value left by the case before.
    ASSERT_TRUE(core->store().kv_delete("cache:loyalty_settings"));
    if (c.record) synced("B1", *c.record);
    if (c.cache) {
      ASSERT_TRUE(core->store().kv_set("cache:loyalty_settings", *c.cache));
    }
    // The comparison includes the source, so the right value from the wrong place also fails.
    EXPECT_EQ(read_branch_settings(core->store(), core->session(), kLoyaltySettings).value(), c.expected);
  }
}

TEST_F(BranchSettingsTest, OnlyTheSessionsErrorIsReturned) {
  auto none = read_branch_settings(core->store(), core->session(), kStaffPoolSettings);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "auth required: not signed in");

  sign_in(std::nullopt);
  auto no_branch = read_branch_settings(core->store(), core->session(), kStaffPoolSettings);
  ASSERT_FALSE(no_branch);
  EXPECT_EQ(no_branch.error().display(), "invalid: branch_id: session has no branch");

  // Reads that fail degrade to "none from the cache".
  sign_in("B1");
  // A good cached value is stored first, so the empty result below shows that the kv read really
  // failed and was not just a missing entry.
  ASSERT_TRUE(core->store().kv_set("cache:staff_pool_settings", R"({"daily":3})"));
  {
    auto locked = core->store().store_lock();
    // With both tables renamed, the record query and the kv read each fail, yet the call must
    // still succeed.
    ASSERT_TRUE(locked.conn().exec("ALTER TABLE sync_rows RENAME TO gone; ALTER TABLE kv RENAME TO gone_kv;"));
  }
  EXPECT_EQ(read_branch_settings(core->store(), core->session(), kStaffPoolSettings).value(),
            (BranchSettingsRead{std::nullopt, BranchSettingsSource::cache}));
}

TEST_F(BranchSettingsTest, OldBillHoursAreTakenOnlyWithinADayToAWeek) {
  EXPECT_EQ(old_bill_hours(core->store(), "B1"), 3);
  // Covers both ends of the range, the first value outside each, and two values that are not JSON
  // integers: 12.0 and a quoted 12.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"168", 168}, {"1", 1}, {"0", 3}, {"169", 3}, {"12.0", 3}, {"\"12\"", 3}};
  for (const auto& [value, hours] : cases) {
    // The value is pasted in as raw JSON, which is why the quoted 12 arrives as a string.
    synced("B1", std::string(R"({"old_bill_hours":)") + value + "}");
    EXPECT_EQ(old_bill_hours(core->store(), "B1"), hours) << value;
  }
}

}  // namespace
}  // namespace velto::session
