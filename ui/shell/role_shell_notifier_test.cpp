// The role shell's decisions: tab sets and default tabs, selection across the till lock, owned
// pages, the unseen alert mark, the alerts' toast and chime, re-authentication and sign-out.
#include <gtest/gtest.h>

#include <QFile>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/native_services.h"
#include "frame/providers.h"
#include "shell/role_shell_notifier.h"
#include "shell/shell_test_support.h"
#include "screen_references.h"

namespace velto::ui::shell {
namespace role_shell_test {

using testing::ok;
namespace fn = testing::fn;

core_bridge::AlertNotify notify(const QString& title, const QString& body) {
  core_bridge::AlertNotify n;
  n.title = title;
  n.body = body;
  n.tag = QStringLiteral("order-1");
  return n;
}

using ShellQueueBadge = testing::ShellCoreTest;

TEST(ShellTabs, EachRoleGetsItsTabsAndDefaultTab) {
  struct Case {
    bool teller, locked, floor, require_table, open_till_route;
    QStringList bar;
    QString default_tab;
  } cases[] = {
      {false, false, true, false, false, {"floor", "bills", "me"}, "floor"},
      {false, false, false, false, false, {"bills", "me"}, "bills"},
      {false, true, true, false, false, {"floor", "bills", "me"}, "floor"},  // the lock is a teller's
      {true, true, true, false, false, {"till"}, "till"},
      {true, false, false, false, false, {"sell", "queue", "orders", "till"}, "sell"},
      {true, false, true, false, false, {"sell", "floor", "queue", "orders", "till"}, "sell"},
      {true, false, true, true, false, {"sell", "floor", "queue", "orders", "till"}, "floor"},
      {true, false, false, true, false, {"sell", "queue", "orders", "till"}, "sell"},
      {true, false, true, true, true, {"sell", "floor", "queue", "orders", "till"}, "till"},
  };
  for (const auto& c : cases) {
    RoleShellNotifier m;
    m.set_teller(c.teller);
    m.set_till_locked(c.locked);
    m.set_has_floor(c.floor);
    m.set_require_table(c.require_table);
    m.set_open_till_route(c.open_till_route);
    EXPECT_EQ(m.bar_tabs(), c.bar) << c.teller << c.locked << c.floor << c.require_table;
    EXPECT_EQ(m.active_tab(), c.default_tab);
    // Settings is reachable for a teller, never in the bar.
    EXPECT_EQ(m.reachable_tabs().contains(QStringLiteral("settings")), c.teller);
  }
}

TEST(ShellTabs, TheChoiceSurvivesTheTillLockAndSettingsHasNoBarIndex) {
  RoleShellNotifier m;
  m.set_teller(true);
  EXPECT_FALSE(m.select(QStringLiteral("queue")));
  EXPECT_TRUE(m.select(QStringLiteral("queue")));  // the active tab again: back to its root
  m.set_till_locked(true);
  EXPECT_EQ(m.active_tab(), QStringLiteral("till"));
  m.set_till_locked(false);
  EXPECT_EQ(m.active_tab(), QStringLiteral("queue"));

  EXPECT_EQ(m.openOwned(QStringLiteral("settings")), QStringLiteral("settings"));
  EXPECT_EQ(m.bar_index(), -1);
  EXPECT_EQ(m.openOwned(QStringLiteral("closeTill")), QStringLiteral("till"));
  EXPECT_EQ(m.bar_index(), 3);
  EXPECT_EQ(m.openOwned(QStringLiteral("orders")), QStringLiteral("orders"));

  RoleShellNotifier waiter;
  EXPECT_EQ(waiter.openOwned(QStringLiteral("sync")), QStringLiteral("me"));
  EXPECT_EQ(waiter.active_tab(), QStringLiteral("me"));
}

// Coming to the open-till route picks the till while the person has not chosen, and the pick stays
// once the till is found open (no page moves by itself). A person's choice is theirs: a route that
// comes after it leaves it, the till lock alone shows the till while it holds, and the choice is
// back once the lock lifts. A tap at the open-till route counts, the till's too while the lock
// shows nothing else.
TEST(ShellTabs, TheOpenTillRoutePicksTheTillOnlyUntilThePersonChooses) {
  struct Case {
    const char* before;  // the person's tap before the route moves; none when null
    bool locked;         // the till lock holds at the open-till route
    const char* tap;     // the person's tap at the open-till route; none when null
    const char* shown;   // the tab at the open-till route
    const char* after;   // the tab once the route is back at order and the lock lifted
  } cases[] = {
      {nullptr, false, nullptr, "till", "till"},
      {nullptr, true, nullptr, "till", "till"},
      {"orders", false, nullptr, "orders", "orders"},
      {"orders", true, nullptr, "till", "orders"},
      {"orders", true, "till", "till", "till"},
      {nullptr, false, "sell", "sell", "sell"},
  };
  for (const auto& c : cases) {
    const auto name = [](const char* tab) { return tab ? tab : "-"; };
    RoleShellNotifier m;
    m.set_teller(true);
    if (c.before) m.select(QString::fromLatin1(c.before));
    m.set_open_till_route(true);
    m.set_till_locked(c.locked);
    if (c.tap) m.select(QString::fromLatin1(c.tap));
    EXPECT_EQ(m.active_tab(), QString::fromLatin1(c.shown)) << name(c.before) << c.locked << name(c.tap);
    m.set_till_locked(false);
    m.set_open_till_route(false);
    EXPECT_EQ(m.active_tab(), QString::fromLatin1(c.after)) << name(c.before) << c.locked << name(c.tap);
    // The route comes back for a moment: nothing chosen since moves.
    m.set_open_till_route(true);
    m.set_open_till_route(false);
    EXPECT_EQ(m.active_tab(), QString::fromLatin1(c.after)) << name(c.before) << c.locked << name(c.tap);
  }
}

TEST(ShellAlerts, TheMarkGoesWhenTheAlertTabComesOnScreenAndDoesNotComeBack) {
  RoleShellNotifier waiter;
  waiter.set_has_floor(true);
  ASSERT_EQ(waiter.active_tab(), QStringLiteral("floor"));
  waiter.handle_alert(notify(QStringLiteral("New order"), QString()));
  waiter.handle_alert(notify(QStringLiteral("New order"), QString()));
  EXPECT_EQ(waiter.alertMarkOf(QStringLiteral("bills")), 2);
  EXPECT_EQ(waiter.alertMarkOf(QStringLiteral("floor")), 0);

  waiter.select(QStringLiteral("bills"));
  EXPECT_EQ(waiter.alertMarkOf(QStringLiteral("bills")), 0);
  waiter.select(QStringLiteral("floor"));
  EXPECT_EQ(waiter.alertMarkOf(QStringLiteral("bills")), 0);

  // The other order: an alert that arrives while its tab is on screen is seen there.
  waiter.select(QStringLiteral("bills"));
  waiter.handle_alert(notify(QStringLiteral("New order"), QString()));
  waiter.select(QStringLiteral("floor"));
  EXPECT_EQ(waiter.alertMarkOf(QStringLiteral("bills")), 0);

  // And the incoming view takes it away as well.
  waiter.handle_alert(notify(QStringLiteral("New order"), QString()));
  EXPECT_EQ(waiter.alertMarkOf(QStringLiteral("bills")), 1);
  waiter.viewIncoming();
  EXPECT_EQ(waiter.unseen_alerts(), 0);
  EXPECT_EQ(waiter.active_tab(), QStringLiteral("bills"));
}

// The reachable tabs are announced when they change (the tab stacks' loaders follow them) and only
// then: a change of the other tab figures (the queue page built, a selection) leaves them unsent.
TEST(ShellTabs, TheReachableTabsAreAnnouncedOnlyWhenTheyChange) {
  RoleShellNotifier m;
  QStringList announced;
  QObject::connect(&m, &RoleShellNotifier::reachableTabsChanged, [&] { announced << m.reachable_tabs().join(u','); });
  m.set_teller(true);
  m.set_queue_built(true);
  (void)m.select(QStringLiteral("till"));
  m.set_has_floor(true);
  m.set_till_locked(true);
  m.set_till_locked(false);
  EXPECT_EQ(announced, (QStringList{QStringLiteral("sell,queue,orders,till,settings"),
                                    QStringLiteral("sell,floor,queue,orders,till,settings"), QStringLiteral("till,settings"),
                                    QStringLiteral("sell,floor,queue,orders,till,settings")}));
}

TEST(ShellAlerts, ATellerIsMarkedOnTheQueueOnceItsPageExists) {
  RoleShellNotifier teller;
  teller.set_teller(true);
  teller.handle_alert(notify(QStringLiteral("Online order"), QString()));
  // Before the queue page is built the alert tab is bills, which a teller does not have.
  EXPECT_EQ(teller.alert_tab(), QStringLiteral("bills"));
  for (const QString& tab : teller.bar_tabs()) EXPECT_EQ(teller.alertMarkOf(tab), 0) << tab.toStdString();
  teller.set_queue_built(true);
  EXPECT_EQ(teller.alertMarkOf(QStringLiteral("queue")), 1);
}

TEST(ShellAlerts, ANotifyShowsTheStickyToastWhoseActionOpensTheIncomingView) {
  auto* toasts = AppToastNotifier::instance();
  Haptics::instance()->clear();
  RoleShellNotifier teller;
  teller.set_teller(true);
  QStringList notifications;
  QObject::connect(&teller, &RoleShellNotifier::notificationRequested,
                   [&](const QString&, const QString& body, const QString& tag) { notifications << body + "|" + tag; });
  teller.handle_alert(notify(QStringLiteral("New order"), QStringLiteral("Table 4")));
  ASSERT_TRUE(toasts->current());
  EXPECT_EQ(toasts->current()->message, QStringLiteral("New order \u2014 Table 4"));
  EXPECT_TRUE(toasts->current()->sticky);
  EXPECT_EQ(toasts->current()->glyph, QStringLiteral("bell"));
  EXPECT_EQ(toasts->current()->tone, QStringLiteral("accent"));
  EXPECT_EQ(toasts->current()->action_label, QStringLiteral("chrome.view"));
  EXPECT_EQ(teller.chimes(), 1);
  EXPECT_EQ(Haptics::instance()->calls(), QStringList{QStringLiteral("impact")});
  EXPECT_EQ(notifications, QStringList{QStringLiteral("Table 4|order-1")});

  toasts->runAction();
  EXPECT_EQ(teller.active_tab(), QStringLiteral("queue"));
  EXPECT_EQ(teller.queue_segment(), QStringLiteral("online"));
  EXPECT_FALSE(toasts->current());

  // An empty body: the title alone.
  teller.handle_alert(notify(QStringLiteral("New order"), QString()));
  EXPECT_EQ(toasts->current()->message, QStringLiteral("New order"));
  // The incoming view takes the alert toast away.
  teller.viewIncoming();
  EXPECT_FALSE(toasts->current());
}

// An alert still waiting for its "View" when the language changes is written again in the new
// one (its title one of the alerts' own texts, its body the event's words as they came), and its
// action still opens the incoming view; once that ran, a switch brings nothing back.
TEST(ShellAlerts, AnAlertUpWhenTheLanguageChangesIsWrittenInTheNewOne) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto restore = qScopeGuard([] {
    VeltoLocale::instance()->set(QStringLiteral("en"));
    Texts::instance()->set_provider({});
  });
  VeltoLocale::instance()->set(QStringLiteral("en"));
  auto* toasts = AppToastNotifier::instance();
  RoleShellNotifier teller;
  teller.set_teller(true);
  teller.handle_alert(notify(QStringLiteral("New round fired"), QStringLiteral("T4")));
  ASSERT_TRUE(toasts->current());
  EXPECT_EQ(toasts->current()->message, QStringLiteral("New round fired \u2014 T4"));
  EXPECT_EQ(toasts->current()->action_label, QStringLiteral("View"));

  VeltoLocale::instance()->set(QStringLiteral("ar"));
  ASSERT_TRUE(toasts->current());
  EXPECT_EQ(toasts->current()->message, QStringLiteral("\u062C\u0648\u0644\u0629 \u062C\u062F\u064A\u062F\u0629 \u2014 T4"));
  EXPECT_EQ(toasts->current()->action_label, QStringLiteral("\u0639\u0631\u0636"));
  EXPECT_TRUE(toasts->current()->sticky);
  toasts->runAction();
  EXPECT_EQ(teller.active_tab(), QStringLiteral("queue"));
  EXPECT_FALSE(toasts->current());
  VeltoLocale::instance()->set(QStringLiteral("en"));
  EXPECT_FALSE(toasts->current());
}

TEST(ShellAlerts, PingOnlyChimesAndHapticOnlyBuzzes) {
  Haptics::instance()->clear();
  RoleShellNotifier m;
  m.handle_alert(core_bridge::AlertPing{});
  EXPECT_EQ(m.chimes(), 1);
  EXPECT_TRUE(Haptics::instance()->calls().isEmpty());
  m.handle_alert(core_bridge::AlertHaptic{});
  EXPECT_EQ(m.chimes(), 1);
  EXPECT_EQ(Haptics::instance()->calls().size(), 1);
  EXPECT_EQ(m.unseen_alerts(), 0);
}

class CountingChime : public frame::Chime {
 public:
  void play(const QUrl& sound) override { played << sound; }
  QList<QUrl> played;
};

TEST(ShellAlerts, TheChimePlaysTheModulesSoundThroughTheHostsService) {
  QFile sound(chime_sound().toString().mid(3));  // "qrc:/..." as ":/..."
  ASSERT_TRUE(sound.open(QIODevice::ReadOnly)) << sound.fileName().toStdString();
  EXPECT_TRUE(sound.read(4) == "RIFF");

  QQmlEngine engine;
  auto chime = std::make_unique<CountingChime>();
  CountingChime* raw = chime.get();
  frame::set_native_service<frame::Chime>(engine, std::move(chime));
  QQmlComponent component(&engine);
  component.setData("import Velto.Shell\nRoleShellNotifier {}\n", QUrl::fromLocalFile(QStringLiteral("/chime_test.qml")));
  std::unique_ptr<QObject> made(component.create());
  auto* model = qobject_cast<RoleShellNotifier*>(made.get());
  ASSERT_NE(model, nullptr) << component.errorString().toStdString();
  model->handle_alert(core_bridge::AlertPing{});
  model->handle_alert(core_bridge::AlertHaptic{});
  EXPECT_EQ(raw->played, QList<QUrl>{chime_sound()});
}

TEST(ShellAlerts, TheSharedSlotsReachTheShellOncePerChange) {
  frame::SharedState shared;
  RoleShellNotifier m;
  m.set_shared(&shared);
  shared.alert()->emit_alert(core_bridge::AlertPing{});
  shared.alert()->emit_alert(core_bridge::AlertPing{});
  EXPECT_EQ(m.chimes(), 2);
  // A till found open elsewhere: an info toast each time.
  shared.ticks()->till_already_open()->bump();
  ASSERT_TRUE(AppToastNotifier::instance()->current());
  EXPECT_EQ(AppToastNotifier::instance()->current()->message, QStringLiteral("till.already_open"));
  EXPECT_EQ(AppToastNotifier::instance()->current()->tone, QStringLiteral("info"));
  EXPECT_EQ(AppToastNotifier::instance()->current()->glyph, QStringLiteral("lock.open"));
  // A shell no longer shown hears nothing.
  m.set_shared(nullptr);
  shared.alert()->emit_alert(core_bridge::AlertPing{});
  EXPECT_EQ(m.chimes(), 2);
}

TEST(ShellReauth, OneSheetAtATimeNoneOfflineAndEachOutcomeDoesItsPart) {
  frame::SharedState shared;
  OutboxNotifier outbox;
  RoleShellNotifier m;
  m.set_teller(true);
  m.set_shared(&shared);
  m.set_outbox(&outbox);
  int sheets = 0;
  QObject::connect(&m, &RoleShellNotifier::reauthSheetRequested, [&] { ++sheets; });
  QStringList owned;
  QObject::connect(&m, &RoleShellNotifier::ownedPageRequested, [&](const QString& page, const QString&) { owned << page; });

  outbox.set_online(false);
  shared.reauth_request()->bump();
  EXPECT_EQ(sheets, 0);
  outbox.set_online(true);
  shared.reauth_request()->bump();
  shared.reauth_request()->bump();
  EXPECT_EQ(sheets, 1);

  m.finishReauth(QStringLiteral("resumed"));
  ASSERT_TRUE(AppToastNotifier::instance()->current());
  EXPECT_EQ(AppToastNotifier::instance()->current()->message, QStringLiteral("chrome.sync_resumed"));
  EXPECT_EQ(AppToastNotifier::instance()->current()->tone, QStringLiteral("success"));

  // Switching teller with an own open till goes to closing it.
  m.set_has_own_open_till(true);
  m.requestReauth();
  m.finishReauth(QStringLiteral("switchTeller"));
  EXPECT_EQ(owned, QStringList{QStringLiteral("closeTill")});
  EXPECT_EQ(m.active_tab(), QStringLiteral("till"));
  // A dismissed sheet only ends the run.
  m.requestReauth();
  m.finishReauth(QString());
  EXPECT_FALSE(m.reauth_running());
  EXPECT_EQ(sheets, 3);
}

using ShellSignOut = testing::ShellCoreTest;

TEST_F(ShellSignOut, WithAnOwnOpenTillItIsRefusedAndNothingIsCalled) {
  fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of("t1"))));
  ShellNotifier shell(core, nullptr, {}, {});
  RoleShellNotifier m;
  m.set_shell(&shell);
  ASSERT_TRUE(m.has_own_open_till());
  const auto unsubscribes = fake.calls_of(fn::unsubscribe_realtime);
  const auto reads = shell.reads();
  EXPECT_FALSE(m.signOut());
  ASSERT_TRUE(AppToastNotifier::instance()->current());
  EXPECT_EQ(AppToastNotifier::instance()->current()->message, QStringLiteral("settings.sign_out_shift_open"));
  EXPECT_EQ(AppToastNotifier::instance()->current()->tone, QStringLiteral("danger"));
  EXPECT_EQ(AppToastNotifier::instance()->current()->glyph, QStringLiteral("lock"));
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(fake.calls_of(fn::unsubscribe_realtime), unsubscribes);
  EXPECT_EQ(fake.calls_of(fn::lan_stop), 0);
  EXPECT_EQ(fake.calls_of(fn::logout), 0);
  EXPECT_EQ(shell.reads(), reads);
}

// The person menu signs out through the settings' routine: a failed LAN stop still signs out; a
// failed logout keeps the user here (the session is kept) with a danger toast, and no re-read.
TEST_F(ShellSignOut, WithoutOneItStopsTheStreamsAndLogsOutAndAFailedLogoutStaysSignedIn) {
  struct Case {
    const char* name;
    bool lan_fails, logout_fails;
    const char* route;
  };
  const Case cases[] = {
      {"LAN stop fails", true, false, "login"},
      {"logout fails", false, true, "order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.reply_to(fn::app_route, ok(core_bridge::CoreEnums::AppRoute::Order));
    const QByteArray refused = ::velto::ui::testing::failure(core_bridge::VeltoError::internal(QStringLiteral("store locked")));
    fake.reply_to(fn::lan_stop, c.lan_fails ? refused : ok());
    fake.reply_to(fn::logout, c.logout_fails ? refused : ok());
    ShellNotifier shell(core, nullptr, {}, {});
    RoleShellNotifier m;
    m.set_shell(&shell);
    if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
    const auto unsubscribes = fake.calls_of(fn::unsubscribe_realtime);
    const auto logouts = fake.calls_of(fn::logout);
    const auto reads = shell.reads();
    fake.reply_to(fn::app_route, ok(core_bridge::CoreEnums::AppRoute::Login));
    EXPECT_TRUE(m.signOut());
    for (int i = 0; i < 50 && fake.calls_of(fn::logout) == logouts; ++i) {
      ::velto::ui::core_bridge::testing::wait_for_events(10);
    }
    for (int i = 0; i < 50 && shell.reads() == reads && !AppToastNotifier::instance()->current(); ++i) {
      ::velto::ui::core_bridge::testing::wait_for_events(10);
    }
    EXPECT_EQ(fake.calls_of(fn::unsubscribe_realtime), unsubscribes + 1);
    EXPECT_EQ(fake.calls_of(fn::logout), logouts + 1);
    EXPECT_EQ(shell.route(), QString::fromUtf8(c.route));
    if (c.logout_fails) {
      EXPECT_EQ(shell.reads(), reads);
      ASSERT_TRUE(AppToastNotifier::instance()->current());
      EXPECT_EQ(AppToastNotifier::instance()->current()->tone, QStringLiteral("danger"));
      EXPECT_EQ(AppToastNotifier::instance()->current()->message, QStringLiteral("store locked"));
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    }
  }
}

TEST_F(ShellSignOut, TheBranchNameFallsBackAndTheDeviceCodeIsTheCoresOwn) {
  core_bridge::DeviceConfigView config;
  config.branch_name = QStringLiteral("  Zamalek  ");
  fake.reply_to(fn::device_config, ok(config));
  fake.reply_to(fn::device_code, ok(QStringLiteral("T03")));
  ShellNotifier shell(core, nullptr, {}, {});
  RoleShellNotifier m;
  m.set_shell(&shell);
  EXPECT_EQ(m.branch_name(), QStringLiteral("Zamalek"));
  EXPECT_EQ(m.device_code(), QStringLiteral("T03"));

  fake.reply_to(fn::device_config, testing::broken());
  RoleShellNotifier fallback;
  fallback.set_shell(&shell);
  EXPECT_EQ(fallback.branch_name(), QStringLiteral("login.branch"));
}

// The queue tab's badge as the bar shows it; -1 without a queue tab.
int badge_of(const RoleShellNotifier& m) {
  for (const QVariant& tab : m.tabs()) {
    const QVariantMap t = tab.toMap();
    if (t.value(QStringLiteral("name")) == QStringLiteral("queue")) return t.value(QStringLiteral("badge")).toInt();
  }
  return -1;
}

// The queue tab's badge is the queue's: ready bills and received online orders, read when a
// teller's shell starts and again on the ticket and delivery ticks. A waiter's shell reads neither.
TEST_F(ShellQueueBadge, ATellersQueueTabShowsTheQueuesCountAndFollowsTheTicks) {
  auto bill = [](const char* id, bool ready) {
    core_bridge::TicketView t;
    t.id = QString::fromLatin1(id);
    t.status = QStringLiteral("open");
    t.ready = ready;
    return t;
  };
  core_bridge::DeliveryOrderView received;
  received.id = QStringLiteral("o1");
  received.status = QStringLiteral("received");
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{bill("a", true), bill("b", true), bill("c", false)}));
  fake.reply_to(core_bridge::fn::list_delivery_orders, ok(QList<core_bridge::DeliveryOrderView>{received}));
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  for (const bool teller : {true, false}) {
    SCOPED_TRACE(teller ? "a teller" : "a waiter");
    frame::SharedState shared;
    shared.set_core(core);
    const auto tickets_before = fake.calls_of(core_bridge::fn::list_open_tickets);
    RoleShellNotifier m;
    m.set_teller(teller);
    m.set_shared(&shared);
    settle();
    EXPECT_EQ(fake.calls_of(core_bridge::fn::list_open_tickets) - tickets_before, teller ? 1 : 0);
    EXPECT_EQ(badge_of(m), teller ? 3 : -1);
    // A delivery tick: the new order counts.
    core_bridge::DeliveryOrderView another = received;
    another.id = QStringLiteral("o2");
    fake.reply_to(core_bridge::fn::list_delivery_orders, ok(QList<core_bridge::DeliveryOrderView>{received, another}));
    shared.ticks()->delivery()->bump();
    settle();
    EXPECT_EQ(badge_of(m), teller ? 4 : -1);
    fake.reply_to(core_bridge::fn::list_delivery_orders, ok(QList<core_bridge::DeliveryOrderView>{received}));
  }
}

// Given another shared state, a teller's queue tab reads that state's queue and shows its count; the
// ticks of the state left behind read nothing here.
TEST_F(ShellQueueBadge, TheQueueBadgeIsTheQueueOfTheStateLastGiven) {
  auto ready_bills = [](int count) {
    QList<core_bridge::TicketView> out;
    for (int i = 0; i < count; ++i) {
      core_bridge::TicketView t;
      t.id = QString::number(i);
      t.status = QStringLiteral("open");
      t.ready = true;
      out.append(t);
    }
    return out;
  };
  auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  fake.reply_to(core_bridge::fn::list_delivery_orders, ok(QList<core_bridge::DeliveryOrderView>{}));
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(ready_bills(3)));
  frame::SharedState first;
  frame::SharedState second;
  first.set_core(core);
  second.set_core(core);
  RoleShellNotifier m;
  m.set_teller(true);
  m.set_shared(&first);
  settle();
  ASSERT_EQ(badge_of(m), 3);

  fake.reply_to(core_bridge::fn::list_open_tickets, ok(ready_bills(1)));
  const auto tickets_before = fake.calls_of(core_bridge::fn::list_open_tickets);
  m.set_shared(&second);
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::list_open_tickets), tickets_before + 1) << "the new queue is read";
  EXPECT_EQ(badge_of(m), 1);
  first.ticks()->ticket()->bump();
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::list_open_tickets), tickets_before + 1);
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(ready_bills(2)));
  second.ticks()->ticket()->bump();
  settle();
  EXPECT_EQ(badge_of(m), 2);
}

using ShellPull = testing::ShellCoreTest;

TEST_F(ShellPull, APagesPullAsksTheServerThenMovesThePulseThenHandsBack) {
  frame::SharedState shared;
  shared.set_core(core);
  RoleShellNotifier m;
  m.set_shared(&shared);
  int pulses = 0;
  QObject::connect(shared.connectivity_pulse(), &frame::TickNotifier::changed, [&] { ++pulses; });
  // The page's `done`: a function of its engine, here one that renames a probe.
  QJSEngine engine;
  QObject probe;
  engine.globalObject().setProperty(QStringLiteral("probe"), engine.newQObject(&probe));
  const QJSValue done = engine.evaluate(QStringLiteral("(function () { probe.objectName = 'done' })"));
  ASSERT_TRUE(done.isCallable());
  int pulses_at_done = -1;
  QStringList calls_at_done;
  const qsizetype before = fake.log().size();
  QObject::connect(&probe, &QObject::objectNameChanged, [&] {
    pulses_at_done = pulses;
    for (const auto& c : fake.log().mid(before)) calls_at_done.append(c.name);
  });
  fake.late(core_bridge::fn::sync_now);
  m.pullFromServer(done);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(probe.objectName(), QString());  // the sync still runs
  ASSERT_EQ(fake.pending().size(), 1);
  // A failed sync still hands back.
  ASSERT_TRUE(fake.release(fake.pending()[0], ::velto::ui::testing::failure(core_bridge::VeltoError::offline(QStringLiteral("no route")))));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(probe.objectName(), QStringLiteral("done"));
  EXPECT_EQ(pulses_at_done, 1);
  EXPECT_EQ(calls_at_done, (QStringList{"refresh_connectivity", "sync_now"}));
  fake.late(core_bridge::fn::sync_now, false);
}

}  // namespace role_shell_test
}  // namespace velto::ui::shell
