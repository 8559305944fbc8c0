// Cash in and out on the scripted fake core: what each entry sends, the confirmation's title, the
// rows' titles and the ledger's header.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "frame/providers.h"
#include "design_system/texts.h"
#include "scripted_core.h"
#include "till/cash_movements_notifier.h"
#include "till/cash_rows.h"
#include "till/till_test_support.h"

namespace velto::ui::till {
namespace cash_movements_model_test {

using core_bridge::CashMovementView;
using core_bridge::LedgerCashMovementView;
using core_bridge::VeltoError;
using testing::FakeShell;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

// Fills only the fields the tests below look at; the rest of the record keeps its defaults.
LedgerCashMovementView movement(const char* id, const char* kind, qint64 amount, const char* note = "") {
  LedgerCashMovementView m;
  m.id = QString::fromLatin1(id);
  m.kind = QString::fromLatin1(kind);
  m.amount_minor = amount;
  m.note = QString::fromLatin1(note);
  return m;
}

// The kind wins over the sign: a "pay_in" of -1 is still titled as a pay-in. An unlisted kind such
// as "other" falls back to the sign, where -1 is a pay-out and 0 counts as a pay-in. A note of
// blanks trims to nothing and adds no separator.
TEST(CashTitles, ByKindThenBySignWithTheTrimmedNote) {
  struct Case {
    LedgerCashMovementView m;
    const char* title;
  } cases[] = {
      {movement("1", "safe_drop", -100), "cash.kind.safe_drop"},
      {movement("2", "correction", 100, "  "), "cash.kind.correction"},
      {movement("3", "pay_in", -1, " float "), "cash.pay_in \xC2\xB7 float"},
      {movement("4", "pay_out", 1), "cash.pay_out"},
      {movement("5", "other", -1), "cash.pay_out"},
      {movement("6", "other", 0), "cash.pay_in"},
  };
  for (const auto& c : cases) {
    // The translator hands each key back unchanged, so the expected titles are the keys themselves
    // and no core is needed.
    EXPECT_EQ(cash_movement_title([](const QString& k) { return k; }, c.m), QString::fromUtf8(c.title)) << c.m.id.toStdString();
  }
  // The short ledger: 5 movements, a limit of 4, shows 4 and links to all; 4 movements do not link.
  EXPECT_EQ(CashMovementsNotifier::shownRows(5, 4), 4);
  EXPECT_TRUE(CashMovementsNotifier::seeAll(5, 4));
  EXPECT_EQ(CashMovementsNotifier::shownRows(4, 4), 4);
  EXPECT_FALSE(CashMovementsNotifier::seeAll(4, 4));
  // A limit of 0 means no limit: all 5 rows show, so there is nothing more to link to.
  EXPECT_FALSE(CashMovementsNotifier::seeAll(5, 0));
}

// Gives each test its own scripted core with an answer ready for the calls the notifier makes, no
// till open and no movements. A test that needs something else scripts the same function again
// before the call that should see it. TearDown stops the core while the shell and the shared state
// still exist, since members are destroyed only after it has run.
class CashMovementsNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core and the bridge are process-wide, so whatever an earlier test left running is
    // stopped and reset before the scripted core starts.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    shell = std::make_unique<FakeShell>(core);
    scripted.answer(fn::own_open_till, std::optional<core_bridge::TillView>{});
    scripted.answer(fn::list_cash_movements, QList<LedgerCashMovementView>{});
    scripted.answer(fn::record_cash_movement, CashMovementView{});
    scripted.answer(fn::record_expense_advance, CashMovementView{});
    scripted.answer(fn::format_money, QStringLiteral("EGP 12.50"));
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Answers arrive through the event loop, and one answer can start the next call: a record is
  // followed by a fresh read of the list before `done` runs. One pass may therefore not reach the
  // end of the chain, so several are made.
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  std::unique_ptr<FakeShell> shell;
};

// The sign belongs to cash movements only: 1250 typed as a pay-out is sent as -1250, while the
// same 1250 advanced to a person goes out positive and through the other function.
TEST_F(CashMovementsNotifierTest, EachEntrySendsItsSignKindAndTrimmedNote) {
  struct Case {
    const char* name;
    bool in;
    qint64 amount;
    const char* note;
    const char* person;
    int function;
    // The arguments to compare; an invalid QVariant marks one that must be sent as null.
    QVariantMap args;
  } cases[] = {
      {"a pay-out", false, 1250, " float top-up ", nullptr, fn::record_cash_movement,
       {{"amount_minor", -1250}, {"note", "float top-up"}, {"kind", "pay_out"}, {"corrects_id", QVariant()}}},
      {"a pay-in", true, 500, "  change ", nullptr, fn::record_cash_movement,
       {{"amount_minor", 500}, {"note", "change"}, {"kind", "pay_in"}, {"corrects_id", QVariant()}}},
      {"a pay-out advanced to a person", false, 1250, " milk ", "e7", fn::record_expense_advance,
       {{"amount_minor", 1250}, {"note", "milk"}, {"advance_to", "e7"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CashMovementsNotifier cash(core, &shared, shell.get());
    // Lets the read begun on construction finish, so that it cannot mix with what the record sets
    // off.
    settle();
    cash.set_direction(c.in);
    cash.set_amount(c.amount);
    cash.set_note(QString::fromLatin1(c.note));
    if (c.person) cash.setAdvanceTo(QString::fromLatin1(c.person), QStringLiteral("Omar"));
    // The scripted core and the ticks live through the whole loop, so calls and ticks are compared
    // as differences. By the third case record_cash_movement has already been called twice, and
    // its difference must still be 0.
    const auto movements = scripted.calls_of(fn::record_cash_movement);
    const auto advances = scripted.calls_of(fn::record_expense_advance);
    const int ticks = shared.ticks()->drawer()->value();
    // Stays empty until the callback runs, which tells a record that never answered from one that
    // answered false.
    std::optional<bool> done;
    cash.record([&](bool r) { done = r; });
    settle();
    ASSERT_TRUE(done);
    EXPECT_TRUE(*done);
    // Both functions are counted in every case, so an advance that also sent a plain cash movement
    // would fail here.
    EXPECT_EQ(scripted.calls_of(fn::record_cash_movement) - movements, c.function == fn::record_cash_movement ? 1 : 0);
    EXPECT_EQ(scripted.calls_of(fn::record_expense_advance) - advances, c.function == fn::record_expense_advance ? 1 : 0);
    const auto call = scripted.last(c.function);
    for (auto it = c.args.begin(); it != c.args.end(); ++it) {
      // Nullness is compared first because a null turns into an empty string and would pass for
      // one. The values are then compared as text, so an int in the table matches a 64-bit amount
      // in the call.
      EXPECT_EQ(call.arg(it.key()).isNull(), it.value().isNull()) << it.key().toStdString();
      if (!it.value().isNull()) {
        EXPECT_EQ(call.arg(it.key()).toString(), it.value().toString()) << it.key().toStdString();
      }
    }
    // Recorded: the entry empties (the direction stays), the drawer views are told.
    EXPECT_EQ(cash.amount_minor(), 0);
    EXPECT_EQ(cash.note(), QString());
    EXPECT_EQ(cash.advance_to(), QString());
    EXPECT_EQ(cash.is_in(), c.in);
    EXPECT_EQ(shared.ticks()->drawer()->value() - ticks, 1);
  }
}

TEST_F(CashMovementsNotifierTest, NothingIsSentWithoutAnAmountAndANoteAndARefusalKeepsTheEntry) {
  CashMovementsNotifier cash(core, &shared, shell.get());
  settle();
  cash.set_amount(1250);
  cash.set_note(QStringLiteral("   "));
  EXPECT_FALSE(cash.can_record());
  // With a blank note this must return without a call. The plain count of 0 below is enough, as
  // this test has recorded nothing before.
  cash.record();
  settle();
  EXPECT_EQ(scripted.calls_of(fn::record_cash_movement), 0);

  cash.set_note(QStringLiteral("milk"));
  // The key contains no "{amount}", so the replace leaves it as it is. The amount is checked
  // through the last format_money call instead, which must ask for 1250 without a sign although
  // the entry pays out.
  EXPECT_EQ(cash.confirm_title(), QStringLiteral("cash.confirm_pay_out").replace("{amount}", "EGP 12.50"));
  EXPECT_EQ(scripted.last(fn::format_money).arg(QStringLiteral("plus_sign")).toBool(), false);
  EXPECT_EQ(scripted.last(fn::format_money).arg(QStringLiteral("amount_minor")).toLongLong(), 1250);
  const VeltoError refused = VeltoError::validation(QStringLiteral("note"), QStringLiteral("a note is required for cash movements"));
  // From here the record call is refused, while the other calls keep the fixture's answers.
  scripted.fail(fn::record_cash_movement, refused);
  std::optional<bool> done;
  cash.record([&](bool r) { done = r; });
  settle();
  ASSERT_TRUE(done);
  EXPECT_FALSE(*done);
  EXPECT_FALSE(cash.busy());
  ASSERT_TRUE(cash.error());
  EXPECT_EQ(*cash.error(), core_bridge::UiText::of_error(refused));
  EXPECT_EQ(cash.amount_minor(), 1250);
  EXPECT_EQ(cash.note(), QStringLiteral("milk"));

  // A pay-in drops the advance person; back to pay-out it does not come back.
  cash.setAdvanceTo(QStringLiteral("e7"), QStringLiteral("Omar"));
  cash.set_direction(true);
  cash.set_direction(false);
  EXPECT_EQ(cash.advance_to(), QString());
}

// The sum runs over the signed amounts: -2500 + 500 gives -2000, below zero, and 2500 - 500 gives
// 2000.
TEST_F(CashMovementsNotifierTest, TheNetSumIsSignedOverEveryMovement) {
  struct Case {
    QList<LedgerCashMovementView> movements;
    qint64 net;
    bool negative;
  } cases[] = {
      {{movement("a", "pay_out", -2500), movement("b", "pay_in", 500)}, -2000, true},
      {{movement("a", "pay_in", 2500), movement("b", "pay_out", -500)}, 2000, false},
  };
  for (const auto& c : cases) {
    scripted.answer(fn::list_cash_movements, c.movements);
    CashMovementsNotifier cash(core, &shared, shell.get());
    settle();
    EXPECT_EQ(cash.movements()->rowCount(), c.movements.size());
    EXPECT_EQ(cash.net_minor(), c.net);
    EXPECT_EQ(cash.net_negative(), c.negative);
    // Called for the request it makes, since the scripted text is the same for any amount. It also
    // has to come right before the checks: the rows format their own amounts, and `last` sees only
    // the newest call. The plus sign is asked for even when the sum is -2000.
    cash.net();
    EXPECT_EQ(scripted.last(fn::format_money).arg(QStringLiteral("amount_minor")).toLongLong(), c.net);
    EXPECT_TRUE(scripted.last(fn::format_money).arg(QStringLiteral("plus_sign")).toBool());
  }
}

// The rows and the net are worded in the language in force: a language change after the read words
// them again from what it gave, from English to Arabic and back, without reading again.
TEST_F(CashMovementsNotifierTest, ALanguageChangeWordsTheRowsAndTheNetAgain) {
  struct Words {
    const char* pay_out;
    const char* money;
  };
  // The escapes are stored in the compiler's narrow encoding, which has to be UTF-8 for the
  // fromUtf8 calls below to read them back.
  const Words english{"Pay out", "EGP 12.50"};
  const Words arabic{"\u0635\u0631\u0641", "\u0661\u0662\u066B\u0665\u0660 \u062C.\u0645"};
  // Scripts one text for every key and one for every amount, so the title and the money depend
  // only on the language chosen here.
  const auto speak = [&](const Words& w) {
    scripted.answer(fn::tr, QString::fromUtf8(w.pay_out));
    scripted.answer(fn::format_money, QString::fromUtf8(w.money));
  };
  struct Case {
    const char* name;
    const Words& from;
    const Words& to;
  } cases[] = {{"English to Arabic", english, arabic}, {"Arabic to English", arabic, english}};
  scripted.answer(fn::list_cash_movements, QList<LedgerCashMovementView>{movement("a", "pay_out", -1250, "milk")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    speak(c.from);
    // Built after `speak`, because the rows get their texts when the read arrives.
    CashMovementsNotifier cash(core, &shared, shell.get());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cash.movements()->rowCount() == 1; }));
    // Looks the row up afresh on each call, so it reads the text the model holds at that moment.
    const auto title = [&] { return cash.movements()->data(cash.movements()->index(0), CashRows::TitleRole).toString(); };
    const auto amount = [&] { return cash.movements()->data(cash.movements()->index(0), CashRows::AmountRole).toString(); };
    EXPECT_EQ(title(), QString::fromUtf8(c.from.pay_out) + QStringLiteral(" \u00B7 milk"));
    const auto reads = scripted.calls_of(fn::list_cash_movements);
    speak(c.to);
    // No events are processed between this and the checks, so the rows must be worded again before
    // the call returns.
    Texts::instance()->bump();
    EXPECT_EQ(title(), QString::fromUtf8(c.to.pay_out) + QStringLiteral(" \u00B7 milk"));
    EXPECT_EQ(amount(), QString::fromUtf8(c.to.money));
    EXPECT_EQ(cash.net(), QString::fromUtf8(c.to.money));
    EXPECT_EQ(scripted.calls_of(fn::list_cash_movements), reads) << "worded again, not read again";
  }
}

}  // namespace cash_movements_model_test
}  // namespace velto::ui::till
