// The sale panel's reprint in the orders tab on the scripted core and a scripted printer: taps on
// the reprint button, the toast of each outcome, the long press's preview, no reprint without the
// ready scope's receipt printing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include "checkout/checkout_test_support.h"
#include "checkout/receipt_paper.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "design_system/toasts.h"
#include "feedback_log.h"
#include "frame/providers.h"

namespace velto::ui::history {
namespace sale_reprint_test {

using checkout::ReceiptPreview;
using checkout::testing::CheckoutTest;
using core_bridge::OrderSummaryView;
using ::velto::ui::testing::FeedbackLog;

// CheckoutTest scripts the core for checkout, so the orders tab's list is answered here
// separately.
constexpr int kListTillOrders = core_bridge::fn::list_till_order_rows;

// The screen sits in a real window and shell, because the tests click at window positions and look
// for the receipt sheet anywhere below the window's content. The two null properties are filled
// when the component is created, and ownTillId has to be set for the till's list.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.History
Window {
    id: window
    property var shared: null
    property var preview: null
    width: 1280
    height: 800
    visible: true
    VeltoShell {
        anchors.fill: parent
        OrderHistoryScreen {
            objectName: "screen"
            anchors.fill: parent
            ownTillId: "till-1"
            shared: window.shared
            receiptPreview: window.preview
        }
    }
}
)";

// Searches depth first and returns the first visible match, or null. In Qt Quick an item counts as
// hidden when any of its ancestors is, so a button in a hidden pane is not found.
QQuickItem* find_item(QQuickItem* from, const QString& name) {
  if (from->objectName() == name && from->isVisible()) return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* hit = find_item(child, name)) return hit;
  return nullptr;
}

class SaleReprint : public CheckoutTest {
 protected:
  void SetUp() override {
    // The base goes first, since this fixture relies on the core it has started.
    CheckoutTest::SetUp();
    OrderSummaryView sale;
    sale.id = QStringLiteral("s1");
    sale.order_number = 41;
    sale.total_minor = 9000;
    sale.status = QStringLiteral("completed");
    sale.created_at = QStringLiteral("2026-03-01T12:00:00Z");
    scripted.answer(kListTillOrders, ::velto::ui::testing::order_rows({sale}));
    scripted.answer(core_bridge::fn::sale_tax_inclusive, false);
    scripted.answer(core_bridge::fn::order_detail, core_bridge::OrderDetailView{});
    core_bridge::ReceiptView receipt;
    // A cash sale is the one that could open the drawer, so the first test's check on the bytes
    // sent has something to catch.
    receipt.is_cash = true;
    scripted.answer(core_bridge::fn::order_receipt_view, receipt);
    scripted.answer(core_bridge::fn::list_order_refunds, core_bridge::OrderRefundsView{});
    // Fixed bytes let a test compare exactly what reached the printer; anything added before or
    // after them would show.
    scripted.answer(core_bridge::fn::render_receipt, QByteArrayLiteral("receipt"));
    shared.set_core(core);
  }
  void TearDown() override {
    // The toasts of the prints go with the test: none stays over a later test's window.
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    // The QML tree goes before the base tears the core down, since its objects use it. Objects
    // marked with deleteLater() wait for the event loop, so the next line delivers those deletions
    // at once.
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CheckoutTest::TearDown();
  }

  // The orders tab with sale s1 selected; `preview` false: the host gave no receipt printing.
  void open(bool with_preview = true) {
    // Without it the pointer stays null, and the screen gets a null preview.
    if (with_preview) preview = std::make_unique<ReceiptPreview>(core, printer, &timers);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // The markup comes from the string above. The address only gives the component a base and a
    // name for its error messages, and no such file has to exist.
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/sale_reprint_test.qml")));
    root.reset(component.createWithInitialProperties(
        {{QStringLiteral("shared"), QVariant::fromValue<QObject*>(&shared)},
         {QStringLiteral("preview"), QVariant::fromValue<QObject*>(preview.get())}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window = qobject_cast<QQuickWindow*>(root.get());
    settle();
    QObject* screen = root->findChild<QObject*>(QStringLiteral("screen"));
    ASSERT_TRUE(screen);
    auto* history = screen->property("history").value<QObject*>();
    ASSERT_TRUE(history);
    // Called by name because the history is reached only as a QObject property of the screen. The
    // settle before it lets the list load so that s1 is there to select.
    QMetaObject::invokeMethod(history, "select", Q_ARG(QString, QStringLiteral("s1")));
    settle();
  }
  // Looks only inside the sale pane, and returns null when either the pane or the button is not
  // visible.
  QQuickItem* reprint() {
    QQuickItem* pane = find_item(window->contentItem(), QStringLiteral("orders-sale"));
    return pane ? find_item(pane, QStringLiteral("sale-reprint")) : nullptr;
  }
  void tap(QQuickItem* item) {
    // The click is aimed at the middle of the item in window coordinates, so it passes through
    // normal mouse delivery and anything lying over the button would take it.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    settle();
  }

  // Members are destroyed in reverse order, so the QML root goes before the engine, and the engine
  // before the preview and the shared state that the markup points to.
  frame::SharedState shared;
  std::unique_ptr<ReceiptPreview> preview;
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
};

TEST_F(SaleReprint, ADoubleTapPrintsTheSaleOnceAndThePrintedToastShows) {
  FeedbackLog log;
  // Holds the print open until answer() is called, which gives the second tap a running print to
  // land on.
  printer->manual = true;
  open();
  QQuickItem* button = reprint();
  ASSERT_TRUE(button);
  EXPECT_GE(button->height(), 44);
  tap(button);
  tap(button);
  ASSERT_EQ(printer->sent.size(), 1u) << "the second tap lands while the first print runs";
  EXPECT_EQ(printer->sent[0], "receipt") << "a reprint opens no drawer, even for a cash sale";
  // The toast waits for the printer's answer; sending alone is not yet success.
  EXPECT_TRUE(log.toasts().isEmpty());
  printer->answer(true);
  settle();
  ASSERT_EQ(log.toasts().size(), 1);
  EXPECT_EQ(log.toasts().last().message, "receipt.printed");
  tap(button);
  EXPECT_EQ(printer->sent.size(), 2u) << "once the print settled a tap prints again";
}

TEST_F(SaleReprint, EachFailedOutcomeShowsItsToast) {
  struct Case {
    const char* name;
    bool bound, accepts;
    const char *toast, *tone;
  };
  // Each case breaks one thing only: no printer is bound, or a bound one refuses the job. The
  // first is a warning and the second an error, so the tones differ too.
  const Case cases[] = {{"no printer", false, true, "receipt.no_printer", "warning"},
                        {"the transport refuses", true, false, "receipt.print_failed", "danger"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FeedbackLog log;
    printer->bound = c.bound;
    printer->accepts = c.accepts;
    // The window is built once and kept for the second case, while the log is new in each round,
    // so one toast is expected both times.
    if (!root) open();
    tap(reprint());
    ASSERT_EQ(log.toasts().size(), 1);
    EXPECT_EQ(log.toasts().last().message, QString::fromLatin1(c.toast));
    EXPECT_EQ(log.toasts().last().tone, QString::fromLatin1(c.tone));
    EXPECT_EQ(log.toasts().last().glyph, std::optional<QString>(QStringLiteral("exclamationmark.triangle")));
    EXPECT_FALSE(preview->printing()) << "the button is free again";
  }
}

TEST_F(SaleReprint, ALongPressPreviewsTheReceiptAndPrintsNothing) {
  open();
  QQuickItem* button = reprint();
  ASSERT_TRUE(button);
  // Raises the button's signal directly, so the test need not hold the mouse down. How long a
  // press must last is not covered here.
  QMetaObject::invokeMethod(button, "longPressed");
  settle();
  EXPECT_TRUE(find_item(window->contentItem(), QStringLiteral("receipt-sheet")));
  EXPECT_TRUE(printer->sent.empty());
}

TEST_F(SaleReprint, WithoutTheScopesPrintingThereIsNoReprint) {
  open(false);
  // Finding the refund button first proves that the sale pane is on screen, so the missing reprint
  // button cannot be put down to an empty panel.
  ASSERT_TRUE(find_item(window->contentItem(), QStringLiteral("sale-refund"))) << "the panel shows";
  EXPECT_FALSE(reprint());
}

}  // namespace sale_reprint_test
}  // namespace velto::ui::history
