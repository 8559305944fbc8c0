// The route host over a ready scope on the fake core: which screen each route shows, the
// kitchen-only account asked only at device set-up.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace route_host_test {

using core_bridge::CoreEnums::AppRoute;
using testing::ok;
namespace fn = testing::fn;

constexpr const char* kHost = R"(
import QtQuick
import Velto.Shell
RouteHost {
    width: 1280; height: 800
    loginScreen: Component { Item { objectName: "login-screen" } }
    kitchenAccountScreen: Component { Item { objectName: "kitchen-screen" } }
}
)";

// An item by object name among the visual children (a Loader's item is not its QObject child).
QQuickItem* find_item(QQuickItem* item, const QString& name) {
  if (item == nullptr) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_item(child, name)) return found;
  }
  return nullptr;
}
QQuickItem* find_item(QObject* root, const char* name) {
  return find_item(qobject_cast<QQuickItem*>(root), QString::fromLatin1(name));
}

using ShellRouteHost = testing::ShellCoreTest;

TEST_F(ShellRouteHost, EachRouteShowsItsScreenAndKitchenOnlyCountsOnlyAtDeviceSetup) {
  struct Case {
    AppRoute route;
    bool kitchen_account;
    const char* screen;
    const char* shown;
  } cases[] = {
      {AppRoute::DeviceSetup, true, "kitchen", "kitchen-screen"},
      {AppRoute::DeviceSetup, false, "login", "login-screen"},
      {AppRoute::Login, true, "login", "login-screen"},
      {AppRoute::OpenTill, false, "role", "role-shell"},
      {AppRoute::Order, false, "role", "role-shell"},
      {AppRoute::WaiterTickets, false, "role", "role-shell"},
  };
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kHost, QUrl::fromLocalFile(QStringLiteral("/route_host_test.qml")));
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  for (const auto& c : cases) {
    fake.reply_to(fn::app_route, ok(c.route));
    frame::ManualTimerSource timers;
    ReadyScope scope;
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    const bool kitchen = c.kitchen_account;
    config.capabilities = [kitchen](const core_bridge::CoreHandle&) -> CapabilityTest {
      return [kitchen](const QString& cap) { return kitchen && cap == QStringLiteral("kitchen.display.read"); };
    };
    scope.start_with(config);
    std::unique_ptr<QObject> host(component.createWithInitialProperties(
        {{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
    ASSERT_TRUE(host) << component.errorString().toStdString();
    EXPECT_EQ(host->property("screen").toString(), QString::fromLatin1(c.screen));
    EXPECT_NE(find_item(host.get(), c.shown), nullptr) << c.shown;
  }
}

TEST_F(ShellRouteHost, MovingBetweenTheSignedInRoutesKeepsTheSameRoleShell) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kHost, QUrl::fromLocalFile(QStringLiteral("/route_host_test.qml")));
  frame::ManualTimerSource timers;
  ReadyScope scope;
  ReadyScope::Config config;
  config.core = core;
  config.timers = &timers;
  scope.start_with(config);
  std::unique_ptr<QObject> host(component.createWithInitialProperties(
      {{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
  ASSERT_TRUE(host);
  QQuickItem* shell = find_item(host.get(), "role-shell");
  ASSERT_NE(shell, nullptr);
  fake.reply_to(fn::app_route, ok(AppRoute::OpenTill));
  scope.container()->shell()->refresh();
  EXPECT_EQ(find_item(host.get(), "role-shell"), shell);
  // Signing out moves to the sign-in screen.
  fake.reply_to(fn::app_route, ok(AppRoute::Login));
  scope.container()->shell()->refresh();
  EXPECT_EQ(host->property("screen").toString(), QStringLiteral("login"));
  EXPECT_NE(find_item(host.get(), "login-screen"), nullptr);
}

}  // namespace route_host_test
}  // namespace velto::ui::shell
