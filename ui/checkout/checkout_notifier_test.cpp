/*
 * Drives a real `CheckoutNotifier` through its public calls against a scripted core, then checks
 * what the core was sent and what the model shows. A test scripts the core's answers, builds a
 * model with `loaded` (or `make` and `start` when the loading itself is under test), makes the
 * cashier's choices, charges, and calls `settle` before it reads results. The core computes
 * nothing here, so every figure comes from the helpers below and must be scripted before the call
 * that asks for it. Answers marked `late` stay pending until they are released, which is how
 * overlapping starts and running charges are staged.
 */
#include "checkout/checkout_notifier.h"

#include <QSignalSpy>

#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"
#include "frame/scope_facts.h"

namespace velto::ui::checkout::checkout_model_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

namespace f = ::velto::ui::core_bridge::fn;

// The label is the id in capitals, so a test can tell a method's own label ("CARD") from the one a
// receipt carries ("Card").
cb::PaymentMethodView method(const QString& id, bool cash) {
  cb::PaymentMethodView m;
  m.id = id;
  m.label = id.toUpper();
  m.is_cash = cash;
  return m;
}
// The order counts: the legs handed to the split arithmetic follow it, methods without an amount
// included.
const QList<cb::PaymentMethodView> kMethods{method("cash", true), method("card", false), method("wallet", false)};

// Subtotal and total are equal and the other amounts stay at their defaults, so a cart built from
// this has a single figure to follow.
cb::CartTotals totals(qint64 total) {
  cb::CartTotals t;
  t.item_count = 2;
  t.subtotal_minor = total;
  t.total_minor = total;
  return t;
}

// What the core's tender arithmetic answers for a total (the fake does not compute it).
cb::TenderSummaryView tender_for(qint64 total, qint64 remaining) {
  // `remaining` is the part of a split not yet covered. The tests that charge a split script 0
  // here, and the others leave the whole total open. Due and cash due are the same, so no cash
  // rounding enters these tests.
  cb::TenderSummaryView t;
  t.due_minor = total;
  t.cash_due_minor = total;
  t.split_remaining_minor = remaining;
  t.due_label_key = QStringLiteral("order.total");
  t.change_is_final = true;
  return t;
}

// The total leaves out the tip: 10000 plus 500 is the 10500 that the outcome reports as its total.
// `cash` sets both the label and the flag.
cb::ReceiptView sale_receipt(bool cash, bool queued = false) {
  cb::ReceiptView r;
  r.local_order_id = QStringLiteral("ord-7");
  r.order_number = 12;
  r.payment_label = cash ? QStringLiteral("Cash") : QStringLiteral("Card");
  r.total_minor = 10000;
  r.tip_minor = 500;
  r.change_minor = 2000;
  r.is_cash = cash;
  r.queued_offline = queued;
  r.created_at = QStringLiteral("2026-03-01T09:30:00Z");
  return r;
}

// The two forms give different totals on purpose. With a breakdown the bill comes to 9000 + 1200 +
// 300 = 10500; without one, the ticket's own 10000 serves as subtotal and total. A test that mixes
// them up shows the wrong figure.
cb::TicketView ticket(bool breakdown) {
  cb::TicketView t;
  t.id = QStringLiteral("tk-1");
  t.table_id = QStringLiteral("t4");
  t.status = QStringLiteral("open");
  t.subtotal = 10000;
  t.customer_id = QStringLiteral("c9");
  if (breakdown) {
    cb::TicketBillView b;
    b.subtotal = 9000;
    b.service_charge = 1200;
    b.tax = 300;
    b.total = 10500;
    b.service_charge_rate = 0.12;
    b.tax_inclusive = true;
    t.bill = b;
  }
  return t;
}

// Scripts a complete cash sale of a cart as the starting point, so a test states only the answers
// that differ. The models keep a pointer to `shared`, so they must be gone before the fixture is;
// as locals of the test body they are.
class Checkout : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    scripted.answer(f::available_payment_methods, kMethods);
    scripted.answer(f::org_logo_local_path, std::optional<QString>());
    scripted.answer(f::cart_totals, totals(10000));
    scripted.answer(f::cart_reward_lines, QList<cb::RewardLineInput>{});
    scripted.answer(f::ticket_reward_lines, QList<cb::RewardLineInput>{});
    scripted.answer(f::can_waive_service_charge, true);
    // Nothing of a split is covered by default, so a test that wants to charge one has to script a
    // remaining amount of 0 first.
    scripted.answer(f::tender_summary, tender_for(10000, 10000));
    // No leg is filled in automatically unless a test asks for it, so the split amounts stay
    // exactly as typed.
    scripted.answer(f::split_auto_fill, std::optional<cb::CheckoutSplit>());
    scripted.answer(f::checkout, sale_receipt(true));
    // Recognisable bytes: they turn up unchanged in `printer->sent`, which lets a test check what
    // was printed and in which order.
    scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));
  }
  // Builds a model without starting it, for tests that must change the script between the two or
  // start more than once.
  std::unique_ptr<CheckoutNotifier> make() {
    CheckoutNotifier::Deps deps;
    deps.core = core;
    deps.shared = &shared;
    deps.timers = &timers;
    deps.printer = printer;
    // A fixed clock, so the time of a sale that has no receipt can be compared exactly.
    deps.now_utc = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
    // Records which cart had its dine-in choice reset. A cart without an id is noted as "walk-in",
    // so a reset of it still leaves an entry.
    deps.reset_dine_in = [this](const std::optional<QString>& cart) { dine_in_resets.append(cart.value_or("walk-in")); };
    return std::make_unique<CheckoutNotifier>(std::move(deps), nullptr);
  }
  // A started, loaded checkout of `target` with a till.
  std::unique_ptr<CheckoutNotifier> loaded(const ChargeTarget& target) {
    // The script is read during `start` and `settle`, so answers for the start-up loads must be in
    // place before this is called. The expectation on `loaded` makes a failed load show up here
    // instead of as a puzzling block later on.
    auto model = make();
    model->start(target, true, QStringLiteral("till-1"));
    settle();
    EXPECT_TRUE(model->loaded());
    return model;
  }
  // Reads the most recent `checkout` call only, so a test with several sales has to look at each
  // one before sending the next.
  QVariantMap input_sent() const { return scripted.last(f::checkout).arg(QStringLiteral("input")).toMap(); }

  frame::SharedState shared;
  QStringList dine_in_resets;
};

TEST_F(Checkout, ACartWhoseTotalsFailStaysLoadingWithTheErrorUntilARetryReadsThem) {
  // Replaces the fixture's good totals before `start`, as the loads would otherwise have read them
  // already.
  scripted.fail(f::cart_totals, cb::VeltoError::offline(QStringLiteral("no route")));
  auto model = make();
  model->start(CartTarget{}, false, QStringLiteral("till-1"));
  settle();
  EXPECT_FALSE(model->loaded());
  EXPECT_TRUE(model->totals_failed());
  EXPECT_EQ(model->block(), ChargeBlock::loading);
  EXPECT_FALSE(model->can_charge_exact());
  ASSERT_TRUE(model->error().has_value());
  EXPECT_TRUE(model->error()->error.has_value());
  // Even with a method chosen, asking for the exact charge must send nothing, because no total is
  // known to charge.
  model->select_method(QStringLiteral("cash"));
  model->charge_exact();
  settle();
  EXPECT_EQ(scripted.calls_of(f::checkout), 0);

  // Its mirror: the retry reads the total, and only now the sale is chargeable.
  scripted.answer(f::cart_totals, totals(10000));
  model->retry();
  settle();
  EXPECT_TRUE(model->loaded());
  EXPECT_FALSE(model->error().has_value());
  EXPECT_EQ(model->summary().total_minor, 10000);
  EXPECT_TRUE(model->can_charge_exact());
}

TEST_F(Checkout, TheAnswersOfAnEarlierStartAreDropped) {
  // Holds back the first load of the chain, so both starts are waiting at the same point and their
  // answers can be given in the reverse order.
  scripted.late(f::available_payment_methods);
  auto model = make();
  model->start(CartTarget{QStringLiteral("t1"), std::nullopt}, true, QStringLiteral("till-1"));
  settle();
  model->start(CartTarget{QStringLiteral("t2"), std::nullopt}, true, QStringLiteral("till-1"));
  settle();
  // Pending calls are listed oldest first: entry 0 belongs to the start for t1, entry 1 to the one
  // for t2.
  const QList<int> pending = scripted.pending();
  ASSERT_EQ(pending.size(), 2);
  scripted.late(f::available_payment_methods, false);
  // The second start's read answers first, then the first start's.
  scripted.release(pending[1]);
  settle();
  // The old start gets a different list from the current one. If its answer were taken in, the
  // method "stale" would show in `payment_methods`.
  scripted.release(pending[0], ok(QList<cb::PaymentMethodView>{method("stale", true)}));
  settle();
  // One read of the totals, for t2, shows that the dropped answer also ended its own chain: the
  // loads run one after another, and the first start never got as far as its totals.
  EXPECT_EQ(scripted.calls_of(f::cart_totals), 1);
  EXPECT_EQ(scripted.last(f::cart_totals).args, QVariantList{QStringLiteral("t2")});
  EXPECT_EQ(model->payment_methods(), kMethods);
}

TEST_F(Checkout, TheCartSaleSendsItsInputFieldByField) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the model comes in
    // as the argument.
    void (*choose)(CheckoutNotifier&);
    QVariantMap input;  // the fields that differ from a plain cash sale
  };
  // Each row pairs choices with the fields they alter. Tendered cash counts only for a cash
  // method, so 12000 typed before a card sale is sent as 0. A tip method chosen without a tip is
  // left out of the sale.
  const Case cases[] = {
      {"cash with change", [](CheckoutNotifier& m) { m.select_method("cash"); m.set_tendered(12000); },
       {{"payment_method_id", "cash"}, {"amount_tendered_minor", 12000}}},
      {"card: no tendered amount", [](CheckoutNotifier& m) { m.select_method("card"); m.set_tendered(12000); },
       {{"payment_method_id", "card"}, {"amount_tendered_minor", 0}}},
      {"a tip by its own method", [](CheckoutNotifier& m) {
         m.select_method("cash"); m.set_tendered(12000); m.set_tip(500); m.set_tip_method("card"); },
       {{"payment_method_id", "cash"}, {"amount_tendered_minor", 12000}, {"tip_minor", 500}, {"tip_payment_method_id", "card"}}},
      {"no tip, no tip method", [](CheckoutNotifier& m) { m.select_method("cash"); m.set_tendered(10000); m.set_tip_method("card"); },
       {{"payment_method_id", "cash"}, {"amount_tendered_minor", 10000}}},
  };
  for (const Case& c : cases) {
    auto model = loaded(CartTarget{std::nullopt, QStringLiteral("c1")});
    c.choose(*model);
    model->charge();
    settle();
    // The full set of fields with the values of a sale without extras. The empty method id is
    // never expected as such, since every case overwrites it.
    QVariantMap expected{{"payment_method_id", QString()}, {"amount_tendered_minor", 0}, {"tip_minor", 0},
                         {"tip_payment_method_id", QVariant()}, {"customer_name", QVariant()}, {"note", QVariant()},
                         {"splits", QVariantList{}}, {"loyalty_member_id", QVariant()}, {"redemptions", QVariantList{}},
                         {"dine_in", true}, {"customer_id", "c1"}};
    for (auto it = c.input.begin(); it != c.input.end(); ++it) expected[it.key()] = it.value();
    const QVariantMap sent = input_sent();
    // Comparing the key sets catches a field that was added or dropped, which the loop over the
    // expected fields alone would miss.
    EXPECT_EQ(sent.keys(), expected.keys()) << c.what;
    // Text and nullness are compared separately because an absent value and an empty one both read
    // as an empty string. Only `isNull` tells a missing tip method from an empty one.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      EXPECT_EQ(sent.value(it.key()).toString(), it.value().toString()) << c.what << ": " << it.key().toStdString();
      EXPECT_EQ(sent.value(it.key()).isNull(), it.value().isNull()) << c.what << ": " << it.key().toStdString();
    }
    EXPECT_TRUE(scripted.last(f::checkout).arg(QStringLiteral("table_id")).isNull());
  }
}

TEST_F(Checkout, ASplitSaleSendsItsPrimaryNoTenderedAmountAndItsLegs) {
  // The split counts as fully covered, which the charge needs; the core's figure decides that
  // here, not the sum of the legs typed below.
  scripted.answer(f::tender_summary, tender_for(10000, 0));
  auto model = loaded(CartTarget{});
  model->toggle_split();
  model->set_split_amount(QStringLiteral("card"), 4000);
  model->set_split_amount(QStringLiteral("cash"), 6000);
  // Tendered cash has no meaning for a split, so this 9000 must not reach the core although the
  // primary method is cash.
  model->set_tendered(9000);
  model->charge();
  settle();
  const QVariantMap sent = input_sent();
  EXPECT_EQ(sent.value("payment_method_id"), QStringLiteral("cash"));
  EXPECT_EQ(sent.value("amount_tendered_minor").toLongLong(), 0);
  // The legs arrive as positional lists, method first and amount second, in the order they were
  // typed: card 4000, then cash 6000. The primary is cash all the same, so it is not simply the
  // first leg.
  const QVariantList legs = sent.value("splits").toList();
  ASSERT_EQ(legs.size(), 2);
  EXPECT_EQ(legs[0].toList().value(0), QStringLiteral("card"));
  EXPECT_EQ(legs[1].toList().value(1).toLongLong(), 6000);
}

// What the done card names: a sale split over two methods names both in the order they were paid,
// as the receipt does, for a cart and a bill, sent or queued; a split left
// on one method and a sale by one method keep the receipt's label, else the method's.
TEST_F(Checkout, ASplitSaleIsPaidWithEachOfItsLegsAndASingleMethodWithItsOwn) {
  struct Case {
    const char* what;
    bool bill;
    bool queued;
    SplitAmounts legs;  // none: one method, card
    QString label;
  };
  // The letter case tells where a label came from: capitals are the method's own, "Card" is the
  // receipt's. A queued bill by card has no receipt and falls back to "CARD", while a split whose
  // only leg is card still takes the receipt's "Card".
  const Case cases[] = {
      {"cart split", false, false, {{"card", 4000}, {"cash", 6000}}, "CARD + CASH"},
      {"bill split", true, false, {{"cash", 5000}, {"card", 5000}}, "CASH + CARD"},
      {"queued bill split", true, true, {{"wallet", 3000}, {"cash", 7000}}, "WALLET + CASH"},
      {"split left on one method", false, false, {{"card", 10000}}, "Card"},
      {"cart by card", false, false, {}, "Card"},
      {"bill by card", true, false, {}, "Card"},
      {"queued bill by card", true, true, {}, "CARD"},
  };
  scripted.answer(f::checkout, sale_receipt(false));
  scripted.answer(f::order_receipt_view, sale_receipt(false));
  scripted.answer(f::bill_with_rewards, std::optional<cb::TicketBillView>());
  for (const Case& c : cases) {
    // A settlement answered without an order id is a queued one, and then there is no receipt to
    // take a label from.
    scripted.answer(f::settle_ticket, c.queued ? std::optional<QString>() : std::optional<QString>(QStringLiteral("o-1")));
    // A split has to be fully covered before it can be charged; a sale by one method keeps the
    // default remaining amount.
    scripted.answer(f::tender_summary, tender_for(10000, c.legs.isEmpty() ? 10000 : 0));
    auto model = c.bill ? loaded(BillTarget{ticket(true), QStringLiteral("T4")}) : loaded(CartTarget{});
    if (c.legs.isEmpty()) {
      model->select_method(QStringLiteral("card"));
    } else {
      model->toggle_split();
      for (const auto& [method, amount] : c.legs) model->set_split_amount(method, amount);
    }
    model->charge();
    settle();
    ASSERT_TRUE(model->outcome().has_value()) << c.what;
    EXPECT_EQ(model->outcome()->payment_label, c.label) << c.what;
  }
}

TEST_F(Checkout, TwoTapsSendOneSaleAndAFinishedSaleIsNeverSentAgain) {
  // Keeps the sale with the core, so the second tap and the closing of the sheet both fall inside
  // the running charge.
  scripted.late(f::checkout);
  auto model = loaded(CartTarget{});
  model->select_method(QStringLiteral("cash"));
  model->set_tendered(10000);
  const QFuture<void> first = model->charge();
  EXPECT_TRUE(model->placing());  // before the event loop runs again
  EXPECT_EQ(model->block(), ChargeBlock::charging);
  const QFuture<void> second = model->charge();
  EXPECT_FALSE(second.isFinished());  // the running charge's completion, not a new one
  // The sheet closed while the charge runs: the sale still reaches the done card.
  const auto settled = model->settled_outcome();
  settle();
  EXPECT_EQ(scripted.calls_of(f::checkout), 1);
  scripted.release(scripted.pending().front());
  settle();
  ASSERT_TRUE(model->outcome().has_value());
  EXPECT_FALSE(model->placing());
  EXPECT_TRUE(first.isFinished() && second.isFinished());
  ASSERT_TRUE(result_of(settled).has_value());
  // The serial ties the waiting sheet's outcome to this very charge, not merely to one with equal
  // amounts.
  EXPECT_EQ(settled.result()->serial, model->outcome()->serial);
  model->charge();
  model->charge_exact();
  settle();
  EXPECT_EQ(scripted.calls_of(f::checkout), 1);
  // One reset for one sale: neither the second tap nor the attempts after the sale may clear the
  // dine-in choice again.
  EXPECT_EQ(dine_in_resets, QStringList{"walk-in"});
  // The receipt's 10000 plus its tip of 500; the change of 2000 is carried over as it is.
  EXPECT_EQ(model->outcome()->total_minor, 10500);
  EXPECT_EQ(model->outcome()->change_minor, 2000);
}

TEST_F(Checkout, AFailedSaleKeepsEveryChoiceAndCanBeSentAgain) {
  scripted.fail(f::checkout, cb::VeltoError::validation(QStringLiteral("till"), QStringLiteral("closed")));
  auto model = loaded(CartTarget{});
  model->select_method(QStringLiteral("cash"));
  model->set_tendered(12000);
  model->charge();
  settle();
  EXPECT_FALSE(model->outcome().has_value());
  EXPECT_FALSE(model->placing());
  ASSERT_TRUE(model->error().has_value());
  EXPECT_EQ(model->tendered_minor(), 12000);
  EXPECT_EQ(model->block(), ChargeBlock::none);
  // There are two layers here. The outer optional says that the future has ended, which it does at
  // once when no charge runs; the inner one is the outcome, and it is empty after a failed charge.
  const auto settled = result_of(model->settled_outcome());
  ASSERT_TRUE(settled.has_value());
  EXPECT_FALSE(settled->has_value());

  scripted.answer(f::checkout, sale_receipt(true));
  // No choice is made again before this: the method and the 12000 kept from the refused attempt
  // are enough to send the sale.
  model->charge();
  settle();
  EXPECT_EQ(scripted.calls_of(f::checkout), 2);
  EXPECT_TRUE(model->outcome().has_value());
  EXPECT_FALSE(model->error().has_value());
}

TEST_F(Checkout, TheReceiptPrintsAfterTheSaleAndTheDrawerOpensForCash) {
  struct Case {
    bool cash;
    std::vector<QByteArray> sent;
  };
  // The list is compared in order, so the receipt has to reach the printer before the drawer is
  // kicked. A card sale sends the receipt alone.
  const Case cases[] = {{true, {QByteArrayLiteral("receipt"), kKick}}, {false, {QByteArrayLiteral("receipt")}}};
  for (const Case& c : cases) {
    printer->sent.clear();
    scripted.answer(f::checkout, sale_receipt(c.cash));
    auto model = loaded(CartTarget{});
    model->select_method(c.cash ? QStringLiteral("cash") : QStringLiteral("card"));
    model->set_tendered(10000);
    model->charge();
    settle();
    EXPECT_EQ(model->print_state(), PrintState::printed);
    EXPECT_EQ(printer->sent, c.sent) << c.cash;
  }
}

TEST_F(Checkout, TheSettlementSendsItsFifteenArgumentsAbsentAgainstZero) {
  // The arguments are positional. The tendered cash, the tip and its method are at indexes 3 to 5,
  // the service waiver at 12 and the customer at 14.
  struct Case {
    const char* what;
    void (*choose)(CheckoutNotifier&);
    QVariantList args;
  };
  const QVariant none;
  // Unlike a cart's input, a settlement leaves an amount of nothing absent instead of sending 0. A
  // tip without a method of its own goes by the sale's method, so the cash sale with a tip of 500
  // sends "cash" at index 5. A tip method chosen by hand is kept even when the sale is by card.
  const Case cases[] = {
      {"cash with a tip", [](CheckoutNotifier& m) { m.select_method("cash"); m.set_tendered(11000); m.set_tip(500); },
       {"tk-1", "till-1", "cash", 11000, 500, "cash", none, none, none, none, QVariantList{}, QVariantList{}, false, none, "c9"}},
      {"cash, nothing tendered and no tip", [](CheckoutNotifier& m) { m.select_method("cash"); },
       {"tk-1", "till-1", "cash", none, none, none, none, none, none, none, QVariantList{}, QVariantList{}, false, none, "c9"}},
      {"card with tendered cash and a cash tip", [](CheckoutNotifier& m) {
         m.select_method("card"); m.set_tendered(11000); m.set_tip(300); m.set_tip_method("cash"); },
       {"tk-1", "till-1", "card", none, 300, "cash", none, none, none, none, QVariantList{}, QVariantList{}, false, none, "c9"}},
      {"service waived", [](CheckoutNotifier& m) { m.select_method("card"); m.set_waive_service(true); },
       {"tk-1", "till-1", "card", none, none, none, none, none, none, none, QVariantList{}, QVariantList{}, true, none, "c9"}},
  };
  scripted.answer(f::settle_ticket, std::optional<QString>(QStringLiteral("o-1")));
  scripted.answer(f::order_receipt_view, sale_receipt(true));
  scripted.answer(f::bill_with_rewards, std::optional<cb::TicketBillView>());
  // Cash due 0 lets a cash bill go with nothing tendered.
  scripted.answer(f::tender_summary, tender_for(0, 0));
  for (const Case& c : cases) {
    auto model = loaded(BillTarget{ticket(true), QStringLiteral("T4")});
    c.choose(*model);
    model->charge();
    settle();
    const QVariantList args = scripted.last(f::settle_ticket).args;
    // Stops the test on a wrong count, because the loop below indexes straight into both lists.
    ASSERT_EQ(args.size(), 15) << c.what;
    for (int i = 0; i < 15; ++i) {
      // An absent amount and a 0 mean different things to the core, so nullness is checked next to
      // the text.
      EXPECT_EQ(args[i].isNull(), c.args[i].isNull()) << c.what << ": argument " << i + 1;
      EXPECT_EQ(args[i].toString(), c.args[i].toString()) << c.what << ": argument " << i + 1;
    }
  }
}

// The sale carries the customer picked or cleared here over the target's own: the cart's input and
// the settlement's last argument alike.
TEST_F(Checkout, TheSaleCarriesTheCustomerChosenHereOverTheTargetsOwn) {
  constexpr int customer_by_id = ::velto::ui::core_bridge::fn::customer_by_id;
  constexpr int set_ticket_customer = ::velto::ui::core_bridge::fn::set_ticket_customer;
  cb::CustomerView picked;
  picked.id = QStringLiteral("c2");
  picked.name = QStringLiteral("Mona");
  cb::CustomerView own;
  own.id = QStringLiteral("c9");
  own.name = QStringLiteral("Own");
  scripted.answer(customer_by_id, std::optional<cb::CustomerView>(own));
  // The bill's immediate update of its customer needs an answer of its own, one that carries no
  // value.
  scripted.reply_to(set_ticket_customer, ok());
  scripted.answer(f::settle_ticket, std::optional<QString>(QStringLiteral("o-1")));
  scripted.answer(f::order_receipt_view, sale_receipt(false));
  scripted.answer(f::bill_with_rewards, std::optional<cb::TicketBillView>());
  // Finds the same fact in two shapes: a named field of a cart's input, or index 14 of a
  // settlement's arguments.
  const auto sent = [&](TargetKind kind) {
    return kind == TargetKind::cart ? input_sent().value("customer_id") : scripted.last(f::settle_ticket).args.value(14);
  };
  // Both targets start with customer c9, so a c2 or an absent customer in the sale can only come
  // from a choice made in the model.
  const std::pair<TargetKind, ChargeTarget> targets[] = {
      {TargetKind::cart, CartTarget{std::nullopt, QStringLiteral("c9")}},
      {TargetKind::bill, BillTarget{ticket(true), QStringLiteral("T4")}},
  };
  for (const auto& [kind, target] : targets) {
    SCOPED_TRACE(kind == TargetKind::cart ? "cart" : "bill");
    auto model = loaded(target);
    ASSERT_TRUE(model->customer());
    EXPECT_EQ(model->customer()->name, "Own") << "the target's own customer, read at the start";
    if (kind == TargetKind::cart) {
      // The target's own customer, not touched: its id and its name go with the sale.
      auto own_sale = loaded(target);
      own_sale->select_method("card");
      own_sale->charge();
      settle();
      EXPECT_EQ(input_sent().value("customer_id").toString(), "c9");
      EXPECT_EQ(input_sent().value("customer_name").toString(), "Own");
    }
    model->select_method("card");
    model->attach_customer(picked);
    model->charge();
    settle();
    EXPECT_EQ(sent(kind).toString(), "c2");
    if (kind == TargetKind::cart) {
      EXPECT_EQ(input_sent().value("customer_name").toString(), "Mona");
    }

    // A fresh model, as the one before has already made its sale and would send nothing more.
    // Clearing must count as a choice: if it looked the same as untouched, c9 would go with the
    // sale again.
    auto cleared = loaded(target);
    cleared->select_method("card");
    cleared->clear_customer();
    cleared->charge();
    settle();
    EXPECT_TRUE(sent(kind).isNull()) << "cleared here: no customer, not the target's";
    if (kind == TargetKind::cart) {
      EXPECT_TRUE(input_sent().value("customer_name").isNull());
    }
  }
  // Two calls are one for the customer picked on the bill and one for the customer cleared from
  // it. The cart's choices travel with its sale only.
  EXPECT_EQ(scripted.calls_of(set_ticket_customer), 2) << "only the bill tells the core at once";
}

TEST_F(Checkout, AQueuedSettlementIsDueAsTotalAndStillOpensTheDrawerForCash) {
  // No order id in the answer makes the settlement a queued one, so there is no receipt to read or
  // print.
  scripted.answer(f::settle_ticket, std::optional<QString>());
  scripted.answer(f::tender_summary, tender_for(10000, 10000));
  struct Case {
    QString method;
    std::vector<QByteArray> sent;
  };
  // The drawer depends on the method and not on the tendered amount, which is 10000 in both cases.
  // A queued cash sale sends the kick alone.
  const Case cases[] = {{"cash", {kKick}}, {"card", {}}};
  for (const Case& c : cases) {
    printer->sent.clear();
    auto model = loaded(BillTarget{ticket(false), std::nullopt});
    model->select_method(c.method);
    model->set_tendered(10000);
    model->charge();
    settle();
    ASSERT_TRUE(model->outcome().has_value()) << c.method.toStdString();
    const ChargeOutcome& o = *model->outcome();
    EXPECT_TRUE(o.queued);
    EXPECT_FALSE(o.receipt.has_value());
    // Without a receipt the figures come from the checkout itself: the ticket without a breakdown
    // counts its 10000 as the total, and the time comes from the fixed clock.
    EXPECT_EQ(o.total_minor, 10000);
    EXPECT_EQ(o.created_at, QStringLiteral("2026-03-01T09:30:00.000Z"));
    EXPECT_EQ(o.table_id, QStringLiteral("t4"));
    EXPECT_EQ(model->print_state(), PrintState::idle);
    EXPECT_EQ(scripted.calls_of(fn::render_receipt), 0);
    EXPECT_EQ(printer->sent, c.sent) << c.method.toStdString();
  }
}

// A bill charged here leaves the open bills with its settle, before the settle's answer: the scope
// knows it closes here from the moment Charge is tapped, wherever its page is open (the floor, the
// queue); a settle refused gives that back, so a close elsewhere later is news again.
TEST_F(Checkout, ABillBeingChargedHereIsKnownToCloseHereUntilItsSettleIsRefused) {
  scripted.answer(f::tender_summary, tender_for(10000, 10000));
  auto model = loaded(BillTarget{ticket(false), std::nullopt});
  model->select_method(QStringLiteral("card"));
  // Set after loading, so that only the settlement is held back and the state in between can be
  // looked at.
  scripted.late(f::settle_ticket);
  model->charge();
  settle();
  ASSERT_EQ(scripted.pending().size(), 1);
  EXPECT_TRUE(shared.facts()->closing_here(QStringLiteral("tk-1"))) << "while the settle is with the core";
  // Another bill must stay unmarked; a scope that took every bill as closing here would pass the
  // line above as well.
  EXPECT_FALSE(shared.facts()->closing_here(QStringLiteral("tk-2")));
  scripted.release(scripted.pending()[0], ::velto::ui::testing::failure(cb::VeltoError::offline(QStringLiteral("down"))));
  settle();
  EXPECT_FALSE(model->outcome().has_value());
  EXPECT_FALSE(shared.facts()->closing_here(QStringLiteral("tk-1"))) << "refused: not closed here";

  // Answers come at once again from here on. The second attempt is queued, and a queued settlement
  // also leaves the bill marked as closing here.
  scripted.late(f::settle_ticket, false);
  scripted.answer(f::settle_ticket, std::optional<QString>());
  model->charge();
  settle();
  ASSERT_TRUE(model->outcome().has_value());
  EXPECT_TRUE(shared.facts()->closing_here(QStringLiteral("tk-1")));
}

TEST_F(Checkout, TheSplitCallsGetEveryLegTheTouchedOnesAndTheEditedOne) {
  // The rest of a 10000 total once 6000 is typed for card. It is scripted, so the test checks that
  // the model passes the question on and takes the answer in.
  scripted.answer(f::split_auto_fill, std::optional<cb::CheckoutSplit>(cb::CheckoutSplit{"wallet", 4000}));
  auto model = loaded(CartTarget{});
  model->toggle_split();
  model->set_split_amount(QStringLiteral("card"), 6000);
  const auto fill = scripted.last(f::split_auto_fill);
  // The four arguments are the total, every method with its amount, the legs typed by hand and the
  // leg just edited.
  ASSERT_EQ(fill.args.size(), 4);
  EXPECT_EQ(fill.args[0].toLongLong(), 10000);
  const QVariantList legs = fill.args[1].toList();
  ASSERT_EQ(legs.size(), 3);
  QStringList shown;
  for (const QVariant& leg : legs) {
    const QVariantMap m = leg.toMap();
    shown.append(m.value("payment_method_id").toString() + "=" + m.value("amount_minor").toString());
  }
  // Untouched methods go along with 0, in the order of the payment methods, so the core can choose
  // any of them as the leg to fill.
  EXPECT_EQ(shown, (QStringList{"cash=0", "card=6000", "wallet=0"}));
  EXPECT_EQ(fill.args[2].toStringList(), QStringList{"card"});
  EXPECT_EQ(fill.args[3], QStringLiteral("card"));
  // The model keeps only legs that were typed or filled, so cash with its 0, which the core was
  // given, is not among them.
  EXPECT_EQ(model->split_amounts(), (SplitAmounts{{"card", 6000}, {"wallet", 4000}}));

  // Typing into the auto-filled leg takes it over: the touched list grows, the edit is that leg.
  scripted.answer(f::split_auto_fill, std::optional<cb::CheckoutSplit>());
  model->set_split_amount(QStringLiteral("wallet"), 3000);
  EXPECT_EQ(scripted.last(f::split_auto_fill).args[2].toStringList(), (QStringList{"card", "wallet"}));
  // With no leg left to fill, the amounts stay as typed even though 6000 and 3000 fall short of
  // 10000; the model does not adjust them by itself.
  EXPECT_EQ(model->split_amounts(), (SplitAmounts{{"card", 6000}, {"wallet", 3000}}));
}

TEST_F(Checkout, TheAutoLegIsRefilledWhenTheBillsTotalMoves) {
  // The same bill without its service charge: 10500 less 1200 is 9300.
  cb::TicketBillView waived = *ticket(true).bill;
  waived.service_charge = 0;
  waived.total = 9300;
  scripted.answer(f::bill_with_rewards, std::optional<cb::TicketBillView>(waived));
  // The rest before the waiver: 10500 less the 3000 typed for cash.
  scripted.answer(f::split_auto_fill, std::optional<cb::CheckoutSplit>(cb::CheckoutSplit{"card", 7500}));
  auto model = loaded(BillTarget{ticket(true), std::nullopt});
  model->toggle_split();
  model->set_split_amount(QStringLiteral("cash"), 3000);
  // The rest after the waiver, 9300 less 3000. The typed cash leg must stay as it is, and only the
  // automatic card leg may move from 7500 to 6300.
  scripted.answer(f::split_rest_here, qint64(6300));
  model->set_waive_service(true);
  EXPECT_EQ(model->summary().total_minor, 9300);
  const auto rest = scripted.last(f::split_rest_here);
  ASSERT_EQ(rest.args.size(), 3);
  // The new total has to be in place before the rest is asked for; with 10500 here the card leg
  // would keep the old difference.
  EXPECT_EQ(rest.args[0].toLongLong(), 9300);
  EXPECT_EQ(rest.args[2], QStringLiteral("card"));
  EXPECT_EQ(model->split_amounts(), (SplitAmounts{{"cash", 3000}, {"card", 6300}}));

  // Its mirror: a cart cannot waive, so nothing moves and nothing is refilled.
  const auto rests = scripted.calls_of(f::split_rest_here);
  auto cart = loaded(CartTarget{});
  cart->toggle_split();
  cart->set_split_amount(QStringLiteral("cash"), 3000);
  cart->set_waive_service(true);
  EXPECT_FALSE(cart->waive_service());
  EXPECT_EQ(scripted.calls_of(f::split_rest_here), rests);
}

TEST_F(Checkout, AnEqualTenderAnswerKeepsTheRecordAndSignalsNothing) {
  auto model = loaded(CartTarget{});
  QSignalSpy spy(model.get(), &CheckoutNotifier::tenderChanged);
  // The tendered amount changes but the core's answer equals the record already held, and the
  // signal follows the answer.
  model->set_tendered(500);
  EXPECT_EQ(spy.count(), 0);
  cb::TenderSummaryView next = tender_for(10000, 10000);
  next.short_minor = 9500;
  scripted.answer(f::tender_summary, next);
  // The same 500 as before still asks the core again, and the new answer, short by 10000 less 500,
  // now raises the signal once.
  model->set_tendered(500);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(model->tender().short_minor, 9500);
}

TEST_F(Checkout, AnOnlineOrderTakesNoTenderAndCannotSplit) {
  cb::DeliveryOrderView order;
  order.id = QStringLiteral("d-1");
  order.subtotal_minor = 9000;
  order.delivery_fee_minor = 1000;
  order.total_minor = 10000;
  order.created_at = QStringLiteral("2026-03-01T08:00:00Z");
  cb::DeliveryFinalizeView finalized;
  finalized.order_id = QStringLiteral("o-9");
  scripted.answer(f::delivery_finalize, finalized);
  // The order is finalised before its receipt is read, so a failed read may cost the receipt but
  // not the sale.
  scripted.fail(f::order_receipt_view, cb::VeltoError::offline(QStringLiteral("down")));
  auto model = loaded(OnlineTarget{order});
  EXPECT_EQ(model->summary().delivery_minor, 1000);
  EXPECT_FALSE(takes_tender(model->facts()));
  EXPECT_FALSE(can_split(model->facts()));
  // The exact charge is a cash tender, so it stays unavailable here, while the ordinary charge
  // opens as soon as a method is chosen.
  EXPECT_FALSE(model->can_charge_exact());
  model->select_method(QStringLiteral("card"));
  EXPECT_EQ(model->block(), ChargeBlock::none);
  model->charge();
  settle();
  EXPECT_EQ(scripted.last(f::delivery_finalize).args, (QVariantList{"d-1", "card"}));
  ASSERT_TRUE(model->outcome().has_value());
  // A missing receipt alone does not make a sale queued. The total and the time are the order's
  // own, and the order id is the one the finalisation returned.
  EXPECT_FALSE(model->outcome()->queued);
  EXPECT_EQ(model->outcome()->total_minor, 10000);
  EXPECT_EQ(model->outcome()->created_at, order.created_at);
  EXPECT_EQ(model->outcome()->order_id, QStringLiteral("o-9"));
}

// An online order's customer picked or cleared here goes to the finalised order, after the
// finalisation, when it differs from the order's own; a refusal of it does not undo the sale.
TEST_F(Checkout, AnOnlineOrdersCustomerChosenHereIsAttachedToTheFinalisedOrder) {
  constexpr int attach_customer = ::velto::ui::core_bridge::fn::attach_customer;
  constexpr int customer_by_id = ::velto::ui::core_bridge::fn::customer_by_id;
  cb::DeliveryOrderView order;
  order.id = QStringLiteral("d-1");
  order.total_minor = 10000;
  order.customer_id = QStringLiteral("c9");
  cb::DeliveryFinalizeView finalized;
  finalized.order_id = QStringLiteral("o-9");
  scripted.answer(f::delivery_finalize, finalized);
  scripted.answer(f::order_receipt_view, sale_receipt(false));
  cb::CustomerView own;
  own.id = QStringLiteral("c9");
  own.name = QStringLiteral("Own");
  scripted.answer(customer_by_id, std::optional<cb::CustomerView>(own));
  cb::CustomerView picked;
  picked.id = QStringLiteral("c2");
  picked.name = QStringLiteral("Mona");
  struct Case {
    const char* what;
    // The picked customer and the order's own are passed in because a plain function pointer
    // cannot hold captures.
    void (*choose)(CheckoutNotifier&, const cb::CustomerView&, const cb::CustomerView&);
    QVariant attached;  // the customer told, or invalid for no call
  };
  // Two kinds of empty are told apart: an invalid value expects no call at all, while the null
  // pointer value is valid but null and expects a call with no customer. Picking the order's own
  // customer again changes nothing, so it expects no call either.
  const Case cases[] = {
      {"untouched", [](CheckoutNotifier&, const cb::CustomerView&, const cb::CustomerView&) {}, QVariant()},
      {"picked", [](CheckoutNotifier& m, const cb::CustomerView& p, const cb::CustomerView&) { m.attach_customer(p); },
       QVariant(QStringLiteral("c2"))},
      {"the order's own again", [](CheckoutNotifier& m, const cb::CustomerView&, const cb::CustomerView& o) { m.attach_customer(o); },
       QVariant()},
      {"cleared", [](CheckoutNotifier& m, const cb::CustomerView&, const cb::CustomerView&) { m.clear_customer(); },
       QVariant::fromValue(nullptr)},
  };
  // The refused round repeats every case with the same expectations, which shows that the failure
  // changes neither the calls nor the outcome.
  for (const bool refused : {false, true}) {
    if (refused) scripted.fail(attach_customer, cb::VeltoError::offline(QStringLiteral("down")));
    else scripted.answer(attach_customer, true);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // The counts run on across cases and rounds, so each case measures from where it starts.
      const qint64 before = scripted.calls_of(attach_customer);
      const qint64 finalised = scripted.calls_of(f::delivery_finalize);
      auto model = loaded(OnlineTarget{order});
      c.choose(*model, picked, own);
      model->select_method(QStringLiteral("card"));
      model->charge();
      settle();
      ASSERT_TRUE(model->outcome().has_value()) << "the sale stands, whatever the service said of the customer";
      EXPECT_EQ(scripted.calls_of(f::delivery_finalize), finalised + 1);
      if (!c.attached.isValid()) {
        EXPECT_EQ(scripted.calls_of(attach_customer), before);
        continue;
      }
      ASSERT_EQ(scripted.calls_of(attach_customer), before + 1);
      const auto& call = scripted.last(attach_customer);
      // The index gives the order of calls over all functions. The customer goes to o-9, an id
      // that exists only once the finalisation has answered.
      EXPECT_LT(scripted.last(f::delivery_finalize).index, call.index) << "told once the order is final";
      EXPECT_EQ(call.args.value(0).toString(), "o-9");
      EXPECT_EQ(call.args.value(1).isNull(), c.attached.isNull());
      if (!c.attached.isNull()) {
        EXPECT_EQ(call.args.value(1).toString(), c.attached.toString());
      }
    }
  }
}

}  // namespace
}  // namespace velto::ui::checkout::checkout_model_test
