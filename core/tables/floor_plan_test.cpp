/*
 * Checks the status edit through real store transactions: tables are seeded into the cache,
 * changed by set_cached_table_status, then read back as a list or as raw text.
 */
#include "core/tables/floor_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/tables/tables_test_fixture.h"

namespace velto::tables {
namespace {

using test::table;

class FloorPlan : public test::TablesFixture {
 protected:
  // A failed ASSERT_TRUE here ends only this helper; the test calling it runs on.
  void set_status(std::string_view id, std::string_view status, std::optional<std::string_view> time) {
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return set_cached_table_status(locked, id, status, time);
    }));
  }
};

TEST_F(FloorPlan, SeatingKeepsTheFirstSeatedTimeAndOtherWordsClearIt) {
  TableWire seated_untimed = table("T2", "seated");
  TableWire busy = table("T3", "seated");
  busy.seated_at = "09:00";
  busy.party_size = 4;
  // The hint is there to show that "dirty" clears the seating fields but leaves the booking alone.
  busy.next_booking = BookingHintWire{"bk1"};
  seed_tables({table("T1"), seated_untimed, busy});

  set_status("T1", "seated", "10:00");
  set_status("T1", "seated", "11:00");
  set_status("T2", "seated", "10:30");
  set_status("T3", "dirty", "12:00");
  auto floor = tables();
  EXPECT_EQ(floor[0].status, "seated");
  EXPECT_EQ(floor[0].seated_at, "10:00");
  EXPECT_EQ(floor[1].seated_at, "10:30");
  EXPECT_EQ(floor[2].status, "dirty");
  EXPECT_EQ(floor[2].seated_at, std::nullopt);
  EXPECT_EQ(floor[2].party_size, std::nullopt);
  EXPECT_EQ(floor[2].next_booking, busy.next_booking);
}

TEST_F(FloorPlan, AnUnknownTableOrAnUnreadableCacheWritesNothing) {
  // One text reads but has no T9, the other does not read and loads as empty; writing that back
  // would turn "not json" into "[]".
  for (std::string text : {json::to_json(std::vector<TableWire>{table("T1")}), std::string("not json")}) {
    ASSERT_TRUE(store->kv_set("floor:tables", text));
    set_status("T9", "seated", "10:00");
    EXPECT_EQ(kv("floor:tables"), text);
  }
}

}  // namespace
}  // namespace velto::tables
