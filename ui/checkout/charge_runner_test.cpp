// The charge as the shell runs it, by object name on the scripted core: one charge at a time,
// the sheet closing itself after the sale, then the done card that closes 6 s after the print
// unless touched; a card sale without a printer keeps its card; a side-panel host gets the page
// and the done page; the dialog's size beside the on-screen keyboard.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "checkout/charge_desk.h"
#include "checkout/checkout_test_support.h"
#include "design_system/kit.h"
#include "design_system/texts.h"
#include "screen_references.h"
#include "ui_test_support.h"

namespace velto::ui::checkout::charge_runner_test {
namespace {

namespace cb = core_bridge;
using namespace testing;
using namespace std::chrono_literals;

namespace f {
constexpr int available_payment_methods = 16;
constexpr int cart_reward_lines = 60;
constexpr int cart_totals = 69;
constexpr int cash_quick_tenders = 72;
constexpr int checkout = 77;
constexpr int org_logo_local_path = 203;
constexpr int split_auto_fill = 276;
constexpr int tender_summary = 295;
}  // namespace f

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property ChargeDesk desk
    required property bool phone
    required property bool panel
    width: 1000
    height: 800
    visible: true
    property var outcomes: []
    function start(target) {
        return (window.panel ? panelRunner : runner).start(target, o => {
            window.outcomes = window.outcomes.concat([o === undefined ? "none" : o])
        })
    }
    VeltoShell {
        anchors.fill: parent
        ChargeRunner { id: runner; desk: window.panel ? null : window.desk; phone: window.phone }
        VeltoPanelHost {
            anchors.fill: parent
            visible: window.panel
            ChargeRunner { id: panelRunner; desk: window.panel ? window.desk : null }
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
  void show(bool phone = false, bool panel = false, QSize size = QSize(1000, 800)) {
    CheckoutModel::Deps deps;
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
         {QStringLiteral("panel"), panel}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    window->resize(size);
    run(300);
  }
  // Events and 300 ms of animations: overlays come and go in 220 ms.
  void run(int ms = 300) {
    settle();
    clock.advance(ms);
    settle();
  }
  bool start() {
    QVariant started;
    const QVariant target = QVariantMap{{QStringLiteral("kind"), QStringLiteral("cart")}, {QStringLiteral("tableId"), QVariant()}};
    QMetaObject::invokeMethod(window.get(), "start", Q_RETURN_ARG(QVariant, started), Q_ARG(QVariant, target));
    run();
    return started.toBool();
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
    run();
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
    if (touch) tap(QStringLiteral("done-detail"));
    timers.advance(5999ms);
    run();
    EXPECT_TRUE(ended.isEmpty());
    timers.advance(1ms);
    run();
    EXPECT_EQ(ended, touch ? QStringList{} : QStringList{QStringLiteral("notYet")});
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
  run();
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
  run();
  ASSERT_TRUE(shown(QStringLiteral("done-card")));
  EXPECT_EQ(shown(QStringLiteral("done-print"))->property("text").toString(), tr("charge.not_printed"));
  timers.advance(60000ms);
  run();
  EXPECT_TRUE(shown(QStringLiteral("done-card")));
  EXPECT_EQ(printer->sent.size(), 0u);
  // On a phone New sale spans the card.
  EXPECT_EQ(shown(QStringLiteral("done-new-sale"))->width(), shown(QStringLiteral("done-card"))->width() - 32);
  tap(QStringLiteral("done-new-sale"));
  EXPECT_EQ(ended, QStringList{QStringLiteral("notYet")});
  EXPECT_FALSE(shown(QStringLiteral("done-card")));
}

TEST_F(ChargeRunnerTest, ASidePanelHostGetsThePageAndTheDonePage) {
  show(false, true);
  ASSERT_TRUE(start());
  EXPECT_FALSE(shown(QStringLiteral("charge-dialog")));
  ASSERT_TRUE(shown(QStringLiteral("charge-sheet-page")));
  tap(QStringLiteral("charge-method-cash"));
  tap(QStringLiteral("charge-quick-50"));
  run();
  EXPECT_FALSE(shown(QStringLiteral("charge-sheet-page")));
  EXPECT_FALSE(shown(QStringLiteral("done-card")));
  EXPECT_EQ(scripted.calls(f::checkout), 1);
  EXPECT_EQ(outcomes().size(), 1);
  ASSERT_TRUE(shown(QStringLiteral("done-page")));
  tap(QStringLiteral("done-new-sale"));
  EXPECT_EQ(ended, QStringList{QStringLiteral("notYet")});
  EXPECT_FALSE(shown(QStringLiteral("done-page")));
}

TEST_F(ChargeRunnerTest, ClosingBeforeTheLoadsEndAnswersNothingAndShowsNoCard) {
  scripted.late(f::cart_totals);
  show();
  ASSERT_TRUE(start());
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(10, 10));  // the scrim
  run();
  EXPECT_FALSE(shown(QStringLiteral("charge-dialog")));
  EXPECT_EQ(outcomes(), QVariantList{QStringLiteral("none")});
  EXPECT_FALSE(shown(QStringLiteral("done-card")));
  EXPECT_TRUE(start());
}

// While the charge runs Escape, Back, a tap beside and (on a phone) a drag of the sheet leave the
// sheet or the dialog where it is; with no charge running Escape still closes it.
TEST_F(ChargeRunnerTest, EscapeBackATapBesideAndADragLeaveARunningChargeInPlace) {
  scripted.answer(f::checkout, receipt(false));
  for (const bool phone : {true, false}) {
    for (const bool running : {true, false}) {
      SCOPED_TRACE(std::string(phone ? "sheet" : "dialog") + (running ? ", running" : ", not running"));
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
      run(600);  // the sheet's slide out, then the card
      EXPECT_FALSE(shown(page));
      EXPECT_EQ(outcomes().size(), 1);
      EXPECT_TRUE(shown(QStringLiteral("done-card")));
    }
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
