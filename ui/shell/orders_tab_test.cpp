// The orders tab as the signed-in shell hosts it: the sale panel reprints and previews a sale's
// receipt through the ready scope's charge desk, so the reprint shows in the running app too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "core_bridge/gen/api_functions.h"
#include "checkout/receipt_paper.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "feedback_log.h"
#include "frame/timer_source.h"
#include "screen_references.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"
#include "watch/connectivity_service.h"

namespace velto::ui::shell {
namespace orders_tab_test {

namespace cb = core_bridge;
using testing::ok;
namespace fn = testing::fn;

constexpr int loyalty_award_window_open = ::velto::ui::core_bridge::fn::loyalty_award_window_open;
constexpr int loyalty_settings = ::velto::ui::core_bridge::fn::loyalty_settings;
constexpr int list_order_refunds = ::velto::ui::core_bridge::fn::list_order_refunds;
constexpr int list_till_orders = core_bridge::fn::list_till_order_rows;
constexpr int order_detail = ::velto::ui::core_bridge::fn::order_detail;
constexpr int order_receipt_view = ::velto::ui::core_bridge::fn::order_receipt_view;
constexpr int sale_tax_inclusive = ::velto::ui::core_bridge::fn::sale_tax_inclusive;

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
    list_sale(sale_of(QStringLiteral("completed"), false));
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
  static cb::OrderSummaryView sale_of(const QString& status, bool queued) {
    cb::OrderSummaryView sale;
    sale.id = QStringLiteral("s1");
    sale.order_number = 41;
    sale.total_minor = 9000;
    sale.status = status;
    sale.unsynced = queued;
    sale.created_at = QStringLiteral("2026-03-01T12:00:00Z");
    return sale;
  }
  void list_sale(const cb::OrderSummaryView& sale) { fake.answer(list_till_orders, ::velto::ui::testing::order_rows({sale})); }
  // The sale panel's control `name` while it shows, else none.
  QQuickItem* control(const QString& name) {
    QQuickItem* pane = find_item(window->contentItem(), QStringLiteral("orders-sale"));
    return pane ? find_item(pane, name) : nullptr;
  }
  void tap(QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
  }
  QQuickItem* receipt_sheet() { return find_item(window->contentItem(), QStringLiteral("receipt-sheet")); }

  // The shell's orders tab (started on the first call) with sale s1, as listed now, selected; the
  // panel's refund button once the panel shows.
  QQuickItem* open_sale() {
    if (!host && !start_shell()) return nullptr;
    QQuickItem* orders = find_item(window->contentItem(), QStringLiteral("screen-orders"));
    auto* history = orders ? orders->property("history").value<QObject*>() : nullptr;
    EXPECT_TRUE(history);
    if (!history) return nullptr;
    QMetaObject::invokeMethod(history, "clearSelection");
    const int listed = fake.calls_of(list_till_orders);
    QMetaObject::invokeMethod(history, "load");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(list_till_orders) > listed && history->property("loading") == false; }));
    QMetaObject::invokeMethod(history, "select", Q_ARG(QString, QStringLiteral("s1")));
    QQuickItem* shown = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (shown = control(QStringLiteral("sale-refund"))); }));
    return shown;
  }
  bool start_shell() {
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    config.capabilities = [](const cb::CoreHandle&) -> CapabilityTest { return [](const QString&) { return true; }; };
    if (configure) configure(config);
    scope.start_with(config);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kHost, QUrl::fromLocalFile(QStringLiteral("/orders_tab_test.qml")));
    host.reset(component.createWithInitialProperties({{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
    if (!host) {
      ADD_FAILURE() << component.errorString().toStdString();
      return false;
    }
    window = qobject_cast<QQuickWindow*>(host.get());
    QQuickItem* shell = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (shell = find_item(window->contentItem(), QStringLiteral("role-shell"))); }));
    if (!shell) return false;
    QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QStringLiteral("orders")));
    QQuickItem* orders = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (orders = find_item(window->contentItem(), QStringLiteral("screen-orders"))); }));
    if (!orders) return false;
    // The preview the shell made stays while the tab shows, whatever the collector does.
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  }

  // Set before the first open_sale: the scope's configuration, as the program's is, changed.
  std::function<void(ReadyScope::Config&)> configure;
  frame::ManualTimerSource timers;
  ReadyScope scope;
  QQmlEngine engine;
  std::unique_ptr<QObject> host;
  QQuickWindow* window = nullptr;
};

// A sale refunded in full says why it can be refunded no more in words of a state, not an act's
// label: "Refunded in full", in English and in Arabic.
TEST_F(ShellOrdersTab, ASaleRefundedInFullSaysSoWhereTheRefundIsBlocked) {
  list_sale(sale_of(QStringLiteral("refunded"), false));
  cb::OrderRefundsView refunds;
  refunds.order_id = QStringLiteral("s1");
  refunds.order_status = QStringLiteral("refunded");
  refunds.order_total_minor = 9000;
  refunds.refunded_minor = 9000;
  refunds.refundable_remaining_minor = 0;
  fake.answer(list_order_refunds, refunds);
  const auto texts = screen_references::catalog();
  for (const auto& [arabic, words] : {std::pair{false, "Refunded in full"}, std::pair{true, "مُسترَد بالكامل"}}) {
    SCOPED_TRACE(arabic ? "ar" : "en");
    for (auto it = texts.begin(); it != texts.end(); ++it) {
      fake.answer_for(fn::tr, arabic ? it.value().second : it.value().first, it.key());
    }
    ASSERT_TRUE(open_sale());
    QQuickItem* block = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      block = control(QStringLiteral("sale-block"));
      return block != nullptr && !block->property("text").toString().isEmpty() &&
             !control(QStringLiteral("sale-refund"))->isEnabled();
    })) << "the refund blocked, with its reason";
    EXPECT_EQ(block->property("text").toString(), QString::fromUtf8(words));
  }
}

// Refunds on a sale never take its Void away: refunded in full or in part, Void opens its sheet,
// and a void the core refuses is said in the sheet in the core's own words, the sheet kept open.
TEST_F(ShellOrdersTab, ASaleWithRefundsKeepsItsVoidAndARefusalIsSaidInTheCoresWords) {
  const auto texts = screen_references::catalog();
  for (auto it = texts.begin(); it != texts.end(); ++it) fake.answer_for(fn::tr, it.value().first, it.key());
  const QString refused = texts.value(QStringLiteral("history.void_cannot_refunded")).first;
  ASSERT_FALSE(refused.isEmpty());
  fake.answer(core_bridge::fn::decide_order_act, cb::ActDecisionView{QStringLiteral("allow"), {}});
  fake.fail(core_bridge::fn::void_order_approved,
            cb::VeltoError::validation(QStringLiteral("order_id"), refused));
  const struct Case {
    const char* what;
    const char* status;
    qint64 refunded;
    bool refund_enabled;
  } cases[] = {
      {"refunded in full", "refunded", 9000, false},
      {"refunded in part", "partially_refunded", 3000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_sale(sale_of(QString::fromLatin1(c.status), false));
    cb::OrderRefundsView refunds;
    refunds.order_id = QStringLiteral("s1");
    refunds.order_status = QString::fromLatin1(c.status);
    refunds.order_total_minor = 9000;
    refunds.refunded_minor = c.refunded;
    refunds.refundable_remaining_minor = 9000 - c.refunded;
    cb::RefundView refund;
    refund.amount_minor = c.refunded;
    refund.method = QStringLiteral("cash");
    refund.issued_by_name = QStringLiteral("Mona");
    refunds.refunds = {refund};
    fake.answer(list_order_refunds, refunds);
    ASSERT_TRUE(open_sale());
    QQuickItem* void_button = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      void_button = control(QStringLiteral("sale-void"));
      return void_button != nullptr && control(QStringLiteral("sale-refunds")) != nullptr &&
             control(QStringLiteral("sale-refunds"))->isVisible();
    })) << "the panel with its refunds read";
    EXPECT_TRUE(void_button->isEnabled());
    EXPECT_EQ(control(QStringLiteral("sale-refund"))->isEnabled(), c.refund_enabled);

    tap(void_button);
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = find_item(window->contentItem(), QStringLiteral("void-sheet"))); }));
    // Tapped once the sheet has come in and stands still within the window.
    const auto settled = [&](QQuickItem* item) {
      if (item == nullptr) return false;
      const QPointF bottom = item->mapToScene(QPointF(0, item->height()));
      return bottom.y() <= window->height();
    };
    QQuickItem* reason = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled(reason = find_item(sheet, QStringLiteral("void-reason-mistake"))) &&
                                             settled(find_item(sheet, QStringLiteral("void-confirm"))); }));
    tap(reason);
    tap(find_item(sheet, QStringLiteral("void-confirm")));
    QQuickItem* banner = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      banner = find_item(sheet, QStringLiteral("void-error"));
      return banner != nullptr && !banner->property("text").toString().isEmpty();
    })) << "the refusal said in the sheet";
    EXPECT_EQ(banner->property("text").toString(), refused);
    EXPECT_TRUE(find_item(window->contentItem(), QStringLiteral("void-sheet"))) << "the sheet stays open";
    tap(find_item(sheet, QStringLiteral("void-close")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find_item(window->contentItem(), QStringLiteral("void-sheet")); }));
  }
}

// The branch's sales ("All") through an outage and back, with the program's connectivity watch on
// the scope's timers: the core finds itself offline between the watch's checks (its pulls met no
// answer) and says so ("sync"). Within 20 s the watch checks and the orders say they are offline
// (the rows read before kept under the banner); a pull shows the offline page. The service back,
// the watch's probe within 20 s brings the online state, and page 1 is read without a tap.
TEST_F(ShellOrdersTab, AllOfTheBranchThroughAnOutageAndBackReadsPageOneWithin20s) {
  frame::Connectivity network;
  configure = [&](ReadyScope::Config& config) {
    config.connectivity = [&](const cb::CoreHandle& c, ConnectivityHooks hooks) {
      auto service = std::make_unique<watch::ConnectivityService>(
          timers, c, network,
          watch::ConnectivityService::Actions{std::move(hooks.on_network_event), std::move(hooks.after_probe),
                                              std::move(hooks.on_back_online)});
      watch::ConnectivityService* made = service.get();
      made->start();
      return ConnectivityHandle{std::move(service), [made] { made->refresh(); }, [made] { made->status_moved(); }};
    };
  };
  const auto link = [&](bool up) {
    cb::SyncStatusView status;
    status.online = up;
    fake.answer(core_bridge::fn::sync_status, status);
    fake.answer(core_bridge::fn::probe_connectivity, up);
    fake.answer(core_bridge::fn::refresh_connectivity, up);
  };
  cb::OrderRowPage page;
  page.rows = ::velto::ui::testing::order_rows({sale_of(QStringLiteral("completed"), false)});
  page.total = 1;
  fake.answer(core_bridge::fn::search_order_rows, page);
  link(true);
  ASSERT_TRUE(open_sale());
  timers.advance(std::chrono::milliseconds(16));  // the scope armed after its first frame: the watch runs
  QCoreApplication::processEvents();
  QObject* history = find_item(window->contentItem(), QStringLiteral("screen-orders"))->property("history").value<QObject*>();
  QMetaObject::invokeMethod(history, "setScope", Q_ARG(int, 1));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return fake.calls_of(core_bridge::fn::search_order_rows) > 0 && history->property("loadedCount").toInt() == 1 &&
           find_item(window->contentItem(), QStringLiteral("orders-row-s1")) != nullptr;
  }));

  // The outage: the core counts itself offline and announces its status. Within 20 s the watch
  // checks: the rows read before stay, under the offline banner; a pull then shows the offline page.
  link(false);
  scope.container()->state()->ticks()->sync()->bump();
  const auto seconds_until = [&](const std::function<bool()>& done) {
    const auto* watch = qobject_cast<watch::ConnectivityService*>(scope.connectivity_service());
    for (int second = 1; second <= 20; ++second) {
      timers.advance(std::chrono::seconds(1));
      // A check that started answered (its probe, then its refresh) before the next second.
      EXPECT_TRUE(QTest::qWaitFor([&] { return watch == nullptr || !watch->checking(); }));
      QCoreApplication::processEvents();
      if (done()) return second;
    }
    return -1;
  };
  const auto banner_shown = [&] {
    QQuickItem* banner = find_item(window->contentItem(), QStringLiteral("orders-banner"));
    return banner != nullptr && banner->isVisible();
  };
  EXPECT_GT(seconds_until(banner_shown), 0) << "the offline banner within 20 s";
  EXPECT_NE(find_item(window->contentItem(), QStringLiteral("orders-row-s1")), nullptr) << "the rows stay";
  QMetaObject::invokeMethod(history, "load");
  ASSERT_TRUE(QTest::qWaitFor([&] { return history->property("loadedCount").toInt() == 0; })) << "the offline page";
  EXPECT_FALSE(history->property("online").toBool());

  // The service answers again: within 20 s the watch's probe, and page 1 on its own.
  link(true);
  const int searched = fake.calls_of(core_bridge::fn::search_order_rows);
  EXPECT_GT(seconds_until([&] { return history->property("online").toBool(); }), 0) << "online within 20 s";
  ASSERT_TRUE(QTest::qWaitFor([&] { return find_item(window->contentItem(), QStringLiteral("orders-row-s1")) != nullptr; }))
      << "page 1 read again without a tap";
  EXPECT_GT(fake.calls_of(core_bridge::fn::search_order_rows), searched);
  EXPECT_FALSE(banner_shown());
}

TEST_F(ShellOrdersTab, TheSalePanelOffersTheReprintAndItsLongPressPreviewsTheReceipt) {
  ASSERT_TRUE(open_sale());
  QQuickItem* reprint = control(QStringLiteral("sale-reprint"));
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

// The acts of the receipt row by the sale's state: a queued sale is not reprinted but previewed, a
// failed one neither; "Add points" shows while the core's award window is open, never for a voided
// or failed sale.
TEST_F(ShellOrdersTab, TheReceiptRowFollowsTheSalesStateAndTheAwardWindow) {
  cb::LoyaltyProgrammeView programme;
  programme.enabled = true;
  fake.answer(loyalty_settings, programme);
  const struct Case {
    const char* what;
    const char* status;
    bool queued, window_open;
    bool reprint, preview, points;
  } cases[] = {
      {"a synced sale", "completed", false, true, true, true, true},
      {"its window closed", "completed", false, false, true, true, false},
      {"a queued sale", "completed", true, true, false, true, true},
      {"a voided sale", "voided", false, true, true, true, false},
      {"a failed sale", "failed", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list_sale(sale_of(QString::fromLatin1(c.status), c.queued));
    fake.answer(loyalty_award_window_open, c.window_open);
    ASSERT_TRUE(open_sale());
    QQuickItem* points = nullptr;
    if (c.points) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return (points = control(QStringLiteral("sale-add-points"))); }));
    }
    EXPECT_EQ(control(QStringLiteral("sale-reprint")) != nullptr, c.reprint);
    EXPECT_EQ(control(QStringLiteral("sale-preview")) != nullptr, c.preview);
    EXPECT_EQ(control(QStringLiteral("sale-add-points")) != nullptr, c.points);
    EXPECT_EQ(control(QStringLiteral("sale-receipt-row")) != nullptr, c.preview || c.points);
    if (points) {
      EXPECT_GT(fake.calls_of(loyalty_award_window_open), 0) << "the core decides the window";
      tap(points);
      QQuickItem* sheet = nullptr;
      EXPECT_TRUE(QTest::qWaitFor([&] { return (sheet = find_item(window->contentItem(), QStringLiteral("loyalty-award-sheet"))); }));
      if (sheet) QTest::keyClick(window, Qt::Key_Escape);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !find_item(window->contentItem(), QStringLiteral("loyalty-award-sheet")); }));
    }
  }
}

// A sale whose receipt was not read with its detail (the read failed) is still previewed and
// reprinted: the panel asks the core for it then; a refusal is the error's toast, nothing shows or
// prints, and the buttons are free again.
TEST_F(ShellOrdersTab, WithoutAHeldReceiptThePreviewAndTheReprintAskTheCore) {
  fake.fail(order_receipt_view, cb::VeltoError::offline(QStringLiteral("no route")));
  ASSERT_TRUE(open_sale());
  QQuickItem* preview = control(QStringLiteral("sale-preview"));
  QQuickItem* reprint = control(QStringLiteral("sale-reprint"));
  ASSERT_TRUE(preview && reprint);
  EXPECT_TRUE(preview->isEnabled() && reprint->isEnabled());

  ::velto::ui::testing::FeedbackLog log;
  // The refusal's toasts: the offline error's text, in the danger tone.
  const auto refusals = [&] {
    return std::count_if(log.toasts().begin(), log.toasts().end(), [](const ToastData& t) {
      return t.message == QStringLiteral("err.offline_no_setup") && t.tone == QStringLiteral("danger");
    });
  };
  const int asked = fake.calls_of(order_receipt_view);
  tap(preview);
  ASSERT_TRUE(QTest::qWaitFor([&] { return refusals() == 1; }));
  EXPECT_EQ(fake.calls_of(order_receipt_view), asked + 1);
  EXPECT_FALSE(receipt_sheet());
  // The toast goes before the next tap, which it would cover.
  if (const auto& shown = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(shown->id);
  tap(reprint);
  ASSERT_TRUE(QTest::qWaitFor([&] { return refusals() == 2; }));
  EXPECT_EQ(log.toasts().last().message, QStringLiteral("err.offline_no_setup")) << "the refusal, not a print's outcome";
  EXPECT_EQ(fake.calls_of(order_receipt_view), asked + 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return reprint->property("busy") == false; }));

  cb::ReceiptView receipt;
  receipt.order_number = 41;
  fake.answer(order_receipt_view, receipt);
  if (const auto& shown = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(shown->id);
  tap(preview);
  EXPECT_TRUE(QTest::qWaitFor([&] { return receipt_sheet() != nullptr; }));
}

// The texts a person sees under `item`: every text whose item and ancestors are shown.
void shown_texts(QQuickItem* item, QStringList& out) {
  if (item == nullptr || !item->isVisible() || item->opacity() <= 0) return;
  if (item->inherits("QQuickText")) {
    const QString text = item->property("text").toString();
    if (!text.isEmpty()) out.append(text);
  }
  for (QQuickItem* child : item->childItems()) shown_texts(child, out);
}
bool any_has(const QStringList& texts, const QString& part) {
  return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); });
}

// Another sale picked while its detail is still on its way: the panel shows none of the first
// sale's lines meanwhile, then the second sale's line alone once its detail comes.
TEST_F(ShellOrdersTab, AnotherSalePickedShowsNoneOfTheFirstsLinesThenItsOwn) {
  cb::OrderSummaryView first = sale_of(QStringLiteral("completed"), false);
  cb::OrderSummaryView second = first;
  second.id = QStringLiteral("s2");
  second.order_number = 42;
  fake.answer(list_till_orders, ::velto::ui::testing::order_rows({first, second}));
  const auto line = [](const char* name, qint64 qty, qint64 total) {
    cb::OrderDetailLineView l;
    l.name = QString::fromLatin1(name);
    l.qty = qty;
    l.line_total_minor = total;
    return l;
  };
  cb::OrderDetailView tea_and_koshari;
  tea_and_koshari.order_id = QStringLiteral("s1");
  tea_and_koshari.lines = {line("Mint tea", 2, 3000), line("Koshari", 1, 6000)};
  cb::OrderDetailView falafel;
  falafel.order_id = QStringLiteral("s2");
  falafel.lines = {line("Falafel wrap", 1, 9000)};
  fake.answer_for(order_detail, tea_and_koshari, QStringLiteral("s1"));
  fake.answer_for(order_detail, falafel, QStringLiteral("s2"));
  ASSERT_TRUE(open_sale());
  QQuickItem* pane = find_item(window->contentItem(), QStringLiteral("orders-sale"));
  ASSERT_TRUE(pane);
  QStringList texts;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    texts.clear();
    shown_texts(pane, texts);
    return any_has(texts, QStringLiteral("Koshari"));
  })) << texts.join(u" | ").toStdString();
  EXPECT_TRUE(any_has(texts, QStringLiteral("Mint tea")));

  fake.late(order_detail);
  QQuickItem* orders = find_item(window->contentItem(), QStringLiteral("screen-orders"));
  auto* history = orders->property("history").value<QObject*>();
  QMetaObject::invokeMethod(history, "select", Q_ARG(QString, QStringLiteral("s2")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !fake.pending().isEmpty(); }));
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  texts.clear();
  shown_texts(pane, texts);
  EXPECT_FALSE(any_has(texts, QStringLiteral("Mint tea")) || any_has(texts, QStringLiteral("Koshari")))
      << "the first sale's lines under the second's header: " << texts.join(u" | ").toStdString();
  EXPECT_TRUE(find_item(pane, QStringLiteral("sale-loading"), testing::Shown::subtree)) << "its placeholder instead";

  fake.late(order_detail, false);
  for (const int call : fake.pending()) fake.release(call);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    texts.clear();
    shown_texts(pane, texts);
    return any_has(texts, QStringLiteral("Falafel wrap"));
  })) << texts.join(u" | ").toStdString();
  EXPECT_FALSE(any_has(texts, QStringLiteral("Mint tea")) || any_has(texts, QStringLiteral("Koshari")))
      << texts.join(u" | ").toStdString();
  EXPECT_FALSE(find_item(pane, QStringLiteral("sale-line-1"), testing::Shown::subtree)) << "one line, one row";
}

// A test that looks its texts up its own way (a provider of its own, or none, as the screen tests
// that show keys do) leaves the next test the core's texts, as the program's start-up set them: a
// panel after it says "Refunded in full", never "history.refund_all". The two run in this order
// unless shuffled.
class TextsBetweenTests : public testing::ShellCoreTest {};

TEST_F(TextsBetweenTests, ATestShowsKeysOfItsOwn) {
  Texts::instance()->set_provider({});
  EXPECT_EQ(Texts::instance()->tr(QStringLiteral("history.refund_all")), QStringLiteral("history.refund_all"));
}

TEST_F(TextsBetweenTests, TheNextLooksThemUpInTheCore) {
  fake.answer_for(fn::tr, QStringLiteral("Refunded in full"), QStringLiteral("history.refund_all"));
  EXPECT_EQ(Texts::instance()->tr(QStringLiteral("history.refund_all")), QStringLiteral("Refunded in full"));
}

}  // namespace orders_tab_test
}  // namespace velto::ui::shell
