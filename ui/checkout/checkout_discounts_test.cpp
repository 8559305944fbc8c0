// The checkout's discounts on the scripted core: a bill's discount priced, decided and approved
// before the charge; a cart's read back from the core's cart; none for an online order.
#include <QSignalSpy>

#include "checkout/charge_sheet.h"
#include "checkout/checkout_notifier.h"
#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::checkout_discounts_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

namespace f = ::velto::ui::core_bridge::fn;

// Checks how a chosen discount travels from the sheet or the notifier to the core and back into
// the total. The fixture scripts an answer for each core call, and loaded() starts a checkout on a
// target and selects the card. The tests then change the choice or the scripted answers and
// compare the recorded arguments and call counts. Prices are fixed answers, so a total shows which
// answer was used, not that a discount was calculated.
cb::DiscountView preset(const QString& id, const QString& type, double value, bool active = true) {
  cb::DiscountView d;
  d.id = id;
  d.name = id.toUpper();
  d.dtype = type;
  d.value = value;
  d.is_active = active;
  return d;
}
// A percentage is a fraction (0.10 is shown as 10%), a fixed value is an amount like the totals.
// The last preset is inactive.
const QList<cb::DiscountView> kPresets{preset("p10", "percentage", 0.10), preset("f5", "fixed", 500),
                                       preset("old", "percentage", 0.5, false)};

// The bill starts without a discount, subtotal and total both 10000. It must be filled, as SetUp()
// dereferences it to build the discounted one.
cb::TicketView ticket() {
  cb::TicketView t;
  t.id = QStringLiteral("tk-1");
  t.status = QStringLiteral("open");
  t.subtotal = 10000;
  cb::TicketBillView b;
  b.subtotal = 10000;
  b.total = 10000;
  t.bill = b;
  return t;
}

// The subtotal is worked back from the total: totals(9000, 1000) gives a subtotal of 10000.
cb::CartTotals totals(qint64 total, qint64 discount = 0) {
  cb::CartTotals t;
  t.item_count = 1;
  t.subtotal_minor = total + discount;
  t.discount_minor = discount;
  t.total_minor = total;
  return t;
}

// Arguments as texts, "-" for none, to compare with a table.
QStringList texts(const QVariantList& args) {
  // Numbers take their shortest text, so 0.10 becomes "0.1" in the expected tables.
  QStringList out;
  for (const QVariant& a : args) out.append(a.isNull() ? QStringLiteral("-") : a.toString());
  return out;
}

cb::ActDecisionView decision(const char* verdict, const char* reason = "") {
  return {QString::fromLatin1(verdict), QString::fromUtf8(reason)};
}

class Discounts : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    cb::PaymentMethodView card;
    card.id = QStringLiteral("card");
    card.label = QStringLiteral("Card");
    scripted.answer(f::available_payment_methods, QList<cb::PaymentMethodView>{card});
    scripted.answer(f::org_logo_local_path, std::optional<QString>());
    scripted.answer(f::cart_totals, totals(10000));
    scripted.answer(f::cart_reward_lines, QList<cb::RewardLineInput>{});
    scripted.answer(f::ticket_reward_lines, QList<cb::RewardLineInput>{});
    scripted.answer(f::list_discounts, kPresets);
    // Carts start without a discount; a test that needs one changes this answer after loading.
    scripted.answer(f::cart_discount_id, std::optional<QString>());
    scripted.answer(f::cart_discount, cb::CartDiscountView{});
    cb::TenderSummaryView tender;
    tender.due_minor = tender.cash_due_minor = 10000;
    tender.change_is_final = true;
    scripted.answer(f::tender_summary, tender);
    // 10000 less 1000 is 9000. This bill is the answer for any discount, also for a removed one.
    cb::TicketBillView priced = *ticket().bill;
    priced.discount = 1000;
    priced.total = 9000;
    scripted.answer(f::bill_with_rewards, std::optional<cb::TicketBillView>(priced));
    // Allowed by default; the charge gate test replaces it with a denial and then a need for
    // approval.
    scripted.answer(f::decide_bill_discount, decision("allow"));
    cb::ApprovalView approval;
    approval.id = QStringLiteral("ap-1");
    scripted.answer(f::approve_bill_discount, approval);
    scripted.answer(f::settle_ticket, std::optional<QString>());
    scripted.fail(f::order_receipt_view, cb::VeltoError::offline(QStringLiteral("down")));
  }
  // Gives a checkout that is loaded and has a method selected, so a test can charge straight away.
  std::unique_ptr<CheckoutNotifier> loaded(const ChargeTarget& target) {
    CheckoutNotifier::Deps deps;
    deps.core = core;
    deps.shared = &shared;
    deps.timers = &timers;
    deps.printer = printer;
    deps.now_utc = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
    auto model = std::make_unique<CheckoutNotifier>(std::move(deps), nullptr);
    model->start(target, false, QStringLiteral("till-1"));
    settle();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(model->loaded());
    model->select_method(QStringLiteral("card"));
    return model;
  }
  // Outlives the notifiers, which are locals of the test bodies and hold a pointer to it.
  frame::SharedState shared;
};

// Each step starts with an approval in place, so finding none after the pick proves that the pick
// dropped it. The steps share one model, which also covers going from one preset to another and
// from a preset to none.
TEST_F(Discounts, ABillDiscountIsPricedAndDecidedAsChosenAndAnyChangeDropsTheApproval) {
  auto model = loaded(BillTarget{ticket(), std::nullopt});
  struct Step {
    const char* name;
    std::optional<cb::DiscountView> pick;
    QStringList priced;   // bill_with_rewards' (kind, value)
    QStringList decided;  // decide_bill_discount's (id, kind, value)
  };
  const Step steps[] = {
      {"a preset", kPresets[0], {"percentage", "0.1"}, {"p10", "percentage", "0.1"}},
      {"another preset", kPresets[1], {"fixed", "500"}, {"f5", "fixed", "500"}},
      {"removed", std::nullopt, {"none", "-"}, {"-", "none", "-"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    model->set_bill_discount_approval(cb::ApprovalView{});
    ASSERT_TRUE(model->bill_discount_approval());
    model->set_bill_discount(s.pick);
    EXPECT_FALSE(model->bill_discount_approval());
    // Arguments 2 and 3 are the kind and the value.
    EXPECT_EQ(texts(scripted.last(f::bill_with_rewards).args.mid(2, 2)), s.priced);
    EXPECT_EQ(model->summary().total_minor, 9000);
    ASSERT_TRUE(model->bill_discount_decision());
    // Argument 0 is the ticket's id, so the discount starts at 1.
    EXPECT_EQ(texts(scripted.last(f::decide_bill_discount).args.mid(1, 3)), s.decided);
    EXPECT_EQ(model->picked_discount().has_value(), s.pick.has_value());
  }
}

// One sheet is pressed four times: denied, sent to a manager who is dismissed, approved but
// failing to settle, and pressed again after that failure.
TEST_F(Discounts, TheChargeGateAsksTheCoreOnEveryPress) {
  auto model = loaded(BillTarget{ticket(), std::nullopt});
  // Declared after the model, so it is destroyed first and does not outlive the notifier it points
  // to.
  ChargeSheet sheet(model.get());
  // QPointer, so a prompt that is deleted reads as null instead of dangling.
  QList<QPointer<ApprovalPrompt>> prompts;
  QObject::connect(&sheet, &ChargeSheet::approvalAsked, [&](ApprovalPrompt* p) { prompts.append(p); });
  sheet.pickBillDiscount(QStringLiteral("p10"));

  // Deny: the reason in the banner, nothing charged.
  scripted.answer(f::decide_bill_discount, decision("deny", "Not on this till"));
  sheet.charge();
  settle();
  ASSERT_TRUE(model->error());
  EXPECT_EQ(model->error()->literal, QStringLiteral("Not on this till"));
  EXPECT_EQ(scripted.calls_of(f::settle_ticket), 0);

  // A manager is asked; a dismissed sheet charges nothing.
  scripted.answer(f::decide_bill_discount, decision("needs_approval", "Over your limit"));
  sheet.charge();
  // No settle() in between: the decision is answered at once, so the prompt is there when charge()
  // returns.
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_EQ(prompts[0]->text(), QStringLiteral("Over your limit"));
  prompts[0]->dismiss();
  settle();
  EXPECT_EQ(scripted.calls_of(f::settle_ticket), 0);

  // The approval reaches settle_ticket with the discount; a failed charge asks again.
  scripted.fail(f::settle_ticket, cb::VeltoError::offline(QStringLiteral("down")));
  // Counted after the first two presses, so the two that follow must add exactly two.
  const auto decisions = scripted.calls_of(f::decide_bill_discount);
  sheet.charge();
  ASSERT_EQ(prompts.size(), 2);
  prompts[1]->submit(QStringLiteral("4321"));
  settle();
  // The PIN and the ticket's id come first, then the same three discount values the decision was
  // asked about.
  EXPECT_EQ(scripted.last(f::approve_bill_discount).args, (QVariantList{"4321", "tk-1", "p10", "percentage", 0.10}));
  ASSERT_EQ(scripted.calls_of(f::settle_ticket), 1);
  const QVariantList sent = scripted.last(f::settle_ticket).args;
  // Arguments 6 to 8 carry the discount and argument 13 the approval, so the settlement names
  // both.
  EXPECT_EQ(sent.mid(6, 3), (QVariantList{"p10", "percentage", 0.10}));
  EXPECT_EQ(sent.value(13).toMap().value(QStringLiteral("id")), QStringLiteral("ap-1"));
  EXPECT_FALSE(model->outcome());
  scripted.answer(f::settle_ticket, std::optional<QString>());
  sheet.charge();
  EXPECT_EQ(scripted.calls_of(f::decide_bill_discount), decisions + 2);
  // One prompt was dismissed and one answered; the third shows that the approval of the failed
  // charge is not used again.
  EXPECT_EQ(prompts.size(), 3);
}

// Only the targets that are carts may ask the core for cart totals after the discount sheet
// closes. An online order has to keep its own 7000 even though the script then offers 9000.
TEST_F(Discounts, OnlyACartReadsItsDiscountBackAndAnOnlineOrderHasNoDiscountRow) {
  cb::DeliveryOrderView order;
  order.id = QStringLiteral("d-1");
  order.subtotal_minor = order.total_minor = 7000;
  struct Case {
    const char* name;
    ChargeTarget target;
    bool row, reads;
    qint64 total_after;
  };
  const Case cases[] = {
      {"walk-in cart", CartTarget{}, true, true, 9000},
      {"table cart", CartTarget{QStringLiteral("t4"), std::nullopt}, true, true, 9000},
      {"online order", OnlineTarget{order}, false, false, 7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left 9000 scripted; each case has to load at 10000 for the change to show.
    scripted.answer(f::cart_totals, totals(10000));
    auto model = loaded(c.target);
    ChargeSheet sheet(model.get());
    EXPECT_EQ(sheet.discount_row(), c.row);
    EXPECT_EQ(sheet.newCartDiscountSheet(&sheet) != nullptr, c.row);
    // Changed only after loading, so the new discount and total can appear only through a fresh
    // read.
    scripted.answer(f::cart_discount_id, std::optional<QString>(QStringLiteral("p10")));
    scripted.answer(f::cart_totals, totals(9000, 1000));
    // Loading reads the totals too, so only calls from here on are counted.
    const auto reads = scripted.calls_of(f::cart_totals);
    sheet.cartDiscountDone(true);
    settle();
    EXPECT_EQ(scripted.calls_of(f::cart_totals), reads + (c.reads ? 1 : 0));
    EXPECT_EQ(model->summary().total_minor, c.total_after);
    EXPECT_EQ(model->picked_discount().has_value(), c.reads);
    if (c.reads) {
      // The read must name the cart being charged: "t4" for the table, no id for the walk-in cart.
      EXPECT_EQ(scripted.last(f::cart_totals).args.value(0).toString(),
                std::get<CartTarget>(c.target).cart_id.value_or(QString()));
      // The preset's name is its id in capitals, and 0.10 is written as 10%.
      EXPECT_EQ(sheet.discount_value(), QStringLiteral("P10 10%"));
    }
    // Back to no discount, so the next case loads without one.
    scripted.answer(f::cart_discount_id, std::optional<QString>());
  }
}

}  // namespace
}  // namespace velto::ui::checkout::checkout_discounts_test
