// The till tab of a locked teller and a waiter's own page as the program shows them: the route host
// over a ready scope on the scripted core, the role shell choosing and building the tab. The lock
// notice speaks the core's words and a teller who may not open a till here can only switch teller;
// a waiter's own bills show their amounts in the session's currency.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>

#include "design_system/texts.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/role_shell_model.h"
#include "shell/shell_test_support.h"
#include "screen_references.h"

namespace velto::ui::shell {
namespace tabs_in_shell_test {

using core_bridge::CoreEnums::AppRoute;
using testing::ok;
namespace fn = testing::fn;

constexpr int kListOpenTickets = 172;
constexpr int kListOutbox = 176;
constexpr int kSyncNow = 288;

constexpr const char* kHost = R"(
import QtQuick
import Velto.Shell
RouteHost {
    width: 1280; height: 800
    loginScreen: Component { Item { objectName: "login-screen" } }
    kitchenAccountScreen: Component { Item { objectName: "kitchen-screen" } }
}
)";

// The visible item of that name under `at` (a Loader's item is no QObject child of it).
QQuickItem* shown(QQuickItem* at, const QString& name) {
  if (!at || !at->isVisible()) return nullptr;
  if (at->objectName() == name) return at;
  for (QQuickItem* child : at->childItems())
    if (QQuickItem* hit = shown(child, name)) return hit;
  return nullptr;
}

class TabsInShell : public testing::ShellCoreTest {
 protected:
  // The host over a started scope; `teller`: the person takes money (every capability).
  void host(bool teller) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    component = std::make_unique<QQmlComponent>(&engine);
    component->setData(kHost, QUrl::fromLocalFile(QStringLiteral("/tabs_in_shell_test.qml")));
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    config.capabilities = [teller](const core_bridge::CoreHandle&) -> CapabilityTest {
      return [teller](const QString&) { return teller; };
    };
    scope.start_with(config);
    root.reset(component->createWithInitialProperties({{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
    ASSERT_TRUE(root) << component->errorString().toStdString();
  }
  QQuickItem* find(const char* name) { return shown(qobject_cast<QQuickItem*>(root.get()), QString::fromLatin1(name)); }
  bool wait_shown(const char* name) {
    return QTest::qWaitFor([&] { return find(name) != nullptr; }, 60000);
  }
  void TearDown() override {
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellCoreTest::TearDown();
  }

  frame::ManualTimerSource timers;
  ReadyScope scope;
  QQmlEngine engine;
  std::unique_ptr<QQmlComponent> component;
  std::unique_ptr<QObject> root;
};

TEST_F(TabsInShell, ALockedTellerWhoMayNotOpenHereReadsTheCoresWordsAndSwitchesTeller) {
  core_bridge::TillLockView lock;
  lock.locked = true;
  lock.can_open = false;
  lock.reason = QStringLiteral("not_permitted");
  lock.teller_mode = true;
  lock.title = QStringLiteral("You can't open a till here");
  lock.body = QStringLiteral("Ask a manager for the right to open a till.");
  fake.reply_to(fn::till_lock, ok(lock));
  fake.reply_to(fn::app_route, ok(AppRoute::OpenTill));
  host(true);
  ASSERT_TRUE(wait_shown("open-till-lock"));
  EXPECT_EQ(find("till-lock-title")->property("text").toString(), lock.title);
  EXPECT_EQ(find("till-lock-message")->property("text").toString(), lock.body);
  EXPECT_EQ(find("till-lock-glyph")->property("name").toString(), QStringLiteral("exclamationmark.triangle"));
  EXPECT_EQ(find("open-till-form"), nullptr) << "no opening for a teller who may not open here";
  QQuickItem* sw = find("open-till-switch-only-button");
  ASSERT_TRUE(sw);
  // Signed out: the core answers the sign-in route from now on.
  fake.reply_to(fn::app_route, ok(AppRoute::Login));
  fake.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>{}));
  QMetaObject::invokeMethod(sw, "clicked");
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->property("screen").toString() == QStringLiteral("login"); }, 60000));
  EXPECT_EQ(fake.calls_of(fn::logout), 1);
  EXPECT_FALSE(fake.last(fn::logout).arg(QStringLiteral("discard_outbox")).toBool()) << "the shift is not ended";
}

TEST_F(TabsInShell, AWaitersOwnBillsShowTheirAmountInTheSessionsCurrency) {
  core_bridge::TicketView bill;
  bill.id = QStringLiteral("tk1");
  bill.status = QStringLiteral("open");
  bill.customer_name = QStringLiteral("Table 4");
  bill.opened_by_name = QStringLiteral("Sara Adel");
  bill.subtotal = 4500;
  bill.opened_at = QStringLiteral("2026-12-29T09:30:00+02:00");
  core_bridge::TicketLineView first, second;
  first.round_number = 1;
  second.round_number = 3;
  bill.items = {first, second};
  fake.reply_to(kListOpenTickets, ok(QList<core_bridge::TicketView>{bill}));
  fake.reply_to(fn::app_route, ok(AppRoute::WaiterTickets));
  host(false);
  QQuickItem* shell = find("role-shell");
  ASSERT_TRUE(shell);
  auto* model = shell->property("model").value<RoleShellModel*>();
  ASSERT_TRUE(model);
  model->select(QStringLiteral("me"));
  ASSERT_TRUE(wait_shown("me-bill-0"));
  QQuickItem* row = find("me-bill-0");
  ASSERT_TRUE(QTest::qWaitFor([&] { return row->property("value").toString().contains(QStringLiteral("EGP")); }, 60000))
      << row->property("value").toString().toStdString();
  EXPECT_TRUE(row->property("value").toString().contains(QStringLiteral("45.00")));
  // The highest round of its lines leads the detail.
  EXPECT_TRUE(row->property("subtitle").toString().contains(QStringLiteral("\u20663\u2069")))
      << row->property("subtitle").toString().toStdString();
}

// The amounts are the bills' subtotals, before service and tax: a bill of 120.00 whose total with
// them is 134.40 reads 120.00, and the section says it is the subtotal, in either language.
TEST_F(TabsInShell, AWaitersOwnBillsSayTheirAmountsAreSubtotals) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] {
    Texts::instance()->set_provider({});
    VeltoLocale::instance()->set(QStringLiteral("en"));
  });
  core_bridge::TicketView bill;
  bill.id = QStringLiteral("tk1");
  bill.status = QStringLiteral("open");
  bill.customer_name = QStringLiteral("Table 4");
  bill.opened_by_name = QStringLiteral("Sara Adel");
  bill.subtotal = 12000;
  bill.opened_at = QStringLiteral("2026-12-29T09:30:00+02:00");
  core_bridge::TicketBillView totals;
  totals.subtotal = 12000;
  totals.service_charge = 1200;
  totals.tax = 240;
  totals.total = 13440;
  bill.bill = totals;
  fake.reply_to(kListOpenTickets, ok(QList<core_bridge::TicketView>{bill}));
  fake.reply_to(fn::app_route, ok(AppRoute::WaiterTickets));
  host(false);
  auto* model = find("role-shell")->property("model").value<RoleShellModel*>();
  ASSERT_TRUE(model);
  model->select(QStringLiteral("me"));
  ASSERT_TRUE(wait_shown("me-bill-0"));
  QQuickItem* row = find("me-bill-0");
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    VeltoLocale::instance()->set(QString::fromLatin1(lang));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->property("value").toString().contains(QStringLiteral("120.00")); }, 60000))
        << row->property("value").toString().toStdString();
    QQuickItem* caption = find("me-bills-caption");
    ASSERT_TRUE(caption) << "the section names the figure";
    const QString subtotal = Texts::instance()->tr(QStringLiteral("order.subtotal"));
    EXPECT_NE(subtotal, QStringLiteral("order.subtotal"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return caption->property("text").toString() == subtotal; }, 60000))
        << caption->property("text").toString().toStdString();
  }
}

// The profile card on the teller's Settings tab and the waiter's Me tab names who is signed in,
// and follows the shell when another person's session takes over, without the tab being read again.
class ProfileInShell : public TabsInShell, public ::testing::WithParamInterface<bool> {};

TEST_P(ProfileInShell, TheProfileCardNamesWhoIsSignedInAndFollowsTheShell) {
  const bool teller = GetParam();
  auto sara = testing::session_of(QStringLiteral("u1"), QStringLiteral("Sara Adel"));
  sara.role = teller ? QStringLiteral("teller") : QStringLiteral("waiter");
  fake.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>(sara)));
  fake.reply_to(kListOpenTickets, ok(QList<core_bridge::TicketView>{}));
  fake.reply_to(fn::app_route, ok(teller ? AppRoute::Order : AppRoute::WaiterTickets));
  host(teller);
  auto* model = find("role-shell")->property("model").value<RoleShellModel*>();
  ASSERT_TRUE(model);
  model->select(teller ? QStringLiteral("settings") : QStringLiteral("me"));
  ASSERT_TRUE(wait_shown("profile-name"));
  QQuickItem* name = find("profile-name");
  ASSERT_TRUE(QTest::qWaitFor([&] { return name->property("text").toString() == QStringLiteral("Sara Adel"); }, 60000))
      << name->property("text").toString().toStdString();
  EXPECT_EQ(find("profile-avatar")->property("person").toMap().value(QStringLiteral("initial")).toString(), QStringLiteral("S"));

  auto omar = testing::session_of(QStringLiteral("u2"), QStringLiteral("Omar Nabil"));
  omar.role = sara.role;
  fake.reply_to(fn::current_session, ok(std::optional<core_bridge::SessionSnapshot>(omar)));
  model->shell()->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return name->property("text").toString() == QStringLiteral("Omar Nabil"); }, 60000))
      << name->property("text").toString().toStdString();
  EXPECT_EQ(find("profile-avatar")->property("person").toMap().value(QStringLiteral("initial")).toString(), QStringLiteral("O"));
}

INSTANTIATE_TEST_SUITE_P(Tabs, ProfileInShell, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Settings" : "Me"; });

// A pull on a waiter's own page asks the server first; only once it has answered are the bills and
// the sync state read again, and the indicator stays until both are in.
TEST_F(TabsInShell, APullOnTheMePageReadsTheBillsAgainAfterTheServersPull) {
  core_bridge::TicketView bill;
  bill.id = QStringLiteral("tk1");
  bill.status = QStringLiteral("open");
  bill.customer_name = QStringLiteral("Table 4");
  bill.opened_by_name = QStringLiteral("Sara Adel");
  bill.subtotal = 4500;
  bill.opened_at = QStringLiteral("2026-12-29T09:30:00+02:00");
  fake.reply_to(kListOpenTickets, ok(QList<core_bridge::TicketView>{bill}));
  fake.reply_to(kSyncNow, ok(core_bridge::SyncStatusView{}));
  fake.reply_to(fn::app_route, ok(AppRoute::WaiterTickets));
  host(false);
  auto* model = find("role-shell")->property("model").value<RoleShellModel*>();
  ASSERT_TRUE(model);
  model->select(QStringLiteral("me"));
  ASSERT_TRUE(wait_shown("me-bill-0"));
  QQuickItem* refresh = find("me-refresh");
  ASSERT_TRUE(refresh);

  core_bridge::TicketView second = bill;
  second.id = QStringLiteral("tk2");
  second.customer_name = QStringLiteral("Table 9");
  fake.reply_to(kListOpenTickets, ok(QList<core_bridge::TicketView>{bill, second}));
  fake.late(kSyncNow);
  const auto pulled = [&] {
    const auto log = fake.log();
    for (int call : fake.pending())
      if (log[call].function == kSyncNow) return call;
    return -1;
  };
  const auto tickets = fake.calls_of(kListOpenTickets);
  const auto outbox = fake.calls_of(kListOutbox);
  QMetaObject::invokeMethod(refresh, "run");
  ASSERT_TRUE(QTest::qWaitFor([&] { return pulled() >= 0; }, 60000));
  EXPECT_TRUE(refresh->property("refreshing").toBool());
  EXPECT_EQ(fake.calls_of(kListOpenTickets), tickets) << "nothing read before the server answered";
  ASSERT_TRUE(fake.release(pulled()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !refresh->property("refreshing").toBool(); }, 60000));
  EXPECT_GT(fake.calls_of(kListOpenTickets), tickets);
  EXPECT_GT(fake.calls_of(kListOutbox), outbox) << "the sync state is read with the bills";
  ASSERT_TRUE(wait_shown("me-bill-1"));
  fake.late(kSyncNow, false);
}

}  // namespace tabs_in_shell_test
}  // namespace velto::ui::shell
