/*
 * Checks the size and presentation rules as plain functions, then drives a `ChargeFlow` on a
 * scripted core. The fixture answers with one cash method, a total of 5000 and a cash receipt, so
 * an exact charge can go through. A test holds the checkout answer back with `late` and lets it
 * out with `release`, while a `QPointer` shows when the flow's model is destroyed.
 */
#include "checkout/charge_flow.h"

#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::charge_flow_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

TEST(ChargeDialog, IsSizedFromTheScreenAndTheKeyboard) {
  struct Case {
    QSize screen;
    int keyboard;
    QSize size;
  };
  // A height of 800 gives 736 and is capped at 700; 600 gives 552; 600 less a keyboard of 300
  // gives 276. The width is 880 until the screen less 48 is smaller, as with 700 - 48 = 652.
  const Case cases[] = {
      {{1000, 800}, 0, {880, 700}},
      {{700, 600}, 0, {652, 552}},
      {{1000, 600}, 300, {880, 276}},
      {{1280, 800}, 0, {880, 700}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(charge_dialog_size(c.screen, c.keyboard), c.size) << c.screen.width() << "x" << c.screen.height() << " - " << c.keyboard;
  }
}

TEST(ChargeDialog, ATabletWithoutAPanelHostGetsTheDialogAPhoneTheSheet) {
  EXPECT_EQ(charge_presentation(true, false), ChargePresentation::dialog);
  EXPECT_EQ(charge_presentation(false, false), ChargePresentation::sheet);
  EXPECT_EQ(charge_presentation(true, true), ChargePresentation::panel);
  EXPECT_FALSE(done_as_page(false));
  EXPECT_TRUE(done_as_page(true));
}

class Flow : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    cb::PaymentMethodView cash;
    cash.id = QStringLiteral("cash");
    cash.is_cash = true;
    scripted.answer(core_bridge::fn::available_payment_methods, QList<cb::PaymentMethodView>{cash});
    cb::CartTotals totals;
    totals.total_minor = 5000;
    scripted.answer(core_bridge::fn::cart_totals, totals);
    cb::TenderSummaryView tender;
    tender.due_minor = tender.cash_due_minor = 5000;
    scripted.answer(core_bridge::fn::tender_summary, tender);
    cb::ReceiptView receipt;
    receipt.total_minor = 5000;
    receipt.is_cash = true;
    scripted.answer(core_bridge::fn::checkout, receipt);
    // Made once the core has started: the flow's models call the handle it is given.
    flow = std::make_unique<ChargeFlow>(
        CheckoutNotifier::Deps{core, nullptr, &timers, nullptr, {}, {}, {}},
        ChargeFlow::Reads{[] { return std::optional<QString>(QStringLiteral("till-1")); },
                          [](const std::optional<QString>& cart) { return cart.has_value(); }});
  }
  std::unique_ptr<ChargeFlow> flow;
};

TEST_F(Flow, ASheetClosedWhileTheChargeRunsStillHandsOnTheSale) {
  // Holding the answer back lets the sheet close between the charge's start and its end.
  scripted.late(core_bridge::fn::checkout);
  CheckoutNotifier* model = flow->open(CartTarget{QStringLiteral("t1"), std::nullopt});
  settle();
  EXPECT_TRUE(model->dine_in());  // the cart's choice, read at the opening
  QPointer<CheckoutNotifier> kept(model);
  ASSERT_TRUE(model->can_charge_exact()) << charge_block_name(model->block()).toStdString();
  model->charge_exact();
  settle();
  const auto sale = flow->closed();
  EXPECT_EQ(flow->model(), nullptr);
  EXPECT_FALSE(kept.isNull());  // kept until the charge settled
  // `result_of` adds an outer optional: empty there means not settled yet, while an empty inner
  // one would mean nothing was charged.
  EXPECT_FALSE(result_of(sale).has_value());
  scripted.release(scripted.pending().front());
  const auto outcome = result_of(sale);
  ASSERT_TRUE(outcome.has_value());
  ASSERT_TRUE(outcome->has_value());
  EXPECT_EQ((*outcome)->total_minor, 5000);
  settle();
  EXPECT_TRUE(kept.isNull());
}

TEST_F(Flow, ATillOpenedWhileTheSheetIsUpLiftsTheNoTillBlock) {
  flow->own_till_changed(QStringLiteral("ignored"));  // no flow open: nothing to tell
  CheckoutNotifier* model = flow->open(CartTarget{});
  settle();
  // An unset till replaces the "till-1" read at the opening, as when the till is closed under the
  // sheet.
  flow->own_till_changed(std::nullopt);
  EXPECT_EQ(model->block(), ChargeBlock::noTill);
  EXPECT_FALSE(model->can_charge_exact());
  flow->own_till_changed(QStringLiteral("till-2"));
  EXPECT_TRUE(model->can_charge_exact());
  model->charge_exact();
  settle();
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::checkout), 1);
}

TEST_F(Flow, ASheetClosedWithoutAChargeGivesNothingAtOnce) {
  // The walk-in cart has no id, so the fixture's dine-in reader answers false.
  QPointer<CheckoutNotifier> kept(flow->open(CartTarget{}));
  settle();
  EXPECT_FALSE(kept->dine_in());
  const auto sale = flow->closed();
  // No events are run between closing and this check: with no charge running the future has to be
  // finished already.
  ASSERT_TRUE(sale.isFinished());
  EXPECT_FALSE(sale.result().has_value());
  EXPECT_TRUE(kept.isNull());
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::checkout), 0);
}

}  // namespace
}  // namespace velto::ui::checkout::charge_flow_test
