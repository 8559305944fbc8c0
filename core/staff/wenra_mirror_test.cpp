/*
 * Checks the mirror reader and the zone choice against a real store, with rows inserted straight
 * into the mirror tables. The zone test builds up its rows step by step, so each expectation
 * depends on the rows added before it.
 */
#include "core/staff/wenra_mirror.h"

#include <gtest/gtest.h>

#include "core/staff/attendance_test_fixture.h"
#include "core/store/store.h"

namespace velto::staff::wenra_mirror_test {

class WenraMirrorTest : public test::AttendanceFixture {
 protected:
  // Takes and releases the store lock itself, so that the read that follows can take it. The table
  // name is joined into the SQL, which suits the literals passed here.
  void row(const std::string& table, const std::string& id, const std::string& data) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute("INSERT INTO " + table + "(id, data) VALUES(?1, ?2)", id, data));
  }
  std::string zone() { return std::string(attendance_time_zone(core->store(), core->session()).name()); }
};

TEST_F(WenraMirrorTest, TheZoneComesFromThePersonsFirstBranchWithAKnownZone) {
  EXPECT_EQ(zone(), "Africa/Cairo");  // empty mirrors

  row("wenra_branches", "b0", R"({"id":"b0","timezone":"Asia/Dubai"})");
  EXPECT_EQ(zone(), "Asia/Dubai");  // nobody matches: the first branch

  row("wenra_branches", "b1", R"({"id":"b1"})");
  row("wenra_branches", "b2", R"({"id":"b2","timezone":"Europe/Istanbul"})");
  row("wenra_branches", "b3", R"({"id":"b3","timezone":"Mars/Olympus"})");
  row("wenra_people", "p0", R"({"employee_id":"someone else","branch_ids":["b0"]})");
  // The 7 is not text and is skipped, which leaves b3, b1 and b2 to be tried in that order.
  row("wenra_people", "p1", R"({"employee_id":"U1","branch_ids":["b3","b1",7,"b2"]})");
  EXPECT_EQ(zone(), "Europe/Istanbul");  // b3's zone is unknown, b1 has none

  // Signed out, only a record without an employee id is "me".
  velto::test::sign_out(*core);
  EXPECT_EQ(signed_in_user_id(core->session()).error(), VeltoError::unauthenticated("sign in again"));
  // The id is now "", which neither p0 nor p1 has, so the first branch decides again.
  EXPECT_EQ(zone(), "Asia/Dubai");
  row("wenra_people", "p2", R"({"branch_ids":["b2"]})");
  EXPECT_EQ(zone(), "Europe/Istanbul");
}

TEST_F(WenraMirrorTest, RowsThatDoNotReadAreSkippedAndTablesAreNamedByTheEnumeration) {
  row("wenra_flags", "f1", R"({"a":1})");
  row("wenra_flags", "f2", "not json");
  row("wenra_flags", "f3", R"([2])");
  // Taken after the inserts, since row() locks for itself.
  auto locked = core->store().store_lock();
  auto rows = read_mirror_rows(locked.conn(), MirrorTable::flags);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  // f3 follows f1 directly, as the unreadable f2 leaves no gap; an array is as good a record as an
  // object.
  EXPECT_EQ((*rows)[1], json::Value(json::Array{json::Value(2)}));
  // An empty table is a success with no rows, not an error.
  EXPECT_TRUE(read_mirror_rows(locked.conn(), MirrorTable::coverable).value().empty());
  EXPECT_EQ(text_items(json::Value("b1")).size(), 0u);
}

}  // namespace velto::staff::wenra_mirror_test
