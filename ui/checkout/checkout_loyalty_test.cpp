// The checkout's loyalty member on the scripted core: who the customer becomes, answers of an
// older checkout dropped, one look-up at a time, and rewards that price the cart and go with it.
#include <QPointer>

#include "checkout/checkout_notifier.h"
#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::checkout_loyalty_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

namespace f = ::velto::ui::core_bridge::fn;

// Follows a loyalty member through a checkout: the scan, the customer it brings, the rewards
// ticked and what the sale finally sends. The fixture scripts a cart of 10000 with one reward line
// and a look-up that finds member m1, and loaded() starts a walk-in checkout on it. Each test then
// changes scripted answers, acts on the notifier and reads its state, the recorded calls or the
// input of the checkout call. Answers that run late are held back and released by hand to test
// their order.
cb::LoyaltyScanView member(const QString& id) {
  cb::LoyaltyScanView s;
  s.member.member_id = id;
  s.member.name = QStringLiteral("Laila");
  s.member.balance = 120;
  return s;
}
// The id doubles as the name. Without a second argument the customer belongs to no member.
cb::CustomerView customer(const QString& id, std::optional<QString> member_id = std::nullopt) {
  cb::CustomerView c;
  c.id = id;
  c.name = id;
  c.member_id = std::move(member_id);
  return c;
}
// Subtotal and total are equal, so there is no discount in it.
cb::CartTotals totals(qint64 total) {
  cb::CartTotals t;
  t.item_count = 1;
  t.subtotal_minor = t.total_minor = total;
  return t;
}

class Loyalty : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    cb::PaymentMethodView card;
    card.id = QStringLiteral("card");
    card.label = QStringLiteral("Card");
    scripted.answer(f::available_payment_methods, QList<cb::PaymentMethodView>{card});
    scripted.answer(f::org_logo_local_path, std::optional<QString>());
    scripted.answer(f::cart_totals, totals(10000));
    // The one line a reward can be ticked on, which the tests reach as index 0.
    cb::RewardLineInput latte;
    latte.name = QStringLiteral("Latte");
    latte.item_index = 0;
    scripted.answer(f::cart_reward_lines, QList<cb::RewardLineInput>{latte});
    scripted.answer(f::list_discounts, QList<cb::DiscountView>{});
    cb::TenderSummaryView tender;
    tender.change_is_final = true;
    scripted.answer(f::tender_summary, tender);
    // Finds m1 whatever phone or token is asked for, so tests that look at the arguments read them
    // from the recorded call.
    scripted.answer(f::loyalty_lookup, member(QStringLiteral("m1")));
    scripted.answer(f::customer_for_member, std::optional<cb::CustomerView>(customer("c-m1", QStringLiteral("m1"))));
    // An empty board and no redemptions: a test that wants a reward to change the price must
    // script both.
    scripted.answer(f::reward_board, cb::RewardBoardView{});
    scripted.answer(f::reward_redemptions, QList<cb::CheckoutRedemption>{});
    scripted.answer(f::checkout, cb::ReceiptView{});
  }
  // Starts on the walk-in cart with no method selected, so a test that charges picks the card
  // first.
  std::unique_ptr<CheckoutNotifier> loaded() {
    CheckoutNotifier::Deps deps;
    deps.core = core;
    deps.shared = &shared;
    auto model = std::make_unique<CheckoutNotifier>(std::move(deps), nullptr);
    model->start(CartTarget{}, false, QStringLiteral("till-1"));
    settle();
    // A function that returns a value cannot use ASSERT, so a failed load is only noted here.
    EXPECT_TRUE(model->loaded());
    return model;
  }
  // Belongs to the fixture, so it outlives the notifiers that point to it.
  frame::SharedState shared;
};

// Runs the scan once with a customer known for the member and once with none; both attach the
// member. Clearing must then take off the member and the customer.
TEST_F(Loyalty, AScanMakesTheMembersCustomerTheSalesOrNone) {
  struct Case {
    const char* name;
    std::optional<cb::CustomerView> owner;
  };
  const Case cases[] = {{"the member's customer", customer("c-m1", QStringLiteral("m1"))}, {"none known", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the scan, because the customer is asked for while the look-up's answer is
    // handled.
    scripted.answer(f::customer_for_member, c.owner);
    auto model = loaded();
    EXPECT_EQ(result_of(model->scan_loyalty(QStringLiteral("01000000000"), std::nullopt)), true);
    // The phone is the second argument of the look-up, after the token.
    EXPECT_EQ(scripted.last(f::loyalty_lookup).args.value(1).toString(), QStringLiteral("01000000000"));
    ASSERT_TRUE(model->loyalty_scan());
    EXPECT_EQ(model->customer().has_value(), c.owner.has_value());
    EXPECT_FALSE(model->loyalty_busy());
    model->clear_loyalty();
    EXPECT_FALSE(model->loyalty_scan());
    EXPECT_FALSE(model->customer());
  }
}

// A customer picked by hand after the scan: the member's own keeps the member and the ticked
// rewards, anyone else takes them off the sale.
TEST_F(Loyalty, AnotherCustomerDropsTheMemberTheMembersOwnKeepsIt) {
  struct Case {
    const char* name;
    cb::CustomerView picked;
    bool keeps_member;
  };
  const Case cases[] = {
      {"the member's id as the customer's", customer("m1"), true},
      {"a customer whose member id is the member's", customer("c-other", QStringLiteral("m1")), true},
      {"a customer of another member", customer("c-other", QStringLiteral("m2")), false},
      {"a customer without a member", customer("c-plain"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = loaded();
    // The scan brings customer c-m1, so each pick below replaces a customer already there.
    ASSERT_EQ(result_of(model->scan_loyalty(std::nullopt, QStringLiteral("M1"))), true);
    // One ticked reward, to see whether it stays or goes with the member.
    scripted.answer(f::toggle_reward, QList<cb::RewardPick>{{0, 1}});
    model->toggle_reward(0);
    ASSERT_EQ(model->reward_picks().size(), 1);
    model->attach_customer(c.picked);
    EXPECT_EQ(model->customer()->id, c.picked.id);
    EXPECT_EQ(model->loyalty_scan().has_value(), c.keeps_member);
    EXPECT_EQ(model->reward_picks().size(), c.keeps_member ? 1 : 0);
    model->select_method(QStringLiteral("card"));
    model->charge();
    settle();
    const QVariantMap input = scripted.last(f::checkout).arg(QStringLiteral("input")).toMap();
    // The sale goes to the customer picked last in each case, whether or not the member stayed.
    EXPECT_EQ(input.value(QStringLiteral("customer_id")).toString(), c.picked.id);
    if (!c.keeps_member) {
      EXPECT_TRUE(input.value(QStringLiteral("redemptions")).toList().isEmpty());
    }
  }
}

// The other order: a customer picked by hand, then a member scanned, who brings their own
// customer (or none) in place of the hand-picked one.
TEST_F(Loyalty, AScanReplacesACustomerPickedByHand) {
  // With no customer known for the member the sale must have none at all, rather than fall back to
  // the one picked by hand.
  struct Case {
    const char* name;
    std::optional<cb::CustomerView> owner;
  };
  const Case cases[] = {{"the member's customer", customer("c-m1", QStringLiteral("m1"))}, {"none known", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(f::customer_for_member, c.owner);
    auto model = loaded();
    // In place before the scan, so there is somebody to replace.
    model->attach_customer(customer("c-hand"));
    ASSERT_EQ(result_of(model->scan_loyalty(std::nullopt, QStringLiteral("M1"))), true);
    EXPECT_EQ(model->customer().has_value(), c.owner.has_value());
    // With no owner customer() is empty and must not be dereferenced.
    if (c.owner) {
      EXPECT_EQ(model->customer()->id, QStringLiteral("c-m1"));
    }
    model->select_method(QStringLiteral("card"));
    model->charge();
    settle();
    const QVariantMap input = scripted.last(f::checkout).arg(QStringLiteral("input")).toMap();
    if (c.owner)
      EXPECT_EQ(input.value(QStringLiteral("customer_id")).toString(), QStringLiteral("c-m1"));
    else
      EXPECT_TRUE(input.value(QStringLiteral("customer_id")).isNull()) << "not the hand-picked customer";
  }
}

// Covers both ways to get false without a failed look-up: a second request while one runs, and an
// answer that comes after the checkout was started again.
TEST_F(Loyalty, AnAnswerAfterANewStartOrWhileBusyAnswersFalse) {
  auto model = loaded();
  // Holds the answer back, so the first look-up stays open until it is released below.
  scripted.late(f::loyalty_lookup);
  QFuture<bool> first = model->scan_loyalty(std::nullopt, QStringLiteral("Mabcdefghijklmnopqrstuv"));
  settle();
  EXPECT_TRUE(model->loyalty_busy());
  // A second look-up while one runs is refused, not queued.
  EXPECT_EQ(result_of(model->scan_loyalty(QStringLiteral("01000000000"), std::nullopt)), false);
  // Still one: the refused request never reached the core.
  EXPECT_EQ(scripted.calls_of(f::loyalty_lookup), 1);
  // A new start makes the first look-up's generation out of date before its answer comes.
  model->start(CartTarget{}, false, QStringLiteral("till-1"));
  settle();
  // The answer of the first look-up arrives only now and must not be written to the new checkout.
  for (int call : scripted.pending()) scripted.release(call);
  // The old future still finishes, with false, so its caller is not left waiting.
  EXPECT_EQ(result_of(first), false);
  EXPECT_FALSE(model->loyalty_scan());
  EXPECT_FALSE(model->customer());
}

// A first scan succeeds and a second fails. The member and customer of the first must stay, with
// the error beside them.
TEST_F(Loyalty, AFailedLookUpKeepsTheMemberThereWas) {
  auto model = loaded();
  ASSERT_EQ(result_of(model->scan_loyalty(std::nullopt, QStringLiteral("M1"))), true);
  // Scripted after the first scan, so only the second look-up meets it.
  scripted.fail(f::loyalty_lookup, cb::VeltoError::validation(QStringLiteral("token"), QStringLiteral("no member")));
  EXPECT_EQ(result_of(model->scan_loyalty(std::nullopt, QStringLiteral("M2"))), false);
  ASSERT_TRUE(model->loyalty_scan());
  EXPECT_EQ(model->loyalty_scan()->member.member_id, QStringLiteral("m1"));
  EXPECT_TRUE(model->customer());
  EXPECT_TRUE(model->loyalty_error());
  // The busy flag has to be lowered on failure too, or no later look-up would be let through.
  EXPECT_FALSE(model->loyalty_busy());
}

// Follows one reward from the tick through the board and the redemptions to the cart's price and
// the sale's input.
TEST_F(Loyalty, ATickedRewardPricesTheCartAndGoesWithTheSale) {
  auto model = loaded();
  model->toggle_reward(0);  // no member yet: nothing asked
  EXPECT_EQ(scripted.calls_of(f::toggle_reward), 0);
  ASSERT_EQ(result_of(model->scan_loyalty(std::nullopt, QStringLiteral("M1"))), true);
  scripted.answer(f::toggle_reward, QList<cb::RewardPick>{{0, 1}});
  // The redemptions are asked for with the board's picks when there is a board, so the tick has to
  // be on the board as well.
  cb::RewardBoardView board;
  board.picks = {{0, 1}};
  scripted.answer(f::reward_board, board);
  cb::CheckoutRedemption redeemed;
  redeemed.units = 1;
  scripted.answer(f::reward_redemptions, QList<cb::CheckoutRedemption>{redeemed});
  // Used only while something is redeemed; the plain total stays 10000.
  scripted.answer(f::cart_totals_with_rewards, totals(8500));
  model->toggle_reward(0);
  EXPECT_EQ(model->reward_picks().size(), 1);
  // The tick moves the total from 10000 to 8500 before any charge.
  EXPECT_EQ(model->summary().total_minor, 8500);
  model->select_method(QStringLiteral("card"));
  model->charge();
  settle();
  const QVariantMap input = scripted.last(f::checkout).arg(QStringLiteral("input")).toMap();
  EXPECT_EQ(input.value(QStringLiteral("loyalty_member_id")).toString(), QStringLiteral("m1"));
  EXPECT_EQ(input.value(QStringLiteral("redemptions")).toList().size(), 1);
  EXPECT_EQ(input.value(QStringLiteral("customer_id")).toString(), QStringLiteral("c-m1"));
  // Without a redemption the member does not go with the sale.
  model->clear_loyalty();
  // Comes from the total kept before the reward, as clearing the member does not read the cart
  // again.
  EXPECT_EQ(model->summary().total_minor, 10000);
}

// A sale refused while it redeemed a reward: the member is read again (its balance may have moved)
// with the reward lines; the picks stay. A refusal without redemptions reads nothing.
TEST_F(Loyalty, ARefusedSaleWithARedemptionReadsTheMemberAgainKeepingThePicks) {
  // Three charges are refused: the first without a reward, the second with one, the third with one
  // and a failing read of the member.
  auto model = loaded();
  ASSERT_EQ(result_of(model->scan_loyalty(std::nullopt, QStringLiteral("M1"))), true);
  scripted.fail(f::checkout, cb::VeltoError::validation(QStringLiteral("loyalty"), QStringLiteral("balance too low")));
  model->select_method(QStringLiteral("card"));
  model->charge();
  settle();
  EXPECT_EQ(scripted.calls_of(f::loyalty_refresh), 0) << "nothing redeemed: nothing read again";

  // From here a reward is redeemed, which is what makes the next refusal read the member again.
  scripted.answer(f::toggle_reward, QList<cb::RewardPick>{{0, 1}});
  cb::RewardBoardView board;
  board.picks = {{0, 1}};
  scripted.answer(f::reward_board, board);
  cb::CheckoutRedemption redeemed;
  redeemed.units = 1;
  scripted.answer(f::reward_redemptions, QList<cb::CheckoutRedemption>{redeemed});
  scripted.answer(f::cart_totals_with_rewards, totals(8500));
  model->toggle_reward(0);
  cb::LoyaltyScanView poorer = member(QStringLiteral("m1"));
  // Down from the 120 of the scan, so the fresh read can be told from the old one.
  poorer.member.balance = 40;
  scripted.answer(f::loyalty_refresh, poorer);
  // Loading read the lines already; only the one read after the refusal may be added.
  const qint64 lines_read = scripted.calls_of(f::cart_reward_lines);
  model->charge();
  settle();
  ASSERT_FALSE(model->outcome());
  ASSERT_EQ(scripted.calls_of(f::loyalty_refresh), 1);
  // Read again by the member's id, not by the token that was scanned.
  EXPECT_EQ(scripted.last(f::loyalty_refresh).args.value(0).toString(), QStringLiteral("m1"));
  EXPECT_EQ(scripted.calls_of(f::cart_reward_lines), lines_read + 1);
  ASSERT_TRUE(model->loyalty_scan());
  EXPECT_EQ(model->loyalty_scan()->member.balance, 40);
  EXPECT_EQ(model->reward_picks().size(), 1) << "the picks stay as they were";
  EXPECT_TRUE(model->error()) << "the refusal stays shown";

  // A failed read changes nothing.
  scripted.fail(f::loyalty_refresh, cb::VeltoError::offline(QStringLiteral("down")));
  model->charge();
  settle();
  ASSERT_TRUE(model->loyalty_scan());
  // Still the 40 of the last good read, with the member in place.
  EXPECT_EQ(model->loyalty_scan()->member.balance, 40);
}

// No customer is attached after loading, so there is no member id to look up and the answer is
// false at once.
TEST_F(Loyalty, UsingTheCustomersLoyaltyWithoutAMemberIdAnswersFalse) {
  auto model = loaded();
  EXPECT_EQ(result_of(model->use_customer_loyalty()), false);
  EXPECT_EQ(scripted.calls_of(f::loyalty_lookup), 0);
}

}  // namespace
}  // namespace velto::ui::checkout::checkout_loyalty_test
