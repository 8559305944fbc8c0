// The charge as the shell runs it, by object name on the scripted core: one charge at a time,
// the sheet closing itself after the sale, then the done card that closes 6 s after the print
// unless touched; a card sale without a printer keeps its card; a side-panel host gets the page
// and the done page; the dialog's size beside the on-screen keyboard.
#include <functional>

#include <QCoreApplication>
#include <QPointer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QStyleHints>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <QtQuickTest/quicktest.h>

#include "checkout/charge_desk.h"
#include "checkout/charge_flow.h"
#include "checkout/charge_sheet.h"
#include "checkout/checkout_notifier.h"
#include "checkout/checkout_test_support.h"
#include "checkout/done_sale.h"
#include "core_bridge/gen/api_functions.h"
#include "design_system/kit.h"
#include "design_system/overlays.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "screen_references.h"
#include "ui_test_support.h"

namespace velto::ui::checkout::charge_runner_test {
namespace {

namespace cb = core_bridge;
using namespace testing;
using namespace std::chrono_literals;

namespace f = ::velto::ui::core_bridge::fn;

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property ChargeDesk desk
    required property bool phone
    required property bool panel
    // The runner outside the panel host, told to open from it (as the shell does for a sell
    // screen's side panel).
    property bool handed: false
    width: 1000
    height: 800
    visible: true
    property var outcomes: []
    property var doneResults: []
    property int settingsOpened: 0
    function start(target) {
        return (window.panel && !window.handed ? panelRunner : runner).start(target, o => {
            window.outcomes = window.outcomes.concat([o === undefined ? "none" : o])
        }, { onDone: (o, result) => { window.doneResults = window.doneResults.concat([result + (o ? "" : " without outcome")]) },
             onPrinterSettings: () => { window.settingsOpened += 1 }, from: window.handed ? panelHost : null })
    }
    VeltoShell {
        anchors.fill: parent
        ChargeRunner { id: runner; desk: window.panel && !window.handed ? null : window.desk; phone: window.phone }
        VeltoPanelHost {
            id: panelHost
            objectName: "panel-host"
            anchors.fill: parent
            visible: window.panel
            ChargeRunner { id: panelRunner; desk: window.panel && !window.handed ? window.desk : null }
        }
    }
}
)";

cb::PaymentMethodView method(const QString& id, const QString& label, bool cash) {
  cb::PaymentMethodView m;
  m.id = id;
  m.label = label;
  m.is_cash = cash;
  if (!cash) m.icon = QStringLiteral("card");
  return m;
}

cb::ReceiptView receipt(bool cash) {
  cb::ReceiptView r;
  r.local_order_id = QStringLiteral("ord-7");
  r.order_number = 12;
  r.payment_label = cash ? QStringLiteral("Cash") : QStringLiteral("Card");
  r.total_minor = 3750;
  r.is_cash = cash;
  return r;
}

class ChargeRunnerTest : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    ASSERT_TRUE(screen_references::use_catalog_texts());
    cb::CartTotals totals;
    totals.item_count = 2;
    totals.subtotal_minor = totals.total_minor = 3750;
    scripted.answer(f::available_payment_methods,
                    QList<cb::PaymentMethodView>{method("cash", "Cash", true), method("card", "Card", false)});
    scripted.answer(f::org_logo_local_path, std::optional<QString>());
    scripted.answer(f::cart_totals, totals);
    scripted.answer(f::cart_reward_lines, QList<cb::RewardLineInput>{});
    cb::TenderSummaryView tender;
    tender.due_minor = tender.cash_due_minor = 3750;
    tender.due_label_key = QStringLiteral("order.total");
    tender.change_is_final = true;
    scripted.answer(f::tender_summary, tender);
    scripted.answer(f::split_auto_fill, std::optional<cb::CheckoutSplit>());
    scripted.answer(f::cash_quick_tenders, QList<cb::CashQuickTenderView>{{5000, QStringLiteral("50")}});
    scripted.answer(f::checkout, receipt(true));
    scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  }
  void TearDown() override {
    window.reset();
    desk.reset();
    KeyboardDone::instance()->setKeyboardInset(0);
    Texts::instance()->set_provider({});
    CheckoutTest::TearDown();
  }
  void show(bool phone = false, bool panel = false, QSize size = QSize(1000, 800), bool handed = false) {
    CheckoutNotifier::Deps deps;
    deps.core = core;
    deps.shared = &shared;
    deps.timers = &timers;
    deps.printer = printer;
    deps.now_utc = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
    desk = std::make_unique<ChargeDesk>(std::move(deps),
                                        ChargeFlow::Reads{[] { return std::optional<QString>("till-1"); }, {}});
    QObject::connect(desk.get(), &ChargeDesk::doneEnded, [this](const QString& r) { ended.append(r); });
    QQmlComponent component(&engine);
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/charge_runner_test.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{QStringLiteral("desk"), QVariant::fromValue(desk.get())},
         {QStringLiteral("phone"), phone},
         {QStringLiteral("panel"), panel},
         {QStringLiteral("handed"), handed}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->resize(size);
    run(300);
  }
  // Events and 300 ms of animations (overlays come and go in 220 ms), then the window's layout.
  void run(int ms = 300) {
    settle();
    clock.advance(ms);
    settle();
    if (window) {
      ASSERT_TRUE(QQuickTest::qWaitForPolish(window.get()));
    }
  }
  // The core's answers hop through its threads: on a loaded machine they may land after any fixed
  // number of event rounds, so the steps that need them wait until they came.
  static bool wait_for(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }
  bool sheet_ready() const {
    ChargeSheet* sheet = desk ? desk->sheet() : nullptr;
    return sheet && (sheet->loaded() || sheet->totals_failed());
  }
  // Starts a charge of the walk-in cart; unless told otherwise, waits until its sheet read the
  // cart (or failed to).
  bool start(bool wait_loads = true) {
    QVariant started;
    const QVariant target = QVariantMap{{QStringLiteral("kind"), QStringLiteral("cart")}, {QStringLiteral("tableId"), QVariant()}};
    QMetaObject::invokeMethod(window.get(), "start", Q_RETURN_ARG(QVariant, started), Q_ARG(QVariant, target));
    if (started.toBool() && wait_loads) {
      EXPECT_TRUE(wait_for([this] { return sheet_ready(); }));
    }
    run();
    return started.toBool();
  }
  // After a tap that charges: the charge's answer, the sheet's leaving and the card or page.
  void until_done(const QString& view = QStringLiteral("done-card")) {
    EXPECT_TRUE(wait_for([&] {
      settle();
      clock.advance(50);
      return shown(view) != nullptr;
    })) << view.toStdString();
    run();
  }
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name && from->isVisible()) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
  }
  QQuickItem* shown(const QString& name) const { return find(window->contentItem(), name); }
  void tap(const QString& name) {
    QQuickItem* target = shown(name);
    ASSERT_TRUE(target) << name.toStdString();
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    run();
  }
  static void dump(QQuickItem* i, int d) {
    if (!i->objectName().isEmpty() || d < 12) qDebug().noquote() << QString(d, ' ') << i->metaObject()->className() << i->objectName() << i->isVisible() << i->size();
    for (QQuickItem* c : i->childItems()) dump(c, d + 1);
  }
  QVariantList outcomes() const { return window->property("outcomes").toList(); }
  QStringList done_results() const { return window->property("doneResults").toStringList(); }
  // Whether the print line leads to the printer settings.
  bool print_line_links() const {
    QQuickItem* text = shown(QStringLiteral("done-print"));
    return text && text->parentItem()->property("leadsToSettings").toBool();
  }
  static QString tr(const char* key) { return Texts::instance()->tr(QString::fromLatin1(key)); }

  ManualAnimationClock clock;
  frame::SharedState shared;
  QQmlEngine engine;
  std::unique_ptr<ChargeDesk> desk;
  std::unique_ptr<QQuickWindow> window;
  QStringList ended;
};

TEST_F(ChargeRunnerTest, ACashSaleClosesTheSheetAndItsCardSixSecondsAfterThePrintUnlessTouched) {
  for (const bool touch : {false, true}) {
    ended.clear();
    show();
    ASSERT_TRUE(start());
    ASSERT_TRUE(shown(QStringLiteral("charge-dialog")));
    EXPECT_FALSE(start()) << "one charge at a time";
    tap(QStringLiteral("charge-method-cash"));
    tap(QStringLiteral("charge-quick-50"));
    tap(QStringLiteral("charge-charge"));
    until_done();
    EXPECT_EQ(scripted.calls(f::checkout), touch ? 2 : 1);
    EXPECT_FALSE(shown(QStringLiteral("charge-dialog")));
    ASSERT_EQ(outcomes().size(), 1);
    EXPECT_TRUE(outcomes().first().toMap().value(QStringLiteral("orderId")).isValid() ||
                !outcomes().first().toMap().value(QStringLiteral("queued")).toBool());
    QQuickItem* card = shown(QStringLiteral("done-card"));
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->property("headline").toString().startsWith(tr("charge.sale") + QStringLiteral(" #12 · ")));
    EXPECT_EQ(shown(QStringLiteral("done-print"))->property("text").toString(), tr("charge.printed"));
    EXPECT_EQ(printer->sent.back(), kKick);  // the cash receipt, then the drawer
    EXPECT_FALSE(print_line_links());
    if (touch) tap(QStringLiteral("done-detail"));
    timers.advance(5999ms);
    run();
    EXPECT_TRUE(ended.isEmpty());
    timers.advance(1ms);
    run();
    EXPECT_EQ(ended, touch ? QStringList{} : QStringList{QStringLiteral("notYet")});
    EXPECT_EQ(done_results(), touch ? QStringList{} : QStringList{QStringLiteral("notYet")});
    EXPECT_EQ(shown(QStringLiteral("done-card")) != nullptr, touch);
    // The next charge can start once this one ended, whatever the card does.
    EXPECT_TRUE(start());
    window.reset();
  }
}

// The print still running when the sheet closes goes on to the card: "Printing…", then "Printed",
// and the 6 s count from the print's end.
TEST_F(ChargeRunnerTest, APrintStillRunningReachesTheCardAndItsEndRestartsTheCount) {
  printer->manual = true;
  show();
  ASSERT_TRUE(start());
  tap(QStringLiteral("charge-method-cash"));
  tap(QStringLiteral("charge-quick-50"));
  tap(QStringLiteral("charge-charge"));
  until_done();
  ASSERT_TRUE(shown(QStringLiteral("done-card")));
  EXPECT_EQ(shown(QStringLiteral("done-print"))->property("text").toString(), tr("receipt.printing"));
  timers.advance(4000ms);
  printer->answer(true);  // the receipt
  settle();
  printer->answer(true);  // the kick
  run();
  EXPECT_EQ(shown(QStringLiteral("done-print"))->property("text").toString(), tr("charge.printed"));
  timers.advance(5999ms);
  run();
  EXPECT_TRUE(ended.isEmpty());
  timers.advance(1ms);
  run();
  EXPECT_EQ(ended, QStringList{QStringLiteral("notYet")});
}

TEST_F(ChargeRunnerTest, ACardSaleWithoutAPrinterSaysSoAndItsCardStaysUntilNewSale) {
  printer->bound = false;
  scripted.answer(f::checkout, receipt(false));
  show(true);
  ASSERT_TRUE(start());
  ASSERT_TRUE(shown(QStringLiteral("charge-sheet-page")));
  tap(QStringLiteral("charge-method-card"));
  tap(QStringLiteral("charge-charge"));
  until_done();
  ASSERT_TRUE(shown(QStringLiteral("done-card")));
  EXPECT_EQ(shown(QStringLiteral("done-print"))->property("text").toString(), tr("charge.not_printed"));
  timers.advance(60000ms);
  run();
  EXPECT_TRUE(shown(QStringLiteral("done-card")));
  EXPECT_EQ(printer->sent.size(), 0u);
  // "Not printed" leads to the printer settings, and the card stays.
  ASSERT_TRUE(print_line_links());
  tap(QStringLiteral("done-print"));
  EXPECT_EQ(window->property("settingsOpened").toInt(), 1);
  EXPECT_TRUE(shown(QStringLiteral("done-card")));
  EXPECT_TRUE(done_results().isEmpty());
  // On a phone New sale spans the card.
  EXPECT_EQ(shown(QStringLiteral("done-new-sale"))->width(), shown(QStringLiteral("done-card"))->width() - 32);
  tap(QStringLiteral("done-new-sale"));
  EXPECT_EQ(ended, QStringList{QStringLiteral("notYet")});
  EXPECT_EQ(done_results(), QStringList{QStringLiteral("notYet")});
  EXPECT_FALSE(shown(QStringLiteral("done-card")));
}

// A side-panel host gets the page and the done page: the host the runner sits under, or the one
// the charge was told to open from (the runner itself outside it).
TEST_F(ChargeRunnerTest, ASidePanelHostGetsThePageAndTheDonePage) {
  for (const bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "opened from the host" : "under the host");
    ended.clear();
    show(false, true, QSize(1000, 800), handed);
    ASSERT_TRUE(start());
    EXPECT_FALSE(shown(QStringLiteral("charge-dialog")));
    QQuickItem* page = shown(QStringLiteral("charge-sheet-page"));
    ASSERT_TRUE(page);
    QQuickItem* host = shown(QStringLiteral("panel-host"));
    EXPECT_TRUE(Overlays::instance()->isPanelPage(page));
    EXPECT_EQ(Overlays::instance()->panelHostOf(page), host);
    tap(QStringLiteral("charge-method-cash"));
    tap(QStringLiteral("charge-quick-50"));
    tap(QStringLiteral("charge-charge"));
    until_done(QStringLiteral("done-page"));
    EXPECT_FALSE(shown(QStringLiteral("charge-sheet-page")));
    EXPECT_FALSE(shown(QStringLiteral("done-card")));
    EXPECT_EQ(scripted.calls(f::checkout), handed ? 2 : 1);
    EXPECT_EQ(outcomes().size(), 1);
    QQuickItem* done = shown(QStringLiteral("done-page"));
    ASSERT_TRUE(done);
    EXPECT_EQ(Overlays::instance()->panelHostOf(done), host);
    tap(QStringLiteral("done-new-sale"));
    EXPECT_EQ(ended, QStringList{QStringLiteral("notYet")});
    EXPECT_FALSE(shown(QStringLiteral("done-page")));
    window.reset();
    desk.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The screen whose panel held the charge goes (a pushed table's page popped) before the charge
// ended: the charge ends without a sale, and the next one opens (over the window now); a done page
// that goes with its panel ends its sale's card once.
TEST_F(ChargeRunnerTest, APanelThatGoesUnderItsChargeEndsItAndTheNextChargeOpens) {
  show(false, true, QSize(1000, 800), true);
  ASSERT_TRUE(start());
  QQuickItem* host = shown(QStringLiteral("panel-host"));
  ASSERT_TRUE(host && shown(QStringLiteral("charge-sheet-page")));
  host->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  run();
  EXPECT_EQ(outcomes(), QVariantList{QStringLiteral("none")});
  ASSERT_TRUE(start());
  EXPECT_TRUE(shown(QStringLiteral("charge-dialog")));
  window.reset();
  desk.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Its mirror: a sale's done page that goes with the panel ends the sale's card once, and the
  // charge that ended is not answered again.
  ended.clear();
  show(false, true, QSize(1000, 800), true);
  ASSERT_TRUE(start());
  tap(QStringLiteral("charge-method-cash"));
  tap(QStringLiteral("charge-quick-50"));
  tap(QStringLiteral("charge-charge"));
  until_done(QStringLiteral("done-page"));
  ASSERT_EQ(outcomes().size(), 1);
  shown(QStringLiteral("panel-host"))->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  run();
  EXPECT_EQ(outcomes().size(), 1);
  EXPECT_EQ(ended.size(), 1);
  EXPECT_EQ(done_results().size(), 1);
}

// The charge as a side panel's page (a tablet under a panel host), cash tendered with a quick
// tender's change shown, compared with its references light and dark, English and Arabic.
// VELTO_WRITE_CHECKOUT_SCREENS=<dir> writes the shots there as well.
TEST_F(ChargeRunnerTest, ThePanelPageMatchesItsReferences) {
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_CHECKOUT_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/checkout");
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  for (const char* theme : {"light", "dark"}) {
    for (const char* lang : {"en", "ar"}) {
      const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
      SCOPED_TRACE(std::string(theme) + " " + lang);
      cb::PaymentMethodView cash = method("cash", ar ? QStringLiteral("نقدي") : QStringLiteral("Cash"), true);
      cash.icon = QStringLiteral("cash");
      cash.color = QStringLiteral("#1E8E5A");
      cb::PaymentMethodView card = method("card", ar ? QStringLiteral("بطاقة") : QStringLiteral("Card"), false);
      card.color = QStringLiteral("#2F6FEB");
      scripted.answer(f::available_payment_methods, QList<cb::PaymentMethodView>{cash, card});
      cb::TenderSummaryView tender;
      tender.due_minor = tender.cash_due_minor = 3750;
      tender.due_label_key = QStringLiteral("order.total");
      tender.change_minor = 1250;
      tender.change_is_final = true;
      scripted.answer(f::tender_summary, tender);
      Theme::instance()->setChoice(QString::fromLatin1(theme));
      VeltoLocale::instance()->set(QString::fromLatin1(lang));
      show(false, true, QSize(1280, 800));
      ASSERT_TRUE(start());
      ASSERT_TRUE(shown(QStringLiteral("charge-sheet-page")));
      tap(QStringLiteral("charge-method-cash"));
      ASSERT_TRUE(desk->sheet());
      desk->sheet()->typeTendered(QStringLiteral("50"));
      run(1000);
      screen_references::expect_matches(window.get(), refs, write_dir,
                                        QStringLiteral("charge-panel-cash-%1-%2.png").arg(QLatin1StringView(theme), QLatin1StringView(lang)));
      window.reset();
      desk.reset();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
  QGuiApplication::styleHints()->setCursorFlashTime(flash);
}

// The side panel's page under a running charge: its back row and Escape leave it in place; with no
// charge running the back row leaves it.
TEST_F(ChargeRunnerTest, ThePanelPagesBackWaitsForARunningCharge) {
  scripted.answer(f::checkout, receipt(false));
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "running" : "not running");
    show(false, true);
    ASSERT_TRUE(start());
    tap(QStringLiteral("charge-method-card"));
    if (running) {
      scripted.late(f::checkout);
      tap(QStringLiteral("charge-charge"));
      ASSERT_EQ(scripted.pending().size(), 1);
    }
    tap(QStringLiteral("panel-back"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    run(600);
    if (!running) {
      EXPECT_FALSE(shown(QStringLiteral("charge-sheet-page")));
      EXPECT_EQ(outcomes(), QVariantList{QStringLiteral("none")});
      continue;
    }
    EXPECT_TRUE(shown(QStringLiteral("charge-sheet-page")));
    EXPECT_TRUE(outcomes().isEmpty());
    scripted.late(f::checkout, false);
    ASSERT_TRUE(scripted.release(scripted.pending().first()));
    until_done(QStringLiteral("done-page"));
    EXPECT_EQ(outcomes().size(), 1);
    window.reset();
  }
}

TEST_F(ChargeRunnerTest, ClosingBeforeTheLoadsEndAnswersNothingAndShowsNoCard) {
  scripted.late(f::cart_totals);
  show();
  ASSERT_TRUE(start(false));
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(10, 10));  // the scrim
  run();
  EXPECT_FALSE(shown(QStringLiteral("charge-dialog")));
  EXPECT_EQ(outcomes(), QVariantList{QStringLiteral("none")});
  EXPECT_FALSE(shown(QStringLiteral("done-card")));
  EXPECT_TRUE(start(false));
}

// While the charge runs Escape, Back, a tap beside and (on a phone) a drag of the sheet leave the
// sheet or the dialog where it is; with no charge running Escape still closes it.
// Either presentation may come first: each waits for its own sheet's loads.
TEST_F(ChargeRunnerTest, EscapeBackATapBesideAndADragLeaveARunningChargeInPlace) {
  scripted.answer(f::checkout, receipt(false));
  const bool orders[][2] = {{true, false}, {false, true}};
  for (const auto& order : orders) for (const bool phone : order) {
    for (const bool running : {true, false}) {
      SCOPED_TRACE(std::string(phone ? "sheet" : "dialog") + (running ? ", running" : ", not running") +
                   (order[0] ? " (sheet first)" : " (dialog first)"));
      const QString page = phone ? QStringLiteral("charge-sheet-page") : QStringLiteral("charge-dialog");
      show(phone);
      ASSERT_TRUE(start());
      tap(QStringLiteral("charge-method-card"));
      if (!running) {
        QTest::keyClick(window.get(), Qt::Key_Escape);
        run(600);
        EXPECT_FALSE(shown(page));
        EXPECT_EQ(outcomes(), QVariantList{QStringLiteral("none")});
        continue;
      }
      scripted.late(f::checkout);
      tap(QStringLiteral("charge-charge"));
      ASSERT_EQ(scripted.pending().size(), 1);
      QTest::keyClick(window.get(), Qt::Key_Escape);
      QTest::keyClick(window.get(), Qt::Key_Back);
      run();
      QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(10, 10));
      run();
      if (phone) {
        QQuickItem* grabber = shown(QStringLiteral("sheet-grabber"));
        ASSERT_TRUE(grabber);
        const QPoint at = grabber->mapToScene(QPointF(grabber->width() / 2, grabber->height() / 2)).toPoint();
        QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
        for (int dy = 20; dy <= 400; dy += 20) QTest::mouseMove(window.get(), at + QPoint(0, dy));
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at + QPoint(0, 400));
        run(600);
      }
      EXPECT_TRUE(shown(page));
      EXPECT_TRUE(outcomes().isEmpty());
      scripted.late(f::checkout, false);
      ASSERT_TRUE(scripted.release(scripted.pending().first()));
      until_done();  // the sheet's slide out, then the card
      EXPECT_FALSE(shown(page));
      EXPECT_EQ(outcomes().size(), 1);
      EXPECT_TRUE(shown(QStringLiteral("done-card")));
    }
  }
}

// A core slower than any fixed number of event rounds: the cart's totals land a while after the
// sheet opened, in the dialog and in the sheet, whichever comes first; the charge waits for them
// and then goes out once.
TEST_F(ChargeRunnerTest, TotalsThatLandLateStillLeadToOneCharge) {
  const bool orders[][2] = {{false, true}, {true, false}};
  for (const auto& order : orders) {
    for (const bool phone : order) {
      SCOPED_TRACE(std::string(phone ? "sheet" : "dialog") + (order[0] ? " (sheet first)" : " (dialog first)"));
      const int before = scripted.calls(f::checkout);
      scripted.late(f::cart_totals);
      show(phone);
      QTimer::singleShot(150, [this] {
        scripted.late(f::cart_totals, false);
        for (int call : scripted.pending()) scripted.release(call);
      });
      ASSERT_TRUE(start());
      tap(QStringLiteral("charge-method-cash"));
      tap(QStringLiteral("charge-quick-50"));
      tap(QStringLiteral("charge-charge"));
      until_done();
      EXPECT_EQ(scripted.calls(f::checkout), before + 1);
      window.reset();
    }
  }
}

// The desk torn down while the done card (or page) still stands, as when the signed-in scope ends
// right after a sale: the view keeps showing its sale and warns of nothing, no auto-close or
// result comes from the sale any more, and the sale goes once its view has.
TEST_F(ChargeRunnerTest, ADeskTornDownUnderTheDoneCardLeavesItShowingQuietly) {
  for (const bool panel : {false, true}) {
    SCOPED_TRACE(panel ? "page" : "card");
    ended.clear();
    const QString view = panel ? QStringLiteral("done-page") : QStringLiteral("done-card");
    show(false, panel);
    ASSERT_TRUE(start());
    tap(QStringLiteral("charge-method-cash"));
    tap(QStringLiteral("charge-quick-50"));
    tap(QStringLiteral("charge-charge"));
    until_done(view);
    QPointer<DoneSaleNotifier> sale = desk->done();
    ASSERT_TRUE(sale);
    const QString headline = shown(view)->property("headline").toString();
    EXPECT_TRUE(headline.startsWith(tr("charge.sale") + QStringLiteral(" #12"))) << headline.toStdString();
    {
      QmlWarnings warnings;
      desk.reset();
      run();
      timers.advance(6000ms);
      run();
      EXPECT_EQ(QmlWarnings::kept().join(u'\n').toStdString(), "");
    }
    ASSERT_TRUE(sale) << "kept while its view reads it";
    ASSERT_TRUE(shown(view));
    EXPECT_EQ(shown(view)->property("headline").toString(), headline);
    EXPECT_EQ(shown(QStringLiteral("done-print"))->property("text").toString(), tr("charge.printed"));
    EXPECT_TRUE(ended.isEmpty());
    window.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return sale.isNull();
    }, 10000)) << "gone with its view";
  }
}

TEST_F(ChargeRunnerTest, TheDialogKeepsClearOfTheKeyboard) {
  const struct {
    QSize screen;
    double keyboard;
    QSize dialog;
  } cases[] = {{{1000, 800}, 0, {880, 700}}, {{700, 600}, 0, {652, 552}}, {{700, 600}, 300, {652, 276}}};
  for (const auto& c : cases) {
    KeyboardDone::instance()->setKeyboardInset(c.keyboard);
    show(false, false, c.screen);
    ASSERT_TRUE(start());
    QQuickItem* dialog = shown(QStringLiteral("charge-dialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QSize(int(dialog->width()), int(dialog->height())), c.dialog) << c.keyboard;
    EXPECT_LE(dialog->mapToScene(QPointF(0, dialog->height())).y(), c.screen.height() - c.keyboard);
    window.reset();
  }
}

}  // namespace
}  // namespace velto::ui::checkout::charge_runner_test
