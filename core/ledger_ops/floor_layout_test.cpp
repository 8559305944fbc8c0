/*
 * Feeds floor_layout_view raw JSON through the store's kv keys and compares the layout that comes
 * back for the device "me". The cases cover damaged lists, section order, the joining of tables
 * with held orders and bookings, and a store read that fails. Damaged content and a failed read
 * are kept apart: the first must give an empty layout, the second an error.
 */
#include "core/ledger_ops/floor_layout.h"

#include <gtest/gtest.h>

#include "core/ledger/ledger_test_fixture.h"

namespace velto::ledger_ops {
namespace {

class FloorLayoutTest : public ledger::test::LedgerFixture {
 protected:
  // ASSERT_TRUE needs a function returning void, and on failure it leaves only put, so the test
  // body still runs on.
  void put(std::string_view key, std::string_view value) { ASSERT_TRUE(store->kv_set(key, value)); }
  // The reference points into the layout passed in, so the caller must keep that layout in a
  // variable while using it.
  const FloorTableStateView& table(const FloorLayoutView& layout, std::string_view id) {
    for (const auto& t : layout.tables) {
      if (t.id == id) return t;
    }
    // A missing id fails the test without stopping it; the static value gives the caller a valid
    // reference to compare against.
    ADD_FAILURE() << "no table " << id;
    static const FloorTableStateView none;
    return none;
  }
};

TEST_F(FloorLayoutTest, EmptyWhenNothingIsCachedOrTheCacheIsDamaged) {
  EXPECT_EQ(floor_layout_view(*store, "me").value(), FloorLayoutView{});
  put("floor:tables", R"([{"id":"t1"}])");  // no label: the whole list does not read
  put("floor:sections", "{");
  EXPECT_EQ(floor_layout_view(*store, "me").value(), FloorLayoutView{});
}

TEST_F(FloorLayoutTest, SectionsByOrderingThenName) {
  // s1 and s2 tie on ordering 2, so the name puts Bar before Terrace, while -1 puts Hall first.
  // The third entry is a positional array, so both forms of an entry must read.
  put("floor:sections", R"([{"id":"s1","name":"Terrace","ordering":2},{"id":"s2","name":"Bar","ordering":2},
                            ["s3","Hall",-1,800,600]])");
  const auto layout = floor_layout_view(*store, "me").value();
  ASSERT_EQ(layout.sections.size(), 3u);
  EXPECT_EQ(layout.sections[0], (FloorSectionInfo{"s3", "Hall", -1, 800, 600}));
  EXPECT_EQ(layout.sections[1].name, "Bar");
  EXPECT_EQ(layout.sections[2].name, "Terrace");
}

TEST_F(FloorLayoutTest, TablesCarryTheirHeldOrderBookingAndSeating) {
  // Each table sets up one case, paired by table_id with the held orders stored below.
  put("floor:tables", R"([
    {"id":"off","label":"X","is_active":false},
    {"id":"t1","label":"1","status":"seated","seated_at":"2024-07-15T09:00:00Z","party_size":4,"pos_x":1.5,
     "next_booking":{"booking_id":"b1","guest_name":"Nour","party_size":6,"starts_at":"S","ends_at":"E",
                     "held_from":"H","status":"confirmed"}},
    {"id":"t2","label":"2","status":"seated","seated_at":"2024-07-15T09:30:00Z","party_size":0},
    {"id":"t3","label":"3","status":"free","seated_at":"2024-07-15T08:00:00Z","party_size":2},
    {"id":"t4","label":"4","status":"held"},
    {"id":"t5","label":"5","status":"held"},
    {"id":"t6","label":"6","status":"held"}])");
  put("held:mirror", R"([
    {"id":"h0","branch_id":"b","table_id":"off","name":"Ghost","status":"held"},
    {"id":"d1","branch_id":"b","table_id":"t2","name":"Draft","status":"draft","created_at":"C0"},
    {"id":"h1","branch_id":"b","table_id":"t1","name":"Window","status":"held","created_at":"C1",
     "claimed_by_device":"other"},
    {"id":"h4","branch_id":"b","table_id":"t4","name":"Mine","status":"resumed","claimed_by_device":"me"},
    {"id":"h5","branch_id":"b","table_id":"t5","name":"Theirs","status":"resumed","claimed_by_device":"other"},
    {"id":"h6","branch_id":"b","table_id":"t6","name":"Nobody","status":"resumed"}])");
  const auto layout = floor_layout_view(*store, "me").value();
  ASSERT_EQ(layout.tables.size(), 6u);  // the inactive table is left out, held order or not
  EXPECT_EQ(layout.tables[0].id, "t1");
  // t1 and t2 count; t3 has a seated_at too, but its status is "free".
  EXPECT_EQ(seated_table_count(layout), 2);

  const auto& t1 = table(layout, "t1");
  EXPECT_EQ(t1.held_order_id, "h1");
  EXPECT_EQ(t1.held_order_name, "Window");
  // The held order's created_at wins over the table's own seated_at of 09:00; t2, with no order
  // that counts, falls back to seated_at.
  EXPECT_EQ(t1.started_at, "C1");
  EXPECT_FALSE(t1.held_elsewhere);  // "held" never counts as elsewhere
  EXPECT_EQ(t1.pos_x, 1.5);
  EXPECT_EQ(t1.booking_id, "b1");
  EXPECT_EQ(t1.booking_guest_name, "Nour");
  EXPECT_EQ(t1.booking_party_size, 6);
  EXPECT_EQ(t1.booking_starts_at, "S");
  EXPECT_EQ(t1.booking_held_from, "H");
  EXPECT_EQ(t1.booking_status, "confirmed");
  EXPECT_EQ(t1.seated_at, "2024-07-15T09:00:00Z");
  EXPECT_EQ(t1.party_size, 4);

  const auto& t2 = table(layout, "t2");  // a draft on the table does not count
  EXPECT_EQ(t2.held_order_id, std::nullopt);
  EXPECT_EQ(t2.started_at, "2024-07-15T09:30:00Z");
  EXPECT_EQ(t2.party_size, std::nullopt);  // seated with a party of 0
  EXPECT_EQ(t2.booking_id, std::nullopt);

  const auto& t3 = table(layout, "t3");  // not seated: the time shows as started, not as seated
  EXPECT_EQ(t3.started_at, "2024-07-15T08:00:00Z");
  EXPECT_EQ(t3.seated_at, std::nullopt);
  EXPECT_EQ(t3.party_size, std::nullopt);

  EXPECT_FALSE(table(layout, "t4").held_elsewhere);
  EXPECT_TRUE(table(layout, "t5").held_elsewhere);
  // A resumed order is elsewhere unless this device claimed it, so one with no claimant counts as
  // elsewhere too.
  EXPECT_TRUE(table(layout, "t6").held_elsewhere);
}

TEST_F(FloorLayoutTest, AFailedCacheReadFailsTheLayout) {
  store->arm_fault(store::StoreFaultMode::interrupt, 1);  // the sections read passes, the next fails
  const auto r = floor_layout_view(*store, "me");
  ASSERT_FALSE(r);
  // The interrupted read must not pass for an empty floor.
  EXPECT_EQ(r.error().kind, ErrorKind::internal);
}

}  // namespace
}  // namespace velto::ledger_ops
