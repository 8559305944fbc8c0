// The orders tab as the signed-in shell hosts it: the sale panel reprints and previews a sale's
// receipt through the ready scope's charge desk, so the reprint shows in the running app too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "checkout/receipt_paper.h"
#include "feedback_log.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace orders_tab_test {

namespace cb = core_bridge;
using testing::ok;
namespace fn = testing::fn;

constexpr int list_order_refunds = 174;
constexpr int list_till_orders = 178;
constexpr int order_detail = 201;
constexpr int order_receipt_view = 202;
constexpr int sale_tax_inclusive = 253;

constexpr const char* kHost = R"(
import QtQuick
import QtQuick.Window
import Velto.DesignSystem
import Velto.Shell
Window {
    id: frame
    required property ScopeContainer container
    width: 1280; height: 800
    visible: true
    VeltoShell {
        anchors.fill: parent
        RouteHost {
            anchors.fill: parent
            container: frame.container
            loginScreen: Component { Item {} }
            kitchenAccountScreen: Component { Item {} }
        }
    }
}
)";

QQuickItem* find_item(QQuickItem* item, const QString& name) {
  return testing::find_item(item, name, testing::Shown::self);
}

class ShellOrdersTab : public testing::ShellCoreTest {
 protected:
  void SetUp() override {
    ShellCoreTest::SetUp();
    fake.reply_to(fn::own_open_till, ok(std::optional<cb::TillView>(testing::till_of("t1"))));
    cb::OrderSummaryView sale;
    sale.id = QStringLiteral("s1");
    sale.order_number = 41;
    sale.total_minor = 9000;
    sale.status = QStringLiteral("completed");
    sale.created_at = QStringLiteral("2026-03-01T12:00:00Z");
    fake.answer(list_till_orders, QList<cb::OrderSummaryView>{sale});
    fake.answer(sale_tax_inclusive, false);
    fake.answer(order_detail, cb::OrderDetailView{});
    fake.answer(order_receipt_view, cb::ReceiptView{});
    fake.answer(list_order_refunds, cb::OrderRefundsView{});
  }
  void TearDown() override {
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellCoreTest::TearDown();
  }
  // The shell's orders tab with sale s1 selected.
  QQuickItem* open_sale() {
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    config.capabilities = [](const cb::CoreHandle&) -> CapabilityTest { return [](const QString&) { return true; }; };
    scope.start_with(config);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kHost, QUrl::fromLocalFile(QStringLiteral("/orders_tab_test.qml")));
    host.reset(component.createWithInitialProperties({{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
    if (!host) {
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    window = qobject_cast<QQuickWindow*>(host.get());
    QQuickItem* shell = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (shell = find_item(window->contentItem(), QStringLiteral("role-shell"))); }));
    if (!shell) return nullptr;
    QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QStringLiteral("orders")));
    QQuickItem* orders = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (orders = find_item(window->contentItem(), QStringLiteral("screen-orders"))); }));
    if (!orders) return nullptr;
    // The preview the shell made stays while the tab shows, whatever the collector does.
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* history = orders->property("history").value<QObject*>();
    EXPECT_TRUE(history);
    if (!history) return nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(list_till_orders) > 0 && history->property("loading") == false; }));
    QMetaObject::invokeMethod(history, "select", Q_ARG(QString, QStringLiteral("s1")));
    QQuickItem* reprint = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      QQuickItem* pane = find_item(window->contentItem(), QStringLiteral("orders-sale"));
      reprint = pane ? find_item(pane, QStringLiteral("sale-reprint")) : nullptr;
      return reprint && reprint->isEnabled();
    }));
    return reprint;
  }

  frame::ManualTimerSource timers;
  ReadyScope scope;
  QQmlEngine engine;
  std::unique_ptr<QObject> host;
  QQuickWindow* window = nullptr;
};

TEST_F(ShellOrdersTab, TheSalePanelOffersTheReprintAndItsLongPressPreviewsTheReceipt) {
  QQuickItem* reprint = open_sale();
  ASSERT_TRUE(reprint) << "the shell hands the orders tab the scope's receipt printing";
  EXPECT_TRUE(QTest::qWaitFor([&] { return reprint->height() >= 44; }));

  // A tap prints through the scope's printer: without one set up, the toast says so.
  ::velto::ui::testing::FeedbackLog log;
  const QPointF centre = reprint->mapToScene(QPointF(reprint->width() / 2, reprint->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.toasts().isEmpty(); }));
  EXPECT_EQ(log.toasts().last().message, QStringLiteral("receipt.no_printer"));

  QMetaObject::invokeMethod(reprint, "longPressed");
  EXPECT_TRUE(QTest::qWaitFor([&] { return find_item(window->contentItem(), QStringLiteral("receipt-sheet")) != nullptr; }));
}

}  // namespace orders_tab_test
}  // namespace velto::ui::shell
