// The shell's one road to the charge: the sell screen's Charge and the queue's charge both open
// the scope's one charge flow, one charge at a time: a second asks nothing while the first is up
// (a sell screen refused so unlocks its cart) and goes through once it has ended; a sell screen's
// charge opens where the screen asks (its side panel).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "checkout/charge_sheet.h"
#include "core_bridge/gen/api_functions.h"
#include "checkout/charge_desk.h"
#include "design_system/overlays.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace charge_routing_test {

namespace cb = core_bridge;
using testing::ok;
namespace fn = testing::fn;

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
  if (item == nullptr) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = find_item(child, name)) return found;
  return nullptr;
}

void settle() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
}

using ShellChargeRouting = testing::ShellCoreTest;

TEST_F(ShellChargeRouting, TheSellScreenAndTheQueueOpenTheOneChargeFlowOneChargeAtATime) {
  constexpr int cart_totals = 69, available_payment_methods = 16;
  fake.answer(available_payment_methods, QList<cb::PaymentMethodView>{});
  frame::ManualTimerSource timers;
  ReadyScope scope;
  ReadyScope::Config config;
  config.core = core;
  config.timers = &timers;
  config.capabilities = [](const cb::CoreHandle&) -> CapabilityTest { return [](const QString&) { return true; }; };
  scope.start_with(config);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kHost, QUrl::fromLocalFile(QStringLiteral("/charge_routing_test.qml")));
  std::unique_ptr<QObject> host(component.createWithInitialProperties(
      {{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
  ASSERT_TRUE(host) << component.errorString().toStdString();
  auto* root = qobject_cast<QQuickWindow*>(host.get())->contentItem();
  QQuickItem* shell = find_item(root, QStringLiteral("role-shell"));
  ASSERT_TRUE(shell);
  checkout::ChargeDesk* desk = scope.container()->charge();

  QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QStringLiteral("sell")));
  settle();
  QQuickItem* sell = find_item(root, QStringLiteral("screen-sell"));
  ASSERT_TRUE(sell);
  const auto totals_read = fake.calls_of(cart_totals);
  QMetaObject::invokeMethod(sell, "chargeRequested", Q_ARG(QVariant, QVariant()), Q_ARG(QQuickItem*, nullptr), Q_ARG(QVariant, QVariant()));
  settle();
  checkout::ChargeSheet* first = desk->sheet();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->target_kind(), QStringLiteral("cart"));
  EXPECT_EQ(fake.calls_of(cart_totals), totals_read + 1);

  // A second charge of a sell screen while the first is open is refused, and the screen, which
  // locked its cart for it, is told nothing was charged.
  sell->setProperty("chargePinned", true);
  QMetaObject::invokeMethod(sell, "chargeRequested", Q_ARG(QVariant, QVariant()), Q_ARG(QQuickItem*, nullptr), Q_ARG(QVariant, QVariant()));
  EXPECT_EQ(desk->sheet(), first);
  EXPECT_FALSE(sell->property("chargePinned").toBool());

  QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QStringLiteral("queue")));
  settle();
  QQuickItem* queue = find_item(root, QStringLiteral("screen-queue"));
  ASSERT_TRUE(queue);
  cb::DeliveryOrderView order;
  order.id = QStringLiteral("d-1");
  order.total_minor = 3750;
  const QVariant online = QVariantMap{{QStringLiteral("kind"), QStringLiteral("online")},
                                      {QStringLiteral("order"), QVariant::fromValue(order)}};
  QMetaObject::invokeMethod(queue, "charge", Q_ARG(QVariant, online));
  settle();
  EXPECT_EQ(desk->sheet(), first) << "a second charge waits for the first";

  desk->close();  // the first sheet closed unused
  settle();
  QMetaObject::invokeMethod(queue, "charge", Q_ARG(QVariant, online));
  settle();
  ASSERT_TRUE(desk->sheet());
  EXPECT_EQ(desk->sheet()->target_kind(), QStringLiteral("online"));
  desk->close();
  settle();

  // Asked from the sell screen's side panel (as fast-sell asks), the charge is that panel's page.
  QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QStringLiteral("sell")));
  settle();
  QQuickItem* panel = find_item(sell, QStringLiteral("sell-sheet-panel"));
  ASSERT_TRUE(panel);
  QMetaObject::invokeMethod(sell, "chargeRequested", Q_ARG(QVariant, QVariant()), Q_ARG(QQuickItem*, panel), Q_ARG(QVariant, QVariant()));
  QQuickItem* page = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    page = find_item(root, QStringLiteral("charge-sheet-page"));
    return page != nullptr && desk->sheet() && desk->sheet()->target_kind() == QStringLiteral("cart");
  }));
  EXPECT_EQ(Overlays::instance()->panelHostOf(page), panel);
}

// After a sale the sell screen reads again what the sale changed beside its cart: the till's
// figures, the held orders (the one it completed) and the floor; a charge that sold nothing reads
// the cart only.
TEST_F(ShellChargeRouting, AfterASaleTheSellScreenReadsTheTillHeldOrdersAndFloorAgain) {
  constexpr int can = 23, cart_view = core_bridge::fn::cart_view, floor_layout = 128, list_drafts = 168, list_till_orders = 178,
                till_figures_visible = 299;
  // A teller, who sees the till's figures.
  fake.answer(can, true);
  fake.answer(till_figures_visible, true);
  frame::ManualTimerSource timers;
  ReadyScope scope;
  ReadyScope::Config config;
  config.core = core;
  config.timers = &timers;
  config.capabilities = [](const cb::CoreHandle&) -> CapabilityTest { return [](const QString&) { return true; }; };
  scope.start_with(config);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kHost, QUrl::fromLocalFile(QStringLiteral("/charge_routing_test.qml")));
  std::unique_ptr<QObject> host(component.createWithInitialProperties(
      {{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
  ASSERT_TRUE(host) << component.errorString().toStdString();
  auto* root = qobject_cast<QQuickWindow*>(host.get())->contentItem();
  QQuickItem* shell = find_item(root, QStringLiteral("role-shell"));
  ASSERT_TRUE(shell);
  QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QStringLiteral("sell")));
  settle();
  QQuickItem* sell = find_item(root, QStringLiteral("screen-sell"));
  ASSERT_TRUE(sell);
  settle();

  struct Case {
    const char* name;
    QVariant outcome;
    int reads;  // of each of the till, the held orders and the floor
  };
  const Case cases[] = {
      {"nothing charged", QVariant(), 0},
      {"a sale", QVariantMap{{QStringLiteral("orderId"), QStringLiteral("o-1")}, {QStringLiteral("totalMinor"), 4500}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cart = fake.calls_of(cart_view), till = fake.calls_of(list_till_orders),
               held = fake.calls_of(list_drafts), floor = fake.calls_of(floor_layout);
    QMetaObject::invokeMethod(sell, "chargeEnded", Q_ARG(QVariant, c.outcome));
    settle();
    EXPECT_EQ(fake.calls_of(cart_view), cart + 1);
    EXPECT_EQ(fake.calls_of(list_till_orders), till + c.reads);
    EXPECT_EQ(fake.calls_of(list_drafts), held + c.reads);
    EXPECT_EQ(fake.calls_of(floor_layout), floor + c.reads);
  }
}

}  // namespace charge_routing_test
}  // namespace velto::ui::shell
