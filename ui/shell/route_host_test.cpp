// The route host over a ready scope on the fake core: which screen each route shows, the
// kitchen-only account asked only at device set-up, and what the shown role shell's alerts and
// language choice reach (the desktop notifications, the core's and the kit's language).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"
#include "testing/printed_warnings.h"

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

// A teller's tabs, each opened for the first time (its page built by its stack's loader) and
// then again: no binding loop on the loaders. The queue page marks itself built as it completes,
// which moves the tab bar's figures while the queue's loader is still being activated.
TEST_F(ShellRouteHost, EveryTabsPageIsBuiltWithoutABindingLoop) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kHost, QUrl::fromLocalFile(QStringLiteral("/route_host_test.qml")));
  frame::ManualTimerSource timers;
  ReadyScope scope;
  ReadyScope::Config config;
  config.core = core;
  config.timers = &timers;
  config.capabilities = [](const core_bridge::CoreHandle&) -> CapabilityTest { return [](const QString&) { return true; }; };
  scope.start_with(config);
  velto::testing::PrintedWarnings warnings;
  std::unique_ptr<QObject> host(component.createWithInitialProperties(
      {{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
  ASSERT_TRUE(host) << component.errorString().toStdString();
  QQuickItem* shell = find_item(host.get(), "role-shell");
  ASSERT_NE(shell, nullptr);
  const QStringList tabs = shell->property("model").value<QObject*>()->property("reachableTabs").toStringList();
  ASSERT_TRUE(tabs.contains(QStringLiteral("queue"))) << tabs.join(u' ').toStdString();
  for (int round = 0; round < 2; ++round) {
    for (const QString& tab : tabs) {
      QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, tab));
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      EXPECT_NE(find_item(host.get(), ("tab-stack-" + tab).toLatin1().constData()), nullptr) << tab.toStdString();
    }
  }
  EXPECT_NE(find_item(host.get(), "screen-queue"), nullptr);
  const QStringList printed = warnings.all();
  const QStringList loops = printed.filter(QStringLiteral("Binding loop"));
  EXPECT_TRUE(loops.isEmpty()) << loops.join(u'\n').toStdString();
  host.reset();
}

// The notifications factory's record: what was made, posted, renamed, and the tap it was given.
struct DesktopRecord {
  QStringList made;  // the channel of each service made
  QStringList posts;  // "body|tag"
  QStringList renames;
  std::function<void()> tap;
  QPointer<QObject> service;
};

TEST_F(ShellRouteHost, TheShownShellsAlertsReachTheDesktopAndItsLanguageTheCoreAndTheKit) {
  const auto text = [](const QString& t) {
    core_bridge::WireWriter w;
    w.u8(0);
    core_bridge::put(w, t);
    return w.take();
  };
  fake.reply_to(core_bridge::fn::locale, text(QStringLiteral("en")));
  fake.reply_to(core_bridge::fn::is_rtl, ok(false));
  fake.reply_to(core_bridge::fn::tr, text(QStringLiteral("Velto alerts")));
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kHost, QUrl::fromLocalFile(QStringLiteral("/route_host_test.qml")));
  frame::ManualTimerSource timers;
  DesktopRecord desk;
  ReadyScope scope;
  ReadyScope::Config config;
  config.core = core;
  config.timers = &timers;
  config.notifications = [&desk](const QString& channel, std::function<void()> on_tap) {
    desk.made << channel;
    desk.tap = std::move(on_tap);
    auto service = std::make_unique<QObject>();
    desk.service = service.get();
    return NotificationsHandle{std::move(service),
                               [&desk](const QString& body, const QString& tag) { desk.posts << body + "|" + tag; },
                               [&desk](const QString& channel_name) { desk.renames << channel_name; }};
  };
  scope.start_with(config);
  ScopeContainer* container = scope.container();
  EXPECT_EQ(VeltoLocale::instance()->code(), QStringLiteral("en"));
  std::unique_ptr<QObject> host(component.createWithInitialProperties(
      {{QStringLiteral("container"), QVariant::fromValue(container)}}));
  ASSERT_TRUE(host) << component.errorString().toStdString();
  QQuickItem* shell = find_item(host.get(), "role-shell");
  ASSERT_NE(shell, nullptr);
  auto* model = shell->property("model").value<RoleShellNotifier*>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(desk.made, QStringList{QStringLiteral("Velto alerts")});

  // A notify alert posts its body under its tag; a tap on it opens the incoming view (a waiter's
  // bills, here left for the person tab first).
  ASSERT_TRUE(model->reachable_tabs().contains(QStringLiteral("me")));
  model->select(QStringLiteral("me"));
  core_bridge::AlertNotify alert;
  alert.title = QStringLiteral("New online order");
  alert.body = QStringLiteral("#12 for pickup");
  alert.tag = QStringLiteral("order:12");
  model->handle_alert(alert);
  EXPECT_EQ(desk.posts, QStringList{QStringLiteral("#12 for pickup|order:12")});
  EXPECT_EQ(model->unseen_alerts(), 1);
  ASSERT_TRUE(desk.tap);
  desk.tap();
  EXPECT_EQ(model->unseen_alerts(), 0);
  EXPECT_EQ(model->active_tab(), QStringLiteral("bills"));

  // The person sheet's language: the core is told, the kit and the channel follow the core's answer.
  fake.reply_to(core_bridge::fn::locale, text(QStringLiteral("ar")));
  fake.reply_to(core_bridge::fn::is_rtl, ok(true));
  fake.reply_to(core_bridge::fn::tr, text(QString::fromUtf8("تنبيهات فيلتو")));
  const std::int64_t set_before = fake.calls_of(core_bridge::fn::set_locale);
  QMetaObject::invokeMethod(shell, "languageChosen", Q_ARG(QString, QStringLiteral("ar")));
  EXPECT_EQ(fake.calls_of(core_bridge::fn::set_locale) - set_before, 1);
  EXPECT_EQ(container->choices()->locale()->locale(), QStringLiteral("ar"));
  EXPECT_EQ(VeltoLocale::instance()->code(), QStringLiteral("ar"));
  EXPECT_TRUE(VeltoLocale::instance()->rtl());
  EXPECT_EQ(desk.renames, QStringList{QString::fromUtf8("تنبيهات فيلتو")});

  // Signing out takes the shell and its notifications away; alerts after that post nothing.
  fake.reply_to(core_bridge::fn::locale, text(QStringLiteral("en")));
  fake.reply_to(core_bridge::fn::is_rtl, ok(false));
  fake.reply_to(fn::app_route, ok(AppRoute::Login));
  fake.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>{}));
  container->shell()->refresh();
  // The shell fades out over 300 ms before its loader lets it go.
  EXPECT_TRUE(QTest::qWaitFor([&] { return desk.service.isNull(); }, 5000));
  EXPECT_FALSE(container->has_notifications());
  EXPECT_TRUE(desk.service.isNull());
  container->choices()->locale()->set(QStringLiteral("en"));
  EXPECT_EQ(VeltoLocale::instance()->code(), QStringLiteral("en"));
  EXPECT_EQ(desk.renames.size(), 1);
}

}  // namespace route_host_test
}  // namespace velto::ui::shell
