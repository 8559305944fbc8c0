// The till tab of a locked teller and a waiter's own page as the program shows them: the route host
// over a ready scope on the scripted core, the role shell choosing and building the tab. The lock
// notice speaks the core's words and a teller who may not open a till here can only switch teller;
// a waiter's own bills show their amounts in the session's currency; the close-till form's verdict
// moves nothing under the finger.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTest>

#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/role_shell_notifier.h"
#include "shell/shell_test_support.h"
#include "screen_references.h"
#include "till/till_test_support.h"

namespace velto::ui::shell {
namespace tabs_in_shell_test {

using core_bridge::CoreEnums::AppRoute;
using testing::ok;
namespace fn = testing::fn;

constexpr int kTillReport = core_bridge::fn::till_drawer_report;
constexpr int kTillReportFor = core_bridge::fn::till_drawer_report_for;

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

// An online order as the core lists it: `created` an RFC 3339 stamp.
core_bridge::DeliveryOrderView online_order(const char* id, const char* status, const char* customer, const char* created,
                                            const char* channel, qint64 total_minor, const char* payment) {
  core_bridge::DeliveryOrderView o;
  o.id = QString::fromLatin1(id);
  o.status = QString::fromLatin1(status);
  o.customer_name = QString::fromLatin1(customer);
  o.created_at = QString::fromLatin1(created);
  o.channel = QString::fromLatin1(channel);
  o.total_minor = total_minor;
  o.payment_label = QString::fromLatin1(payment);
  return o;
}

class TabsInShell : public testing::ShellCoreTest {
 protected:
  // The host over a started scope; `teller`: the person takes money (every capability). With a
  // `window` size the program's frame (a window of that size) hosts the route host instead.
  void host(bool teller, QSize window = {}) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    component = std::make_unique<QQmlComponent>(&engine);
    component->setData(window.isEmpty() ? kHost : testing::kRouteHostWindow,
                       QUrl::fromLocalFile(QStringLiteral("/tabs_in_shell_test.qml")));
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    config.capabilities = [teller](const core_bridge::CoreHandle&) -> CapabilityTest {
      return [teller](const QString&) { return teller; };
    };
    config.armer = [this](const core_bridge::CoreHandle&, frame::SharedState&) {
      return ArmerHandle{nullptr, [this] { ++rearms; }};
    };
    scope.start_with(config);
    root.reset(component->createWithInitialProperties({{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
    ASSERT_TRUE(root) << component->errorString().toStdString();
    if (auto* w = qobject_cast<QQuickWindow*>(root.get())) w->resize(window);
  }
  QQuickItem* top() {
    if (auto* w = qobject_cast<QQuickWindow*>(root.get())) return w->contentItem();
    return qobject_cast<QQuickItem*>(root.get());
  }
  QQuickItem* find(const char* name) { return shown(top(), QString::fromLatin1(name)); }
  RoleShellNotifier* shell_model() {
    QQuickItem* shell = find("role-shell");
    return shell ? shell->property("model").value<RoleShellNotifier*>() : nullptr;
  }
  // The texts shown under `item`, in the order its items stand.
  static QStringList shown_texts(QQuickItem* item) {
    QStringList out;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (!at->isVisible()) return;
      const QString t = at->property("text").toString();
      if (!t.isEmpty()) out.append(t);
      for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(item);
    return out;
  }
  bool wait_shown(const char* name) {
    return QTest::qWaitFor([&] { return find(name) != nullptr; }, 60000);
  }
  // A click at the middle of the shown item `name` of the program's window, once it stood still
  // over a few looks (not on a page still sliding in or laying itself out).
  void tap_at_rest(const char* name) {
    QPointF last(-1, -1);
    int still = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      QQuickItem* item = find(name);
      if (!item) return false;
      const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
      still = at == last ? still + 1 : 0;
      last = at;
      return still >= 3;
    }, 60000)) << name;
    QTest::mouseClick(qobject_cast<QQuickWindow*>(root.get()), Qt::LeftButton, {}, last.toPoint());
  }
  // A teller's till locked with the core's `title` and `body`, on the open-till form through the
  // shell: those words beside `glyph`.
  void show_lock(bool can_open, const char* reason, const QString& title, const QString& body, const char* glyph) {
    core_bridge::TillLockView lock;
    lock.locked = true;
    lock.can_open = can_open;
    lock.reason = QString::fromLatin1(reason);
    lock.teller_mode = true;
    lock.title = title;
    lock.body = body;
    fake.reply_to(fn::till_lock, ok(lock));
    fake.reply_to(fn::app_route, ok(AppRoute::OpenTill));
    host(true);
    ASSERT_TRUE(wait_shown("open-till-lock"));
    EXPECT_EQ(find("till-lock-title")->property("text").toString(), title);
    EXPECT_EQ(find("till-lock-message")->property("text").toString(), body);
    EXPECT_EQ(find("till-lock-glyph")->property("name").toString(), QString::fromLatin1(glyph));
  }
  // The catalog's own texts in English for this test; the keys as texts and English again after it.
  void speak_the_catalog() {
    ASSERT_TRUE(screen_references::use_catalog_texts());
    catalog_spoken_ = true;
  }
  // The teller's own till open, its figures shown to them.
  void own_till_with_figures() {
    fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of(QStringLiteral("t1")))));
    fake.answer(core_bridge::fn::till_figures_visible, true);
  }
  // The program's window of `size` at the queue's online orders.
  void open_the_online_queue(QSize size) {
    host(true, size);
    RoleShellNotifier* model = shell_model();
    ASSERT_TRUE(model);
    model->setProperty("queueSegment", QStringLiteral("online"));
    model->select(QStringLiteral("queue"));
  }
  // The program's window on a tablet, at the till tab.
  void open_the_till_tab() {
    host(true, QSize(1280, 800));
    RoleShellNotifier* model = shell_model();
    ASSERT_TRUE(model);
    model->select(QStringLiteral("till"));
  }
  // The core at `route`, the teller's own till t1 open and no lock; read by the shell when it is up.
  void read_with_the_till_open(AppRoute route) {
    core_bridge::TillLockView open;
    open.teller_mode = true;
    fake.reply_to(fn::till_lock, ok(open));
    fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of(QStringLiteral("t1")))));
    fake.reply_to(fn::app_route, ok(route));
    if (RoleShellNotifier* model = shell_model()) model->shell()->refresh();
  }
  // A teller signed in before the terminal knew their till: the shell starts at the open-till route
  // on the till's lock, then the till is found open (the order route, the lock lifted) and the till
  // tab, built already, stays on screen with the whole bar beside it.
  void sign_in_before_the_till_is_known() {
    core_bridge::TillLockView lock;
    lock.locked = true;
    lock.can_open = true;
    lock.reason = QStringLiteral("no_till");
    lock.teller_mode = true;
    fake.reply_to(fn::till_lock, ok(lock));
    fake.reply_to(fn::app_route, ok(AppRoute::OpenTill));
    host(true, QSize(1280, 800));
    ASSERT_TRUE(wait_shown("open-till-lock"));
    EXPECT_EQ(find("rail-tab-1"), nullptr) << "the lock shows the till alone";
    read_with_the_till_open(AppRoute::Order);
    ASSERT_TRUE(wait_shown("rail-tab-3"));
    ASSERT_TRUE(wait_shown("screen-till"));
  }
  static void settle() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  }
  void TearDown() override {
    if (catalog_spoken_) {
      Texts::instance()->set_provider({});
      VeltoLocale::instance()->set(QStringLiteral("en"));
    }
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellCoreTest::TearDown();
  }

  frame::ManualTimerSource timers;
  int rearms = 0;
  ReadyScope scope;
  QQmlEngine engine;
  std::unique_ptr<QQmlComponent> component;
  std::unique_ptr<QObject> root;
  bool catalog_spoken_ = false;
};

TEST_F(TabsInShell, ALockedTellerWhoMayNotOpenHereReadsTheCoresWordsAndSwitchesTeller) {
  ASSERT_NO_FATAL_FAILURE(show_lock(false, "not_permitted", QStringLiteral("You can't open a till here"),
                                    QStringLiteral("Ask a manager for the right to open a till."),
                                    "exclamationmark.triangle"));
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
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{bill}));
  fake.reply_to(fn::app_route, ok(AppRoute::WaiterTickets));
  host(false);
  QQuickItem* shell = find("role-shell");
  ASSERT_TRUE(shell);
  auto* model = shell->property("model").value<RoleShellNotifier*>();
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
  ASSERT_NO_FATAL_FAILURE(speak_the_catalog());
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
  // A takeaway bill not yet sent: no guest, no reference, no table.
  core_bridge::TicketView takeaway = bill;
  takeaway.id = QStringLiteral("tk2");
  takeaway.customer_name.reset();
  takeaway.unsynced = true;
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{bill, takeaway}));
  fake.reply_to(fn::app_route, ok(AppRoute::WaiterTickets));
  host(false);
  auto* model = find("role-shell")->property("model").value<RoleShellNotifier*>();
  ASSERT_TRUE(model);
  model->select(QStringLiteral("me"));
  ASSERT_TRUE(wait_shown("me-bill-1"));
  QQuickItem* row = find("me-bill-0");
  QQuickItem* untitled = find("me-bill-1");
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
    // Its title is the word of the language shown, not its id.
    const QString no_table = QString::fromUtf8(std::string(lang) == "ar" ? "بدون طاولة" : "No table");
    EXPECT_TRUE(QTest::qWaitFor([&] { return untitled->property("title").toString() == no_table; }, 60000))
        << untitled->property("title").toString().toStdString();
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
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{}));
  fake.reply_to(fn::app_route, ok(teller ? AppRoute::Order : AppRoute::WaiterTickets));
  host(teller);
  auto* model = find("role-shell")->property("model").value<RoleShellNotifier*>();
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
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{bill}));
  fake.reply_to(core_bridge::fn::sync_now, ok(core_bridge::SyncStatusView{}));
  fake.reply_to(fn::app_route, ok(AppRoute::WaiterTickets));
  host(false);
  auto* model = find("role-shell")->property("model").value<RoleShellNotifier*>();
  ASSERT_TRUE(model);
  model->select(QStringLiteral("me"));
  ASSERT_TRUE(wait_shown("me-bill-0"));
  QQuickItem* refresh = find("me-refresh");
  ASSERT_TRUE(refresh);

  core_bridge::TicketView second = bill;
  second.id = QStringLiteral("tk2");
  second.customer_name = QStringLiteral("Table 9");
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{bill, second}));
  fake.late(core_bridge::fn::sync_now);
  const auto pulled = [&] {
    const auto log = fake.log();
    for (int call : fake.pending())
      if (log[call].function == core_bridge::fn::sync_now) return call;
    return -1;
  };
  const auto tickets = fake.calls_of(core_bridge::fn::list_open_tickets);
  const auto outbox = fake.calls_of(core_bridge::fn::list_outbox);
  QMetaObject::invokeMethod(refresh, "run");
  ASSERT_TRUE(QTest::qWaitFor([&] { return pulled() >= 0; }, 60000));
  EXPECT_TRUE(refresh->property("refreshing").toBool());
  EXPECT_EQ(fake.calls_of(core_bridge::fn::list_open_tickets), tickets) << "nothing read before the server answered";
  ASSERT_TRUE(fake.release(pulled()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !refresh->property("refreshing").toBool(); }, 60000));
  EXPECT_GT(fake.calls_of(core_bridge::fn::list_open_tickets), tickets);
  EXPECT_GT(fake.calls_of(core_bridge::fn::list_outbox), outbox) << "the sync state is read with the bills";
  ASSERT_TRUE(wait_shown("me-bill-1"));
  fake.late(core_bridge::fn::sync_now, false);
}

// A locked teller who may still open a till here: the core's words beside a lock in the neutral
// tone, and the opening form under them.
TEST_F(TabsInShell, ALockedTellerWhoMayOpenHereSeesTheLockAndTheForm) {
  ASSERT_NO_FATAL_FAILURE(show_lock(true, "no_till", QStringLiteral("Open your till to sell"),
                                    QStringLiteral("Sell and Charge stay locked until a till is open."), "lock"));
  EXPECT_TRUE(find("open-till-form"));
  EXPECT_TRUE(find("open-till-switch")) << "the form's own switch of teller";
  EXPECT_EQ(find("open-till-switch-only"), nullptr);
}

// The open-bills banner of the till tab, on the open-till form and on the drawer home: the core's
// words for the notice's time (the stamp the core gave, formatted by the core), the old bill
// counted, the warning tone; never the raw stamp.
TEST_F(TabsInShell, TheTillTabsOpenBillsBannerWordsTheCoresTimeAndWarnsOfAnOldBill) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] { Texts::instance()->set_provider({}); });
  const core_bridge::OpenBillsNoticeView notice = till::testing::open_bills_notice_fixture();
  fake.answer(core_bridge::fn::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>(notice));
  fake.answer(core_bridge::fn::format_stamp, till::testing::open_bills_since_text(false));
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "drawer home" : "open-till form");
    fake.reply_to(fn::own_open_till,
                  ok(own ? std::optional<core_bridge::TillView>(testing::till_of(QStringLiteral("t1"))) : std::nullopt));
    fake.reply_to(fn::app_route, ok(own ? AppRoute::Order : AppRoute::OpenTill));
    host(true);
    RoleShellNotifier* model = shell_model();
    ASSERT_TRUE(model);
    model->select(QStringLiteral("till"));
    const char* name = own ? "till-open-bills" : "open-till-open-bills";
    ASSERT_TRUE(wait_shown(name));
    QQuickItem* banner = find(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->property("text").toString().isEmpty(); }, 60000));
    const QString text = banner->property("text").toString();
    EXPECT_EQ(text, QStringLiteral("\u20662\u2069 bills left open since \u2068Dec 29 \u00B7 09:30 AM\u2069 \u00B7 "
                                   "\u20661\u2069 older than \u20664\u2069h"))
        << text.toStdString();
    EXPECT_EQ(banner->property("tone").toString(), QStringLiteral("warning"));
    bool asked = false;
    for (const auto& call : fake.log())
      if (call.function == core_bridge::fn::format_stamp && call.args.value(0).toString() == *notice.since) asked = true;
    EXPECT_TRUE(asked) << "the notice's own time, formatted by the core";
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The close-till page pushed from the till tab counts the till's orders with their noun, in the
// count's plural form: the subtitle and each method to check say how many orders they hold, and
// turn to Arabic with the language (where two orders are "طلبان", one "طلب واحد").
TEST_F(TabsInShell, TheCloseTillPageCountsItsOrdersWithTheirNoun) {
  ASSERT_NO_FATAL_FAILURE(speak_the_catalog());
  own_till_with_figures();
  core_bridge::TillReportView report;
  report.synced = true;
  report.expected_cash_minor = 9000;
  fake.answer(kTillReport, ::velto::ui::testing::drawer_report(report));
  core_bridge::CloseTillMethodView cash, card;
  cash.payment_method_id = QStringLiteral("m-cash");
  cash.label = QStringLiteral("Cash");
  cash.is_cash = true;
  cash.count = 1;
  card.payment_method_id = QStringLiteral("m-card");
  card.label = QStringLiteral("Card");
  card.expected_minor = 3000;
  card.count = 1;
  core_bridge::CloseTillPreviewView preview;
  preview.methods = {cash, card};
  fake.answer(core_bridge::fn::close_till_preview, preview);
  fake.answer(core_bridge::fn::list_till_orders, QList<core_bridge::OrderSummaryView>{});
  fake.answer(core_bridge::fn::list_till_order_rows, QList<core_bridge::OrderRowView>{});
  fake.answer(core_bridge::fn::till_stats_checked, core_bridge::TillStatsView{7500, 2});
  ASSERT_NO_FATAL_FAILURE(open_the_till_tab());
  ASSERT_TRUE(wait_shown("till-header-close"));
  tap_at_rest("till-header-close");
  ASSERT_TRUE(wait_shown("method-system-m-card"));
  QQuickItem* page = find("screen-close-till");
  QQuickItem* line = find("method-system-m-card");
  ASSERT_TRUE(page && line);
  struct Case {
    const char* lang;
    const char* subtitle_ends;
    const char* line;
  } cases[] = {{"en", "\u20662\u2069 orders", "System total \u00B7 \u20661\u2069 order"},
               {"ar", "طلبان", "إجمالي النظام \u00B7 طلب واحد"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    VeltoLocale::instance()->set(QString::fromLatin1(c.lang));
    const QString ends = QString::fromUtf8(c.subtitle_ends);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->property("subtitle").toString().endsWith(ends); }, 60000))
        << page->property("subtitle").toString().toStdString();
    EXPECT_EQ(line->property("text").toString(), QString::fromUtf8(c.line));
  }
}

// A past till's report from the till history: its payment methods stand as rows without the grid's
// header, so each says its orders with their noun ("1 order", in Arabic "طلب واحد"), not a bare
// figure.
TEST_F(TabsInShell, AReportsMethodRowsSayTheirOrdersWithTheirNoun) {
  ASSERT_NO_FATAL_FAILURE(speak_the_catalog());
  own_till_with_figures();
  core_bridge::TillSummaryView past;
  past.id = QStringLiteral("t0");
  past.teller_name = QStringLiteral("Mona");
  past.status = QStringLiteral("closed");
  fake.answer(core_bridge::fn::list_tills, QList<core_bridge::TillSummaryView>{past});
  core_bridge::TillReportPaymentLine card;
  card.payment_method = QStringLiteral("card");
  card.order_count = 1;
  card.total_minor = 12500;
  core_bridge::TillReportView report;
  report.synced = true;
  report.payment_lines = {card};
  fake.answer(kTillReportFor, ::velto::ui::testing::drawer_report(report));
  fake.answer(core_bridge::fn::payment_method_label, QStringLiteral("Card"));
  ASSERT_NO_FATAL_FAILURE(open_the_till_tab());
  ASSERT_TRUE(wait_shown("till-link-history"));
  tap_at_rest("till-link-history");
  ASSERT_TRUE(wait_shown("till-report-tile-t0"));
  tap_at_rest("till-report-tile-t0");
  ASSERT_TRUE(wait_shown("till-report-methods-table"));
  const auto row_line = [this] {
    QQuickItem* row = shown(find("till-report-methods-table"), QStringLiteral("table-phone-row"));
    return row ? row->property("subtitle").toString() : QString();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return row_line() == QStringLiteral("\u20661\u2069 order"); }, 60000))
      << row_line().toStdString();
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return row_line() == QString::fromUtf8("طلب واحد"); }, 60000)) << row_line().toStdString();
}

// The cash page pushed from the till tab marks its note as required, beside the field, in the
// screen's language.
TEST_F(TabsInShell, TheCashPagesNoteSaysItIsRequired) {
  ASSERT_NO_FATAL_FAILURE(speak_the_catalog());
  own_till_with_figures();
  ASSERT_NO_FATAL_FAILURE(open_the_till_tab());
  ASSERT_TRUE(wait_shown("till-link-cash"));
  tap_at_rest("till-link-cash");
  ASSERT_TRUE(wait_shown("cash-note-required"));
  QQuickItem* required = find("cash-note-required");
  EXPECT_EQ(required->property("text").toString(), QStringLiteral("required"));
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return required->property("text").toString() == QString::fromUtf8("مطلوب"); }, 60000))
      << required->property("text").toString().toStdString();
}

// A bill chosen in the queue shows its covers with their noun in the count's plural form, in
// the screen's language.
TEST_F(TabsInShell, AQueuedBillsDetailsCountItsCoversWithTheirNoun) {
  ASSERT_NO_FATAL_FAILURE(speak_the_catalog());
  core_bridge::TicketView bill;
  bill.id = QStringLiteral("tk1");
  bill.status = QStringLiteral("open");
  bill.customer_name = QStringLiteral("Nour");
  bill.guest_count = 2;
  bill.subtotal = 12000;
  bill.opened_at = QStringLiteral("2026-12-29T09:30:00+02:00");
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{bill}));
  host(true, QSize(1920, 1080));
  RoleShellNotifier* model = shell_model();
  ASSERT_TRUE(model);
  model->select(QStringLiteral("queue"));
  ASSERT_TRUE(wait_shown("table-row"));
  tap_at_rest("table-row");
  ASSERT_TRUE(wait_shown("ticket-details-context"));
  QQuickItem* details = find("ticket-details");
  const auto covers = [details] {
    for (const QVariant& chip : details->property("context").toList())
      if (chip.toMap().value(QStringLiteral("glyph")).toString() == QStringLiteral("person.2"))
        return chip.toMap().value(QStringLiteral("label")).toString();
    return QString();
  };
  EXPECT_EQ(covers(), QStringLiteral("\u20662\u2069 covers"));
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return covers() == QString::fromUtf8("فردان"); }, 60000)) << covers().toStdString();
}

// A bill's age in the queue follows the clock: read again each minute while the bills show (a
// terminal that read it when the bill was new said "0m" from then on); while the online orders
// show, the minute reads nothing.
TEST_F(TabsInShell, TheQueuesBillsSayHowLongEachHasBeenOpenAsTheMinutesPass) {
  core_bridge::TicketView bill;
  bill.id = QStringLiteral("tk1");
  bill.status = QStringLiteral("open");
  bill.customer_name = QStringLiteral("Nour");
  bill.subtotal = 12000;
  bill.opened_at = QStringLiteral("2026-12-29T09:30:00+02:00");
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{bill}));
  fake.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{});
  fake.answer(core_bridge::fn::format_elapsed_since, QStringLiteral("6m"));
  host(true, QSize(1920, 1080));
  RoleShellNotifier* model = shell_model();
  ASSERT_TRUE(model);
  model->select(QStringLiteral("queue"));
  ASSERT_TRUE(wait_shown("queue-bills-table"));
  QQuickItem* table = find("queue-bills-table");
  const auto texts = [&] { return shown_texts(table).join(u'|'); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts().contains(QStringLiteral("6m")); }, 60000)) << texts().toStdString();
  fake.answer(core_bridge::fn::format_elapsed_since, QStringLiteral("7m"));
  timers.advance(std::chrono::seconds(60));
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts().contains(QStringLiteral("7m")); }, 10000)) << texts().toStdString();
  EXPECT_FALSE(texts().contains(QStringLiteral("6m"))) << texts().toStdString();

  const auto age_reads = [&] {
    int n = 0;
    for (const auto& call : fake.log())
      if (call.function == core_bridge::fn::format_elapsed_since) ++n;
    return n;
  };
  tap_at_rest("queue-segment-online");
  ASSERT_TRUE(wait_shown("queue-online"));
  settle();
  const int before = age_reads();
  timers.advance(std::chrono::seconds(120));
  settle();
  EXPECT_EQ(age_reads(), before) << "no bill's age is read while the online orders show";
}

// Beside the pane the queue's bills keep the one in view by its id: a new bill that sorts above it
// shows in the list, in its place, the pane stays on that bill, and its Charge, tapped where it is
// drawn now, charges that bill.
TEST_F(TabsInShell, TheQueuesBillPaneKeepsItsBillWhenANewOneSortsAboveIt) {
  const auto bill = [](const char* id, const char* name, const char* opened) {
    core_bridge::TicketView t;
    t.id = QString::fromLatin1(id);
    t.status = QStringLiteral("open");
    t.customer_name = QString::fromLatin1(name);
    t.subtotal = 12000;
    t.opened_at = QString::fromLatin1(opened);
    return t;
  };
  const auto nour = bill("tk-a", "Nour", "2026-12-29T09:00:00+02:00");
  const auto hany = bill("tk-b", "Hany", "2026-12-29T09:30:00+02:00");
  const auto dina = bill("tk-c", "Dina", "2026-12-29T09:10:00+02:00");
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{nour, hany}));
  fake.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{});
  fake.answer(core_bridge::fn::format_elapsed_since, QStringLiteral("6m"));
  own_till_with_figures();
  host(true, QSize(1280, 800));
  RoleShellNotifier* model = shell_model();
  ASSERT_TRUE(model);
  model->select(QStringLiteral("queue"));
  ASSERT_TRUE(wait_shown("pane-tk-a")) << "the first bill in the pane";
  QQuickItem* table = find("queue-bills-table");
  const auto title_of = [&](const QString& name) -> QQuickItem* {
    QQuickItem* hit = nullptr;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
      if (!at->isVisible()) return;
      if (at->objectName() == QStringLiteral("cell-title") && at->property("text").toString() == name) hit = at;
      for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(table);
    return hit;
  };
  QQuickItem* hany_title = title_of(QStringLiteral("Hany"));
  ASSERT_TRUE(hany_title);
  QTest::mouseClick(qobject_cast<QQuickWindow*>(root.get()), Qt::LeftButton, {},
                    hany_title->mapToScene(QPointF(hany_title->width() / 2, hany_title->height() / 2)).toPoint());
  ASSERT_TRUE(wait_shown("pane-tk-b"));
  settle();
  QQuickItem* charge = find("queue-charge-tk-b");
  ASSERT_TRUE(charge);
  const QPointF before = charge->mapToScene(QPointF(charge->width() / 2, charge->height() / 2));

  // Dina's bill, opened before Hany's, arrives: it sorts above his, and shows there.
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{nour, hany, dina}));
  QMetaObject::invokeMethod(find("queue-bills"), "firstRead");
  ASSERT_TRUE(QTest::qWaitFor([&] { return title_of(QStringLiteral("Dina")) != nullptr; }, 60000));
  settle();
  const auto top_of = [&](const QString& name) {
    QQuickItem* title = title_of(name);
    return title ? title->mapToScene(QPointF(0, 0)).y() : -1.0;
  };
  const QQuickItem* list = table->property("list").value<QQuickItem*>();
  ASSERT_TRUE(list);
  EXPECT_GE(top_of(QStringLiteral("Nour")), list->mapToScene(QPointF(0, 0)).y()) << "the first bill scrolled out of view";
  EXPECT_LT(top_of(QStringLiteral("Nour")), top_of(QStringLiteral("Dina")));
  EXPECT_LT(top_of(QStringLiteral("Dina")), top_of(QStringLiteral("Hany"))) << "Dina's bill shows above Hany's";
  EXPECT_TRUE(find("pane-tk-b")) << "the pane keeps Hany's bill";
  EXPECT_FALSE(find("pane-tk-c"));
  charge = find("queue-charge-tk-b");
  ASSERT_TRUE(charge);
  const QPointF now = charge->mapToScene(QPointF(charge->width() / 2, charge->height() / 2));
  EXPECT_GT(now.y(), before.y() + 32) << "Hany's row did not make room for Dina's";
  const int calls_before = int(fake.log().size());
  QTest::mouseClick(qobject_cast<QQuickWindow*>(root.get()), Qt::LeftButton, {}, now.toPoint());
  const auto named = [&](const QString& id) {
    const auto log = fake.log();
    for (int i = calls_before; i < log.size(); ++i)
      for (const QVariant& arg : log[i].args)
        if (arg.toString() == id) return true;
    return false;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return named(QStringLiteral("tk-b")); }, 10000)) << "Hany's bill was not charged";
  EXPECT_FALSE(named(QStringLiteral("tk-c"))) << "Dina's bill was charged";
}

// The queue's online orders in the program's shell: when each was placed (the time column on a
// wide screen, the card's second line on a phone) and, in the channel line, when a ready order
// was ready or by when one in the making is due; every time the core's own clock text.
TEST_F(TabsInShell, TheQueuesOnlineOrdersShowWhenEachWasPlacedAndIsDue) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] { Texts::instance()->set_provider({}); });
  const auto order = [](const char* id, const char* status, const char* customer, const char* created) {
    return online_order(id, status, customer, created, "in_mall", 9000, "Cash");
  };
  auto received = order("a1", "received", "Mona", "2026-12-30T11:50:00+02:00");
  auto preparing = order("a2", "preparing", "Karim", "2026-12-30T11:20:00+02:00");
  preparing.expected_ready_at = QStringLiteral("2026-12-30T11:45:00+02:00");
  auto ready = order("a3", "ready", "Hana", "2026-12-30T11:05:00+02:00");
  ready.ready_at = QStringLiteral("2026-12-30T11:25:00+02:00");
  ready.expected_ready_at = QStringLiteral("2026-12-30T11:30:00+02:00");
  for (const auto& o : {received, preparing, ready}) {
    ASSERT_TRUE(till::testing::core_stamp_form(o.created_at)) << "fixtures speak the core's stamps";
  }
  fake.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{received, preparing, ready});
  ASSERT_TRUE(::velto::ui::testing::core_clock_text_form(QStringLiteral("11:50 AM"), false));
  fake.answer(core_bridge::fn::format_time, QStringLiteral("11:50 AM"));
  for (const QSize size : {QSize(1920, 1080), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of(QStringLiteral("t1")))));
    ASSERT_NO_FATAL_FAILURE(open_the_online_queue(size));
    ASSERT_TRUE(wait_shown("queue-online-table"));
    QQuickItem* table = find("queue-online-table");
    const auto texts = [&] { return shown_texts(table); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts().join(u'|').contains(QStringLiteral("Karim")); }, 60000));
    const QString all = texts().join(u'|');
    // The core's clock with its space made no-break: the time never parts from its "AM".
    const QString clock = QStringLiteral("\u206611:50\u00A0AM\u2069");
    const QString ready_clock = QStringLiteral("\u206811:50\u00A0AM\u2069");
    if (size.width() > 600) {
      EXPECT_TRUE(texts().contains(QStringLiteral("Time"), Qt::CaseInsensitive)) << all.toStdString();
      EXPECT_TRUE(texts().contains(clock) || texts().contains(QStringLiteral("11:50\u00A0AM"))) << all.toStdString();
      EXPECT_TRUE(all.contains(QStringLiteral("In-Mall \u00B7 Cash \u00B7 Ready by ") + ready_clock)) << all.toStdString();
      EXPECT_TRUE(all.contains(QStringLiteral("In-Mall \u00B7 Cash \u00B7 Ready at ") + ready_clock)) << all.toStdString();
      EXPECT_TRUE(all.contains(QStringLiteral("In-Mall \u00B7 Cash|"))) << "no ready part before accepting";
    } else {
      EXPECT_TRUE(all.contains(QStringLiteral("In-Mall \u00B7 Cash \u00B7 Ready at ") + ready_clock + QStringLiteral(" \u00B7 ")))
          << "the phone's second line: the channel line, then the time: " << all.toStdString();
    }
    // Each order's placing time and its ready time (the ready one's, else the due one's) went to
    // the core's clock, never a due time once the order is ready.
    QStringList asked;
    for (const auto& call : fake.log())
      if (call.function == core_bridge::fn::format_time) asked.append(call.args.value(0).toString());
    for (const auto& at : {received.created_at, preparing.created_at, ready.created_at, *preparing.expected_ready_at, *ready.ready_at})
      EXPECT_TRUE(asked.contains(at)) << at.toStdString();
    EXPECT_FALSE(asked.contains(*ready.expected_ready_at));
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// On a tablet the online orders share the width with the pane: the channel stays (cut at its end
// where the line is full) and only the time goes; names and next steps stand whole; the pane says
// when the order was placed and by when it is due. A new order that sorts above the one in the pane
// shows in its place in the list, the pane stays on its order, and a tap on that order's button
// where it is drawn now steps that order.
TEST_F(TabsInShell, TheOnlineOrdersBesideThePaneKeepNamesWholeAndTheirOrderWhenANewOneSortsAbove) {
  speak_the_catalog();
  const auto order = [](const char* id, const char* status, const char* customer, const char* created) {
    return online_order(id, status, customer, created, "outside", 18500, "Cash on delivery");
  };
  const auto salma = order("a1", "received", "Salma Fathy", "2026-12-30T10:01:00+02:00");
  const auto mona = order("a2", "received", "Mona", "2026-12-30T10:05:00+02:00");
  auto karim = order("a3", "preparing", "Karim", "2026-12-30T09:50:00+02:00");
  karim.expected_ready_at = QStringLiteral("2026-12-30T10:30:00+02:00");
  const auto nour = order("a4", "received", "Nour", "2026-12-30T10:07:00+02:00");
  ASSERT_TRUE(::velto::ui::testing::core_clock_text_form(QStringLiteral("10:30 AM"), false));
  fake.answer(core_bridge::fn::format_time, QStringLiteral("10:30 AM"));
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{}));
  const auto all_named = [](QQuickItem* at, const QString& name) {
    QList<QQuickItem*> out;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
      if (!i->isVisible()) return;
      if (i->objectName() == name) out.append(i);
      for (QQuickItem* child : i->childItems()) walk(child);
    };
    if (at) walk(at);
    return out;
  };
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    VeltoLocale::instance()->set(QString::fromLatin1(language));
    fake.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{salma, mona, karim});
    own_till_with_figures();
    ASSERT_NO_FATAL_FAILURE(open_the_online_queue(QSize(1280, 800)));
    ASSERT_TRUE(wait_shown("queue-online-table"));
    QQuickItem* table = find("queue-online-table");
    const auto names = [&] {
      QStringList out;
      for (QQuickItem* cell : all_named(table, QStringLiteral("cell-customerName"))) out.append(cell->property("text").toString());
      return out;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return names().contains(QStringLiteral("Karim")); }, 60000)) << names().join(u'|').toStdString();
    settle();
    EXPECT_FALSE(find("queue-online-error")) << "nothing failed";

    QStringList headers;
    for (QQuickItem* label : all_named(table, QStringLiteral("table-header-label"))) headers.append(label->property("text").toString());
    // Beside the pane the channel's lines have no column wide enough: each reads whole under its
    // customer's name instead, and the time goes.
    EXPECT_FALSE(headers.contains(Texts::instance()->tr(QStringLiteral("queue.col_channel")).toUpper())) << headers.join(u'|').toStdString();
    EXPECT_FALSE(headers.contains(Texts::instance()->tr(QStringLiteral("queue.col_time")).toUpper())) << headers.join(u'|').toStdString();
    const QList<QQuickItem*> channels = all_named(table, QStringLiteral("cell-channelLine"));
    EXPECT_EQ(channels.size(), 3);
    for (QQuickItem* line : channels)
      EXPECT_FALSE(line->property("cut").toBool()) << "cut: " << line->property("text").toString().toStdString();
    for (QQuickItem* cell : all_named(table, QStringLiteral("cell-customerName")))
      EXPECT_FALSE(cell->property("truncated").toBool()) << "cut: " << cell->property("text").toString().toStdString();
    for (const char* id : {"a1", "a2", "a3"}) {
      QQuickItem* button = find((QStringLiteral("queue-primary-") + QString::fromLatin1(id)).toLatin1().constData());
      ASSERT_TRUE(button) << id;
      QQuickItem* label = shown(button, QStringLiteral("button-label"));
      ASSERT_TRUE(label) << id;
      EXPECT_FALSE(label->property("cut").toBool()) << id << ": " << label->property("text").toString().toStdString();
    }

    // Karim's order in the pane: placed, and due.
    QQuickItem* karims_name = nullptr;
    for (QQuickItem* cell : all_named(table, QStringLiteral("cell-customerName")))
      if (cell->property("text").toString() == QStringLiteral("Karim")) karims_name = cell;
    ASSERT_TRUE(karims_name);
    QTest::mouseClick(qobject_cast<QQuickWindow*>(root.get()), Qt::LeftButton, {},
                      karims_name->mapToScene(QPointF(karims_name->width() / 2, karims_name->height() / 2)).toPoint());
    ASSERT_TRUE(wait_shown("pane-a3"));
    const QString pane = shown_texts(find("pane-a3")).join(u'|');
    EXPECT_TRUE(pane.contains(Texts::instance()->tr(QStringLiteral("delivery.placed_at")) + QStringLiteral("|\u206810:30\u00A0AM\u2069")))
        << pane.toStdString();
    EXPECT_TRUE(pane.contains(Texts::instance()->tr(QStringLiteral("queue.ready_by")) + QStringLiteral(" \u206810:30\u00A0AM\u2069")))
        << pane.toStdString();

    // Nour's order arrives and sorts above Karim's.
    settle();
    QQuickItem* step = find("queue-primary-a3");
    ASSERT_TRUE(step);
    const QPointF before = step->mapToScene(QPointF(step->width() / 2, step->height() / 2));
    fake.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{salma, mona, karim, nour});
    QMetaObject::invokeMethod(find("queue-online"), "firstRead");
    ASSERT_TRUE(QTest::qWaitFor([&] { return names().contains(QStringLiteral("Nour")); }, 60000)) << names().join(u'|').toStdString();
    settle();
    // The names as drawn, top to bottom.
    QList<QQuickItem*> cells = all_named(table, QStringLiteral("cell-customerName"));
    std::sort(cells.begin(), cells.end(), [](QQuickItem* a, QQuickItem* b) { return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y(); });
    QStringList drawn;
    for (QQuickItem* cell : cells) drawn.append(cell->property("text").toString());
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("Salma Fathy"), QStringLiteral("Mona"), QStringLiteral("Nour"), QStringLiteral("Karim")}))
        << "every order shows, in its place";
    step = find("queue-primary-a3");
    ASSERT_TRUE(step);
    const QPointF after = step->mapToScene(QPointF(step->width() / 2, step->height() / 2));
    EXPECT_GT(after.y(), before.y() + 32) << "Karim's row did not make room for Nour's";
    const auto steps_before = fake.calls_of(core_bridge::fn::delivery_set_status);
    QTest::mouseClick(qobject_cast<QQuickWindow*>(root.get()), Qt::LeftButton, {}, after.toPoint());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(core_bridge::fn::delivery_set_status) > steps_before; }, 10000));
    EXPECT_EQ(fake.last(core_bridge::fn::delivery_set_status).args.value(0).toString(), QStringLiteral("a3"))
        << "the tap stepped another order";
    EXPECT_TRUE(find("pane-a3")) << "the pane keeps Karim's order";
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A sale from an online order: the orders are read again and then the shell refreshed (its state
// read again and the live stream re-armed); a charge sheet left without a sale does neither.
// The online orders' amounts, in the list and the pane, are in the session's currency, as the
// shell hands it to the queue.
TEST_F(TabsInShell, TheOnlineOrdersShowTheirAmountsInTheSessionsCurrency) {
  fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of(QStringLiteral("t1")))));
  ASSERT_NO_FATAL_FAILURE(open_the_online_queue(QSize(1280, 800)));
  ASSERT_TRUE(wait_shown("queue-online"));
  QQuickItem* queue = find("screen-queue");
  QQuickItem* segment = find("queue-online");
  ASSERT_TRUE(queue && segment);
  EXPECT_TRUE(QTest::qWaitFor([&] { return segment->property("currency").toString() == QStringLiteral("EGP"); }, 60000))
      << "the segment's currency: " << segment->property("currency").toString().toStdString();
}

TEST_F(TabsInShell, ASaleFromAnOnlineOrderReadsTheOrdersThenRefreshesTheShell) {
  fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of(QStringLiteral("t1")))));
  fake.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{});
  ASSERT_NO_FATAL_FAILURE(open_the_online_queue(QSize(1280, 800)));
  ASSERT_TRUE(wait_shown("queue-online"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(core_bridge::fn::list_delivery_orders) > 0; }, 60000));
  QQuickItem* queue = find("screen-queue");
  QQuickItem* segment = find("queue-online");
  ASSERT_TRUE(queue && segment);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

  struct Case {
    const char* name;
    QVariant outcome;
    int reads;
  } cases[] = {{"left unsold", QVariant(), 0},
               {"a sale", QVariantMap{{QStringLiteral("orderId"), QStringLiteral("o-1")}}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    segment->setProperty("charging", true);
    const auto reads = fake.calls_of(core_bridge::fn::list_delivery_orders);
    const auto route_reads = fake.calls_of(fn::app_route);
    const int armed = rearms;
    // The orders' read waits, so the order of the steps shows.
    fake.late(core_bridge::fn::list_delivery_orders);
    QMetaObject::invokeMethod(queue, "chargeEnded", Q_ARG(QVariant, c.outcome));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(fake.calls_of(core_bridge::fn::list_delivery_orders), reads + c.reads);
    EXPECT_EQ(rearms, armed) << "nothing refreshed before the orders were read";
    EXPECT_EQ(segment->property("charging").toBool(), c.reads > 0) << "the next charge waits for the read";
    fake.late(core_bridge::fn::list_delivery_orders, false);
    for (int call : fake.pending()) fake.release(call);
    if (c.reads > 0) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return rearms == armed + 1; }, 60000));
      EXPECT_GT(fake.calls_of(fn::app_route), route_reads) << "the shell's state read again";
    } else {
      for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
      EXPECT_EQ(rearms, armed);
    }
    EXPECT_FALSE(segment->property("charging").toBool());
  }
}


// The teller closes their own till with its figures shown: typing the counted cash brings the
// verdict ("Short by", "reason required"), and the note and the card's "Checked / Doesn't match"
// under it stay where the finger finds them.
TEST_F(TabsInShell, TheCountsVerdictMovesNothingOfTheCloseTillForm) {
  fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of(QStringLiteral("t1")))));
  fake.reply_to(core_bridge::fn::till_figures_visible, ok(true));
  fake.reply_to(core_bridge::fn::branch_open_tills, ok(QList<core_bridge::BranchOpenTillView>{}));
  fake.reply_to(core_bridge::fn::list_cash_movements, ok(QList<core_bridge::LedgerCashMovementView>{}));
  fake.reply_to(core_bridge::fn::list_till_orders, ok(QList<core_bridge::OrderSummaryView>{}));
  fake.reply_to(core_bridge::fn::list_till_order_rows, ok(QList<core_bridge::OrderRowView>{}));
  fake.reply_to(core_bridge::fn::open_bills_notice, ok(std::optional<core_bridge::OpenBillsNoticeView>{}));
  fake.reply_to(core_bridge::fn::check_till_elsewhere, ok(std::optional<core_bridge::TillElsewhereView>{}));
  fake.reply_to(core_bridge::fn::till_stats_checked, ok(core_bridge::TillStatsView{0, 3}));
  fake.reply_to(core_bridge::fn::list_open_tickets, ok(QList<core_bridge::TicketView>{}));
  fake.reply_to(core_bridge::fn::list_delivery_orders, ok(QList<core_bridge::DeliveryOrderView>{}));
  core_bridge::TillReportView report;
  report.expected_cash_minor = 50000;
  report.opening_cash_minor = 50000;
  report.synced = true;
  fake.reply_to(core_bridge::fn::till_drawer_report, ok(::velto::ui::testing::drawer_report(report)));
  fake.reply_to(core_bridge::fn::till_drawer_report_for, ok(::velto::ui::testing::drawer_report(report)));
  core_bridge::CloseTillMethodView card;
  card.payment_method_id = QStringLiteral("card");
  card.label = QStringLiteral("Card");
  card.expected_minor = 4500;
  card.count = 1;
  core_bridge::CloseTillPreviewView preview;
  preview.methods = {card};
  fake.reply_to(core_bridge::fn::close_till_preview, ok(preview));
  fake.reply_to(core_bridge::fn::close_figures, ok(preview));
  core_bridge::CloseCountCheck short_by;
  short_by.counted = true;
  short_by.difference_minor = -4000;
  short_by.differs = true;
  fake.reply_to(core_bridge::fn::close_count_check, ok(short_by));
  host(true, QSize(1280, 800));
  ASSERT_TRUE(wait_shown("role-shell"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QMetaObject::invokeMethod(find("role-shell"), "selectTab", Q_ARG(QVariant, QStringLiteral("till")));
        return find("till-header-close") != nullptr;
      },
      60000));
  QMetaObject::invokeMethod(find("till-header-close"), "clicked");
  ASSERT_TRUE(wait_shown("verdict-card")) << "the card's check, the figures shown";
  // Where the note and the card's check stand below the count.
  const auto below_count = [&] {
    std::vector<double> out;
    QQuickItem* count = find("close-count");
    for (const char* name : {"close-note", "verdict-card"}) {
      QQuickItem* item = find(name);
      out.push_back(item && count ? item->mapToScene({}).y() - count->mapToScene({}).y() : -1);
    }
    return out;
  };
  const std::vector<double> before = below_count();
  QQuickItem* count = find("close-count");
  ASSERT_TRUE(count);
  QQuickItem* input = count->property("input").value<QQuickItem*>();
  ASSERT_TRUE(input);
  input->forceActiveFocus();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  for (const char c : {'4', '6', '0'}) QTest::keyClick(window, c);
  ASSERT_TRUE(wait_shown("close-reason-required")) << "460.00 against 500.00: short, a reason asked";
  EXPECT_EQ(below_count(), before);
}

// The tap on Sell as the shell settles after a sign-in: the sell page shows, and reads of the shell
// that come after it (one at the open-till route, as when a read catches the till's record being
// replaced, then the order route again) leave the sell page on screen.
TEST_F(TabsInShell, ATapOnSellIsKeptWhenTheRouteSettlesAfterIt) {
  ASSERT_NO_FATAL_FAILURE(sign_in_before_the_till_is_known());
  tap_at_rest("rail-tab-0");
  ASSERT_TRUE(wait_shown("screen-sell"));
  read_with_the_till_open(AppRoute::OpenTill);
  settle();
  EXPECT_TRUE(find("screen-sell")) << "the open-till route took the tap back";
  read_with_the_till_open(AppRoute::Order);
  settle();
  EXPECT_TRUE(find("screen-sell")) << "the tap on Sell was lost";
  EXPECT_EQ(find("screen-till"), nullptr);
}

// Nobody having chosen, coming to the open-till route brings the till forward, and it stays once
// the route is back at order: no page moves by itself.
TEST_F(TabsInShell, TheOpenTillRouteBringsTheTillForwardWhileNobodyChose) {
  read_with_the_till_open(AppRoute::Order);
  host(true, QSize(1280, 800));
  ASSERT_TRUE(wait_shown("screen-sell"));
  read_with_the_till_open(AppRoute::OpenTill);
  ASSERT_TRUE(wait_shown("screen-till"));
  EXPECT_EQ(find("screen-sell"), nullptr);
  read_with_the_till_open(AppRoute::Order);
  settle();
  EXPECT_TRUE(find("screen-till"));
  EXPECT_EQ(find("screen-sell"), nullptr);
}

// A sign-in that named the teller's open till, before the terminal's first pull: the shell says it
// is syncing, with no tab to tap and no opening form, and asks the core again each second; once the
// till is in, the whole bar comes, a tap on Sell lands on Sell, and the asking stops.
TEST_F(TabsInShell, WhileTheTillASignInNamedIsOnItsWayTheShellOffersNothingToTap) {
  core_bridge::TillLockView checking;
  checking.locked = true;
  checking.reason = QStringLiteral("checking");
  checking.teller_mode = true;
  checking.title = QStringLiteral("Syncing");
  checking.body = QStringLiteral("Not synced yet \u2014 getting the data for the first time");
  fake.reply_to(fn::till_lock, ok(checking));
  fake.reply_to(fn::app_route, ok(AppRoute::OpenTill));
  fake.answer(fn::refresh_till, std::optional<core_bridge::TillView>{});
  host(true, QSize(1280, 800));
  ASSERT_TRUE(wait_shown("shell-till-checking"));
  settle();
  for (const char* name : {"rail-tab-0", "open-till-lock", "open-till-form", "screen-till"})
    EXPECT_EQ(find(name), nullptr) << name;

  const auto asked = fake.calls_of(fn::refresh_till);
  timers.advance(std::chrono::seconds(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(fn::refresh_till) > asked; }, 60000)) << "the check asks again";
  EXPECT_TRUE(find("shell-till-checking"));

  // The pull brought the till: the next check takes it up.
  core_bridge::TillLockView open;
  open.teller_mode = true;
  fake.reply_to(fn::till_lock, ok(open));
  fake.reply_to(fn::own_open_till, ok(std::optional<core_bridge::TillView>(testing::till_of(QStringLiteral("t1")))));
  fake.reply_to(fn::app_route, ok(AppRoute::Order));
  timers.advance(std::chrono::seconds(1));
  ASSERT_TRUE(wait_shown("rail-tab-3"));
  EXPECT_EQ(find("shell-till-checking"), nullptr);
  tap_at_rest("rail-tab-0");
  ASSERT_TRUE(wait_shown("screen-sell"));
  settle();
  const auto settled = fake.calls_of(fn::refresh_till);
  timers.advance(std::chrono::seconds(5));
  settle();
  EXPECT_EQ(fake.calls_of(fn::refresh_till), settled) << "the asking stops once the till is known";
}

}  // namespace tabs_in_shell_test
}  // namespace velto::ui::shell
