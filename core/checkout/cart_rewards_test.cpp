/*
 * Runs the cart reward functions against a real store from the cart fixture, with every cart kept
 * under "T1". Each test stores lines first and then calls the function with the same table id.
 * Totals are compared as whole values, so a change in any field shows.
 */
#include "core/checkout/cart_rewards.h"

#include <gtest/gtest.h>

#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::checkout {
namespace {

using cart::CartTotals;
using cart::StoredLine;

class CartRewardsTest : public cart::test::CartFixture {
 protected:
  // A failed ASSERT returns from this helper only; the calling test carries on.
  void store_lines(std::vector<StoredLine> lines) {
    auto r = cart::change_cart(lock, *store, [&](const cart::CartConn& db) { return cart::store_cart_lines(db, "T1", lines); });
    ASSERT_TRUE(r) << r.error().display();
  }
  void sign_in(double tax_rate, bool service_charge_taxable) {
    session::SessionState state;
    state.snapshot.tax_rate = tax_rate;
    state.snapshot.service_charge_taxable = service_charge_taxable;
    session.set(state);
  }
};

// Covers a repeated index, one past the end and negative units in a single list, first signed out
// and then with tax.
TEST_F(CartRewardsTest, RedemptionsAreHeldToTheLinesAndTheLaterOneCounts) {
  store_lines({cart::test::line_of("A", 500, 2), cart::test::line_of("B", 300, 3)});
  const loyalty::CheckoutRedemption redemptions[] = {
      {.item_index = 0, .units = 1},
      {.item_index = 0, .units = 5},   // the later one for line 0, held to its quantity 2
      {.item_index = 2, .units = 1},   // past the lines: skipped
      {.item_index = 1, .units = -2},  // below 0: none free
  };
  // Signed out: no tax; line A is free, line B stays 900.
  EXPECT_EQ(cart_totals_with_rewards(env(), "T1", redemptions).value(), (CartTotals{5, 900, 0, 0, 0, 900}));
  EXPECT_TRUE(session_service_charge_taxable(session));
  sign_in(0.14, false);
  // Tax is 14% of what is left after rewards: 900 * 0.14 = 126, giving 1026. The free units still
  // count among the 5.
  EXPECT_EQ(cart_totals_with_rewards(env(), "T1", redemptions).value(), (CartTotals{5, 900, 0, 126, 0, 1026}));
  // Without redemptions the base is 2 * 500 + 3 * 300 = 1900, so tax is 266.
  EXPECT_EQ(cart_totals_with_rewards(env(), "T1", {}).value(), (CartTotals{5, 1900, 0, 266, 0, 2166}));
  EXPECT_FALSE(session_service_charge_taxable(session));
}

TEST_F(CartRewardsTest, DroppingStaffMarksForABillWritesNoticesOnlyWhenAMarkWent) {
  store_lines({cart::test::line_of("A", 500, 1)});
  EXPECT_TRUE(clear_staff_marks_for_bill(env(), "T1").empty());
  // No entry at all, rather than an empty list, shows that nothing was written.
  EXPECT_EQ(entry("cart:staff_notices"), std::nullopt);

  StoredLine marked = cart::test::line_of("Latte", 500, 1);
  marked.staff_drink = cart::StoredStaffMark{.id = "s5", .note = "shift", .free_per_unit_minor = 500};
  store_lines({marked});
  const auto notices = clear_staff_marks_for_bill(env(), "T1");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Latte"), std::string::npos);
  EXPECT_NE(entry("cart:staff_notices"), std::nullopt);
  EXPECT_TRUE(clear_staff_marks_for_bill(env(), "T1").empty());  // nothing left to drop
}

}  // namespace
}  // namespace velto::checkout
