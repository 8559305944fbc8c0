/*
 * Checks the pool's arithmetic and texts on made-up values, then the status, preview and access
 * through a real store and session. The first two suites call the judgement and the notices
 * directly and need no fixture. The fixture tests write ledger rows, a marked cart line, a zone or
 * grants, and read the effect back through the public functions. Together they pin down which
 * units count towards a day and that a failed count comes out as an error.
 */
#include "core/staff/staff_pool.h"

#include <gtest/gtest.h>

#include "core/staff/staff_test_fixture.h"

namespace velto::staff {
namespace {

class StaffPoolTest : public test::StaffFixture {};

// Settings of an enabled pool with the given allowance and the latte as its one eligible item.
rules::StaffPoolSettings on(std::int32_t allowance) { return {true, allowance, {"latte"}}; }

// In the third row, 1 used and 3 more make 4 against an allowance of 2, so none are left and 2 are
// over.
TEST(StaffPoolJudge, ADrinkIsJudgedOnAllItsUnits) {
  struct Case {
    std::int32_t allowance, used;
    std::int64_t quantity;
    bool over;
    std::int32_t day_used, left, day_over;
  } cases[] = {
      {2, 1, 1, false, 2, 0, 0},  // the last unit of the allowance is not over
      {2, 2, 1, true, 3, 0, 1},
      {2, 1, 3, true, 4, 0, 2},   // three units with one left: two over
      {3, 0, 0, false, 1, 2, 0},  // quantity 0 counts as one
      {0, 0, 1, true, 1, 0, 1},   // no allowance: every drink is over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.allowance << "/" << c.used << "/" << c.quantity);
    const auto d = judge_staff_units(on(c.allowance), "2026-12-18", "latte", "Ali", c.used, c.quantity);
    EXPECT_TRUE(d.eligible);
    EXPECT_EQ(d.over_allowance, c.over);
    EXPECT_EQ(std::tuple(d.day.used, d.day.remaining, d.day.over), std::tuple(c.day_used, c.left, c.day_over));
    // Quantities 0 and 1 both mean one unit, so the whole decision must equal the rule's own,
    // including fields not compared above.
    if (c.quantity <= 1) {
      EXPECT_EQ(d, rules::judge_staff_drink(on(c.allowance), "2026-12-18", "latte", "Ali", c.used));
    }
  }
  // A refusal keeps the day as it was, whatever the quantity.
  const auto refused = judge_staff_units(on(2), "2026-12-18", "latte", " \t", 1, 5);
  // The note of a space and a tab counts as missing. The rule was asked with 1 + 5 - 1 = 5 units
  // before the drink, yet the day must still show the 1 really used.
  EXPECT_EQ(refused.refusal, rules::StaffDrinkRefusal::noteRequired);
  EXPECT_EQ(refused.day.used, 1);
}

TEST(StaffPoolNotice, TextsInBothLanguages) {
  const auto day = [](std::int32_t allowance, std::int32_t used) {
    return rules::new_allowance_tally("2026-12-18", allowance, used);
  };
  // 2 of 2 used is neither over nor has any left, which leads to the third text.
  EXPECT_EQ(staff_pool_notice(day(2, 2), "en"), "Nothing left today");
  EXPECT_EQ(staff_pool_notice(day(2, 2), "ar"), "مفيش فاضل النهارده");
  // 2 used and 3 more make 5, which is 2 over the allowance of 3.
  const auto three_with_one_left = judge_staff_units(on(3), "2026-12-18", "latte", "Ali", 2, 3).day;
  EXPECT_EQ(staff_pool_notice(three_with_one_left, "en"), "2 over today's allowance");
  EXPECT_EQ(staff_pool_notice(three_with_one_left, "ar"), "زيادة 2 عن رصيد النهارده");
  EXPECT_EQ(staff_pool_notice(day(5, 2), "en"), "3 left today");
  // The count is put in as it is, minus sign included; this function does no clamping.
  EXPECT_EQ(count_notice_text("en", "staff_pool.done_over", -4), "Staff drinks: -4 over today's allowance");
}

TEST_F(StaffPoolTest, TheBusinessDateIsTheBranchZones) {
  // 22:30Z on the 17th is 00:30 on the 18th in Cairo (and the default zone is Cairo's).
  const DateTime late = *DateTime::parse_rfc3339("2026-12-17T22:30:00Z");
  EXPECT_EQ(business_date_of(*store, late), "2026-12-18");
  // London is on UTC in December, so the same instant is still 22:30 on the 17th. The zone is read
  // on each call, so the change works without reopening the store.
  put("branch_tz", "Europe/London");
  EXPECT_EQ(business_date_of(*store, late), "2026-12-17");
}

TEST_F(StaffPoolTest, StatusAndPreviewCountTheDayAndTheCart) {
  {
    // Of these rows only d1 counts, with 2 units and although it came from a peer: d2 belongs to
    // the day before and d3 to another branch.
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO ledger_staff_drinks(id, branch_id, business_date, quantity, recorded_at, raw, origin, "
        "local_updated_at) VALUES ('d1','B1','2026-12-18',2,'','{}','peer',0), ('d2','B1','2026-12-17',5,'','{}','server',0), "
        "('d3','B2','2026-12-18',5,'','{}','server',0)"));
  }
  const auto status = staff_pool_status(staff()).value();
  EXPECT_TRUE(status.active);
  EXPECT_EQ(std::tuple(status.day.allowed, status.day.used, status.day.remaining), std::tuple(3, 2, 1));
  EXPECT_EQ(status.notice, "1 left today");
  EXPECT_EQ(status.resets_note, "The pool starts again at the end of the business day");

  // A marked walk-in line counts, but not in its own preview.
  auto marked = cart::test::line_of("latte", 3000);
  marked.staff_drink = cart::StoredStaffMark{"m1", "Ali", std::nullopt, 0};
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(cart::store_cart_lines(cart::cart_conn(locked), "", {marked}));
  }
  const std::string key = cart::cart_line_key(marked);
  StaffDrinkInput input{.menu_item_id = "latte", .quantity = 1, .note = "Ali"};
  // 2 recorded and 1 marked in the cart fill the allowance of 3, so this drink would be the
  // fourth.
  auto preview = preview_staff_drink(staff(), input).value();
  EXPECT_TRUE(preview.decision.over_allowance);
  EXPECT_EQ(preview.warning, "This is over today's allowance. It will still go through, and the owner will see it.");
  // Naming the marked line takes its unit out of the count: 2 recorded and this 1 make 3, which
  // uses up the allowance without passing it.
  input.line_key = key;
  preview = preview_staff_drink(staff(), input).value();
  EXPECT_FALSE(preview.decision.over_allowance);
  EXPECT_EQ(preview.notice, "Nothing left today");

  // A missing note alone still lets the teller go on; an item off the list does not.
  input.note = "  ";
  preview = preview_staff_drink(staff(), input).value();
  EXPECT_TRUE(preview.can_record);
  EXPECT_EQ(preview.refusal_text, "Write who the drink is for before recording it");
  input.menu_item_id = "mocha";
  preview = preview_staff_drink(staff(), input).value();
  // The note is still blank here, but the unlisted item is the refusal reported, and that one does
  // block recording.
  EXPECT_FALSE(preview.can_record);
  EXPECT_EQ(preview.decision.refusal, rules::StaffDrinkRefusal::itemNotEligible);
}

TEST_F(StaffPoolTest, AStoreFailureIsNeverACountOfZero) {
  {
    auto locked = store->store_lock();
    // Without its table the count query fails, and both calls must pass that on as an error
    // instead of reporting an unused day.
    ASSERT_TRUE(locked.conn().exec("DROP TABLE ledger_staff_drinks"));
  }
  const StaffDrinkInput input{.menu_item_id = "latte", .quantity = 1, .note = "Ali"};
  EXPECT_TRUE(staff_pool_status(staff()).error().display().starts_with("internal: db: "));
  EXPECT_TRUE(preview_staff_drink(staff(), input).error().display().starts_with("internal: db: "));
}

TEST_F(StaffPoolTest, AccessFollowsThePolicy) {
  EXPECT_EQ(staff_drink_access(staff()).decision, "allow");
  grants({}, {"orders.staff_drink.record"});
  EXPECT_EQ(staff_drink_access(staff()).decision, "needs_approval");
  // Needing an approval still counts as able to record; only the empty grants below lead to a
  // refusal.
  EXPECT_TRUE(can_record_staff_drink(staff()));
  grants({}, {});
  EXPECT_FALSE(can_record_staff_drink(staff()));
  // With nobody signed in there is no branch id, so the status ends at its first step, before
  // settings or ledger are read.
  session.set(std::nullopt);
  EXPECT_EQ(staff_pool_status(staff()).error().display(), "auth required: not signed in");
}

}  // namespace
}  // namespace velto::staff
