// The till tab as the shell hosts it, on the scripted core with the shell's own notifier: the
// open-till form and its notices, the drawer home's figures (shown, hidden, offline, queued), the
// links beside the ledger from 972 wide, and a page pushed from the tab refreshing the till when it
// goes. Items are found by object name.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include <QCoreApplication>
#include <QJSValue>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QScopeGuard>
#include <QSize>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "design_system/format.h"
#include "design_system/pages.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "shell/shell_notifier.h"
#include "shell/shell_test_support.h"
#include "screen_references.h"
#include "till/till_notifier.h"
#include "till/till_test_support.h"
#include "ui_test_support.h"

namespace velto::ui::shell {
namespace till_tab_test {

using core_bridge::TillReportView;
using core_bridge::TillView;
using testing::ok;
namespace fn = testing::fn;

namespace tf {
constexpr int branch_open_tills = ::velto::ui::core_bridge::fn::branch_open_tills;
constexpr int can = ::velto::ui::core_bridge::fn::can;
constexpr int check_till_elsewhere = ::velto::ui::core_bridge::fn::check_till_elsewhere;
constexpr int list_cash_movements = ::velto::ui::core_bridge::fn::list_cash_movements;
constexpr int list_till_orders = ::velto::ui::core_bridge::fn::list_till_orders;
constexpr int list_tills = ::velto::ui::core_bridge::fn::list_tills;
constexpr int open_bills_notice = ::velto::ui::core_bridge::fn::open_bills_notice;
constexpr int open_till = ::velto::ui::core_bridge::fn::open_till;
constexpr int pending_manager_actions = ::velto::ui::core_bridge::fn::pending_manager_actions;
constexpr int suggested_opening_cash_minor = ::velto::ui::core_bridge::fn::suggested_opening_cash_minor;
constexpr int till_figures_visible = ::velto::ui::core_bridge::fn::till_figures_visible;
constexpr int till_report = core_bridge::fn::till_drawer_report;
constexpr int till_report_for = core_bridge::fn::till_drawer_report_for;
constexpr int till_stats_checked = ::velto::ui::core_bridge::fn::till_stats_checked;
constexpr int format_money = ::velto::ui::core_bridge::fn::format_money;
constexpr int format_stamp = ::velto::ui::core_bridge::fn::format_stamp;
constexpr int force_close_till = ::velto::ui::core_bridge::fn::force_close_till;
constexpr int sync_on_till_open_status = ::velto::ui::core_bridge::fn::sync_on_till_open_status;
constexpr int tr = ::velto::ui::core_bridge::fn::tr;
constexpr int can_record_waste = ::velto::ui::core_bridge::fn::can_record_waste;
constexpr int preview_waste = ::velto::ui::core_bridge::fn::preview_waste;
constexpr int record_waste = ::velto::ui::core_bridge::fn::record_waste;
constexpr int waste_ingredients = ::velto::ui::core_bridge::fn::waste_ingredients;
constexpr int waste_items = ::velto::ui::core_bridge::fn::waste_items;
constexpr int waste_reasons = ::velto::ui::core_bridge::fn::waste_reasons;
}  // namespace tf

// The core's texts as the core gives them: each catalog key its own text in the language (a key the
// English table lacks answers nothing of its own), so a label taken from a wrong key shows.
void answer_catalog_texts(const ::velto::ui::testing::ScriptedCore& fake, bool arabic) {
  const auto texts = screen_references::catalog();
  for (auto it = texts.begin(); it != texts.end(); ++it) {
    const QString& text = arabic ? it.value().second : it.value().first;
    if (!text.isEmpty()) fake.answer_for(core_bridge::fn::tr, text, it.key());
  }
}

// The drawer's amounts as the core writes them, by amount and sign flag, in EGP; an amount the
// table lacks shows as "?", so a figure read from the wrong field shows.
void answer_drawer_money(const ::velto::ui::testing::ScriptedCore& fake, bool arabic) {
  struct Amount {
    qint64 minor;
    bool plus;
    const char* en;
    const char* ar;
  };
  const Amount amounts[] = {
      {5000, false, "EGP 50.00", "\u206650.00\u2069 ج.م"},
      {4200, false, "EGP 42.00", "\u206642.00\u2069 ج.م"},
      {4250, false, "EGP 42.50", "\u206642.50\u2069 ج.م"},
      {500, false, "EGP 5.00", "\u20665.00\u2069 ج.م"},
      {500, true, "+EGP 5.00", "\u2066+5.00\u2069 ج.م"},
      {1250, false, "EGP 12.50", "\u206612.50\u2069 ج.م"},
      {-1250, false, "\u2212EGP 12.50", "\u2066\u221212.50\u2069 ج.م"},
      {-1250, true, "\u2212EGP 12.50", "\u2066\u221212.50\u2069 ج.م"},
      {-750, false, "\u2212EGP 7.50", "\u2066\u22127.50\u2069 ج.م"},
      {-750, true, "\u2212EGP 7.50", "\u2066\u22127.50\u2069 ج.م"},
      {0, false, "EGP 0.00", "\u20660.00\u2069 ج.م"},
  };
  fake.answer(core_bridge::fn::format_money, QStringLiteral("?"));
  for (const Amount& a : amounts) {
    fake.answer_for(core_bridge::fn::format_money, QString::fromUtf8(arabic ? a.ar : a.en), a.minor, QStringLiteral("EGP"),
                    a.plus);
  }
}

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    id: window
    property alias stack: tabStack
    visible: true
    width: 1280
    height: 800
    VeltoShell {
        anchors.fill: parent
        VeltoTabStack {
            id: tabStack
            anchors.fill: parent
            active: true
            rootPage: Component { TillScreen { shared: null; objectName: "till-tab" } }
        }
    }
}
)";

class TillTabTest : public testing::ShellCoreTest {
 protected:
  void SetUp() override {
    ShellCoreTest::SetUp();
    fake.answer(tf::can, true);
    fake.answer(fn::refresh_till, std::optional<TillView>{});
    fake.answer(tf::till_figures_visible, true);
    fake.answer(tf::branch_open_tills, QList<core_bridge::BranchOpenTillView>{});
    fake.answer(tf::list_cash_movements, QList<core_bridge::LedgerCashMovementView>{});
    fake.answer(tf::list_till_orders, QList<core_bridge::OrderSummaryView>{});
    fake.answer(tf::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>{});
    fake.answer(tf::check_till_elsewhere, std::optional<core_bridge::TillElsewhereView>{});
    fake.answer(tf::suggested_opening_cash_minor, qint64{5000});
    fake.answer(tf::till_stats_checked, core_bridge::TillStatsView{4200, 3});
    TillReportView report;
    report.synced = true;
    fake.answer(tf::till_report, ::velto::ui::testing::drawer_report(report));
    shared.set_core(core);
  }
  void own_till(bool has) {
    fake.answer(fn::own_open_till, has ? std::optional<TillView>(testing::till_of("t1")) : std::nullopt);
  }
  QQuickItem* tab() { return root->findChild<QQuickItem*>(QStringLiteral("till-tab")); }
  QQuickItem* item(const char* name) { return root->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  // The item of that name that shows, by the visual tree (a name the open-till form and the
  // drawer home both hold; rows a Repeater made).
  QQuickItem* shown(const char* name) {
    const std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
      if (!at->isVisible()) return nullptr;
      if (at->objectName() == QLatin1String(name)) return at;
      for (QQuickItem* child : at->childItems())
        if (QQuickItem* hit = walk(child)) return hit;
      return nullptr;
    };
    return walk(qobject_cast<QQuickWindow*>(root.get())->contentItem());
  }
  void settle() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  }
  // Runs the event loop until `done` holds (120 s at most, for a loaded machine); whether it does.
  static bool wait_for(const std::function<bool()>& done) {
    return ::velto::ui::core_bridge::testing::wait_until(done, 120000);
  }
  void show(int width = 1280) {
    shell = std::make_unique<ShellNotifier>(core, nullptr, std::function<void()>{}, CapabilityTest{});
    component = std::make_unique<QQmlComponent>(&engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    component->setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/till_tab_test.qml")));
    root.reset(component->create());
    ASSERT_TRUE(root) << component->errorString().toStdString();
    qobject_cast<QQuickWindow*>(root.get())->resize(width, 800);
    settle();
    ASSERT_TRUE(tab());
    tab()->setProperty("shellState", QVariant::fromValue<QObject*>(shell.get()));
    tab()->setProperty("shared", QVariant::fromValue(&shared));
    settle();
  }
  till::TillNotifier* model() { return tab()->property("model").value<till::TillNotifier*>(); }
  // "Record waste" tapped on the shown tab: the waste page's model once the page is pushed, or null.
  QObject* open_waste_page() {
    QQuickItem* link = shown("till-open-waste");
    if (link == nullptr) return nullptr;
    QMetaObject::invokeMethod(link, "tapped");
    QObject* stack = root->property("stack").value<QObject*>();
    if (!wait_for([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); })) return nullptr;
    return stack->property("currentItem").value<QObject*>()->property("model").value<QObject*>();
  }
  void TearDown() override {
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell.reset();
    ShellCoreTest::TearDown();
  }

  frame::SharedState shared;
  QQmlEngine engine;
  std::unique_ptr<QQmlComponent> component;
  std::unique_ptr<QObject> root;
  std::unique_ptr<ShellNotifier> shell;
};

TEST_F(TillTabTest, WithoutAnOwnTillTheOpenTillFormShowsItsNotices) {
  own_till(false);
  core_bridge::TillElsewhereView there;
  there.till_id = QStringLiteral("t-far");
  there.device_label = QStringLiteral("T2-12");
  fake.answer(tf::check_till_elsewhere, std::optional<core_bridge::TillElsewhereView>(there));
  core_bridge::OpenBillsNoticeView notice;
  notice.open_bills_count = 2;
  fake.answer(tf::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>(notice));
  show();
  EXPECT_TRUE(item("till-open-form")->isVisible());
  // The drawer home is not shown (nor made) while the till is closed.
  EXPECT_TRUE(item("drawer-home") == nullptr || !item("drawer-home")->isVisible());
  EXPECT_TRUE(item("open-till-suggested")->isVisible());
  EXPECT_TRUE(item("open-till-elsewhere")->isVisible());
  EXPECT_TRUE(item("open-till-open-bills")->isVisible());
  // Open elsewhere: the open button is off.
  EXPECT_FALSE(item("open-till-button")->isEnabled());
}

// The reason shows only while the float differs from the last close's count (5,000 here), and
// what is typed in it goes with the opening; the same float as the count opens without one.
TEST_F(TillTabTest, AFloatThatDiffersFromTheLastCountAsksAReasonAndSendsIt) {
  own_till(false);
  fake.reply_to(tf::open_till, ok(core_bridge::OpenTillOutcome{}));
  show();
  QObject* opening = item("till-open-form")->property("model").value<QObject*>();
  ASSERT_TRUE(opening);
  EXPECT_EQ(shown("open-till-reason"), nullptr) << "the suggested float needs no reason";

  opening->setProperty("openingMinor", qint64{6000});
  settle();
  QQuickItem* reason = shown("open-till-reason");
  ASSERT_TRUE(reason);
  reason->setProperty("text", QStringLiteral("Topped up from the safe"));
  QMetaObject::invokeMethod(shown("open-till-button"), "clicked");
  ASSERT_TRUE(wait_for([&] { return fake.calls_of(tf::open_till) == 1; }));
  EXPECT_EQ(fake.last(tf::open_till).arg(QStringLiteral("opening_cash_minor")).toLongLong(), 6000);
  EXPECT_EQ(fake.last(tf::open_till).arg(QStringLiteral("reason")).toString(), QStringLiteral("Topped up from the safe"));
  settle();

  opening->setProperty("openingMinor", qint64{5000});
  settle();
  EXPECT_EQ(shown("open-till-reason"), nullptr) << "back at the count, the reason hides";
  QMetaObject::invokeMethod(shown("open-till-button"), "clicked");
  ASSERT_TRUE(wait_for([&] { return fake.calls_of(tf::open_till) == 2; }));
  EXPECT_TRUE(fake.last(tf::open_till).arg(QStringLiteral("reason")).isNull()) << "no reason when none is asked";
}

// The form after a close is a new opening: the till opened with 60.00 typed against a suggested
// 50.00, then closed with 520.00 counted; the form shows 520.00 with "From last close" 520.00,
// no reason while it stays, and asks one when 500.00 is typed.
TEST_F(TillTabTest, TheFormAfterACloseOffersTheCloseJustMade) {
  own_till(false);
  fake.reply_to(tf::open_till, ok(core_bridge::OpenTillOutcome{}));
  show();
  QObject* opening = item("till-open-form")->property("model").value<QObject*>();
  ASSERT_TRUE(opening);
  ASSERT_TRUE(wait_for([&] { return opening->property("suggestedMinor").toLongLong() == 5000; }));
  opening->setProperty("openingMinor", qint64{6000});
  settle();
  shown("open-till-reason")->setProperty("text", QStringLiteral("Topped up"));
  own_till(true);
  QMetaObject::invokeMethod(shown("open-till-button"), "clicked");
  ASSERT_TRUE(wait_for([&] { return shown("drawer-home") != nullptr; })) << "opened";

  // Closed with 520.00 counted: the core keeps the count as the next suggestion.
  fake.answer(tf::suggested_opening_cash_minor, qint64{52000});
  own_till(false);
  shell->refresh();
  ASSERT_TRUE(wait_for([&] { return shown("open-till-form") != nullptr; })) << "the form back";
  ASSERT_TRUE(wait_for([&] { return opening->property("suggestedMinor").toLongLong() == 52000; }));
  settle();
  EXPECT_EQ(opening->property("openingMinor").toLongLong(), 52000) << "not the 60.00 typed for the last opening";
  QQuickItem* amount = shown("open-till-amount");
  ASSERT_TRUE(amount);
  // The field writes whole units without decimals, as an amount field does.
  EXPECT_EQ(amount->findChild<QObject*>(QStringLiteral("amount-input"))->property("text").toString(), QStringLiteral("520"));
  QQuickItem* suggested = shown("open-till-suggested");
  ASSERT_TRUE(suggested);
  EXPECT_EQ(suggested->property("amount").toLongLong(), 52000);
  EXPECT_EQ(shown("open-till-reason"), nullptr);

  opening->setProperty("openingMinor", qint64{50000});
  settle();
  QQuickItem* reason = shown("open-till-reason");
  ASSERT_TRUE(reason) << "500.00 against the close's 520.00 asks why";
  EXPECT_EQ(reason->property("text").toString(), QString()) << "the last opening's reason is not this one's";
  QMetaObject::invokeMethod(shown("open-till-button"), "clicked");
  settle();
  EXPECT_EQ(fake.calls_of(tf::open_till), 1) << "no opening without the reason";
  EXPECT_TRUE(shown("open-till-error") != nullptr);
}

// A refused opening says why below the form's buttons: "Open till", where the finger was, and the
// switch stay where they stood; the next opening takes the text away and still moves nothing.
TEST_F(TillTabTest, ARefusedOpeningMovesNoButtonUnderTheFinger) {
  own_till(false);
  fake.fail(tf::open_till, core_bridge::VeltoError::validation(QStringLiteral("opening_cash_minor"), QStringLiteral("too much")));
  show();
  const auto tops = [&] {
    std::vector<double> out;
    for (const char* name : {"open-till-button", "open-till-switch"}) {
      QQuickItem* button = shown(name);
      out.push_back(button ? button->mapToScene({}).y() : -1);
    }
    return out;
  };
  const std::vector<double> before = tops();
  QMetaObject::invokeMethod(shown("open-till-button"), "clicked");
  ASSERT_TRUE(wait_for([&] { return shown("open-till-error") != nullptr; })) << "the refusal shown";
  settle();
  EXPECT_EQ(tops(), before);
  fake.reply_to(tf::open_till, ok(core_bridge::OpenTillOutcome{}));
  QMetaObject::invokeMethod(shown("open-till-button"), "clicked");
  ASSERT_TRUE(wait_for([&] { return fake.calls_of(tf::open_till) == 2; }));
  settle();
  EXPECT_EQ(shown("open-till-error"), nullptr);
  EXPECT_EQ(tops(), before);
}

// The close-till page as the shell opens it: a count off with no reason given says so above
// "Close till", in the place kept for it, and the button stays where the finger was.
class CloseTillThroughTheShell : public testing::ShellWindowTest {
 protected:
  // The teller's till open with 50.00 expected in cash, the close's figures and its count off.
  void till_open_to_close() {
    namespace f = core_bridge::fn;
    fake.reply_to(f::own_open_till, ok(std::optional<TillView>(testing::till_of("t1"))));
    fake.answer(f::refresh_till, std::optional<TillView>{});
    fake.answer(f::till_figures_visible, true);
    fake.answer(f::branch_open_tills, QList<core_bridge::BranchOpenTillView>{});
    fake.answer(f::list_cash_movements, QList<core_bridge::LedgerCashMovementView>{});
    fake.answer(f::list_till_orders, QList<core_bridge::OrderSummaryView>{});
    fake.answer(f::till_stats_checked, core_bridge::TillStatsView{0, 3});
    fake.answer(f::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>{});
    fake.answer(f::check_till_elsewhere, std::optional<core_bridge::TillElsewhereView>{});
    fake.answer(f::pending_manager_actions, QList<core_bridge::ManagerActionView>{});
    fake.answer(f::can_record_waste, true);
    fake.answer(f::waste_items, QList<core_bridge::WasteItemView>{});
    fake.answer(f::waste_ingredients, QList<core_bridge::WasteIngredientView>{});
    fake.answer(f::waste_reasons, QList<core_bridge::WasteReasonView>{});
    TillReportView report;
    report.expected_cash_minor = report.opening_cash_minor = 5000;
    report.synced = true;
    fake.answer(f::till_drawer_report, ::velto::ui::testing::drawer_report(report));
    fake.answer(f::till_drawer_report_for, ::velto::ui::testing::drawer_report(report));
    core_bridge::CloseTillMethodView cash;
    cash.payment_method_id = QStringLiteral("cash");
    cash.label = QStringLiteral("Cash");
    cash.is_cash = true;
    cash.expected_minor = 5000;
    core_bridge::CloseTillPreviewView preview;
    preview.methods = {cash};
    fake.answer(f::close_till_preview, preview);
    fake.answer(f::close_figures, preview);
    fake.answer(f::close_preflight, core_bridge::ClosePreflightView{});
    core_bridge::CloseCountCheck off;
    off.counted = true;
    off.difference_minor = -1;
    off.differs = true;
    fake.answer(f::close_count_check, off);
  }
  QObject* role_model() { return shown(QStringLiteral("role-shell"))->property("model").value<QObject*>(); }
  const QString kClosedElsewhere = QStringLiteral("Your till was closed from another device.");
  // The toasts shown since the log was last cleared.
  QStringList said() const {
    QStringList out;
    for (const ToastData& t : fake.feedback()->toasts()) out.append(t.message);
    return out;
  }
  // The shell reads the till again, as it does when the service says a till closed.
  void shell_rereads() {
    QObject* notifier = role_model()->property("shell").value<QObject*>();
    ASSERT_TRUE(notifier);
    QMetaObject::invokeMethod(notifier, "refresh");
  }
};

// The teller stands on a page of her till (closing it, cash in and out with a pay-out's question
// open, waste) or has the tab's cash spot open when a manager force-closes the till from another
// device: the page goes with what stands over it, the till tab shows the open-till form, and a
// toast says why. A close she makes herself keeps its Z report and says nothing of the kind.
TEST_F(CloseTillThroughTheShell, EveryPageOfTheTillGoesWhenTheTillIsClosedFromAnotherDevice) {
  namespace f = core_bridge::fn;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] { Texts::instance()->set_provider({}); });
  till_open_to_close();
  fake.answer(f::cash_spot_access, core_bridge::ActDecisionView{QStringLiteral("allow"), QString()});
  core_bridge::CashSpotView spot;
  spot.id = QStringLiteral("spot-1");
  spot.report.opening_cash_minor = spot.report.expected_cash_minor = 5000;
  fake.answer(f::cash_spot_view, spot);
  struct Case {
    const char* name;
    const char* shown;  // what stands for the open till: a page, or the cash spot's sheet over the tab
    const char* over;   // what stands over that page, to go with it ("": nothing)
  };
  for (const Case& c : {Case{"close", "screen-close-till", ""}, Case{"cash", "screen-cash", "modal-primary"},
                        Case{"waste", "screen-waste", ""}, Case{"spot", "till-report-sheet", ""}}) {
    SCOPED_TRACE(c.name);
    const std::string_view name(c.name);
    fake.reply_to(f::own_open_till, ok(std::optional<TillView>(testing::till_of("t1"))));
    ASSERT_TRUE(open_tab("till", "drawer-home"));
    if (name == "close") {
      // As the shell opens it (a teller switched at the lock, the phone's close).
      QMetaObject::invokeMethod(role_model(), "openOwned", Q_ARG(QString, QStringLiteral("closeTill")));
    } else if (name == "spot") {
      tap(QStringLiteral("till-header-spot"));
    } else {
      tap(QString::fromLatin1(name == "cash" ? "till-link-cash" : "till-link-waste"));
    }
    QQuickItem* page = wait_for(QString::fromLatin1(c.shown));
    ASSERT_TRUE(page);
    if (QObject* close = page->property("model").value<QObject*>(); name == "close" && close)
      QMetaObject::invokeMethod(close, "setCounted", Q_ARG(QVariant, QVariant::fromValue<qint64>(60000)));
    if (name == "cash") {
      // A pay-out typed, its question asked.
      QObject* cash = page->property("cash").value<QObject*>();
      ASSERT_TRUE(cash);
      QMetaObject::invokeMethod(cash, "set_direction", Q_ARG(bool, false));
      QMetaObject::invokeMethod(cash, "set_amount", Q_ARG(qint64, 2000));
      QMetaObject::invokeMethod(cash, "set_note", Q_ARG(QString, QStringLiteral("Milk")));
      QMetaObject::invokeMethod(page, "recordNow");
    }
    if (*c.over != 0) {
      ASSERT_TRUE(wait_for(QString::fromLatin1(c.over)));
    }

    fake.feedback()->clear();
    fake.reply_to(f::own_open_till, ok(std::optional<TillView>{}));
    shell_rereads();
    EXPECT_TRUE(gone(QString::fromLatin1(c.shown))) << "it stays with its till closed";
    if (*c.over != 0) {
      EXPECT_TRUE(gone(QString::fromLatin1(c.over))) << "what stood over the page stays";
    }
    EXPECT_TRUE(wait_for(QStringLiteral("till-open-form"))) << "the open-till form";
    EXPECT_TRUE(until([&] { return said().count(kClosedElsewhere) == 1; })) << said().join(u'|').toStdString();
  }
  EXPECT_EQ(fake.calls_of(f::record_cash_movement), 0) << "the pay-out's question answered itself";

  // Her own close: the shell finds no till once it is closed, and the page stays on its Z report.
  fake.reply_to(f::own_open_till, ok(std::optional<TillView>(testing::till_of("t1"))));
  ASSERT_TRUE(open_tab("till", "drawer-home"));
  QMetaObject::invokeMethod(role_model(), "openOwned", Q_ARG(QString, QStringLiteral("closeTill")));
  QQuickItem* page = wait_for(QStringLiteral("screen-close-till"));
  ASSERT_TRUE(page);
  QObject* close = page->property("model").value<QObject*>();
  ASSERT_TRUE(close);
  core_bridge::CloseCountCheck even;
  even.counted = true;
  fake.answer(f::close_count_check, even);
  QMetaObject::invokeMethod(close, "setCounted", Q_ARG(QVariant, QVariant::fromValue<qint64>(5000)));
  fake.answer(f::close_till, core_bridge::CloseTillOutcomeView{});
  fake.reply_to(f::own_open_till, ok(std::optional<TillView>{}));
  QMetaObject::invokeMethod(close, "closeTill", Q_ARG(QString, QString()));
  ASSERT_TRUE(until([&] { return fake.calls_of(f::close_till) == 1; }));
  fake.feedback()->clear();
  shell_rereads();
  EXPECT_TRUE(wait_for(QStringLiteral("till-report-sheet"))) << "the Z report of her close";
  EXPECT_TRUE(shown(QStringLiteral("screen-close-till")));
  EXPECT_FALSE(said().contains(kClosedElsewhere)) << said().join(u'|').toStdString();
}

TEST_F(CloseTillThroughTheShell, ARefusedCloseMovesNoButtonUnderTheFinger) {
  namespace f = core_bridge::fn;
  fake.reply_to(f::own_open_till, ok(std::optional<TillView>(testing::till_of("t1"))));
  fake.answer(f::refresh_till, std::optional<TillView>{});
  fake.answer(f::till_figures_visible, true);
  fake.answer(f::branch_open_tills, QList<core_bridge::BranchOpenTillView>{});
  fake.answer(f::list_cash_movements, QList<core_bridge::LedgerCashMovementView>{});
  fake.answer(f::list_till_orders, QList<core_bridge::OrderSummaryView>{});
  fake.answer(f::till_stats_checked, core_bridge::TillStatsView{0, 3});
  fake.answer(f::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>{});
  fake.answer(f::pending_manager_actions, QList<core_bridge::ManagerActionView>{});
  TillReportView report;
  report.expected_cash_minor = report.opening_cash_minor = 5000;
  report.synced = true;
  fake.answer(f::till_drawer_report, ::velto::ui::testing::drawer_report(report));
  fake.answer(f::till_drawer_report_for, ::velto::ui::testing::drawer_report(report));
  core_bridge::CloseTillMethodView cash;
  cash.payment_method_id = QStringLiteral("cash");
  cash.label = QStringLiteral("Cash");
  cash.is_cash = true;
  cash.expected_minor = 5000;
  core_bridge::CloseTillPreviewView preview;
  preview.methods = {cash};
  fake.answer(f::close_till_preview, preview);
  fake.answer(f::close_figures, preview);
  fake.answer(f::close_preflight, core_bridge::ClosePreflightView{});
  core_bridge::CloseCountCheck off;
  off.counted = true;
  off.difference_minor = -1;
  off.differs = true;
  fake.answer(f::close_count_check, off);
  for (const QSize size : {QSize(1280, 800), QSize(800, 1280)}) {
    SCOPED_TRACE(size.width() == 800 ? "upright" : "tablet");
    ASSERT_TRUE(open_tab("till", "role-shell", false, size));
    QObject* model = shown(QStringLiteral("role-shell"))->property("model").value<QObject*>();
    QMetaObject::invokeMethod(model, "openOwned", Q_ARG(QString, QStringLiteral("closeTill")));
    QQuickItem* page = wait_for(QStringLiteral("screen-close-till"));
    ASSERT_TRUE(page);
    QObject* close = page->property("model").value<QObject*>();
    ASSERT_TRUE(close);
    QMetaObject::invokeMethod(close, "setCounted", Q_ARG(QVariant, QVariant::fromValue<qint64>(4999)));
    // The page scrolled to its end, as a person scrolls to "Close till".
    QQuickItem* button = wait_for(QStringLiteral("close-button"));
    ASSERT_TRUE(button);
    for (QQuickItem* p = button->parentItem(); p; p = p->parentItem()) {
      if (!p->inherits("QQuickFlickable")) continue;
      p->setProperty("contentY", std::max(0.0, p->property("contentHeight").toDouble() - p->height()));
      break;
    }
    const std::optional<QRectF> before = rest_box(QStringLiteral("close-button"));
    ASSERT_TRUE(before);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, before->center().toPoint());
    ASSERT_TRUE(wait_for(QStringLiteral("close-error"))) << "the refusal shown";
    EXPECT_EQ(fake.calls_of(f::close_till), 0);
    const std::optional<QRectF> after = rest_box(QStringLiteral("close-button"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->topLeft(), before->topLeft()) << "the refusal moved Close till";
    const std::optional<QRectF> refusal = rest_box(QStringLiteral("close-error"));
    ASSERT_TRUE(refusal);
    EXPECT_LE(refusal->bottom(), after->top()) << "the refusal stands below the button";
  }
}

// The open-till form as the signed-in shell shows it, at a landscape and an upright tablet's size
// and a phone's: "Open till" and "Switch teller" stand where they stood while the manager's banner
// (below the form) goes, and while the reason comes and goes as the float is typed; a refused
// opening says why above "Open till", in a place kept for it, in sight of the person who tapped it.
// The waste page's answer to a record made from its scrolled end stands in sight too.
class OpenTillThroughTheShell : public testing::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    namespace f = core_bridge::fn;
    fake.reply_to(f::own_open_till, ok(std::optional<TillView>{}));
    fake.answer(f::refresh_till, std::optional<TillView>{});
    fake.answer(f::till_figures_visible, true);
    fake.answer(f::branch_open_tills, QList<core_bridge::BranchOpenTillView>{});
    fake.answer(f::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>{});
    fake.answer(f::check_till_elsewhere, std::optional<core_bridge::TillElsewhereView>{});
    fake.answer(f::suggested_opening_cash_minor, qint64{5000});
    fake.answer(f::can_record_waste, true);
    fake.reply_to(f::refresh_review_flags, ok());
    core_bridge::ManagerActionView act;
    act.id = QStringLiteral("a1");
    act.what = QStringLiteral("Void");
    waiting.actions = {act};
    waiting.count = 1;
    waiting.headline = QStringLiteral("1 action needs a manager");
  }
  // The scene top of each of the form's buttons.
  std::vector<double> tops() {
    std::vector<double> out;
    for (const char* name : {"open-till-button", "open-till-switch"}) {
      const std::optional<QRectF> box = rest_box(QString::fromLatin1(name));
      out.push_back(box ? box->top() : -1);
    }
    return out;
  }
  // Whether the shown item stands whole inside the window and every clipping item above it.
  bool in_sight(const QString& name) {
    const std::optional<QRectF> box = rest_box(name, false);
    if (!box) return false;
    const QQuickItem* item = shown(name);
    if (!QRectF(0, 0, window->width(), window->height()).contains(box->adjusted(0.5, 0.5, -0.5, -0.5))) return false;
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
      if (up->clip() && !up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).contains(box->adjusted(0.5, 0.5, -0.5, -0.5)))
        return false;
    }
    return true;
  }
  core_bridge::ManagerActionsView waiting;
};

TEST_F(OpenTillThroughTheShell, TheFormsButtonsStayPutAndARefusalStandsAboveOpenTillInSight) {
  namespace f = core_bridge::fn;
  for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(390, 844)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    fake.answer(f::pending_manager_actions, waiting);
    ASSERT_TRUE(open_tab("till", "open-till-button", false, size));
    ASSERT_TRUE(wait_for(QStringLiteral("till-review-banner")));
    QObject* opening = shown(QStringLiteral("till-open-form"))->property("model").value<QObject*>();
    ASSERT_TRUE(opening);
    ASSERT_TRUE(until([&] { return opening->property("suggestedMinor").toLongLong() == 5000; }));
    const std::vector<double> before = tops();
    {
      SCOPED_TRACE("the manager's banner gone");
      fake.answer(f::pending_manager_actions, core_bridge::ManagerActionsView{});
      scope->container()->state()->ticks()->drawer()->bump();
      ASSERT_TRUE(gone(QStringLiteral("till-review-banner")));
      EXPECT_EQ(tops(), before);
    }
    {
      SCOPED_TRACE("the reason come and gone");
      opening->setProperty("openingMinor", qint64{4500});
      ASSERT_TRUE(wait_for(QStringLiteral("open-till-reason")));
      EXPECT_EQ(tops(), before);
      opening->setProperty("openingMinor", qint64{5000});
      ASSERT_TRUE(gone(QStringLiteral("open-till-reason")));
      EXPECT_EQ(tops(), before);
    }
    {
      SCOPED_TRACE("a refusal");
      opening->setProperty("openingMinor", qint64{4500});
      ASSERT_TRUE(wait_for(QStringLiteral("open-till-reason")));
      const std::optional<QPoint> at = rest_point(QStringLiteral("open-till-button"));
      ASSERT_TRUE(at);
      QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *at);
      ASSERT_TRUE(wait_for(QStringLiteral("open-till-error"))) << "the refusal shown";
      EXPECT_EQ(fake.calls_of(f::open_till), 0);
      EXPECT_EQ(tops(), before) << "the refusal moved the buttons";
      EXPECT_TRUE(in_sight(QStringLiteral("open-till-error"))) << "the refusal stands out of sight";
      const std::optional<QRectF> refusal = rest_box(QStringLiteral("open-till-error"), false);
      ASSERT_TRUE(refusal);
      EXPECT_LE(refusal->bottom(), before[0]) << "the refusal stands below Open till";
    }
  }
}

TEST_F(OpenTillThroughTheShell, AWasteRecordedFromThePagesEndIsAnsweredInSight) {
  namespace f = core_bridge::fn;
  fake.answer(f::pending_manager_actions, core_bridge::ManagerActionsView{});
  core_bridge::WasteItemView latte;
  latte.id = QStringLiteral("i1");
  latte.name = QStringLiteral("Latte");
  fake.answer(f::waste_items, QList<core_bridge::WasteItemView>{latte});
  fake.answer(f::waste_reasons, QList<core_bridge::WasteReasonView>{{QStringLiteral("spoiled"), QStringLiteral("Spoiled")}});
  core_bridge::WastePreviewView preview;
  preview.lines = {core_bridge::WasteLineView{QStringLiteral("Milk"), 0.25, QStringLiteral("l")}};
  preview.decision.decision = QStringLiteral("allow");
  fake.answer(f::preview_waste, preview);
  core_bridge::WasteRecordedView recorded;
  recorded.id = QStringLiteral("w1");
  recorded.name = QStringLiteral("Latte");
  recorded.quantity = 2;
  recorded.unit = QStringLiteral("pcs");
  fake.reply_to(f::record_waste, ok(recorded));
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    ASSERT_TRUE(open_tab("till", "till-open-waste", false, size));
    tap(QStringLiteral("till-open-waste"));
    QQuickItem* page = wait_for(QStringLiteral("screen-waste"));
    ASSERT_TRUE(page);
    QObject* waste = page->property("model").value<QObject*>();
    ASSERT_TRUE(waste);
    QMetaObject::invokeMethod(waste, "pick", Q_ARG(int, 0));
    waste->setProperty("quantity", QStringLiteral("2"));
    waste->setProperty("reason", QStringLiteral("spoiled"));
    ASSERT_TRUE(wait_for(QStringLiteral("waste-preview")));
    // The page scrolled to its end, as a person scrolls to "Record waste", once it is laid out.
    QQuickItem* button = wait_for(QStringLiteral("waste-record"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
    for (QQuickItem* p = button->parentItem(); p; p = p->parentItem()) {
      if (!p->inherits("QQuickFlickable")) continue;
      p->setProperty("contentY", std::max(0.0, p->property("contentHeight").toDouble() - p->height()));
      break;
    }
    const std::optional<QPoint> at = rest_point(QStringLiteral("waste-record"));
    ASSERT_TRUE(at);
    // No toast of the start over the button (a pill there takes the tap, as it would a person's).
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    ASSERT_TRUE(gone(QStringLiteral("toast-pill")));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *at);
    ASSERT_TRUE(wait_for(QStringLiteral("waste-done"))) << "the record answered";
    EXPECT_TRUE(until([&] { return in_sight(QStringLiteral("waste-done")); })) << "the answer stands out of sight";
  }
}

// The open-bills banner on the open-till form and on the drawer home: the core's words for the
// notice's own time (else the oldest bill's, else a dash), never the raw stamp; any old bill adds
// the old-bills part and the warning tone.
TEST_F(TillTabTest, TheOpenBillsBannerWordsTheTimeAndWarnsOfOldBills) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] { Texts::instance()->set_provider({}); });
  const QString since = till::testing::open_bills_since_text(false);
  ASSERT_TRUE(::velto::ui::testing::core_day_stamp_text_form(since, false)) << "the core's form";
  fake.answer(tf::format_stamp, since);
  struct Case {
    const char* name;
    bool since, oldest;
    qint64 old;
    const char* time;
  } cases[] = {{"since and old", true, true, 1, "Dec 29 \u00B7 09:30 AM"},
               {"oldest only", false, true, 0, "Dec 29 \u00B7 09:30 AM"},
               {"no time", false, false, 2, "\u2014"}};
  for (const bool has : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << (has ? "drawer home " : "open-till form ") << c.name);
      own_till(has);
      core_bridge::OpenBillsNoticeView notice = till::testing::open_bills_notice_fixture();
      if (!c.since) notice.since.reset();
      if (!c.oldest) notice.oldest_opened_at.reset();
      notice.old_bills_count = c.old;
      fake.answer(tf::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>(notice));
      show();
      QQuickItem* banner = shown(has ? "till-open-bills" : "open-till-open-bills");
      ASSERT_TRUE(banner);
      const QString text = banner->property("text").toString();
      EXPECT_TRUE(text.startsWith(QStringLiteral("\u20662\u2069 bills left open since "))) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.time))) << text.toStdString();
      EXPECT_FALSE(text.contains(QStringLiteral("2026-12-29"))) << text.toStdString();
      EXPECT_EQ(text.contains(QStringLiteral(" \u00B7 \u2066%1\u2069 older than \u20664\u2069h").arg(c.old)), c.old > 0)
          << text.toStdString();
      EXPECT_EQ(banner->property("tone").toString(), c.old > 0 ? QStringLiteral("warning") : QStringLiteral("info"));
      EXPECT_EQ(banner->property("glyph").toString(), QStringLiteral("doc.text"));
      root.reset();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

// The banner words its count in the count's plural form in either language, and a notice without
// any time reads a dash.
TEST_F(TillTabTest, TheOpenBillsBannerWordsItsCountInItsPluralForm) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] {
    Texts::instance()->set_provider({});
    VeltoLocale::instance()->set(QStringLiteral("en"));
  });
  struct Case {
    const char* lang;
    qint64 count;
    const char* starts;
  } cases[] = {{"en", 1, "\u20661\u2069 bill left open since \u2014"},
               {"en", 2, "\u20662\u2069 bills left open since \u2014"},
               {"en", 11, "\u206611\u2069 bills left open since \u2014"},
               {"ar", 1, "\u0641\u0627\u062A\u0648\u0631\u0629 \u0648\u0627\u062D\u062F\u0629 "},
               {"ar", 2, "\u0641\u0627\u062A\u0648\u0631\u062A\u0627\u0646 "},
               {"ar", 5, "\u0641\u0648\u0627\u062A\u064A\u0631 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lang << " " << c.count);
    VeltoLocale::instance()->set(QString::fromLatin1(c.lang));
    own_till(true);
    core_bridge::OpenBillsNoticeView notice = till::testing::open_bills_notice_fixture();
    notice.since.reset();
    notice.oldest_opened_at.reset();
    notice.old_bills_count = 0;
    notice.open_bills_count = c.count;
    fake.answer(tf::open_bills_notice, std::optional<core_bridge::OpenBillsNoticeView>(notice));
    show();
    QQuickItem* banner = shown("till-open-bills");
    ASSERT_TRUE(banner);
    const QString text = banner->property("text").toString();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.starts))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\u2014"))) << text.toStdString();
    if (QLatin1StringView(c.lang) == QLatin1StringView("ar")) {
      EXPECT_FALSE(text.contains(QStringLiteral("bill"))) << text.toStdString();
      EXPECT_EQ(text.contains(QStringLiteral("\u2066%1\u2069").arg(c.count)), c.count > 2) << text.toStdString();
    }
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The drawers card says forcing a till closed needs a connection only while the core's sync
// status, which the outbox pill reads, is offline.
TEST_F(TillTabTest, TheDrawersNoteOnForceClosingShowsOnlyOffline) {
  own_till(true);
  core_bridge::TillSummaryView t;
  t.id = QStringLiteral("d0");
  t.teller_name = QStringLiteral("Mona");
  t.is_open = true;
  t.status = QStringLiteral("open");
  fake.answer(tf::list_tills, QList<core_bridge::TillSummaryView>{t});
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "offline");
    core_bridge::SyncStatusView status;
    status.online = online;
    fake.answer(fn::sync_status, status);
    show();
    ASSERT_TRUE(wait_for([&] { return !model()->loading() && model()->passes() > 0; }));
    ASSERT_TRUE(shown("drawers-card"));
    EXPECT_EQ(model()->online(), online);
    EXPECT_EQ(shown("drawers-note") != nullptr, !online);
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The open-till form's sync line follows a change of language, either way, without a new read.
TEST_F(TillTabTest, TheSyncLineSpeaksTheLanguageChosenAfterItWasRead) {
  const auto locale_back = qScopeGuard([] { VeltoLocale::instance()->set(QStringLiteral("en")); });
  const QString en = QStringLiteral("Up to date");
  const QString ar = QString::fromUtf8("\u0645\u062D\u062F\u0651\u064E\u062B");
  for (const bool to_arabic : {true, false}) {
    SCOPED_TRACE(to_arabic ? "en to ar" : "ar to en");
    VeltoLocale::instance()->set(to_arabic ? QStringLiteral("en") : QStringLiteral("ar"));
    own_till(false);
    core_bridge::TillOpenSyncView v;
    v.state = QStringLiteral("done");
    v.run_started = QStringLiteral("t1");
    v.started_at = QStringLiteral("2026-03-01T09:00:00Z");
    v.finished_at = QStringLiteral("2026-03-01T09:00:05Z");
    fake.answer(tf::sync_on_till_open_status, v);
    fake.answer(tf::tr, to_arabic ? en : ar);
    show();
    ASSERT_TRUE(wait_for([&] { return shown("till-sync-text") != nullptr; }));
    EXPECT_EQ(shown("till-sync-text")->property("text").toString(), to_arabic ? en : ar);
    const auto reads = fake.calls_of(tf::sync_on_till_open_status);
    fake.answer(tf::tr, to_arabic ? ar : en);
    VeltoLocale::instance()->set(to_arabic ? QStringLiteral("ar") : QStringLiteral("en"));
    settle();
    EXPECT_EQ(shown("till-sync-text")->property("text").toString(), to_arabic ? ar : en);
    EXPECT_EQ(fake.calls_of(tf::sync_on_till_open_status), reads);
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The lock notice speaks the core's title and message; a lock glyph while the teller may still
// open a till here, a warning triangle (and only the switch of teller) when they may not. The
// switch signs out without ending a shift and reads the shell again.
TEST_F(TillTabTest, TheLockNoticeShowsTheCoresWordsAndOffersTheSwitchOfTeller) {
  own_till(false);
  for (const bool can_open : {true, false}) {
    SCOPED_TRACE(can_open ? "may open here" : "may not open here");
    core_bridge::TillLockView lock;
    lock.locked = true;
    lock.can_open = can_open;
    lock.reason = can_open ? QStringLiteral("no_till") : QStringLiteral("not_permitted");
    lock.title = can_open ? QStringLiteral("Open the till to start the day") : QStringLiteral("You can't open a till");
    lock.body = can_open ? QStringLiteral("Count the drawer first.") : QStringLiteral("Ask a manager.");
    fake.answer(fn::till_lock, lock);
    show();
    ASSERT_TRUE(shown("open-till-lock"));
    EXPECT_EQ(shown("till-lock-title")->property("text").toString(), lock.title);
    EXPECT_EQ(shown("till-lock-message")->property("text").toString(), lock.body);
    EXPECT_EQ(shown("till-lock-glyph")->property("name").toString(),
              can_open ? QStringLiteral("lock") : QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(shown("open-till-form") != nullptr, can_open);
    EXPECT_EQ(shown("open-till-switch-only") != nullptr, !can_open);
    QQuickItem* sw = shown(can_open ? "open-till-switch" : "open-till-switch-only-button");
    ASSERT_TRUE(sw);
    const int logouts = fake.calls_of(fn::logout);
    const int reads = shell->reads();
    QMetaObject::invokeMethod(sw, "clicked");
    ASSERT_TRUE(wait_for([&] { return shell->reads() > reads; }));
    EXPECT_EQ(fake.calls_of(fn::logout), logouts + 1);
    EXPECT_EQ(fake.last(fn::logout).arg(QStringLiteral("discard_outbox")).toBool(), false);
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The own till open on another device: its name and since when; the force close asks once more
// (titled and confirmed "Force close it", the body the panel's title) and closes it with the
// panel's title as the reason; cancelled it calls nothing.
TEST_F(TillTabTest, TheForceCloseAsksWithThePanelsTitleAndGivesItAsTheReason) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] { Texts::instance()->set_provider({}); });
  own_till(false);
  fake.answer(tf::format_stamp, QStringLiteral("Dec 29 \u00B7 07:45 AM"));
  core_bridge::TillElsewhereView there;
  there.till_id = QStringLiteral("t-far");
  there.device_code = QStringLiteral("T2-12");
  there.opened_at = QStringLiteral("2026-12-29T07:45:00+02:00");
  fake.answer(tf::check_till_elsewhere, std::optional<core_bridge::TillElsewhereView>(there));
  fake.reply_to(tf::force_close_till, ok());
  show();
  ASSERT_TRUE(shown("open-till-elsewhere"));
  const QString body = shown("till-elsewhere-body")->property("text").toString();
  EXPECT_TRUE(body.contains(QStringLiteral("T2-12"))) << body.toStdString();
  EXPECT_FALSE(body.contains(QStringLiteral("\u00B7"))) << "a code alone, without a label";
  EXPECT_TRUE(shown("till-elsewhere-since")->property("text").toString().contains(QStringLiteral("Dec 29 \u00B7 07:45 AM")));
  QQuickItem* panel = shown("open-till-elsewhere");
  const auto confirm_of = [&]() -> QQuickItem* {
    QQuickItem* primary = shown("modal-primary");
    for (QQuickItem* at = primary; at; at = at->parentItem())
      if (at->property("message").isValid() && at->property("title").isValid()) return at;
    return nullptr;
  };
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "confirmed" : "cancelled");
    QVariant answer;
    QMetaObject::invokeMethod(panel, "askForceClose", Q_RETURN_ARG(QVariant, answer));
    ASSERT_TRUE(wait_for([&] { return confirm_of() != nullptr; }));
    QQuickItem* confirm = confirm_of();
    EXPECT_EQ(confirm->property("title").toString(), QStringLiteral("Force close it"));
    EXPECT_EQ(confirm->property("message").toString(), QStringLiteral("Your till is open on another device"));
    QMetaObject::invokeMethod(shown(yes ? "modal-primary" : "modal-secondary"), "clicked");
    ASSERT_TRUE(wait_for([&] { return confirm_of() == nullptr; }));
    settle();
    EXPECT_EQ(fake.calls_of(tf::force_close_till), yes ? 1 : 0);
  }
  EXPECT_EQ(fake.last(tf::force_close_till).arg(QStringLiteral("reason")).toString(),
            QStringLiteral("Your till is open on another device"));
  EXPECT_EQ(fake.last(tf::force_close_till).arg(QStringLiteral("till_id")).toString(), QStringLiteral("t-far"));
}

TEST_F(TillTabTest, TheDrawerHomeShowsTheFiguresOrSaysTheyAreHidden) {
  // "Offline" follows the session: a report made here while online is not offline, and one the
  // server made is while the session is offline.
  struct Case {
    const char* name;
    bool visible;
    bool online;
    bool synced;
  } cases[] = {{"figures", true, true, false}, {"offline", true, false, true}, {"hidden", false, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    own_till(true);
    core_bridge::SessionSnapshot session = testing::session_of("u1");
    session.online = c.online;
    fake.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
    fake.answer(tf::till_figures_visible, c.visible);
    core_bridge::OrderSummaryView queued;
    queued.id = QStringLiteral("o1");
    queued.unsynced = true;
    fake.answer(tf::list_till_orders, QList<core_bridge::OrderSummaryView>{queued});
    TillReportView report;
    report.synced = c.synced;
    fake.answer(tf::till_report, ::velto::ui::testing::drawer_report(report));
    show();
    ASSERT_TRUE(item("drawer-home")->isVisible());
    EXPECT_FALSE(item("till-open-form")->isVisible());
    EXPECT_EQ(item("till-figures")->isVisible(), c.visible);
    EXPECT_EQ(item("till-figures-hidden")->isVisible(), !c.visible);
    if (c.visible) {
      EXPECT_TRUE(item("till-sales")->isVisible());
      EXPECT_TRUE(item("till-cash")->isVisible());
      EXPECT_TRUE(item("till-sales")->property("status").isValid());  // one queued order
      EXPECT_EQ(item("till-cash")->property("status").isValid(), !c.online);
    }
    root.reset();
  }
}

// The cash spot is offered once on a page, with the drawer figures shown or hidden: in the header
// of a tablet, among the links on a phone.
TEST_F(TillTabTest, TheCloseAndTheCashSpotSitInTheHeaderOfATabletAndTheCloseLastOnAPhone) {
  own_till(true);
  for (const bool figures : {true, false}) {
    fake.answer(tf::till_figures_visible, figures);
    for (const auto& [width, phone] : {std::pair{1280, false}, std::pair{390, true}}) {
      SCOPED_TRACE(::testing::Message() << width << (figures ? " figures" : " hidden"));
      show(width);
      EXPECT_EQ(shown("till-header-close") != nullptr, !phone);
      EXPECT_EQ(shown("till-header-spot") != nullptr, !phone);
      EXPECT_EQ(item("till-close")->isVisible(), phone);
      EXPECT_EQ(item("till-figures-hidden")->isVisible(), !figures);
      // Every visible control that starts the cash spot, by its words.
      int spots = 0;
      const QString words = Texts::instance()->tr(QStringLiteral("spot.button"));
      const std::function<void(QQuickItem*)> count = [&](QQuickItem* at) {
        if (!at->isVisible()) return;
        const bool control = at->property("label").isValid() || at->property("tappable").toBool();
        const QString said = at->property("label").isValid() ? at->property("label").toString() : at->property("title").toString();
        if (control && said == words) ++spots;
        for (QQuickItem* child : at->childItems()) count(child);
      };
      count(qobject_cast<QQuickWindow*>(root.get())->contentItem());
      EXPECT_EQ(spots, 1);
      EXPECT_EQ(shown(phone ? "till-link-spot" : "till-header-spot") != nullptr, true);
      EXPECT_TRUE(tab()->property("subtitle").toString().contains(QStringLiteral("till.open_since")));
      root.reset();
    }
  }
}

TEST_F(TillTabTest, TheDrawersCardShowsEightPrintsARowAndPreviewsItsReport) {
  own_till(true);
  QList<core_bridge::TillSummaryView> drawers;
  for (int i = 0; i < 9; ++i) {
    core_bridge::TillSummaryView t;
    t.id = QStringLiteral("d%1").arg(i);
    t.teller_name = QStringLiteral("Teller %1").arg(i);
    t.is_open = i < 2;
    t.status = t.is_open ? QStringLiteral("open") : QStringLiteral("closed");
    drawers.append(t);
  }
  fake.answer(tf::list_tills, drawers);
  fake.answer(tf::till_report_for, ::velto::ui::testing::drawer_report(TillReportView{}));
  show();
  ASSERT_TRUE(shown("drawers-card"));
  ASSERT_TRUE(shown("drawers-open-count"));
  EXPECT_TRUE(shown("drawers-see-all")) << "nine drawers: eight rows and See all";
  EXPECT_TRUE(shown("drawer-7"));
  EXPECT_FALSE(shown("drawer-8"));
  EXPECT_TRUE(shown("drawers-open-count")->property("text").toString().contains(QStringLiteral("2")));
  // The open tills counted in their family, in either language: two in the Arabic dual.
  {
    ASSERT_TRUE(screen_references::use_catalog_texts());
    const auto back = qScopeGuard([] {
      VeltoLocale::instance()->set(QStringLiteral("en"));
      Texts::instance()->set_provider({});
      Texts::instance()->bump();
    });
    Texts::instance()->bump();
    settle();
    EXPECT_EQ(shown("drawers-open-count")->property("text").toString(), QStringLiteral("\u20662\u2069 open"));
    VeltoLocale::instance()->set(QStringLiteral("ar"));
    settle();
    EXPECT_EQ(shown("drawers-open-count")->property("text").toString(), QStringLiteral("ورديتان مفتوحتان"));
  }

  // The tab has no printer here: the row says so instead of its status.
  QQuickItem* print = shown("drawer-print-3");
  ASSERT_TRUE(print);
  QMetaObject::invokeMethod(print, "clicked");
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return model()->drawerStatus(3).value(QStringLiteral("label")).toString() == QStringLiteral("receipt.no_printer");
  }));
  EXPECT_EQ(fake.last(tf::till_report_for).arg(QStringLiteral("till_id")), QStringLiteral("d3"));

  QMetaObject::invokeMethod(shown("drawer-4"), "tapped");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown("till-report-sheet") != nullptr; })) << "a tap previews the report";
}

// A drawer's row says what the drawer is now: after a force close the row reads force-closed, as
// the count above it does.
TEST_F(TillTabTest, ADrawersRowFollowsItsDrawerAfterAForceClose) {
  own_till(true);
  QList<core_bridge::TillSummaryView> drawers;
  for (int i = 0; i < 2; ++i) {
    core_bridge::TillSummaryView t;
    t.id = QStringLiteral("d%1").arg(i);
    t.teller_name = QStringLiteral("Teller %1").arg(i);
    t.is_open = true;
    t.status = QStringLiteral("open");
    drawers.append(t);
  }
  fake.answer(tf::list_tills, drawers);
  show();
  ASSERT_TRUE(shown("drawer-1"));
  const auto label = [&] { return shown("drawer-1")->property("status").toMap().value(QStringLiteral("label")).toString(); };
  const QString open_label = label();
  EXPECT_FALSE(open_label.isEmpty());
  drawers[1].is_open = false;
  drawers[1].status = QStringLiteral("force_closed");
  fake.answer(tf::list_tills, drawers);
  model()->refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return label() != open_label; })) << "the row still reads " << open_label.toStdString();
  EXPECT_EQ(label(), Texts::instance()->tr(QStringLiteral("tills.force_closed")));
  EXPECT_TRUE(shown("drawers-open-count")->property("text").toString().contains(QStringLiteral("1")));
}

TEST_F(TillTabTest, LinksAndLedgerStandSideBySideFrom972Wide) {
  own_till(true);
  show();
  // The window's width beyond the body's (the page's gutters).
  const int margins = 1280 - static_cast<int>(item("till-links-and-ledger")->width());
  root.reset();
  for (const auto& [body, columns] : {std::pair{972, 2}, std::pair{971, 1}}) {
    show(body + margins);
    QQuickItem* grid = item("till-links-and-ledger");
    ASSERT_EQ(static_cast<int>(grid->width()), body);
    EXPECT_EQ(grid->property("columns").toInt(), columns) << body;
    root.reset();
  }
}

TEST_F(TillTabTest, APagePushedFromTheTabRefreshesTheTillWhenItGoes) {
  own_till(true);
  show();
  const int passes = model()->passes();
  QVariant answer;
  QVariant cash_page;
  QMetaObject::invokeMethod(tab(), "cashPageComponent", Q_RETURN_ARG(QVariant, cash_page));
  QMetaObject::invokeMethod(tab(), "push", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, cash_page),
                            Q_ARG(QVariant, QVariant()));
  settle();
  QObject* stack = root->property("stack").value<QObject*>();
  ASSERT_EQ(stack->property("depth").toInt(), 2);
  EXPECT_EQ(model()->passes(), passes);
  // Gone by the back control (the page's own pop).
  ASSERT_TRUE(VeltoPages::instance()->pop(stack->property("currentItem").value<QQuickItem*>()));
  settle();
  EXPECT_EQ(stack->property("depth").toInt(), 1);
  EXPECT_GT(model()->passes(), passes);
}

// The teller on "Cash in / out" while her till is force-closed from another device: a pay-out the
// core refuses for want of an open till says so below "Record pay-out", which stays where it was;
// the shell reconciles the till, the page goes and the tab shows the open-till form, with words.
TEST_F(TillTabTest, ATillForceClosedUnderTheCashPageTakesTheTabBackToTheOpenTillForm) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] { Texts::instance()->set_provider({}); });
  own_till(true);
  show();
  QVariant answer;
  QVariant cash_page;
  QMetaObject::invokeMethod(tab(), "cashPageComponent", Q_RETURN_ARG(QVariant, cash_page));
  QMetaObject::invokeMethod(tab(), "push", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, cash_page),
                            Q_ARG(QVariant, QVariant()));
  QObject* stack = root->property("stack").value<QObject*>();
  ASSERT_TRUE(wait_for([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
  QObject* cash = stack->property("currentItem").value<QObject*>()->property("cash").value<QObject*>();
  ASSERT_TRUE(cash);
  cash->setProperty("isIn", true);  // a pay-in records without the confirmation sheet
  cash->setProperty("amountMinor", qint64{500});
  cash->setProperty("note", QStringLiteral("float top-up"));
  settle();
  QQuickItem* record = shown("cash-record");
  ASSERT_TRUE(record);
  const double before = record->mapToScene({}).y();

  // The core has the till force-closed: the record is refused, the shell's reconcile finds none.
  fake.fail(fn::record_cash_movement, core_bridge::VeltoError::validation(QStringLiteral("till"), QStringLiteral("no open till")));
  own_till(false);
  const int reconciles = fake.calls_of(fn::refresh_till);
  QMetaObject::invokeMethod(record, "clicked");
  ASSERT_TRUE(wait_for([&] { return fake.calls_of(fn::refresh_till) > reconciles; })) << "the shell reconciles the till";
  ASSERT_TRUE(wait_for([&] { return stack->property("depth").toInt() == 1 && !stack->property("busy").toBool(); }))
      << "the cash page goes";
  settle();
  EXPECT_TRUE(shown("till-open-form") != nullptr) << "the open-till form";
  ASSERT_TRUE(AppToastNotifier::instance()->current());
  EXPECT_EQ(AppToastNotifier::instance()->current()->message, QStringLiteral("Your till was closed from another device."));
  AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);

  // Refused with the till still open here: the words under the button, which has not moved.
  own_till(true);
  shell->refresh();
  ASSERT_TRUE(wait_for([&] { return shown("drawer-home") != nullptr; }));
  QMetaObject::invokeMethod(tab(), "push", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, cash_page),
                            Q_ARG(QVariant, QVariant()));
  ASSERT_TRUE(wait_for([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
  fake.fail(fn::record_cash_movement, core_bridge::VeltoError::validation(QStringLiteral("amount"), QStringLiteral("too much")));
  cash->setProperty("amountMinor", qint64{500});
  cash->setProperty("note", QStringLiteral("float top-up"));
  settle();
  record = shown("cash-record");
  ASSERT_TRUE(record);
  const double again = record->mapToScene({}).y();
  EXPECT_EQ(again, before);
  QMetaObject::invokeMethod(record, "clicked");
  ASSERT_TRUE(wait_for([&] { return shown("cash-error") != nullptr; }));
  settle();
  EXPECT_EQ(shown("cash-record")->mapToScene({}).y(), again) << "the refusal moves no button";
  EXPECT_GT(shown("cash-error")->mapToScene({}).y(), again);
  EXPECT_EQ(stack->property("depth").toInt(), 2) << "the page stays while the till is open";
}

// With 300 movements the drawer home makes its four ledger rows and the cash page pushed from it
// only the rows in view.
TEST_F(TillTabTest, TheLedgerAndTheCashPageMakeOnlyTheRowsTheyShow) {
  QList<core_bridge::LedgerCashMovementView> movements;
  for (int i = 0; i < 300; ++i) {
    core_bridge::LedgerCashMovementView m;
    m.id = QStringLiteral("m%1").arg(i);
    m.kind = QStringLiteral("pay_out");
    m.amount_minor = -500 - i;
    m.note = QStringLiteral("Milk");
    m.moved_by_name = QStringLiteral("Mona");
    movements.append(m);
  }
  fake.answer(tf::list_cash_movements, movements);
  own_till(true);
  show();
  const std::function<int(QQuickItem*)> rows_under = [&](QQuickItem* at) {
    int made = at->objectName().startsWith(QLatin1String("cash-row-")) ? 1 : 0;
    for (QQuickItem* child : at->childItems()) made += rows_under(child);
    return made;
  };
  auto* page_root = qobject_cast<QQuickWindow*>(root.get())->contentItem();
  ASSERT_TRUE(wait_for([&] { return rows_under(page_root) == 4; }));
  QMetaObject::invokeMethod(item("till-link-cash"), "tapped");
  QObject* stack = root->property("stack").value<QObject*>();
  ASSERT_TRUE(wait_for([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
  auto* page = stack->property("currentItem").value<QQuickItem*>();
  ASSERT_TRUE(wait_for([&] { return rows_under(page) > 2; }));
  EXPECT_LT(rows_under(page), 30);
}

// A pull on the tab (drawer home or open-till form) asks the shell's pull from the server first and
// reads the till again only once it ended; the indicator stays until that pass is done.
TEST_F(TillTabTest, APullReadsTheTillAgainAfterTheServersPull) {
  for (const bool has : {true, false}) {
    SCOPED_TRACE(has ? "drawer home" : "open-till form");
    own_till(has);
    show();
    QJSValue box = engine.newObject();
    tab()->setProperty("pull", QVariant::fromValue(engine.evaluate(QStringLiteral("(function(box) { return function(done) { box.done = done } })"))
                                                       .call({box})));
    QObject* refresh = item("till-refresh");
    ASSERT_TRUE(refresh);
    ASSERT_TRUE(wait_for([&] { return !model()->loading(); }));
    const int passes = model()->passes();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    auto* flick = refresh->property("flickable").value<QQuickItem*>();
    ASSERT_TRUE(flick);
    // Dragged down by the scrollable's edge, where no field takes the press.
    const QPointF top = flick->mapToScene(QPointF(4, 0));
    const int x = static_cast<int>(top.x());
    const int y0 = static_cast<int>(top.y()) + 40;
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(x, y0));
    for (int y = y0 + 20; y <= y0 + 240; y += 20) QTest::mouseMove(window, QPoint(x, y));
    EXPECT_GE(refresh->property("pull").toDouble(), refresh->property("threshold").toDouble());
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(x, y0 + 240));
    ASSERT_TRUE(wait_for([&] { return box.property("done").isCallable(); }));
    EXPECT_TRUE(refresh->property("refreshing").toBool());
    EXPECT_EQ(model()->passes(), passes);  // nothing read before the server answered
    box.property("done").call();
    ASSERT_TRUE(wait_for([&] { return !refresh->property("refreshing").toBool(); }));
    EXPECT_GT(model()->passes(), passes);
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(TillTabTest, TheManagerBannerShowsWhileActsWaitAndOpensTheirPage) {
  own_till(false);
  show();
  // Not shown, nor made, while no act waits.
  EXPECT_TRUE(item("till-review-banner") == nullptr || !item("till-review-banner")->isVisible());
  root.reset();

  core_bridge::ManagerActionsView waiting;
  core_bridge::ManagerActionView act;
  act.id = QStringLiteral("a1");
  act.what = QStringLiteral("Void");
  waiting.actions = {act};
  waiting.count = 1;
  waiting.headline = QStringLiteral("1 action needs a manager");
  fake.answer(tf::pending_manager_actions, waiting);
  show();
  QQuickItem* banner = item("till-review-banner");
  ASSERT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->property("text").toString(), waiting.headline);
  QMetaObject::invokeMethod(banner, "tapped");
  settle();
  QObject* stack = root->property("stack").value<QObject*>();
  ASSERT_EQ(stack->property("depth").toInt(), 2);
  auto* page = stack->property("currentItem").value<QQuickItem*>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->objectName(), QStringLiteral("screen-manager-actions"));
  // The page reads the tab's own model: its row is there.
  const std::function<bool(QQuickItem*)> has_row = [&](QQuickItem* at) {
    if (at->objectName() == QStringLiteral("review-act-a1")) return true;
    for (QQuickItem* child : at->childItems())
      if (has_row(child)) return true;
    return false;
  };
  EXPECT_TRUE(has_row(page));
}

// An ingredient's units on their chips in the screen's language, "kg" an Arabic "كجم"; the unit the
// record carries stays the ingredient's own.
TEST_F(TillTabTest, TheWasteUnitChipsReadInTheScreensLanguage) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto back = qScopeGuard([] {
    Texts::instance()->set_provider({});
    VeltoLocale::instance()->set(QStringLiteral("en"));
  });
  own_till(false);
  fake.answer(tf::can_record_waste, true);
  core_bridge::WasteIngredientView flour;
  flour.id = QStringLiteral("g1");
  flour.name = QStringLiteral("Flour");
  flour.unit = QStringLiteral("kg");
  flour.units = {QStringLiteral("kg"), QStringLiteral("g")};
  fake.answer(tf::waste_ingredients, QList<core_bridge::WasteIngredientView>{flour});
  fake.answer(tf::waste_items, QList<core_bridge::WasteItemView>{});
  fake.answer(tf::waste_reasons, QList<core_bridge::WasteReasonView>{});
  for (const auto& [lang, kg, g] : {std::tuple{"en", "kg", "g"}, std::tuple{"ar", "كجم", "جم"}}) {
    SCOPED_TRACE(lang);
    VeltoLocale::instance()->set(QString::fromLatin1(lang));
    show();
    QObject* waste = open_waste_page();
    ASSERT_TRUE(waste);
    waste->setProperty("kind", QStringLiteral("ingredient"));
    QMetaObject::invokeMethod(waste, "pick", Q_ARG(int, 0));
    ASSERT_TRUE(wait_for([&] { return shown("waste-unit-g") != nullptr; }));
    EXPECT_EQ(shown("waste-unit-kg")->property("label").toString(), QString::fromUtf8(kg));
    EXPECT_EQ(shown("waste-unit-g")->property("label").toString(), QString::fromUtf8(g));
    EXPECT_EQ(waste->property("unit").toString(), QStringLiteral("kg"));
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The waste page's stock card: what the record takes out of stock, its cost as unsigned money in
// the session's currency when the core counts one, and the note when some ingredients have no
// cost.
TEST_F(TillTabTest, TheWastePreviewShowsItsCostInTheSessionsCurrencyAndSaysWhenItIsPartial) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] { Texts::instance()->set_provider({}); });
  own_till(false);
  core_bridge::SessionSnapshot session = testing::session_of("u1");
  session.currency_code = QStringLiteral("SAR");
  fake.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
  fake.answer(tf::can_record_waste, true);
  core_bridge::WasteItemView latte;
  latte.id = QStringLiteral("i1");
  latte.name = QStringLiteral("Latte");
  fake.answer(tf::waste_items, QList<core_bridge::WasteItemView>{latte});
  fake.answer(tf::waste_reasons, QList<core_bridge::WasteReasonView>{{QStringLiteral("spoiled"), QStringLiteral("Spoiled")}});
  fake.answer(tf::format_money, QStringLiteral("SAR 21.50"));
  struct Case {
    const char* name;
    std::optional<qint64> cost;
    bool partial;
  } cases[] = {{"costed", 2150, false}, {"partly costed", 2150, true}, {"no cost", std::nullopt, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core_bridge::WastePreviewView preview;
    preview.lines = {core_bridge::WasteLineView{QStringLiteral("Milk"), 0.25, QStringLiteral("l")}};
    preview.value_minor = c.cost;
    preview.value_partial = c.partial;
    preview.decision.decision = QStringLiteral("allow");
    fake.answer(tf::preview_waste, preview);
    show();
    QObject* waste = open_waste_page();
    ASSERT_TRUE(waste);
    EXPECT_EQ(shown("waste-preview"), nullptr) << "nothing picked: no stock card";
    QMetaObject::invokeMethod(waste, "pick", Q_ARG(int, 0));
    waste->setProperty("quantity", QStringLiteral("2"));
    ASSERT_TRUE(wait_for([&] { return shown("waste-preview") != nullptr; }));
    QQuickItem* cost = shown("waste-cost");
    EXPECT_EQ(cost != nullptr, c.cost.has_value());
    if (cost) {
      EXPECT_EQ(cost->property("text").toString(), QStringLiteral("SAR 21.50"));
      const auto asked = fake.last(tf::format_money);
      EXPECT_EQ(asked.arg(QStringLiteral("amount_minor")).toLongLong(), 2150);
      EXPECT_EQ(asked.arg(QStringLiteral("currency_code")).toString(), QStringLiteral("SAR"));
      EXPECT_FALSE(asked.arg(QStringLiteral("plus_sign")).toBool()) << "without a sign";
    }
    QQuickItem* partial = shown("waste-value-partial");
    EXPECT_EQ(partial != nullptr, c.partial);
    if (partial) { EXPECT_EQ(partial->property("text").toString(), QStringLiteral("Some ingredients have no cost")); }
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The waste page never lists a menu the core has not built (its quick call then answers an empty
// list): the list shows as coming, not as empty, and its rows come once the core says the menu is
// built; after a change of language, the same, with no row of the language before.
TEST_F(TillTabTest, TheWasteListWaitsForTheMenuOfTheLanguageInForce) {
  own_till(false);
  fake.answer(tf::can_record_waste, true);
  fake.answer(tf::waste_reasons, QList<core_bridge::WasteReasonView>{{QStringLiteral("spoiled"), QStringLiteral("Spoiled")}});
  const auto item = [](const char* id, QString name) {
    core_bridge::WasteItemView view;
    view.id = QString::fromLatin1(id);
    view.name = std::move(name);
    return view;
  };
  // As the core answers while the menu is being built.
  fake.answer(fn::menu_ready, false);
  fake.answer(tf::waste_items, QList<core_bridge::WasteItemView>{});
  show();
  ASSERT_TRUE(open_waste_page());
  settle();
  EXPECT_EQ(shown("waste-match-0"), nullptr);
  EXPECT_EQ(shown("waste-empty"), nullptr) << "not empty, only not there yet";

  fake.answer(fn::menu_ready, true);
  fake.answer(tf::waste_items, QList<core_bridge::WasteItemView>{item("i1", QStringLiteral("Latte"))});
  shared.ticks()->menu()->bump();
  ASSERT_TRUE(wait_for([&] { return shown("waste-match-0") != nullptr; }));
  EXPECT_EQ(shown("waste-match-0")->property("title").toString(), QStringLiteral("Latte"));

  // Another language: its menu is being built, then stored.
  fake.answer(fn::menu_ready, false);
  fake.answer(tf::waste_items, QList<core_bridge::WasteItemView>{});
  Texts::instance()->bump();
  settle();
  EXPECT_EQ(shown("waste-match-0"), nullptr) << "no row of the language before";
  EXPECT_EQ(shown("waste-empty"), nullptr);
  const int asked = fake.calls_of(tf::waste_items);
  shared.ticks()->menu()->bump();  // another language's menu stored meanwhile: still not this one's
  settle();
  EXPECT_EQ(fake.calls_of(tf::waste_items), asked);
  fake.answer(fn::menu_ready, true);
  fake.answer(tf::waste_items, QList<core_bridge::WasteItemView>{item("i1", QStringLiteral("لاتيه"))});
  shared.ticks()->menu()->bump();
  ASSERT_TRUE(wait_for([&] { return shown("waste-match-0") != nullptr; }));
  EXPECT_EQ(shown("waste-match-0")->property("title").toString(), QStringLiteral("لاتيه"));
  shared.ticks()->menu()->bump();  // read once for its build
  settle();
  EXPECT_EQ(fake.calls_of(tf::waste_items), asked + 1);
}

// The tab's pages in both themes and languages at both sizes, matched with their references: the
// open-till form (plain, a reason asked, open elsewhere, locked, open bills, the sync strip running
// and stale), the drawer home (figures, hidden, offline), the pay-out's confirm and the punch sheet.
// The scripted core gives one answer to every text it is asked for, so each scene words its core
// texts with the one its page shows most.
class TillTabPagesTest : public TillTabTest {
 protected:
  void expect_pages_match(std::initializer_list<const char*> wanted);
};

void TillTabPagesTest::expect_pages_match(std::initializer_list<const char*> wanted) {
  ManualAnimationClock clock;
  // Runs the event loop and the animation clock until `done` holds (120 s at most).
  const auto wait_clocked = [&](const std::function<bool()>& done) {
    return wait_for([&] {
      clock.advance(16);
      return done();
    });
  };
  ASSERT_TRUE(screen_references::use_catalog_texts());
  Texts::instance()->set_resolver([](const QVariant& value) {
    if (!value.canConvert<core_bridge::UiText>()) return value.toString();
    return value.value<core_bridge::UiText>().resolve([](const QString& key) { return Texts::instance()->tr(key); });
  });
  const auto sync_status = [&](const char* state, const char* reason) {
    core_bridge::TillOpenSyncView v;
    v.state = QString::fromLatin1(state);
    v.run_started = QStringLiteral("t1");
    v.started_at = QStringLiteral("2026-03-01T09:00:00Z");
    if (reason) v.reason = QString::fromLatin1(reason);
    v.pending_count = 3;
    fake.answer(tf::sync_on_till_open_status, v);
  };
  // Each scene scripts its answers (`ar`: the core's texts in Arabic) before the tab is shown, and
  // may act on the shown tab after.
  struct Scene {
    const char* name;
    std::function<void(bool)> before;
    std::function<void(bool)> after;
  };
  const auto word = [&](bool ar, const char* en, const char* arabic) {
    fake.answer(tf::tr, ar ? QString::fromUtf8(arabic) : QString::fromUtf8(en));
  };
  const auto own = [&](bool ar) {
    TillView t = testing::till_of(QStringLiteral("t1"));
    t.teller_name = ar ? QStringLiteral("منى") : QStringLiteral("Mona");
    t.opened_at = QStringLiteral("2026-03-01T07:30:00Z");
    fake.answer(fn::own_open_till, std::optional<TillView>(t));
  };
  const auto figures = [&](bool ar, bool visible, bool online) {
    own(ar);
    answer_catalog_texts(fake, ar);
    fake.answer(tf::till_figures_visible, visible);
    core_bridge::SessionSnapshot session = testing::session_of("u1");
    session.online = online;
    session.currency_code = QStringLiteral("EGP");
    fake.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
    TillReportView report;
    report.opening_cash_minor = 5000;
    report.cash_movements_in_minor = 500;
    report.cash_movements_out_minor = 1250;
    report.cash_movements_net_minor = -750;
    report.expected_cash_minor = 4250;
    report.synced = true;
    fake.answer(tf::till_report, ::velto::ui::testing::drawer_report(report));
    QList<core_bridge::LedgerCashMovementView> moved;
    for (int i = 0; i < 2; ++i) {
      core_bridge::LedgerCashMovementView m;
      m.id = QStringLiteral("m%1").arg(i);
      m.kind = i == 0 ? QStringLiteral("pay_out") : QStringLiteral("pay_in");
      m.amount_minor = i == 0 ? -1250 : 500;
      m.note = ar ? (i == 0 ? QStringLiteral("حليب") : QStringLiteral("فكة")) : (i == 0 ? QStringLiteral("Milk") : QStringLiteral("Change"));
      m.moved_by_name = ar ? QStringLiteral("منى") : QStringLiteral("Mona");
      m.created_at = QStringLiteral("2026-03-01T09:00:00Z");
      moved.append(m);
    }
    fake.answer(tf::list_cash_movements, moved);
    answer_drawer_money(fake, ar);
    fake.answer(tf::format_stamp, ar ? QStringLiteral("09:30 ص") : QStringLiteral("09:30 AM"));
  };
  // The waste page pushed from the open-till form: the catalog's items (or the branch's ingredients)
  // and the reasons in the screen's language, the preview of what a record takes off the books.
  const auto waste = [&](bool ar) {
    own_till(false);
    fake.answer(tf::can_record_waste, true);
    QList<core_bridge::WasteItemView> items;
    const QStringList names = ar ? QStringList{QStringLiteral("كابتشينو"), QStringLiteral("كرواسون"), QStringLiteral("شكشوكة")}
                                 : QStringList{QStringLiteral("Cappuccino"), QStringLiteral("Croissant"), QStringLiteral("Shakshuka")};
    for (int i = 0; i < names.size(); ++i) {
      core_bridge::WasteItemView v;
      v.id = QStringLiteral("i%1").arg(i);
      v.name = names[i];
      if (i == 0) v.sizes = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
      items.append(v);
    }
    fake.answer(tf::waste_items, items);
    core_bridge::WasteIngredientView milk;
    milk.id = QStringLiteral("g1");
    milk.name = ar ? QStringLiteral("حليب") : QStringLiteral("Milk");
    milk.unit = QStringLiteral("l");
    milk.units = {QStringLiteral("l"), QStringLiteral("ml")};
    fake.answer(tf::waste_ingredients, QList<core_bridge::WasteIngredientView>{milk});
    QList<core_bridge::WasteReasonView> reasons;
    const char* const codes[] = {"expired", "spoiled", "damaged", "overproduction", "theft", "other"};
    for (const char* code : codes) {
      const QString key = QStringLiteral("waste.reason_") + QLatin1StringView(code);
      reasons.append(core_bridge::WasteReasonView{QString::fromLatin1(code), Texts::instance()->tr(key)});
    }
    fake.answer(tf::waste_reasons, reasons);
    core_bridge::WastePreviewView preview;
    preview.lines = {core_bridge::WasteLineView{ar ? QStringLiteral("حليب") : QStringLiteral("Milk"), 0.3, QStringLiteral("l")},
                     core_bridge::WasteLineView{ar ? QStringLiteral("بن") : QStringLiteral("Coffee beans"), 36, QStringLiteral("g")}};
    preview.value_minor = 2150;
    preview.decision.decision = QStringLiteral("allow");
    fake.answer(tf::preview_waste, preview);
    core_bridge::WasteRecordedView recorded;
    recorded.id = QStringLiteral("w1");
    recorded.name = names[0];
    recorded.quantity = 2;
    recorded.unit = QStringLiteral("pcs");
    fake.answer(tf::record_waste, recorded);
    // The cost as the core writes it, in the session's currency.
    fake.answer(tf::format_money, money(2150, u"EGP", ar ? u"ar" : u"en", false));
    word(ar, "Waste recorded", "تم تسجيل الهالك");
  };
  QObject* waste_page = nullptr;
  const auto open_waste = [&](const std::function<void(QObject*)>& then) {
    QMetaObject::invokeMethod(shown("till-open-waste"), "tapped");
    QObject* stack = root->property("stack").value<QObject*>();
    ASSERT_TRUE(wait_clocked([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
    waste_page = stack->property("currentItem").value<QObject*>();
    QObject* model = waste_page->property("model").value<QObject*>();
    ASSERT_TRUE(model);
    if (then) then(model);
  };
  // An item picked with its size, "2" typed as the quantity and a reason; the page scrolled to its
  // end, where the preview stands.
  const std::function<QQuickItem*(QQuickItem*)> flick = [&](QQuickItem* at) -> QQuickItem* {
    if (!at) return nullptr;
    if (at->inherits("QQuickFlickable")) return at;
    for (QQuickItem* child : at->childItems())
      if (QQuickItem* hit = flick(child)) return hit;
    return nullptr;
  };
  const auto waste_scroller = [&] { return flick(qobject_cast<QQuickItem*>(waste_page)); };
  const auto picked = [&](QObject* model) {
    QMetaObject::invokeMethod(model, "pick", Q_ARG(int, 0));
    model->setProperty("size", QStringLiteral("M"));
    QQuickItem* quantity = shown("waste-quantity");
    ASSERT_TRUE(quantity);
    quantity->setProperty("text", QStringLiteral("2"));
    model->setProperty("quantity", QStringLiteral("2"));
    model->setProperty("reason", QStringLiteral("spoiled"));
    QQuickItem* scroller = waste_scroller();
    ASSERT_TRUE(scroller);
    ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
    scroller->setProperty("contentY", std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height()));
  };
  const auto form_model = [&]() { return item("till-open-form")->property("model").value<QObject*>(); };
  const Scene scenes[] = {
      {"open-plain", [&](bool) { own_till(false); }, {}},
      {"open-reason", [&](bool) { own_till(false); },
       [&](bool) { QMetaObject::invokeMethod(form_model(), "set_amount", Q_ARG(qint64, 4500)); }},
      {"open-elsewhere",
       [&](bool ar) {
         own_till(false);
         core_bridge::TillElsewhereView there;
         there.till_id = QStringLiteral("t-far");
         there.device_label = ar ? QStringLiteral("الكاشير ٢") : QStringLiteral("Counter 2");
         there.device_code = QStringLiteral("T2-12");
         there.opened_at = QStringLiteral("2026-12-29T07:45:00+02:00");
         fake.answer(tf::check_till_elsewhere, std::optional<core_bridge::TillElsewhereView>(there));
         fake.answer(tf::format_stamp, ar ? QStringLiteral("29 ديسمبر \u00B7 07:45 ص") : QStringLiteral("Dec 29 \u00B7 07:45 AM"));
       },
       {}},
      {"open-locked",
       [&](bool ar) {
         own_till(false);
         core_bridge::TillLockView lock;
         lock.locked = true;
         lock.can_open = false;
         lock.reason = QStringLiteral("not_permitted");
         lock.title = ar ? QStringLiteral("لا يمكنك فتح وردية") : QStringLiteral("You can't open a till here");
         lock.body = ar ? QStringLiteral("اطلب من المدير صلاحية فتح الوردية. يمكن لشخص آخر تسجيل الدخول.")
                        : QStringLiteral("Ask a manager for the right to open a till. Someone else can sign in.");
         fake.answer(fn::till_lock, lock);
       },
       {}},
      {"open-bills",
       [&](bool ar) {
         own_till(false);
         fake.answer(tf::open_bills_notice,
                     std::optional<core_bridge::OpenBillsNoticeView>(till::testing::open_bills_notice_fixture()));
         fake.answer(tf::format_stamp, till::testing::open_bills_since_text(ar));
       },
       {}},
      {"open-sync-running",
       [&](bool ar) {
         own_till(false);
         word(ar, "Syncing the till", "جارٍ مزامنة الوردية");
         sync_status("running", nullptr);
       },
       {}},
      {"open-sync-stale",
       [&](bool ar) {
         own_till(false);
         word(ar, "Not synced: offline", "لم تتم المزامنة: بدون اتصال");
         sync_status("stale", "offline");
       },
       {}},
      {"waste-item", waste, [&](bool) { open_waste({}); }},
      {"waste-ingredient", waste,
       [&](bool) { open_waste([](QObject* model) { model->setProperty("kind", QStringLiteral("ingredient")); }); }},
      {"waste-preview", waste, [&](bool) { open_waste(picked); }},
      {"waste-done", waste,
       [&](bool) {
         open_waste([&](QObject* model) {
           picked(model);
           QMetaObject::invokeMethod(model, "record");
           ASSERT_TRUE(wait_clocked([&] { return !model->property("doneText").toString().isEmpty(); }));
           // Back at the top, where the outcome stands.
           waste_scroller()->setProperty("contentY", 0);
         });
       }},
      {"drawer-figures", [&](bool ar) { figures(ar, true, true); }, {}},
      {"drawer-hidden", [&](bool ar) { figures(ar, false, true); }, {}},
      {"drawer-offline", [&](bool ar) { figures(ar, true, false); }, {}},
      {"cash-confirm",
       [&](bool ar) {
         figures(ar, true, true);
         word(ar, "Pay out", "صرف");
       },
       [&](bool ar) {
         QVariant answer;
         QVariant cash_page;
         QMetaObject::invokeMethod(tab(), "cashPageComponent", Q_RETURN_ARG(QVariant, cash_page));
         QMetaObject::invokeMethod(tab(), "push", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, cash_page),
                                   Q_ARG(QVariant, QVariant()));
         QObject* stack = root->property("stack").value<QObject*>();
         ASSERT_TRUE(wait_clocked([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
         auto* cash = tab()->property("cashModel").value<QObject*>();
         fake.answer(tf::format_money, QStringLiteral("12.50"));
         QMetaObject::invokeMethod(cash, "set_amount", Q_ARG(qint64, 1250));
         QMetaObject::invokeMethod(cash, "set_note", Q_ARG(QString, ar ? QStringLiteral("حليب") : QStringLiteral("Milk")));
         QMetaObject::invokeMethod(stack->property("currentItem").value<QQuickItem*>(), "recordNow");
         ASSERT_TRUE(wait_clocked([&] { return shown("modal-primary") != nullptr; }));
       }},
      {"punch", [&](bool ar) { figures(ar, true, true); },
       [&](bool) {
         QMetaObject::invokeMethod(tab(), "punchNow");
         ASSERT_TRUE(wait_clocked([&] { return shown("till-punch-pin") != nullptr; }));
       }},
  };
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_TILL_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/till");
  struct Size {
    const char* name;
    int width, height;
  };
  for (const Size size : {Size{"tablet", 1280, 800}, Size{"phone", 390, 844}}) {
    for (const Scene& scene : scenes) {
      if (std::find_if(wanted.begin(), wanted.end(), [&](const char* w) { return QLatin1StringView(w) == QLatin1StringView(scene.name); }) ==
          wanted.end())
        continue;
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
          SCOPED_TRACE(::testing::Message() << scene.name << " " << size.name << " " << theme << " " << lang);
          SetUp();
          // What a scene scripted beyond the set-up goes with it.
          for (const int f : {tf::sync_on_till_open_status, tf::tr, tf::format_money, tf::can_record_waste, tf::format_stamp}) fake.forget(f);
          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));
          scene.before(ar);
          show(size.width);
          auto* window = qobject_cast<QQuickWindow*>(root.get());
          window->resize(size.width, size.height);
          ASSERT_TRUE(wait_for([&] { return !model()->loading() && model()->passes() > 0; }));
          if (scene.after) scene.after(ar);
          settle();
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
            AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
          clock.advance(1000);
          settle();
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                   .arg(QLatin1StringView(scene.name), QLatin1StringView(size.name),
                                        QLatin1StringView(theme), QLatin1StringView(lang));
          screen_references::expect_matches(window, refs, write_dir, name);
          root.reset();
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          shell.reset();
          ShellCoreTest::TearDown();
        }
      }
    }
  }
  SetUp();
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
  Texts::instance()->set_resolver(&core_bridge::resolve_text);
  Texts::instance()->set_provider({});
}

TEST_F(TillTabPagesTest, TheOpenTillFormMatchesItsReferences) {
  expect_pages_match({"open-plain", "open-reason", "open-elsewhere", "open-locked", "open-bills", "open-sync-running",
                      "open-sync-stale"});
}

TEST_F(TillTabPagesTest, TheWastePagesMatchTheirReferences) {
  expect_pages_match({"waste-item", "waste-ingredient", "waste-preview", "waste-done"});
}

TEST_F(TillTabPagesTest, TheDrawerHomeTheConfirmAndThePunchMatchTheirReferences) {
  expect_pages_match({"drawer-figures", "drawer-hidden", "drawer-offline", "cash-confirm", "punch"});
}

}  // namespace till_tab_test
}  // namespace velto::ui::shell
