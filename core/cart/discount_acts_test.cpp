#include "core/cart/discount_acts.h"

#include <gtest/gtest.h>

#include "core/cart/cart_context.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_snapshot.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/session/approval_use.h"

namespace velto::cart {
namespace {

using velto::test::kCashierId;
using velto::test::kManagerId;

class DiscountActsTest : public test::CartFixture {
 protected:
  void SetUp() override {
    velto::test::store_approval_staff(
        *store, velto::test::kApprovalBranch,
        {{std::string(kManagerId), "Mona", "4321",
          R"("capabilities":["orders.discount.manual_percent","orders.discount.manual_amount"])"},
         {std::string(kCashierId), "Sam", "1111", R"("capabilities":["orders.discount.manual_percent"])"}});
    session::AuthzGrants grants;
    grants.capabilities = {"orders.discount.manual_percent"};
    grants.limits["orders.discount.manual_percent"] = api::Limits{.max_percent = 200};
    grants.ask_manager = {"orders.discount.manual_amount"};
    session.set(velto::test::cashier_session(grants));
    auto locked = store->store_lock();
    ASSERT_TRUE(store_cart_lines(cart_conn(locked), "", {test::line_of("latte", 3000, 2)}));
  }

  Result<api::ApprovalView> approve(std::string_view pin, std::int64_t bps, std::string_view table = "") {
    return approve_discount(env(), pin, table, "manual_percent", std::nullopt, std::nullopt, bps);
  }
  Result<void> apply(std::int64_t bps, const std::optional<api::ApprovalView>& approval, std::string_view table = "") {
    return apply_discount(env(), table, "manual_percent", std::nullopt, std::nullopt, bps, approval);
  }
};

TEST_F(DiscountActsTest, AnApprovalForFivePercentDoesNotCoverFifteen) {
  const VeltoError over = VeltoError::forbidden("discount", "This is over your limit \u2014 a manager must approve.");
  EXPECT_EQ(decide_discount(env(), "", "manual_percent", std::nullopt, std::nullopt, 1500).decision, "needs_approval");
  auto for_500 = approve("4321", 500);
  ASSERT_TRUE(for_500) << for_500.error().display();
  const auto before = cart_entries();
  EXPECT_EQ(apply(1500, *for_500).error(), over);
  EXPECT_EQ(cart_entries(), before);  // nothing written

  ASSERT_TRUE(apply(500, *for_500));
  EXPECT_EQ(entry("cart:discount_manual"), R"({"kind":"manual_percent","amount_minor":null,"percent_bps":500})");
  EXPECT_EQ(entry("approval_used:" + for_500->id), "discount:sale:" + entry("cart:sale").value());
  const auto view = cart_discount(env(), "").value();
  EXPECT_EQ(view, (CartDiscountView{"manual_percent", std::nullopt, std::nullopt, 500, 300, "Mona"}));
  // Changing the same cart's discount within what was approved: the approval still serves.
  ASSERT_TRUE(apply(400, *for_500));
  // The same approval on another cart: spent.
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(store_cart_lines(cart_conn(locked), "T1", {test::line_of("latte", 3000)}));
  }
  EXPECT_EQ(apply(500, *for_500, "T1").error(), over);
  EXPECT_FALSE(entry("cart:discount_manual@table:T1").value_or("").starts_with("{"));
}

// An approval asked on one cart gives nothing on another, even unspent: walk-in to table and
// table to walk-in.
TEST_F(DiscountActsTest, AnApprovalIsForTheCartItWasAskedOn) {
  const VeltoError over = VeltoError::forbidden("discount", "This is over your limit \u2014 a manager must approve.");
  {
    auto locked = store->store_lock();
    ASSERT_TRUE(store_cart_lines(cart_conn(locked), "T1", {test::line_of("latte", 3000, 2)}));
  }
  auto walk_in = approve("4321", 1500, "");
  auto table = approve("4321", 1500, "T1");
  ASSERT_TRUE(walk_in && table);
  const auto before = cart_entries();
  EXPECT_EQ(apply(1500, *walk_in, "T1").error(), over);
  EXPECT_EQ(apply(1500, *table, "").error(), over);
  EXPECT_EQ(cart_entries(), before);
  ASSERT_TRUE(apply(1500, *walk_in, ""));
  ASSERT_TRUE(apply(1500, *table, "T1"));
}

TEST_F(DiscountActsTest, OwnPinAnotherCapabilityAndWithinOwnLimit) {
  EXPECT_EQ(approve("1111", 1500).error(), VeltoError::forbidden("approval", "You can't approve your own request."));
  // An approval for another capability does not serve.
  auto amount = approve_discount(env(), "4321", "", "manual_amount", std::nullopt, 6000, std::nullopt);
  ASSERT_TRUE(amount) << amount.error().display();
  EXPECT_EQ(apply(1500, *amount).error().kind, ErrorKind::forbidden);
  // Within the cashier's own limit no approval is needed or kept.
  ASSERT_TRUE(apply(200, std::nullopt));
  EXPECT_EQ(entry("cart:discount_approval"), "");
  EXPECT_EQ(cart_discount(env(), "")->approved_by_name, std::nullopt);
  ASSERT_TRUE(cart_clear_discount(env(), ""));
  EXPECT_EQ(cart_discount(env(), "").value(), CartDiscountView{});
}

// An approval serves the sale it was spent on: once the cart is charged or cleared, the next sale
// of the same cart needs a new one. A held sale keeps it, an approval survives a restart, and an
// approval the PIN check never gave out serves no sale. Walk-in cart and table cart alike.
TEST_F(DiscountActsTest, AnApprovalServesOneSaleOfACart) {
  const VeltoError over = VeltoError::forbidden("discount", "This is over your limit \u2014 a manager must approve.");
  for (const std::string table : {"", "T1"}) {
    SCOPED_TRACE("table '" + table + "'");
    const auto refill = [&] {
      return change_cart(lock, *store,
                         [&](const CartConn& db) { return store_cart_lines(db, table, {test::line_of("latte", 3000, 2)}); });
    };
    ASSERT_TRUE(refill());
    auto approval = approve("4321", 1500, table);
    ASSERT_TRUE(approval) << approval.error().display();
    ASSERT_TRUE(apply(1500, *approval, table));
    const std::string sale = entry(cart_key("cart:sale", table)).value();
    EXPECT_EQ(entry("approval_used:" + approval->id), "discount:sale:" + sale);

    // Held and taken up again (in another store connection): the same sale, the same approval.
    json::Value held;
    ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) -> Result<void> {
      auto snapshot = load_cart_snapshot(db, table);
      if (!snapshot) return fail(snapshot.error());
      held = cart_snapshot_to_value(*snapshot);
      return clear_cart_state(db, table);
    }));
    EXPECT_EQ(entry(cart_key("cart:sale", table)), "");
    reopen();
    ASSERT_TRUE(restore_cart_snapshot(env(), table, held));
    EXPECT_EQ(entry(cart_key("cart:sale", table)), sale);
    ASSERT_TRUE(apply(1000, *approval, table));

    // The sale is charged (the cart reset with it); the next sale on the same cart is refused.
    ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) { return clear_cart_state(db, table); }));
    ASSERT_TRUE(refill());
    const auto before = cart_entries();
    EXPECT_EQ(apply(1500, *approval, table).error(), over);
    EXPECT_EQ(cart_entries(), before);
    // Put in the cart by other means, the approval is still refused when it is spent.
    EXPECT_EQ(change_cart(lock, *store, [&](const CartConn& db) -> Result<void> {
      if (auto r = set_manual_discount(db, table, "manual_percent", std::nullopt, 1500); !r) return r;
      if (auto r = store_discount_approval(db, table, *approval); !r) return r;
      auto sale_id = ensure_cart_sale_id(db, table);
      if (!sale_id) return fail(sale_id.error());
      return session::record_approval_use(db.conn, *approval, discount_act_key(table, *sale_id), db.stamp, "discount",
                                          "en");
    }).error().kind, ErrorKind::forbidden);

    // A new approval serves the new sale; a hand-made one never does.
    auto forged = *approval;
    forged.id = "0f0f0f0f-0000-4000-8000-00000000000f";
    EXPECT_EQ(apply(1500, forged, table).error(), over);
    auto next = approve("4321", 1500, table);
    ASSERT_TRUE(next);
    ASSERT_TRUE(apply(1500, *next, table));
    EXPECT_NE(entry(cart_key("cart:sale", table)), sale);
  }
}

TEST_F(DiscountActsTest, PrepareRefusesUnknownKindsAndPresets) {
  EXPECT_EQ(apply_discount(env(), "", "preset", std::string("nope"), std::nullopt, std::nullopt, std::nullopt).error(),
            VeltoError::validation("discount_id", "unknown discount"));
  EXPECT_EQ(apply_discount(env(), "", "coupon", std::nullopt, 100, std::nullopt, std::nullopt).error(),
            VeltoError::validation("kind", "unknown discount kind"));
  EXPECT_EQ(decide_discount(env(), "", "coupon", std::nullopt, 100, std::nullopt),
            (session::ActDecisionView{"deny", "This needs a manager's approval."}));
  // A manual amount is weighed as typed, held to the lines' value.
  auto r = read_cart(*store, [](const CartConn& db) {
    return prepare_discount(db, "", "manual_amount", std::nullopt, 99999, std::nullopt);
  });
  EXPECT_EQ(r->amount_minor, 6000);
}

// A preset picked from the list is weighed as apply_discount weighs it: the right to give presets
// decides, for this teller and the next one alike; an unknown id and a refusal write nothing.
TEST_F(DiscountActsTest, APresetPickedFromTheListNeedsTheRightToGiveIt) {
  constexpr std::string_view kPreset = "11111111-1111-4111-8111-111111111111";
  ASSERT_TRUE(store->kv_set("catalog:discounts",
                            std::string(R"([{"created_at":"2025-01-01T00:00:00Z","dtype":"percentage","id":")") +
                                std::string(kPreset) +
                                R"(","is_active":true,"name":"Staff","name_translations":null,)"
                                R"("org_id":"99999999-9999-4999-8999-999999999999",)"
                                R"("updated_at":"2025-01-01T00:00:00Z","value":10,"value_rate":null}])"));
  auto discount_entries = [&] {
    return std::vector<std::optional<std::string>>{entry("cart:discount"), entry("cart:discount_manual"),
                                                   entry("cart:discount_approval")};
  };
  ASSERT_TRUE(apply(150, std::nullopt));  // a manual discount the cashier may give
  const auto before = discount_entries();

  // The cashier of the fixture holds no preset right; one who may give it only with a manager.
  session::AuthzGrants asks;
  asks.ask_manager = {"orders.discount.preset"};
  for (const auto& grants : {session::AuthzGrants{.capabilities = {"orders.discount.manual_percent"}}, asks}) {
    session.set(velto::test::cashier_session(grants));
    const auto refused = cart_set_discount(env(), "", kPreset);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::forbidden);
    EXPECT_EQ(refused.error().resource(), "discount");
    EXPECT_EQ(discount_entries(), before);
  }
  EXPECT_EQ(cart_set_discount(env(), "", "no-such-preset").error(),
            VeltoError::validation("discount_id", "unknown discount"));
  EXPECT_EQ(discount_entries(), before);

  // The mirror: a teller who holds the right puts it on, replacing the manual discount.
  session::AuthzGrants holds;
  holds.capabilities = {"orders.discount.preset"};
  session.set(velto::test::cashier_session(holds, kManagerId));
  ASSERT_TRUE(cart_set_discount(env(), "", kPreset));
  EXPECT_EQ(discount_entries(), (std::vector<std::optional<std::string>>{std::string(kPreset), "", ""}));

  // An empty id only takes it off, whoever asks.
  session.set(velto::test::cashier_session(session::AuthzGrants{}));
  ASSERT_TRUE(cart_set_discount(env(), "", ""));
  EXPECT_EQ(discount_entries(), (std::vector<std::optional<std::string>>{"", "", ""}));
}

}  // namespace
}  // namespace velto::cart
