/*
 * Runs refund_method_plan on a store seeded with a three-method catalog and one open till. The
 * tests vary the paid-with name and the order time, then remove or break single keys to see which
 * losses are errors and which only empty the answer.
 */
#include "core/checkout/refund_method_plan.h"

#include <gtest/gtest.h>

#include "core/till/till_test_fixture.h"

namespace velto::checkout {
namespace {

class RefundMethodPlanTest : public till::test::TillFixture {
 protected:
  void SetUp() override {
    // Only Card states is_active; the other two leave it out and still count as active.
    ASSERT_TRUE(store->kv_set(
        "catalog:payment_methods",
        R"([{"id":"11111111-1111-4111-8111-111111111111","name":"Cash","is_cash":true},)"
        R"({"id":"22222222-2222-4222-8222-222222222222","name":"Card","is_active":false},)"
        R"({"id":"33333333-3333-4333-8333-333333333333","name":"InstaPay","label_translations":{"ar":"إنستاباي"}}])"));
    till("T1");  // opened at 2024-07-15T08:00:00Z
    // These two keys lead from the active user to the till; without the second there is no current
    // till.
    ASSERT_TRUE(store->kv_set("till:active_user", "U1"));
    ASSERT_TRUE(store->kv_set("device_till:U1", "T1"));
  }
  // Unwraps the result, so it suits only cases expected to succeed; the failing case calls the
  // function directly.
  RefundMethodPlan plan(std::string_view method, std::string_view at, std::string_view locale = "en") {
    return refund_method_plan(*store, method, at, locale).value();
  }
};

TEST_F(RefundMethodPlanTest, ActiveMethodsAndTheOneTheOrderWasPaidWith) {
  const auto p = plan("  cASH ", "2024-07-15T09:00:00Z", "ar");
  ASSERT_EQ(p.methods.size(), 2u);
  EXPECT_EQ(p.methods[0].name, "Cash");
  EXPECT_TRUE(p.methods[0].is_cash);
  // InstaPay moves up to index 1 because the inactive Card before it is skipped.
  EXPECT_EQ(p.methods[1], (PaymentMethodChoice{"InstaPay", "إنستاباي", false}));
  EXPECT_EQ(p.suggested, "Cash");
  EXPECT_EQ(plan("card", "").suggested, std::nullopt);  // inactive: not offered, not suggested
  EXPECT_EQ(plan("cheque", "").suggested, std::nullopt);
}

TEST_F(RefundMethodPlanTest, AnOrderSoldBeforeTheOpenTillIsAnotherShifts) {
  struct Case {
    const char* at;
    bool other;
  } cases[] = {
      {"2024-07-15T07:59:00Z", true},
      {"2024-07-15T09:30:00+02:00", true},  // 07:30Z
      {"2024-07-15T10:30:00+02:00", false},  // 08:30Z
      {"2024-07-15T08:00:00Z", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plan("Cash", c.at).other_shift, c.other) << c.at;
  ASSERT_TRUE(store->kv_delete("device_till:U1"));
  // The same early order gave true above; with no current till there is no opening time to compare
  // it with.
  EXPECT_FALSE(plan("Cash", "2024-07-15T07:59:00Z").other_shift);
}

TEST_F(RefundMethodPlanTest, AnUnreadableCatalogFails) {
  ASSERT_TRUE(store->kv_set("catalog:payment_methods", "{"));
  EXPECT_FALSE(refund_method_plan(*store, "Cash", "", "en"));
  // A missing catalog is not an error, unlike a malformed one: the plan simply offers no methods.
  ASSERT_TRUE(store->kv_delete("catalog:payment_methods"));
  EXPECT_TRUE(plan("Cash", "").methods.empty());
}

}  // namespace
}  // namespace velto::checkout
