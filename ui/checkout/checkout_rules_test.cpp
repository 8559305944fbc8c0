/*
 * Checks the checkout's rules over plain CheckoutFacts values: which method applies, how split
 * amounts become legs, whether the tip is cash, what blocks a charge and when exact cash is
 * offered. Most tests are tables whose rows set or change a few facts and compare one rule's
 * answer. Where a rule needs a sale that is nearly chargeable, the row starts from ready(), which
 * lacks only a picked method, so the row states just what differs. The tests start no core,
 * printer or timer.
 */
#include "checkout/checkout_rules.h"

#include <gtest/gtest.h>

namespace velto::ui::checkout::checkout_rules_test {
namespace {

namespace cb = core_bridge;

// The id doubles as the label, so two methods differ by id and by the cash flag alone.
cb::PaymentMethodView method(const QString& id, bool cash) {
  cb::PaymentMethodView m;
  m.id = id;
  m.label = id;
  m.is_cash = cash;
  return m;
}
const cb::PaymentMethodView kCash = method(QStringLiteral("cash"), true);
const cb::PaymentMethodView kCard = method(QStringLiteral("card"), false);
const cb::PaymentMethodView kWallet = method(QStringLiteral("wallet"), false);

// An absent id becomes readable text, so a failure message can tell it from an empty one.
std::string text(const std::optional<QString>& id) { return id ? id->toStdString() : "(none)"; }

// A loaded cart with a till, both methods and a cash due of 10000.
CheckoutFacts ready() {
  CheckoutFacts f;
  // Two methods and no selected one: with a single method the rules fall back to it, and nothing
  // would be left to pick.
  f.methods = {kCash, kCard};
  f.till_id = QStringLiteral("till-1");
  f.loaded = true;
  // The three amounts agree because nothing is split yet: all 10000 is due, may be paid in cash
  // and still remains to be split.
  f.tender.due_minor = 10000;
  f.tender.cash_due_minor = 10000;
  f.tender.split_remaining_minor = 10000;
  return f;
}

// A selected id counts only while the list offers it. Otherwise a list of one decides by itself:
// with card alone the stale id "gone" still gives card, while with cash and card it gives none. An
// empty list gives none even when cash is selected.
TEST(CheckoutRules, TheEffectiveMethodIsTheSelectedOneInTheListElseTheOnlyOne) {
  struct Case {
    QList<cb::PaymentMethodView> methods;
    std::optional<QString> selected, effective;
  };
  const Case cases[] = {
      {{kCard}, std::nullopt, QStringLiteral("card")},
      {{kCash, kCard}, std::nullopt, std::nullopt},
      {{kCash, kCard}, QStringLiteral("card"), QStringLiteral("card")},
      {{kCash, kCard}, QStringLiteral("gone"), std::nullopt},  // no longer offered
      {{kCard}, QStringLiteral("gone"), QStringLiteral("card")},
      {{}, QStringLiteral("cash"), std::nullopt},
  };
  for (const Case& c : cases) {
    // Default facts are enough here, so the answer rests on the list and the selected id.
    CheckoutFacts f;
    f.methods = c.methods;
    f.selected_method_id = c.selected;
    EXPECT_EQ(effective_method_id(f), c.effective) << text(c.selected) << " of " << c.methods.size();
  }
}

// Ties go to the leg entered first: 5000 against 5000 gives card or cash, whichever leads. Zero
// and negative amounts make no leg, so cash 0, card 3000 and wallet 7000 leave two legs with
// wallet as the primary, and without a positive amount there is no primary.
TEST(CheckoutRules, SplitLegsArePositiveInEntryOrderAndThePrimaryIsTheFirstLargest) {
  struct Case {
    SplitAmounts amounts;
    QStringList legs;
    std::optional<QString> primary;
  };
  const Case cases[] = {
      {{{"card", 5000}, {"cash", 5000}}, {"card", "cash"}, QStringLiteral("card")},
      {{{"cash", 5000}, {"card", 5000}}, {"cash", "card"}, QStringLiteral("cash")},
      {{{"cash", 0}, {"card", 3000}, {"wallet", 7000}}, {"card", "wallet"}, QStringLiteral("wallet")},
      {{{"cash", 0}, {"card", -5}}, {}, std::nullopt},
      {{}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    QStringList legs;
    for (const auto& leg : split_legs(c.amounts)) legs.append(leg.payment_method_id);
    EXPECT_EQ(legs, c.legs);
    EXPECT_EQ(split_primary(c.amounts), c.primary) << text(c.primary);
  }
  // Setting an amount replaces it in place and appends a method not yet there, so the entry order
  // that settles ties survives an edit: cash goes from 1 to 9 in first position, and wallet 3
  // comes last.
  SplitAmounts amounts{{"cash", 1}, {"card", 2}};
  set_split_amount(amounts, QStringLiteral("cash"), 9);
  set_split_amount(amounts, QStringLiteral("wallet"), 3);
  EXPECT_EQ(amounts, (SplitAmounts{{"cash", 9}, {"card", 2}, {"wallet", 3}}));
}

// In a split the larger leg decides, not the selected method: with card selected, 9000 in cash
// against 1000 on card makes the tip cash. A tip method that is not in the list is passed over, so
// the same "gone" gives cash or not depending on the sale's method.
TEST(CheckoutRules, TheTipIsCashByItsMethodElseTheSplitsPrimaryElseTheSalesMethod) {
  struct Case {
    std::optional<QString> selected, tip_method;
    bool split;
    SplitAmounts amounts;
    bool tip_cash;
  };
  const Case cases[] = {
      {QStringLiteral("cash"), std::nullopt, false, {}, true},
      {QStringLiteral("cash"), QStringLiteral("card"), false, {}, false},
      {QStringLiteral("card"), QStringLiteral("cash"), false, {}, true},
      {QStringLiteral("card"), std::nullopt, true, {{"card", 1000}, {"cash", 9000}}, true},
      {QStringLiteral("cash"), std::nullopt, true, {{"card", 9000}, {"cash", 1000}}, false},
      {QStringLiteral("cash"), QStringLiteral("gone"), false, {}, true},  // unknown: the sale's method
      {QStringLiteral("card"), QStringLiteral("gone"), false, {}, false},
  };
  for (const Case& c : cases) {
    CheckoutFacts f = ready();
    f.selected_method_id = c.selected;
    f.tip_method_id = c.tip_method;
    f.split_mode = c.split;
    f.split_amounts = c.amounts;
    EXPECT_EQ(tip_is_cash(f), c.tip_cash) << text(c.selected) << " tip " << text(c.tip_method) << " split " << c.split;
  }
}

// Several rows break two rules at once to pin their order: with neither a loaded cart nor a till
// the answer is loading, and with neither a till nor methods it is noTill. A rule moved up or down
// in block() shows here.
TEST(CheckoutRules, TheBlockIsTheFirstRuleThatHolds) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the rows' lambdas capture nothing.
    void (*change)(CheckoutFacts&);
    ChargeBlock block;
  };
  const Case cases[] = {
      {"ready cash, exact", [](CheckoutFacts& f) { f.selected_method_id = "cash"; f.tendered_minor = 10000; }, ChargeBlock::none},
      {"an outcome beats everything", [](CheckoutFacts& f) { f.has_outcome = true; f.loaded = false; }, ChargeBlock::charging},
      {"placing", [](CheckoutFacts& f) { f.placing = true; f.till_id.reset(); }, ChargeBlock::charging},
      {"not loaded before no till", [](CheckoutFacts& f) { f.loaded = false; f.till_id.reset(); }, ChargeBlock::loading},
      {"no till before no methods", [](CheckoutFacts& f) { f.till_id.reset(); f.methods.clear(); }, ChargeBlock::noTill},
      {"no methods", [](CheckoutFacts& f) { f.methods.clear(); }, ChargeBlock::noMethods},
      {"two methods, none picked", [](CheckoutFacts&) {}, ChargeBlock::needTender},
      {"one method, none picked", [](CheckoutFacts& f) { f.methods = {kCard}; }, ChargeBlock::none},
      {"cash short by one", [](CheckoutFacts& f) { f.selected_method_id = "cash"; f.tendered_minor = 9999; }, ChargeBlock::needTender},
      {"cash due below 0", [](CheckoutFacts& f) { f.selected_method_id = "cash"; f.tender.cash_due_minor = -1; }, ChargeBlock::needTender},
      {"card picked", [](CheckoutFacts& f) { f.selected_method_id = "card"; }, ChargeBlock::none},
      {"online, a method", [](CheckoutFacts& f) { f.kind = TargetKind::online; f.selected_method_id = "cash"; }, ChargeBlock::none},
      {"split adds up", [](CheckoutFacts& f) {
         // 4000 and 6000 make up the 10000 due. The remainder is set by hand, because nothing in
         // the test derives it from the amounts.
         f.split_mode = true; f.split_amounts = {{"cash", 4000}, {"card", 6000}}; f.tender.split_remaining_minor = 0; },
       ChargeBlock::none},
      {"split over the total", [](CheckoutFacts& f) {
         // 3000 and 8000 go 1000 over the 10000 due, and a negative remainder blocks the charge
         // too.
         f.split_mode = true; f.split_amounts = {{"cash", 3000}, {"card", 8000}}; f.tender.split_remaining_minor = -1000; },
       ChargeBlock::needTender},
      {"split without legs on a zero total", [](CheckoutFacts& f) {
         // A zero remainder alone does not open the charge: without a positive leg there is
         // nothing to pay with.
         f.split_mode = true; f.tender.split_remaining_minor = 0; },
       ChargeBlock::needTender},
  };
  for (const Case& c : cases) {
    CheckoutFacts f = ready();
    c.change(f);
    // Comparing names rather than enum values makes a failure print words.
    EXPECT_EQ(charge_block_name(block(f)), charge_block_name(c.block)) << c.what;
  }
}

// Each row changes at most one fact of a chargeable cash sale, so a false answer is owed to that
// fact alone. The bill row shows that exact cash is not tied to the cart.
TEST(CheckoutRules, TheExactCashIsForALoadedCashSaleWithATillOutsideSplitMode) {
  struct Case {
    const char* what;
    void (*change)(CheckoutFacts&);
    bool exact;
  };
  const Case cases[] = {
      {"cash", [](CheckoutFacts&) {}, true},
      {"card", [](CheckoutFacts& f) { f.selected_method_id = "card"; }, false},
      {"placing", [](CheckoutFacts& f) { f.placing = true; }, false},
      {"charged", [](CheckoutFacts& f) { f.has_outcome = true; }, false},
      {"loading", [](CheckoutFacts& f) { f.loaded = false; }, false},
      {"no till", [](CheckoutFacts& f) { f.till_id.reset(); }, false},
      {"split", [](CheckoutFacts& f) { f.split_mode = true; }, false},
      {"online", [](CheckoutFacts& f) { f.kind = TargetKind::online; }, false},
      {"a bill", [](CheckoutFacts& f) { f.kind = TargetKind::bill; }, true},
  };
  for (const Case& c : cases) {
    CheckoutFacts f = ready();
    // Set before the row's change, so the card row can replace it.
    f.selected_method_id = QStringLiteral("cash");
    c.change(f);
    EXPECT_EQ(can_charge_exact(f), c.exact) << c.what;
  }
}

// Unlike split_legs, all_legs keeps a method without an amount as a zero leg and follows the
// method list: wallet 700 then cash 300 becomes cash 300, card 0, wallet 700.
TEST(CheckoutRules, TheSplitCallsGetEveryMethodsLegInListOrder) {
  CheckoutFacts f = ready();
  f.methods = {kCash, kCard, kWallet};
  f.split_amounts = {{"wallet", 700}, {"cash", 300}};
  QList<cb::CheckoutSplit> expected{{"cash", 300}, {"card", 0}, {"wallet", 700}};
  EXPECT_EQ(all_legs(f), expected);
  // Online is refused even with two methods, a cart with one method has nothing to split between,
  // and a bill with two may be split.
  EXPECT_FALSE(can_split(CheckoutFacts{TargetKind::online, {kCash, kCard}}));
  EXPECT_FALSE(can_split(CheckoutFacts{TargetKind::cart, {kCash}}));
  EXPECT_TRUE(can_split(CheckoutFacts{TargetKind::bill, {kCash, kCard}}));
}

}  // namespace
}  // namespace velto::ui::checkout::checkout_rules_test
