// The charge sheet driven by object name on the scripted core: cash by a quick tender, then Charge;
// typing the due lights Exact and charges nothing, Exact charges; a split; an online order offers
// no tender and no split. After a sale the sheet closes itself (the done card is the runner's).
#include "checkout/charge_sheet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "checkout/charge_desk.h"
#include "checkout/charge_flow.h"
#include "checkout/checkout_notifier.h"
#include "checkout/checkout_test_support.h"
#include "design_system/texts.h"
#include "screen_references.h"
#include "ui_test_support.h"
#include "visual_text.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::charge_sheet_test {
namespace {

namespace cb = core_bridge;
using namespace testing;

namespace f = ::velto::ui::core_bridge::fn;

// Hosts the view under test in a real, visible window, because the tests click at scene
// coordinates and check isVisible(), which is true only for items whose parents show as well. The
// sheet is a required property, so creation fails unless it is passed among the initial
// properties. Tests that need another shape resize the window after it is built.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property ChargeSheet sheet
    width: 700
    height: 900
    visible: true
    VeltoShell {
        anchors.fill: parent
        ChargeSheetView { anchors.fill: parent; sheet: window.sheet }
    }
}
)";

// A payment method as the core lists it. The cash flag and the icon word are set apart because
// they are read apart: the flag makes a method cash whatever its icon says.
cb::PaymentMethodView method(const QString& id, const QString& label, bool cash, const QString& icon = {}) {
  cb::PaymentMethodView m;
  m.id = id;
  m.label = label;
  m.is_cash = cash;
  m.icon = icon;
  return m;
}

// A tender answer with the change and the shortfall worked out the way the sheet expects them.
// With 3750 due, 5000 tendered gives 1250 change and no shortfall, while 3000 gives 750 short and
// no change. The answer is canned, so a test scripts a new one before each entry that should alter
// the figures.
cb::TenderSummaryView tender(qint64 due, qint64 tendered, qint64 split_remaining = 0) {
  cb::TenderSummaryView t;
  t.due_minor = due;
  t.cash_due_minor = due;
  t.change_minor = tendered > due ? tendered - due : 0;
  // Nothing tendered yet counts as no shortfall, not as the whole amount being short.
  t.short_minor = tendered > 0 && tendered < due ? due - tendered : 0;
  t.split_remaining_minor = split_remaining;
  t.due_label_key = QStringLiteral("order.total");
  t.change_is_final = true;
  return t;
}

// The sale the scripted checkout returns. Its total matches the 3750 of the scripted cart; the
// payment label and the cash flag follow the argument.
cb::ReceiptView receipt(bool cash) {
  cb::ReceiptView r;
  r.local_order_id = QStringLiteral("ord-7");
  r.order_number = 12;
  r.payment_label = cash ? QStringLiteral("Cash") : QStringLiteral("Card");
  r.total_minor = 3750;
  r.is_cash = cash;
  r.created_at = QStringLiteral("2026-03-01T09:30:00Z");
  return r;
}

// Builds the notifier, the sheet and its window over scripted core answers, and finds items by
// object name. SetUp scripts a plain cart of 37.50 with three methods; a test overrides single
// answers and then calls open(), since the first reads start there.
class ChargeSheetTest : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    // The view and tr() below must draw on the same texts, or the comparisons between them would
    // mean nothing. TearDown clears the provider again.
    ASSERT_TRUE(screen_references::use_catalog_texts());
    cb::CartTotals totals;
    totals.item_count = 2;
    // Both amounts are 3750 minor units, which is what a cashier types as 37.50.
    totals.subtotal_minor = totals.total_minor = 3750;
    scripted.answer(f::available_payment_methods,
                    QList<cb::PaymentMethodView>{method("cash", "Cash", true), method("card", "Card", false, "card"),
                                                 method("visa", "Visa", false, "visa")});
    scripted.answer(f::org_logo_local_path, std::optional<QString>());
    scripted.answer(f::cart_totals, totals);
    scripted.answer(f::cart_reward_lines, QList<cb::RewardLineInput>{});
    scripted.answer(f::tender_summary, tender(3750, 0));
    // An empty optional offers no leg to fill in, so the split test has to type both of its legs.
    scripted.answer(f::split_auto_fill, std::optional<cb::CheckoutSplit>());
    // Each tile carries an amount in minor units and its label: 5000 is the tile shown as 50.
    scripted.answer(f::cash_quick_tenders, QList<cb::CashQuickTenderView>{{5000, QStringLiteral("50")},
                                                                         {10000, QStringLiteral("100")}});
    scripted.answer(f::checkout, receipt(true));
    scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));
  }
  void TearDown() override {
    // Taken down from the outside in: the view reads the sheet, and the sheet was built on a plain
    // pointer to the notifier, so each goes before the thing it reads.
    window.reset();
    sheet.reset();
    model.reset();
    // Texts is a shared instance that outlives the fixture, so the provider would otherwise carry
    // over into the next test.
    Texts::instance()->set_provider({});
    CheckoutTest::TearDown();
  }
  // Starts a charge for the target and shows it, returning once the first totals were read or have
  // failed. Answers that the opening reads depend on must be scripted before this call. The ASSERT
  // macros return from the enclosing function, so a failure here is recorded and ends this helper,
  // not the test that called it.
  void open(const ChargeTarget& target) {
    CheckoutNotifier::Deps deps;
    deps.core = core;
    deps.shared = &shared;
    deps.timers = &timers;
    deps.printer = printer;
    // A fixed clock, the same moment as the scripted receipt's creation time, keeps the run
    // independent of the machine's date.
    deps.now_utc = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
    model = std::make_unique<CheckoutNotifier>(std::move(deps));
    model->start(target, false, QStringLiteral("till-1"));
    sheet = std::make_unique<ChargeSheet>(model.get());
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/charge_sheet_test.qml")));
    // The cast gives null both when the QML fails to build and when its root is not a window; the
    // assertion below prints the component's errors for the first case.
    window.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{QStringLiteral("sheet"), QVariant::fromValue(sheet.get())}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    // The start-up loads hop through the core's threads: on a loaded machine a fixed number of
    // event rounds can end before they answered, so wait until they did (read or failed).
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->loaded() || model->totals_failed(); }, 10000));
    settle();
  }
  // The events, then the window's pending layout: the layouts lay out when the window polishes,
  // which a busy machine may not have done within the event rounds, and the foot's reveal reads
  // the laid-out height.
  void settle() {
    CheckoutTest::settle();
    // Tests that drive a sheet or a desk without a view settle too, and then there is no window to
    // polish.
    if (window) {
      ASSERT_TRUE(QQuickTest::qWaitForPolish(window.get()));
    }
  }
  // Searches depth first through the visual children, not the QObject children, and returns the
  // first item of that name or null. Hidden items are found as well, so finding one says nothing
  // about whether it shows.
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
  }
  // Like find(), but a missing item is recorded as a failure. The test goes on afterwards with a
  // null pointer, so use find() where absence is a valid result, and assert before reading much
  // from the item.
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = find(window->contentItem(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  // Clicks the centre of an item the way a finger would, through the window, so whatever lies on
  // top at that point gets the click. The item must be visible but need not be enabled: a test may
  // tap a disabled control to show that nothing happens.
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    if (!target) return;
    ASSERT_TRUE(target->isVisible()) << name.toStdString();
    // The item's own centre is turned into scene coordinates, which are the window's coordinates
    // that mouseClick takes.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
  }
  // Taps the field first so that it has the focus, then sends one key click per character. Text
  // already in the field is not cleared, and the characters must exist in Latin-1.
  void type(const QString& field, const QString& text) {
    tap(field);
    for (const QChar c : text) QTest::keyClick(window.get(), c.toLatin1());
    settle();
  }
  static QString tr(const char* key) { return Texts::instance()->tr(QString::fromLatin1(key)); }
  // Reads the item's text property. A missing item gives an empty string too, but item() has then
  // already recorded a failure.
  QString text_of(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
  }

  // Members are destroyed in reverse order, so the window, the sheet and the notifier go before
  // the engine and the shared state. Keep that order when adding one.
  frame::SharedState shared;
  QQmlEngine engine;
  std::unique_ptr<CheckoutNotifier> model;
  std::unique_ptr<ChargeSheet> sheet;
  std::unique_ptr<QQuickWindow> window;
};

TEST_F(ChargeSheetTest, AQuickTenderSaysWhatWasHandedOverAndChargeMakesTheSale) {
  open(CartTarget{});
  tap(QStringLiteral("charge-method-cash"));
  // Scripted before the tap, because the tap is what makes the sheet ask for a new summary.
  scripted.answer(f::tender_summary, tender(3750, 5000));
  tap(QStringLiteral("charge-quick-50"));
  EXPECT_EQ(scripted.calls(f::checkout), 0) << "a quick tile charges nothing";
  EXPECT_EQ(sheet->tendered_minor(), 5000);
  EXPECT_FALSE(sheet->done());
  tap(QStringLiteral("charge-charge"));
  EXPECT_EQ(scripted.calls(f::checkout), 1);
  // The sale must carry the 5000 handed over, not the 3750 due, since the change depends on it.
  EXPECT_EQ(scripted.last(f::checkout).arg(QStringLiteral("input")).toMap().value(QStringLiteral("amount_tendered_minor")).toLongLong(),
            5000);
  EXPECT_TRUE(sheet->done());
  // The view has its own mark for a finished sale; this checks that it follows the sheet's done().
  EXPECT_TRUE(item(QStringLiteral("charge-sheet"))->property("resolved").toBool());
}

TEST_F(ChargeSheetTest, TypingTheDueLightsExactWithoutChargingAndExactCharges) {
  open(CartTarget{});
  tap(QStringLiteral("charge-method-cash"));
  // Picking cash with nothing typed must not light Exact: the amount tendered is 0, not 3750.
  EXPECT_FALSE(sheet->exact_selected());
  scripted.answer(f::tender_summary, tender(3750, 3750));
  // The typed 37.50 becomes 3750 minor units, equal to the due, and so lights Exact without a tap
  // on it.
  type(QStringLiteral("charge-tendered"), QStringLiteral("37.50"));
  EXPECT_EQ(sheet->tendered_minor(), 3750);
  EXPECT_TRUE(sheet->exact_selected());
  EXPECT_EQ(scripted.calls(f::checkout), 0);
  EXPECT_FALSE(sheet->done());
  // The same control that was merely lit by typing makes the sale when it is tapped.
  tap(QStringLiteral("charge-exact"));
  EXPECT_EQ(scripted.calls(f::checkout), 1);
  EXPECT_TRUE(sheet->done());
}

TEST_F(ChargeSheetTest, ASplitChargesItsLegs) {
  open(CartTarget{});
  tap(QStringLiteral("charge-split"));
  ASSERT_TRUE(sheet->split_mode());
  // The tiles for a single method give way while the sale is split.
  EXPECT_FALSE(item(QStringLiteral("charge-methods"))->isVisible());
  // The card leg of 20.00 leaves 3750 - 2000 = 1750 to cover, so the sale is refused and the
  // button gives the split as the reason.
  scripted.answer(f::tender_summary, tender(3750, 0, 1750));
  type(QStringLiteral("charge-split-card"), QStringLiteral("20"));
  EXPECT_FALSE(sheet->can_charge());
  EXPECT_EQ(item(QStringLiteral("charge-charge"))->property("notice").toString(), tr("charge.reason_split"));
  // A cash leg of 17.50 brings the rest to 0, and with nothing left to cover Charge opens up.
  scripted.answer(f::tender_summary, tender(3750, 0, 0));
  type(QStringLiteral("charge-split-cash"), QStringLiteral("17.50"));
  ASSERT_TRUE(sheet->can_charge());
  tap(QStringLiteral("charge-charge"));
  ASSERT_EQ(scripted.calls(f::checkout), 1);
  const QVariantList splits =
      scripted.last(f::checkout).arg(QStringLiteral("input")).toMap().value(QStringLiteral("splits")).toList();
  // Two legs for three methods: Visa got no amount and is not sent. Each leg is a pair of method
  // id and minor units, with the card first although cash leads the list of methods, and 2000 +
  // 1750 makes up the 3750 due.
  ASSERT_EQ(splits.size(), 2);
  EXPECT_EQ(splits[0].toList().value(0), QStringLiteral("card"));
  EXPECT_EQ(splits[0].toList().value(1).toLongLong(), 2000);
  EXPECT_EQ(splits[1].toList().value(0), QStringLiteral("cash"));
  EXPECT_EQ(splits[1].toList().value(1).toLongLong(), 1750);
}

// The cart's discount picked from the charge sheet, twice: each discount sheet reads its own
// discount for as long as it shows, sliding away after its answer too, and the total takes the
// preset; no view is left reading a discount that is gone.
TEST_F(ChargeSheetTest, ADiscountSheetReadsItsDiscountUntilItHasGone) {
  scripted.answer(f::list_discounts, QList<cb::DiscountView>{discount_of(QStringLiteral("staff10"), QStringLiteral("percentage"), 0.1)});
  // Allowed outright, with no manager to ask, so that a tap on the preset goes straight to
  // applying the discount.
  scripted.answer(f::can, true);
  scripted.answer(f::can_ask_manager, false);
  scripted.answer(f::cart_discount, cb::CartDiscountView{});
  scripted.answer(f::decide_discount, cb::ActDecisionView{QStringLiteral("allow"), {}});
  scripted.reply_to(f::apply_discount, ::velto::ui::testing::ok());
  // Made before the window so that the slides move by advance() and the test can stop halfway
  // through one.
  ManualAnimationClock clock;
  open(CartTarget{});
  QmlWarnings warnings;
  // The second round shows that a new discount sheet opens properly after the first one and its
  // discount are gone.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    tap(QStringLiteral("charge-discount"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(window->contentItem(), QStringLiteral("discount-preset-staff10")); }, 5000));
    clock.advance(1000);  // slid in
    settle();
    QQuickItem* view = item(QStringLiteral("discount-sheet"));
    ASSERT_TRUE(view);
    // A guarded pointer turns null when the object is destroyed, which is how the test tells
    // whether the discount outlives its answer.
    QPointer<QObject> own = view->property("sheet").value<QObject*>();
    ASSERT_TRUE(own);
    tap(QStringLiteral("discount-preset-staff10"));
    // The call count runs on across the rounds: 1 after the first, 2 after the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripted.calls(f::apply_discount) == round + 1; }, 5000));
    settle();
    // Sliding away: still its own discount.
    clock.advance(48);
    // Carries out pending deleteLater() calls now. Had the discount been released as soon as it
    // was answered, it would be destroyed here and the checks below would find it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    ASSERT_TRUE(find(window->contentItem(), QStringLiteral("discount-sheet"))) << "still leaving";
    EXPECT_EQ(view->property("sheet").value<QObject*>(), own.data());
    EXPECT_TRUE(own) << "its discount kept while it leaves";
    // More than enough time to finish the slide, after which the view must leave the item tree.
    clock.advance(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_FALSE(find(window->contentItem(), QStringLiteral("discount-sheet"))) << "the sheet went";
  }
  // Reading a property of a destroyed discount would show up as a QML warning, so an empty list
  // proves that no binding did so.
  EXPECT_EQ(QmlWarnings::kept().join(u'\n').toStdString(), "");
}

TEST_F(ChargeSheetTest, MethodTilesShowTheirKindWordOnlyWhenTheNameIsNotIt) {
  open(CartTarget{});
  // The method named Visa is of the card kind, so the word adds something; for Card and Cash it
  // would repeat the name.
  const struct {
    const char* id;
    bool shown;
  } cases[] = {{"visa", true}, {"card", false}, {"cash", false}};
  for (const auto& c : cases) {
    QQuickItem* kind = item(QStringLiteral("charge-method-kind-") + QLatin1StringView(c.id));
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->isVisible(), c.shown) << c.id;
  }
  // The word under Visa is the kind's text, not the method's own label.
  EXPECT_EQ(text_of(QStringLiteral("charge-method-kind-visa")), tr("charge.kind_card"));
}

TEST_F(ChargeSheetTest, AnOnlineOrderOffersNoTenderAndNoSplit) {
  cb::DeliveryOrderView order;
  order.id = QStringLiteral("d-1");
  order.subtotal_minor = order.total_minor = 3750;
  cb::DeliveryFinalizeView finalized;
  finalized.order_id = QStringLiteral("o-9");
  // An online order is settled through this call and not through checkout, so it needs its own
  // answer.
  scripted.answer(f::delivery_finalize, finalized);
  open(OnlineTarget{order});
  EXPECT_EQ(sheet->target_kind(), QStringLiteral("online"));
  // These items exist in the view for every target and are hidden here, so the check is on
  // visibility, not on absence.
  for (const char* name : {"charge-tendered", "charge-exact", "charge-split", "charge-tip"})
    EXPECT_FALSE(item(QString::fromLatin1(name))->isVisible()) << name;
  tap(QStringLiteral("charge-method-card"));
  ASSERT_TRUE(sheet->can_charge());
  tap(QStringLiteral("charge-charge"));
  // Finalizing takes the order's id and then the method's id. No amount is passed.
  EXPECT_EQ(scripted.last(f::delivery_finalize).args, (QVariantList{"d-1", "card"}));
  EXPECT_EQ(scripted.calls(f::checkout), 0);
}

TEST_F(ChargeSheetTest, UnreadTotalsShowTheErrorAndATryAgainThatReadsThem) {
  // The failure must be scripted before open(), whose wait also ends when the totals have failed.
  scripted.fail(f::cart_totals, cb::VeltoError::offline(QStringLiteral("no route")));
  open(CartTarget{});
  EXPECT_TRUE(item(QStringLiteral("charge-retry"))->isVisible());
  EXPECT_FALSE(text_of(QStringLiteral("charge-error")).isEmpty());
  // The core's own message stays out of what the cashier reads.
  EXPECT_FALSE(text_of(QStringLiteral("charge-error")).contains(QStringLiteral("no route")));
  EXPECT_FALSE(item(QStringLiteral("charge-charge"))->isEnabled());
  // Exact has no due to match while the totals are unread, so tapping it with cash picked must not
  // sell anything.
  tap(QStringLiteral("charge-method-cash"));
  tap(QStringLiteral("charge-exact"));
  EXPECT_EQ(scripted.calls(f::checkout), 0);

  cb::CartTotals totals;
  totals.item_count = 2;
  totals.subtotal_minor = totals.total_minor = 3750;
  // The new answer replaces the failure, and the tap on retry is what reads it.
  scripted.answer(f::cart_totals, totals);
  tap(QStringLiteral("charge-retry"));
  EXPECT_FALSE(item(QStringLiteral("charge-retry"))->isVisible());
  EXPECT_EQ(sheet->total_minor(), 3750);
  // Cash is not picked again: the method chosen before the retry still holds, so Exact alone
  // completes the sale.
  tap(QStringLiteral("charge-exact"));
  EXPECT_EQ(scripted.calls(f::checkout), 1);
}

// A bill without a breakdown: its amounts exclude what the server adds, so the caption reads
// "Subtotal" and, with prices before tax, the hero says the server adds the rest; its header is
// the table's label with the bill's number under it.
TEST_F(ChargeSheetTest, ABillWithoutBreakdownShowsItsSubtotalAndTheHint) {
  // The teller's session with prices before tax. It is scripted before open() because the hint
  // depends on it.
  cb::SessionSnapshot session = teller();
  session.tax_inclusive = false;
  scripted.answer(fn::current_session, std::optional<cb::SessionSnapshot>(session));
  scripted.answer(core_bridge::fn::ticket_reward_lines, QList<cb::RewardLineInput>{});
  scripted.answer(core_bridge::fn::can_waive_service_charge, false);
  // The bill's 100.00 marked as a mere subtotal, with its label key changed to match. The ticket
  // below has no breakdown set, which is the case under test.
  cb::TenderSummaryView subtotal = tender(10000, 0);
  subtotal.is_subtotal = true;
  subtotal.due_label_key = QStringLiteral("order.subtotal");
  scripted.answer(f::tender_summary, subtotal);
  cb::TicketView ticket;
  ticket.id = QStringLiteral("tk-1");
  ticket.table_id = QStringLiteral("t4");
  ticket.ticket_ref = QStringLiteral("B-12");
  ticket.subtotal = 10000;
  open(BillTarget{ticket, QStringLiteral("T4")});
  // The caption is shown in capitals, so the catalogue text is raised before comparing.
  EXPECT_EQ(text_of(QStringLiteral("charge-caption")), tr("order.subtotal").toUpper());
  EXPECT_EQ(text_of(QStringLiteral("charge-hero-detail")), tr("charge.subtotal_hint"));
  EXPECT_TRUE(text_of(QStringLiteral("charge-header")).contains(QStringLiteral("T4")));
  EXPECT_EQ(text_of(QStringLiteral("charge-header-subtitle")), tr("charge.bill") + QStringLiteral(" B-12"));
}

TEST_F(ChargeSheetTest, TouchTargetsKeepTheirSizes) {
  open(CartTarget{});
  // Cash and the tip are both opened first, so that the quick tiles and the tip control are
  // measured as the cashier sees them.
  tap(QStringLiteral("charge-method-cash"));
  tap(QStringLiteral("charge-tip"));
  const struct {
    const char* name;
    double height, min_width, max_width;
  } cases[] = {{"charge-method-cash", 56, 132, 208}, {"charge-method-visa", 56, 132, 208}, {"charge-exact", 64, 0, 1e9},
               {"charge-quick-50", 64, 0, 1e9},   {"charge-tip", 40, 0, 1e9},          {"charge-charge", 64, 0, 1e9}};
  for (const auto& c : cases) {
    QQuickItem* target = item(QString::fromLatin1(c.name));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->height(), c.height) << c.name;
    EXPECT_GE(target->width(), c.min_width) << c.name;
    EXPECT_LE(target->width(), c.max_width) << c.name;
  }
}

TEST_F(ChargeSheetTest, OpeningTheTipBringsTheFootIntoView) {
  ManualAnimationClock clock;
  open(CartTarget{});
  // Low enough that the content no longer fits, so there is something to scroll.
  window->resize(700, 420);
  settle();
  QQuickItem* scroll = item(QStringLiteral("charge-scroll"));
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->property("contentY").toDouble(), 0);
  // Called on the sheet itself, so the test does not depend on the tip control being within reach
  // of a click in the low window.
  QMetaObject::invokeMethod(sheet.get(), "toggleTip");
  settle();
  clock.advance(300);
  settle();
  // The furthest the content can scroll: its height less the height of the visible part.
  const double end = scroll->property("contentHeight").toDouble() - scroll->height();
  // If everything fitted, contentY and the end could both be 0 and the last check would pass
  // without any scrolling.
  ASSERT_GT(end, 0);
  EXPECT_EQ(scroll->property("contentY").toDouble(), end);
}

// The change beside the sections: a tablet's readout card shows it whether or not it is final; a
// phone shows it inline beside the tendered field, only when it is.
TEST_F(ChargeSheetTest, TheChangeStandsInTheReadoutOnATabletAndInlineOnAPhone) {
  // Each row gives the window, whether the change is final, and which of the two places shows it.
  // Finality matters on the narrow window alone, and the last row shows the change nowhere.
  const struct {
    QSize window;
    bool final_change, readout, inline_change;
  } cases[] = {{{1000, 800}, true, true, false},
               {{1000, 800}, false, true, false},
               {{390, 844}, true, false, true},
               {{390, 844}, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.width()) + (c.final_change ? " final" : " not final"));
    cb::TenderSummaryView t = tender(3750, 5000);
    t.change_is_final = c.final_change;
    scripted.answer(f::tender_summary, t);
    open(CartTarget{});
    window->resize(c.window);
    settle();
    tap(QStringLiteral("charge-method-cash"));
    // Set on the notifier directly, so that one step serves both layouts without typing into a
    // field.
    model->set_tendered(5000);
    settle();
    EXPECT_EQ(item(QStringLiteral("charge-readout"))->isVisible(), c.readout);
    EXPECT_EQ(item(QStringLiteral("charge-change"))->isVisible(), c.inline_change);
    if (c.readout) {
      EXPECT_EQ(text_of(QStringLiteral("charge-readout-caption")), tr("order.change").toUpper());
      // 5000 tendered less 3750 due leaves 1250, which the phone's inline text writes as 12.50.
      EXPECT_EQ(item(QStringLiteral("charge-readout-change"))->property("shownMinor").toLongLong(), 1250);
    }
    if (c.inline_change) {
      EXPECT_EQ(text_of(QStringLiteral("charge-change-amount")), QStringLiteral("12.50"));
    }
    // The next round's open() replaces the notifier and the sheet, so the view that reads them
    // goes first.
    window.reset();
  }
}

// A bill's service row: none while the bill has no service charge; once waived it stays, titled
// with the waiver, so the waiver can be undone.
TEST_F(ChargeSheetTest, TheServiceRowOfABillAndTheTipsMethods) {
  scripted.answer(core_bridge::fn::ticket_reward_lines, QList<cb::RewardLineInput>{});
  scripted.answer(core_bridge::fn::can_waive_service_charge, true);
  cb::TicketView ticket;
  ticket.id = QStringLiteral("tk-1");
  ticket.table_id = QStringLiteral("t4");
  ticket.ticket_ref = QStringLiteral("B-12");
  ticket.subtotal = 10000;
  // A breakdown whose total equals its subtotal and which names no service charge, so the row has
  // nothing to show at first.
  cb::TicketBillView breakdown;
  breakdown.subtotal = breakdown.total = 10000;
  ticket.bill = breakdown;
  open(BillTarget{ticket, QStringLiteral("T4")});
  EXPECT_FALSE(item(QStringLiteral("charge-service"))->isVisible()) << "no service charge on the bill";
  // The waiver alone is enough to bring the row up, even on a bill without a charge.
  model->set_waive_service(true);
  settle();
  QQuickItem* service = item(QStringLiteral("charge-service"));
  ASSERT_TRUE(service->isVisible());
  // Its words whole: where the waiver's title and "Keep service charge" do not both fit on one
  // line, the value stands under the title.
  EXPECT_GE(service->height(), 52);
  EXPECT_FALSE(item(QStringLiteral("charge-service-value"))->property("truncated").toBool());
  EXPECT_EQ(service->property("title").toString(), tr("checkout.service_removed_hint"));
  // A tap on the waived row takes the waiver back.
  tap(QStringLiteral("charge-service"));
  EXPECT_FALSE(model->waive_service());

  // The tip's methods: the sale's method until one is picked for the tip.
  tap(QStringLiteral("charge-method-card"));
  tap(QStringLiteral("charge-tip"));
  ASSERT_TRUE(item(QStringLiteral("charge-tip-methods"))->isVisible());
  // Nobody has picked a method for the tip yet, so it follows the card chosen for the sale.
  EXPECT_TRUE(item(QStringLiteral("charge-tip-method-card"))->property("selected").toBool());
  // From here the tip has its own method, and the mark moves from card to cash.
  tap(QStringLiteral("charge-tip-method-cash"));
  EXPECT_TRUE(item(QStringLiteral("charge-tip-method-cash"))->property("selected").toBool());
  EXPECT_FALSE(item(QStringLiteral("charge-tip-method-card"))->property("selected").toBool());
  tap(QStringLiteral("charge-tip-remove"));
  EXPECT_FALSE(sheet->tip_open());
}

TEST(ChargeSheetTexts, TheKindWordAndGlyphOfEachIconWord) {
  const struct {
    const char* icon;
    bool cash;
    const char* kind;
    const char* glyph;
  } cases[] = {{"cash", true, "cash", "banknote"},       {"visa", true, "cash", "card"},
               {"VISA", false, "card", "card"},          {"debit", false, "card", "card"},
               {"e_wallet", false, "wallet", "wallet"},  {"qr", false, "wallet", "scan"},
               {"instapay", false, "wallet", "phone"},   {"money", false, "custom", "banknote"},
               {"delivery", false, "custom", "bike"},    {"gift_card", false, "custom", "star"},
               {"link", false, "custom", "globe"},       {"bitcoin", false, "custom", "tag"},
               {"", false, "custom", "tag"}};
  for (const auto& c : cases) {
    cb::PaymentMethodView m;
    m.icon = QString::fromLatin1(c.icon);
    m.is_cash = c.cash;
    EXPECT_EQ(method_kind(m), QLatin1StringView(c.kind)) << c.icon;
    EXPECT_EQ(payment_glyph(m.icon), QLatin1StringView(c.glyph)) << c.icon;
  }
  // The kind word under the name only when it is not the name: "Cash " over a cash method is none.
  EXPECT_FALSE(shows_kind_word(QStringLiteral("Cash"), QStringLiteral("Cash ")));
  // The comparison ignores case as well as surrounding blanks.
  EXPECT_FALSE(shows_kind_word(QStringLiteral("Card"), QStringLiteral("card")));
  EXPECT_TRUE(shows_kind_word(QStringLiteral("Card"), QStringLiteral("Visa")));
}

TEST(ChargeSheetTexts, TheHeaderOfEachTarget) {
  // Puts each key in angle brackets, so an expected header shows which parts went through
  // translation and which are plain data.
  const Translate tr = [](const QString& key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
  // With a table, the table's label leads and this number stands under it; without one, the number
  // leads and the customer's name takes the second place.
  cb::TicketView numbered;
  numbered.ticket_ref = QStringLiteral("12");
  numbered.customer_name = QStringLiteral("Mona");
  cb::DeliveryOrderView coded, bare, short_id;
  coded.delivery_ref = QStringLiteral("TB-7");
  coded.customer_name = QStringLiteral("Ali");
  coded.customer_phone = QStringLiteral("0100");
  coded.channel = QStringLiteral("in_mall");
  // An online order without a code is headed by a # and the first six characters of its id, so
  // a1b2c3d4e5 becomes #a1b2c3. The shorter abc is used whole.
  bare.id = QStringLiteral("a1b2c3d4e5");
  short_id.id = QStringLiteral("abc");
  const struct {
    const char* what;
    ChargeTarget target;
    bool dine_in;
    ChargeHeader header;
  } cases[] = {
      {"walk-in cart", CartTarget{}, false, {"", "<charge.takeaway>", ""}},
      {"eaten in", CartTarget{}, true, {"", "<charge.dine_in>", ""}},
      {"bill at a table", BillTarget{numbered, QStringLiteral("T4")}, false, {"T4", "", "<charge.bill> 12"}},
      {"bill without a table", BillTarget{numbered, std::nullopt}, false, {"12", "", "Mona"}},
      {"online with its code", OnlineTarget{coded}, false, {"TB-7", "", "Ali · 0100 · <delivery.in_mall>"}},
      {"online without one", OnlineTarget{bare}, false, {"#a1b2c3", "", ""}},
      {"a short id", OnlineTarget{short_id}, false, {"#abc", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(charge_header(c.target, c.dine_in, tr), c.header) << c.what;
}

// The hero's detail on an Arabic screen: a discount's minus stands before its digits.
TEST(ChargeSheetTexts, BidiOrderOfTheHerosDetail) {
  // Two real Arabic words are needed here, since plain keys would not make the line run from right
  // to left.
  const Translate tr = [](const QString& key) {
    return key == QLatin1String("order.discount") ? QStringLiteral("خصم") : QStringLiteral("المجموع");
  };
  CheckoutSummary s;
  s.subtotal_minor = 10000;
  s.discount_minor = 500;
  // The expected text is in the order the eye meets it from left to right. The subtotal comes
  // first in the line and therefore stands at the far right, with the discount to its left.
  EXPECT_EQ(visual_text(hero_detail({s, false, 0.0, 0.0, true}, tr)), QStringLiteral("−5.00 خصم · 100.00 المجموع"));
  // The sign outside the figure's isolate, as it was, stood after the digits.
  EXPECT_EQ(visual_text(QStringLiteral("خصم \u2212\u20665.00\u2069")), QStringLiteral("5.00− خصم"));
}

TEST(ChargeSheetTexts, TheHerosDetailLine) {
  // Returns the key itself, so the expected lines name the texts they are built from.
  const Translate tr = [](const QString& key) { return key; };
  // Wraps an amount in a left-to-right isolate, as the line does, with the sign inside it. The
  // minus is U+2212, beyond Latin-1, hence fromUtf8.
  const auto l = [](const char* amount) { return QStringLiteral("\u2066") + QString::fromUtf8(amount) + QStringLiteral("\u2069"); };
  CheckoutSummary plain;
  plain.subtotal_minor = 10000;
  CheckoutSummary full = plain;
  full.discount_minor = 1000;
  full.service_minor = 1200;
  full.delivery_minor = 500;
  full.tax_minor = 1400;
  // The value of the staff drinks leads the line as a deduction, 3000 becoming 30.00 with a minus;
  // the number of units is not printed. Extras of 750 add a part of their own, 7.50.
  cb::CartStaffSummary drinks;
  drinks.units = 2;
  drinks.comp_minor = 3000;
  cb::CartStaffSummary drinks_extras = drinks;
  drinks_extras.extras_minor = 750;
  // Where the amount is just a subtotal, the hint appears if tax comes on top or a service rate is
  // set, and the line is empty if neither holds. Otherwise each part that has an amount is listed:
  // included tax gives its rate, 0.14 as 14%, while tax on top is written with a plus.
  const struct {
    const char* what;
    HeroFacts facts;
    QString line;
  } cases[] = {
      {"subtotal only, tax inclusive", {plain, true, 0.0, 0.0, true}, ""},
      {"staff drinks", {plain, false, 0.0, 0.0, true, drinks},
       "staff_pool.badge " + l("\u221230.00") + " · order.subtotal " + l("100.00")},
      {"staff drinks with extras, subtotal only", {plain, true, 0.0, 0.0, false, drinks_extras},
       "staff_pool.badge " + l("\u221230.00") + " · staff_pool.line_extras " + l("7.50") + " · charge.subtotal_hint"},
      {"subtotal only, tax on top", {plain, true, 0.0, 0.0, false}, "charge.subtotal_hint"},
      {"subtotal only, a service charge", {plain, true, 0.12, 0.0, true}, "charge.subtotal_hint"},
      {"the subtotal alone", {plain, false, 0.0, 0.0, true}, "order.subtotal " + l("100.00")},
      {"every part, tax included at 14 %", {full, false, 0.12, 0.14, true},
       "order.subtotal " + l("100.00") + " · order.discount " + l("\u221210.00") + " · order.service_charge " +
           l("12.00") + " · receipt.delivery_fee " + l("5.00") + " · charge.vat_included 14% " + l("14.00")},
      {"tax on top, no rate", {full, false, 0.0, 0.0, false},
       "order.subtotal " + l("100.00") + " · order.discount " + l("\u221210.00") + " · order.service_charge " +
           l("12.00") + " · receipt.delivery_fee " + l("5.00") + " · order.tax " + l("+14.00")},
  };
  for (const auto& c : cases) EXPECT_EQ(hero_detail(c.facts, tr), c.line) << c.what;
}

// The desk the shell opens: a cart map names its table (none for the walk-in cart), the outcome
// comes after the sheet closed and the charge settled, none when the sheet closed unused.
TEST_F(ChargeSheetTest, TheDeskOpensTheCartAndAnswersItsOutcomeOnceClosed) {
  CheckoutNotifier::Deps deps;
  deps.core = core;
  deps.shared = &shared;
  deps.timers = &timers;
  deps.printer = printer;
  // The desk builds its own notifier from these dependencies, so the fixture's model, sheet and
  // window stay unused in this test.
  ChargeDesk desk(std::move(deps), ChargeFlow::Reads{[] { return std::optional<QString>("till-1"); }, {}});
  QSignalSpy ended(&desk, &ChargeDesk::ended);
  const struct {
    QVariant table;
    bool charge;
  } cases[] = {{QVariant(), true}, {QStringLiteral("t4"), false}};
  for (const auto& c : cases) {
    // Emptied for each case, so the count of one below belongs to this close alone.
    ended.clear();
    ChargeSheet* opened = desk.open({{"kind", "cart"}, {"tableId", c.table}});
    ASSERT_TRUE(opened);
    settle();
    // The first argument of the totals call is the table, null for the walk-in cart, which shows
    // that the map's tableId reached the core.
    const QVariantList loaded = scripted.last(f::cart_totals).args;
    EXPECT_EQ(loaded.value(0).isNull(), c.table.isNull());
    if (c.charge) {
      // No view is open, so the sheet is driven by the calls its controls would make.
      opened->selectMethod(QStringLiteral("cash"));
      opened->exact();
    }
    desk.close();
    settle();
    ASSERT_EQ(ended.size(), 1);
    // An invalid variant means the sheet closed without a sale; a sale gives a map, here one that
    // was not queued.
    const QVariant outcome = ended.first().first();
    EXPECT_EQ(outcome.isValid(), c.charge);
    if (c.charge) {
      EXPECT_FALSE(outcome.toMap().value(QStringLiteral("queued")).toBool());
    }
  }
  // A bill named without its ticket gives the desk nothing to charge, so no sheet opens.
  EXPECT_EQ(desk.open({{"kind", "bill"}}), nullptr);
  // The first flag is what differs between these two calls: true gives a dialog, false a sheet.
  EXPECT_EQ(desk.presentation(true, false), QStringLiteral("dialog"));
  EXPECT_EQ(desk.presentation(false, false), QStringLiteral("sheet"));
}

// The desk torn down while its sheet's view still stands (as when the signed-in scope ends under
// an open charge): the view reads nothing from then on and warns of nothing, and the sheet goes
// once the view has. A sheet with a failure shows it until then.
TEST_F(ChargeSheetTest, ADeskTornDownUnderAnOpenSheetLeavesItsViewQuiet) {
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // The failing round comes first, and the end of the loop puts a good answer back, so the second
  // round loads.
  for (const bool failed : {true, false}) {
    SCOPED_TRACE(failed ? "with a failure" : "loaded");
    if (failed) scripted.fail(f::cart_totals, cb::VeltoError::offline(QStringLiteral("no route")));
    CheckoutNotifier::Deps deps;
    deps.core = core;
    deps.shared = &shared;
    deps.timers = &timers;
    deps.printer = printer;
    auto desk = std::make_unique<ChargeDesk>(std::move(deps),
                                             ChargeFlow::Reads{[] { return std::optional<QString>("till-1"); }, {}});
    // Guarded, because the sheet is destroyed by others and the test has to see when.
    QPointer<ChargeSheet> opened = desk->open({{"kind", "cart"}, {"tableId", QVariant()}});
    ASSERT_TRUE(opened);
    QQmlComponent component(&engine);
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/charge_sheet_test.qml")));
    window.reset(qobject_cast<QQuickWindow*>(
        component.createWithInitialProperties({{QStringLiteral("sheet"), QVariant::fromValue(opened.data())}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->loaded() || opened->totals_failed(); }, 10000));
    settle();
    EXPECT_EQ(item(QStringLiteral("charge-error"))->isVisible(), failed);
    EXPECT_EQ(text_of(QStringLiteral("charge-error")).isEmpty(), !failed);
    EXPECT_EQ(item(QStringLiteral("charge-retry"))->isVisible(), failed);
    tap(QStringLiteral("charge-method-cash"));
    {
      // Collected in a scope of its own, so that what is checked are the warnings raised while the
      // desk goes away.
      QmlWarnings warnings;
      desk.reset();
      settle();
      EXPECT_EQ(QmlWarnings::kept().join(u'\n').toStdString(), "");
    }
    ASSERT_TRUE(opened) << "kept while its view reads it";
    // With the desk gone the view falls back to a quiet state, even in the round where the error
    // was showing a moment ago.
    EXPECT_FALSE(item(QStringLiteral("charge-error"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("charge-charge"))->isEnabled());
    window.reset();
    // Dropping the window releases the sheet through a deferred delete, which is sent by hand on
    // each try until the guarded pointer turns null.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return opened.isNull();
    }, 10000)) << "gone with its view";
    cb::CartTotals totals;
    totals.item_count = 2;
    totals.subtotal_minor = totals.total_minor = 3750;
    // Replaces the scripted failure for the next round.
    scripted.answer(f::cart_totals, totals);
  }
}

}  // namespace
}  // namespace velto::ui::checkout::charge_sheet_test
