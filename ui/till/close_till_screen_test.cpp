// The close-till page on the scripted fake core, found by object name: the figures or the blind
// count and its manager unlock, each verdict, the two columns from 936 wide, the last-till body,
// the close refused, and a close that opens the Z report, then pops and re-reads the shell; the
// page's pictures, blind and unlocked, disputed, its steps and its errors.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/format.h"
#include "design_system/pages.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "design_system/theme.h"
#include "ui_test_support.h"
#include "frame/order_desk.h"
#include "frame/providers.h"
#include "history/manager_prompt.h"
#include "screen_references.h"
#include "scripted_core.h"
#include "till/close_till_notifier.h"
#include "till/till_test_support.h"
#include "visual_text.h"

namespace velto::ui::till {
namespace close_till_screen_test {

using core_bridge::CloseTillMethodView;
using core_bridge::CloseTillPreviewView;
using core_bridge::TillReportView;
using core_bridge::TillView;
using core_bridge::VeltoError;
using testing::FakeShell;
using ::velto::ui::testing::failure;

namespace fn = core_bridge::fn;

// The window that show() builds around the page. The alias `stack` lets a test read the tab
// stack's depth from C++: 1 is the empty root page, 2 is the close-till page above it, so a fall
// back to 1 tells that the page has popped. The root item carries an object name because show()
// needs an item on the stack to push from.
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
            rootPage: Component { Item { objectName: "root-page" } }
        }
    }
}
)";

// One payment method row as the core would send it. Cash and card differ in label and flag but
// share the same expected 2500 and count 3. The id returns in the tests: method("card") is found
// as the item "method-card" and is marked by markDisagreed("card").
CloseTillMethodView method(const char* id, bool cash = false) {
  CloseTillMethodView m;
  m.payment_method_id = QString::fromLatin1(id);
  m.label = cash ? QStringLiteral("Cash") : QStringLiteral("Card");
  m.is_cash = cash;
  m.expected_minor = 2500;
  m.count = 3;
  return m;
}

// The common ground of the tests: SetUp scripts an ordinary till whose figures show and whose
// expected cash is 5000, a test overrides the answers it cares about, and show() builds the window
// and pushes the page. A test then sets the count through model(), taps with click(), and reads
// either the items' properties or the calls the scripted core received. Overrides that the page
// reads while it opens have to be in place before show(); those read at a later step, such as the
// count check, can follow it.
class CloseTillScreenTest : public ::testing::Test {
 protected:
  // The order matters: the texts come first, then a clean bridge and a started core, then the
  // till's answer before the shell's first refresh, so that the shell holds till "t1" when a page
  // is given it.
  void SetUp() override {
    ASSERT_TRUE(screen_references::use_catalog_texts());
    // A UiText resolves its key through the catalog loaded above, since the scripted core
    // translates nothing; any other value shows as its own string. Without this the labels would
    // read as keys and the comparisons with English wording would fail.
    Texts::instance()->set_resolver([](const QVariant& value) {
      if (!value.canConvert<core_bridge::UiText>()) return value.toString();
      return value.value<core_bridge::UiText>().resolve([](const QString& key) { return Texts::instance()->tr(key); });
    });
    // The core and the bridge belong to the process, not to the fixture, so whatever an earlier
    // test left is stopped and reset before a new core starts.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    TillView own;
    own.id = QStringLiteral("t1");
    own.is_open = true;
    own.teller_name = QStringLiteral("Mona");
    scripted.answer(fn::own_open_till, std::optional<TillView>(own));
    scripted.answer(fn::refresh_till, std::optional<TillView>{});
    shell = std::make_unique<FakeShell>(core);
    shell->refresh();
    scripted.answer(fn::till_figures_visible, true);
    // Opening cash equals expected cash, a till without cash movements. A count of 5000 therefore
    // matches, 4999 is one minor unit short and 5150 is 150 over; the tests below rely on these
    // numbers.
    TillReportView report;
    report.expected_cash_minor = 5000;
    report.opening_cash_minor = 5000;
    report.synced = true;
    scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report));
    // The read by till id is the one the Z report makes once the till is closed, while the page
    // itself uses the read above.
    scripted.answer(fn::till_drawer_report_for, ::velto::ui::testing::drawer_report(report));
    // The same figures answer both calls: the preview is read when the page opens, and
    // close_figures is asked after a manager has approved showing the figures of a blind count.
    CloseTillPreviewView preview;
    preview.methods = {method("cash", true), method("card")};
    scripted.answer(fn::close_till_preview, preview);
    scripted.answer(fn::close_figures, preview);
    scripted.answer(fn::list_till_orders, QList<core_bridge::OrderSummaryView>{});
    scripted.answer(fn::till_stats_checked, core_bridge::TillStatsView{0, 3});
    // An empty preflight means no order is held, so one tap on the close button goes straight on
    // to close_till. Tests of held orders replace this answer.
    scripted.answer(fn::close_preflight, core_bridge::ClosePreflightView{});
    scripted.answer(fn::close_till, core_bridge::CloseTillOutcomeView{});
    // The approval is scripted without regard to the PIN, so whatever digits a test submits are
    // accepted.
    scripted.answer(fn::approve_cash_spot, core_bridge::ApprovalView{QStringLiteral("ap")});
    shared.set_core(core);
  }
  // The window goes before the component its page was made from, and both go while the core still
  // runs, so that no page object is left to call a stopped core.
  void TearDown() override {
    // The program's resolver and no catalog, as the other tests expect them.
    Texts::instance()->set_resolver(&core_bridge::resolve_text);
    Texts::instance()->set_provider({});
    root.reset();
    page.reset();
    // Objects released with deleteLater wait for an event that a plain processEvents() call
    // outside an event loop does not deliver. Sending it to every receiver here destroys them now,
    // before the core stops below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Handling one event may post the next, for instance a reply that changes a property that
  // changes a layout, so the queue is run several times over. It lets no time pass on purpose:
  // whatever depends on an animation needs settle_until instead.
  void settle() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  }
  // A sheet's leave runs on the animation clock: wait for what it leads to (at most 120 s, for a
  // loaded machine).
  bool settle_until(const std::function<bool()>& done) {
    return ::velto::ui::core_bridge::testing::wait_until(done, 120000);
  }
  // A close asked with these orders held: the screen shown, the cash counted, close tapped.
  void close_with_held(const QList<core_bridge::HeldLeftOpenView>& orders) {
    core_bridge::ClosePreflightView held;
    // The count, the total and the title follow from the list, so they cannot disagree with it:
    // orders of 1000, 2000 and 1500 give a count of 3, a total of 4500 and "3 held orders are
    // still open".
    held.count = static_cast<qint64>(orders.size());
    for (const auto& o : orders) held.total_minor += o.total_minor;
    held.title = QStringLiteral("%1 held orders are still open").arg(orders.size());
    held.held = orders;
    scripted.answer(fn::close_preflight, held);
    show();
    // A drawer that matches needs no reason, so the tap reaches the question about held orders and
    // does not stop at the missing note.
    count_check(0);
    model()->set_counted(5000);
    settle();
    click("close-button");
  }
  // The id is the draft id by which the order desk may know the order under another name; an empty
  // one is fine where no desk is set. Leaving out started_by keeps it empty, as for an order whose
  // starter is unknown.
  static core_bridge::HeldLeftOpenView held_order(const char* id, const char* label, qint64 total_minor,
                                                  std::optional<QString> started_by = std::nullopt) {
    core_bridge::HeldLeftOpenView o;
    o.id = QString::fromLatin1(id);
    o.label = QString::fromLatin1(label);
    o.total_minor = total_minor;
    o.started_by = std::move(started_by);
    return o;
  }
  // Scripts the core's verdict on a count: below zero is short, above zero is over, zero matches.
  // The fake core computes nothing, so the caller keeps this in step with the amount it then
  // passes to set_counted, for example -1 with 4999 against 5000, and calls it first, because the
  // check is asked for when the count changes.
  void count_check(qint64 difference) {
    core_bridge::CloseCountCheck check;
    check.counted = true;
    check.difference_minor = difference;
    check.differs = difference != 0;
    scripted.answer(fn::close_count_check, check);
  }
  // Builds a new window and pushes the page on it, and may be called again within one test: every
  // call starts from a fresh page that reads the answers scripted at that moment. The loops below
  // depend on this.
  void show(int width = 1280) {
    component = std::make_unique<QQmlComponent>(&engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The QML comes from the string; the URL only gives it a name for error messages and a base
    // for relative paths, and no such file has to exist.
    component->setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/close_till_screen_test.qml")));
    // On a second call this destroys the previous window together with its page, and it happens
    // before the page component is replaced further down, so that no page outlives the component
    // that made it.
    root.reset(component->create());
    ASSERT_TRUE(root) << component->errorString().toStdString();
    qobject_cast<QQuickWindow*>(root.get())->resize(width, 800);
    settle();
    page = std::make_unique<QQmlComponent>(&engine);
    page->setData("import Velto.Till\nCloseTillScreen {}", QUrl::fromLocalFile(QStringLiteral("/close_page.qml")));
    QObject* stack = root->property("stack").value<QObject*>();
    // The page receives plain pointers to objects the fixture owns, so these have to live as long
    // as the page does; TearDown destroys the window while both still exist.
    QVariantMap props{{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                      {QStringLiteral("shellState"), QVariant::fromValue<QObject*>(shell.get())}};
    QQuickItem* from = root->findChild<QQuickItem*>(QStringLiteral("root-page"));
    ASSERT_TRUE(from);
    ASSERT_TRUE(VeltoPages::instance()->push(from, page.get(), props)) << page->errorString().toStdString();
    settle();
    // A successful push alone does not tell where the page went. Depth 2 proves that it stands on
    // this window's stack, above the root page.
    ASSERT_EQ(stack->property("depth").toInt(), 2) << page->errorString().toStdString();
    ASSERT_TRUE(screen());
  }
  QQuickItem* screen() { return root->findChild<QQuickItem*>(QStringLiteral("screen-close-till")); }
  // By the visual tree too: a repeater's rows are not the QObject children of their page.
  static QQuickItem* find(QQuickItem* at, const QString& name) {
    if (!at) return nullptr;
    if (at->objectName() == name) return at;
    for (QQuickItem* child : at->childItems())
      if (QQuickItem* hit = find(child, name)) return hit;
    return nullptr;
  }
  // Looks among the QObject children first and then through the visual tree from the window's
  // content item. The first match wins, so a name should be unique within the window. A null
  // result means that no such item exists, which the tests use to check for absence as well as for
  // presence.
  QQuickItem* item(const QString& name) {
    if (auto* hit = root->findChild<QQuickItem*>(name)) return hit;
    return find(qobject_cast<QQuickWindow*>(root.get())->contentItem(), name);
  }
  QQuickItem* item(const char* name) { return item(QString::fromLatin1(name)); }
  // The notifier that the page itself holds, read from its "model" property. Setting a count on it
  // stands in for typing the amount. It goes through screen(), so it may be called only while the
  // page is up.
  CloseTillNotifier* model() { return screen()->property("model").value<CloseTillNotifier*>(); }
  // Emits the button's signal directly instead of sending a mouse event. That would work on a
  // disabled button too, which is why the enabled state is asserted first; whether the button is
  // covered or scrolled out of view plays no part.
  void click(const char* name) {
    QQuickItem* button = item(name);
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QMetaObject::invokeMethod(button, "clicked");
    settle();
  }
  // Scrolls the page so the named item stands in view, as it does for whoever just tapped beside it.
  void bring_into_view(const char* name) {
    QQuickItem* target = item(name);
    ASSERT_TRUE(target) << name;
    for (QQuickItem* p = target->parentItem(); p; p = p->parentItem()) {
      // Climbs from the item to the nearest ancestor that can scroll. The class name also matches
      // types derived from Flickable, such as a list view.
      if (!p->inherits("QQuickFlickable")) continue;
      auto* content = p->property("contentItem").value<QQuickItem*>();
      const double bottom = target->mapToItem(content, QPointF(0, target->height())).y();
      const double most = p->property("contentHeight").toDouble() - p->height();
      // Content that fits has nothing to scroll, so the search goes on with the next ancestor. The
      // check also keeps the clamp below valid, since its upper bound must not be less than its
      // lower one.
      if (most <= 0) continue;
      // Puts the item's lower edge 96 above the bottom of the view, within the scroll range. With
      // a view 800 high, content 1400 high and the item ending at 1000, the offset is 1000 + 96 -
      // 800 = 296, below the limit of 600.
      p->setProperty("contentY", std::clamp(bottom + 96 - p->height(), 0.0, most));
      return;
    }
  }
  // Whether a shown text under `from` reads `text`.
  static bool shows_text(QQuickItem* from, const QString& text) {
    // A hidden item rules out everything under it, so text that exists but is not displayed does
    // not count. The comparison is for the whole text, not a part of it. An item without a text
    // property reads as an empty string, so the search makes sense only for a text that is not
    // empty.
    if (!from || !from->isVisible()) return false;
    if (from->property("text").toString() == text) return true;
    for (QQuickItem* child : from->childItems()) {
      if (shows_text(child, text)) return true;
    }
    return false;
  }
  QString pill_label(const char* name) { return item(name)->property("status").toMap().value(QStringLiteral("label")).toString(); }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  std::unique_ptr<FakeShell> shell;
  // Members are destroyed in reverse order, so the engine, declared before the components and the
  // window, outlives them, as QML objects require.
  QQmlEngine engine;
  std::unique_ptr<QQmlComponent> component;
  std::unique_ptr<QObject> root;
  std::unique_ptr<QQmlComponent> page;
};

// Goes through a match, a shortage and a surplus on one page, after checking how the page stands
// with no count at all. A difference in either direction asks for a reason, while a match leaves
// the note optional; the button is enabled in all three cases, since a missing reason is reported
// on the tap and not by disabling it.
TEST_F(CloseTillScreenTest, TheFiguresShowAndEachCountHasItsVerdict) {
  show();
  EXPECT_TRUE(item("close-figures")->isVisible());
  EXPECT_FALSE(item("close-blind")->isVisible());
  EXPECT_TRUE(item("method-card")->isVisible());
  EXPECT_FALSE(item("method-cash"));  // cash is counted in the drawer
  EXPECT_FALSE(item("close-verdict")->isVisible());
  // No count: the button is off and says why.
  EXPECT_FALSE(item("close-button")->isEnabled());
  EXPECT_EQ(item("close-button")->property("hint").toString(), QStringLiteral("Count the drawer and enter the amount first."));
  struct Case {
    qint64 counted;
    const char* pill;
    const char* amount_digits;
    bool reason;
    const char* note_label;
  } cases[] = {
      {5000, "Drawer matches", "0", false, "Note (optional)"},
      {4999, "Short by", "1", true, "Why is it short?"},
      {5150, "Over by", "150", true, "Why is it over?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pill);
    // The difference handed to the fake core is the count less the expected 5000: 0, -1 and 150
    // for the three cases.
    count_check(c.counted - 5000);
    model()->set_counted(c.counted);
    settle();
    ASSERT_TRUE(item("close-verdict")->isVisible());
    EXPECT_EQ(pill_label("close-verdict-pill"), QString::fromUtf8(c.pill));
    QString digits = item("close-verdict-amount")->property("text").toString();
    // Compares the digits alone, so currency, separators and sign do not matter. A text such as
    // "0.01" becomes "001" and then "1"; "0.00" becomes "000" and then "0", because the lookahead
    // keeps the last digit.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    digits.remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
    EXPECT_EQ(digits.toLongLong(), QString::fromLatin1(c.amount_digits).toLongLong());
    EXPECT_EQ(item("close-reason-required")->isVisible(), c.reason);
    EXPECT_EQ(item("close-note")->property("hint").toString(), QString::fromUtf8(c.note_label));
    EXPECT_TRUE(item("close-button")->isEnabled());
    EXPECT_TRUE(item("close-button")->property("hint").toString().isEmpty());
  }
}

// The expected cash says what its figures lack when they are not the service's: offline only
// while the session is; online, that the service has not confirmed them yet while commands of the
// till still wait here (a read it did not answer is no lost connection); nothing when they are the
// service's, or when the ledger's figures hold every command the service took.
TEST_F(CloseTillScreenTest, TheExpectedCashSaysWhatItsFiguresLack) {
  struct Case {
    bool online;
    bool synced;
    bool queued;
    const char* pill;  // none: no pill
  } cases[] = {{true, false, true, "Not yet confirmed by the service"},
               {true, false, false, nullptr},
               {false, false, false, "Offline"},
               {true, true, true, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "online " << c.online << ", synced " << c.synced << ", queued " << c.queued);
    // The session, the queue and the report are scripted anew for each row, and show() then opens
    // a new page that reads them. A page left from the row before would still hold its old
    // figures.
    core_bridge::SessionSnapshot session;
    session.online = c.online;
    scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
    scripted.answer(fn::till_commands_queued, c.queued);
    TillReportView report;
    report.expected_cash_minor = 5000;
    report.synced = c.synced;
    scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report));
    show();
    QQuickItem* pill = item("close-figures-missing");
    if (c.pill == nullptr) {
      // A pill that was not created and one that is hidden both count as no pill. The loop goes on
      // from here because there is no label to read.
      EXPECT_TRUE(pill == nullptr || !pill->isVisible());
      continue;
    }
    ASSERT_TRUE(pill != nullptr && pill->isVisible());
    EXPECT_EQ(pill_label("close-figures-missing"), QString::fromUtf8(c.pill));
  }
}

// The drawer's rows above the expected cash add up to it, each its own figure; what was voided
// never reached the drawer and shows beneath the sum. Opening 200.00, cash sales 50.40, a voided
// 45.00: the rows make 250.40.
TEST_F(CloseTillScreenTest, TheDrawersRowsAddUpAndTheVoidedStandsBelowTheirSum) {
  TillReportView report;
  report.opening_cash_minor = 20000;
  report.expected_cash_minor = 25040;
  report.voided_amount_minor = 4500;
  report.synced = true;
  scripted.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report, 5040));
  show();
  const auto amount = [&](const char* name) { return item(name)->property("amount").toLongLong(); };
  // The rows may have different parents, so their own y values cannot be compared; mapping to a
  // null item gives positions in the scene.
  const auto top = [&](const char* name) {
    QQuickItem* it = item(name);
    return it->mapToItem(nullptr, QPointF(0, 0)).y();
  };
  ASSERT_TRUE(item("close-voided") && item("close-voided")->isVisible());
  EXPECT_EQ(amount("close-opening"), 20000);
  EXPECT_EQ(amount("close-cash-sales"), 5040);
  EXPECT_EQ(amount("close-expected-cash"), 25040);
  // Adds up the visible rows that stand above the expected cash: 20000 + 5040 = 25040. The voided
  // row is in the list on purpose: if it stood above the sum, its -4500 would bring the total to
  // 20540 and the test would fail. Rows that do not exist or are hidden are left out.
  qint64 rows = 0;
  for (const char* row : {"close-opening", "close-cash-sales", "close-paid-in", "close-paid-out", "close-other-moves",
                          "close-cash-refunds", "close-voided"}) {
    QQuickItem* it = item(row);
    if (it && it->isVisible() && top(row) < top("close-expected-cash")) rows += amount(row);
  }
  EXPECT_EQ(rows, 25040) << "the rows above the expected cash make it";
  EXPECT_GT(top("close-voided"), top("close-expected-cash"));
  EXPECT_EQ(amount("close-voided"), -4500);
}

// A blind count first hides the figures and the verdict, then a manager's approval brings them in.
TEST_F(CloseTillScreenTest, ABlindCountShowsNoVerdictAndAManagersPinUnlocksTheFigures) {
  scripted.answer(fn::till_figures_visible, false);
  core_bridge::ActDecisionView ask;
  // This decision makes the button ask for a manager's PIN before any figures are fetched.
  ask.decision = QStringLiteral("needs_approval");
  scripted.answer(fn::cash_spot_access, ask);
  show();
  EXPECT_TRUE(item("close-blind")->isVisible());
  EXPECT_TRUE(item("close-blind-hint")->isVisible());
  EXPECT_FALSE(item("close-figures")->isVisible());
  EXPECT_TRUE(item("counted-card")->isVisible());
  EXPECT_FALSE(item("verdict-card")->isVisible());
  EXPECT_EQ(item("close-button")->property("hint").toString(), QStringLiteral("Count the drawer and enter the amount first."));
  // 4000 is well below the expected 5000, yet the page gives no verdict and asks for no reason,
  // since either would tell the teller that the count is off. The button still becomes enabled, so
  // a blind count can be closed.
  model()->set_counted(4000);
  settle();
  EXPECT_FALSE(item("close-verdict")->isVisible());
  EXPECT_FALSE(item("close-reason-required")->isVisible());
  EXPECT_TRUE(item("close-button")->isEnabled());
  EXPECT_TRUE(item("close-button")->property("hint").toString().isEmpty());

  click("close-show-figures");
  QQuickItem* pin = item("manager-pin-sheet");
  ASSERT_TRUE(pin);
  EXPECT_LE(pin->width(), 420);
  // Behind the PIN's sheet the button reads as it did, with no spinner turning in its place.
  EXPECT_FALSE(item("close-show-figures")->property("busy").toBool());
  EXPECT_TRUE(shows_text(item("close-show-figures"), QStringLiteral("Show expected figures")));
  auto* prompt = pin->property("prompt").value<history::ManagerPrompt*>();
  ASSERT_TRUE(prompt);
  // The core's text of the key (the scripted core translates nothing).
  EXPECT_EQ(prompt->text(), QStringLiteral("spot.needs_pin"));
  // No figures are asked for while the PIN is still open; the count of 1 after the submit shows
  // that the approval is what fetches them.
  EXPECT_EQ(scripted.calls_of(fn::close_figures), 0);
  prompt->submit(QStringLiteral("1234"));
  settle();
  EXPECT_EQ(scripted.calls_of(fn::close_figures), 1);
  ASSERT_TRUE(item("close-figure-cash"));
  EXPECT_TRUE(item("close-figure-cash")->isVisible());
  EXPECT_EQ(item("close-figure-cash")->property("label").toString(), QStringLiteral("Expected cash"));
  EXPECT_FALSE(item("close-show-figures")->isVisible());
  EXPECT_FALSE(item("close-blind-hint")->isVisible());
}

TEST_F(CloseTillScreenTest, TwoColumnsStandSideBySideOnlyFrom936Wide) {
  show();
  // The breakpoint applies to the width left for the page, not to the window's. The difference
  // between the two is measured once at 1280 and added back to reach an exact available width. The
  // assertion in the loop checks that it is still the same at the smaller sizes; without it, a
  // wrong width could pass for a wrong layout.
  const qreal chrome = root->property("width").toReal() - screen()->property("availableWidth").toReal();
  for (int available : {935, 936}) {
    SCOPED_TRACE(available);
    qobject_cast<QQuickWindow*>(root.get())->resize(int(available + chrome), 800);
    settle();
    ASSERT_EQ(screen()->property("availableWidth").toInt(), available);
    EXPECT_EQ(screen()->property("twoColumns").toBool(), available == 936);
  }
}

TEST_F(CloseTillScreenTest, TheLastTillBodyHasEveryPlaceholderReplaced) {
  CloseTillPreviewView preview;
  preview.methods = {method("cash", true)};
  // Three open bills worth 4500 and two seated tables.
  preview.last_till_warning = core_bridge::LastTillWarningView{3, 4500, 2};
  scripted.answer(fn::close_till_preview, preview);
  scripted.answer(fn::format_money, QStringLiteral("EGP 45.00"));
  show();
  QVariant answer;
  // A function written in QML returns its result as a QVariant, so the call has to ask for that
  // type.
  ASSERT_TRUE(QMetaObject::invokeMethod(screen(), "lastTillBody", Q_RETURN_ARG(QVariant, answer)));
  const QString body = answer.toString();
  // The amount as the core wrote it: a money text is never wrapped again.
  EXPECT_TRUE(body.contains(QStringLiteral("(EGP 45.00)"))) << body.toStdString();
  // A brace left in the text would mean a placeholder that nothing replaced.
  EXPECT_FALSE(body.contains(QLatin1Char('{'))) << body.toStdString();
  // The marks around the number are Unicode's left-to-right isolate and its end. They keep a
  // number's own direction inside a sentence that may be Arabic.
  EXPECT_TRUE(body.contains(QStringLiteral("\u20663\u2069"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("\u20662\u2069"))) << body.toStdString();
  // A till with only cash has no method checks.
  EXPECT_FALSE(item("close-methods")->isVisible());
}

// The last-till body counts its bills and its tables each in its own form, one table and one bill
// included, in both languages.
TEST_F(CloseTillScreenTest, TheLastTillBodyCountsItsBillsAndTablesEachInItsForm) {
  struct Case {
    const char* lang;
    qint64 bills, tables;
    const char* want;
  };
  // The wording changes with each count by itself. In English one bill takes "is" and more take
  // "are", and the table's verb changes separately. In Arabic one bill, two bills and one table
  // are written out in words, while the counts 3, 5, 100 and 0 follow a colon, so the noun needs
  // no form for each number.
  const Case cases[] = {
      {"en", 3, 2, "\u20663\u2069 bills (EGP 45.00) are still open and \u20662\u2069 tables are seated."},
      {"en", 3, 1, "\u20663\u2069 bills (EGP 45.00) are still open and 1 table is seated."},
      {"en", 1, 1, "\u20661\u2069 bill (EGP 45.00) is still open and 1 table is seated."},
      {"en", 1, 4, "\u20661\u2069 bill (EGP 45.00) is still open and \u20664\u2069 tables are seated."},
      {"ar", 3, 1, "ما زالت فواتير مفتوحة: \u20663\u2069 (EGP 45.00)، وطاولة واحدة مشغولة."},
      {"ar", 2, 5, "ما زالت فاتورتان مفتوحتان (EGP 45.00)، وطاولات مشغولة: \u20665\u2069."},
      {"ar", 1, 1, "ما زالت فاتورة واحدة مفتوحة (EGP 45.00)، وطاولة واحدة مشغولة."},
      {"ar", 100, 0, "ما زالت فواتير مفتوحة: \u2066100\u2069 (EGP 45.00)، وطاولات مشغولة: \u20660\u2069."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.bills) + " " + std::to_string(c.tables));
    VeltoLocale::instance()->set(QString::fromLatin1(c.lang));
    CloseTillPreviewView preview;
    preview.methods = {method("cash", true)};
    preview.last_till_warning = core_bridge::LastTillWarningView{c.bills, 4500, c.tables};
    scripted.answer(fn::close_till_preview, preview);
    scripted.answer(fn::format_money, QStringLiteral("EGP 45.00"));
    show();
    QVariant answer;
    ASSERT_TRUE(QMetaObject::invokeMethod(screen(), "lastTillBody", Q_RETURN_ARG(QVariant, answer)));
    EXPECT_EQ(answer.toString(), QString::fromUtf8(c.want));
  }
  // The locale is shared by the whole process, so the tests after this one would otherwise open in
  // Arabic.
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

// A blind close keeps the bills' amount hidden: its last-till body says how many bills and
// tables, and no amount at all (never "0.00").
TEST_F(CloseTillScreenTest, ABlindLastTillBodyNamesNoAmount) {
  scripted.answer(fn::till_figures_visible, false);
  CloseTillPreviewView preview;
  preview.methods = {method("cash", true)};
  preview.blind = true;
  preview.last_till_warning = core_bridge::LastTillWarningView{3, 0, 2};
  scripted.answer(fn::close_till_preview, preview);
  // The fake core would format any amount as "0.00", so if the page asked for a hidden amount and
  // inserted it, the check below would find it.
  scripted.answer(fn::format_money, QStringLiteral("0.00"));
  show();
  // Confirms that the page really took the blind path; otherwise a body without an amount would
  // prove nothing.
  ASSERT_TRUE(model()->property("blind").toBool());
  QVariant answer;
  ASSERT_TRUE(QMetaObject::invokeMethod(screen(), "lastTillBody", Q_RETURN_ARG(QVariant, answer)));
  const QString body = answer.toString();
  EXPECT_FALSE(body.contains(QStringLiteral("0.00"))) << body.toStdString();
  EXPECT_FALSE(body.contains(QLatin1Char('{'))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("\u20663\u2069"))) << body.toStdString();
  EXPECT_TRUE(body.contains(QStringLiteral("\u20662\u2069"))) << body.toStdString();
}

// Takes one page through three attempts: a close held back for want of a reason, a close the core
// refuses, and a close that succeeds. The count stays the same throughout, and the note written
// for the second attempt is still there for the third.
TEST_F(CloseTillScreenTest, ARefusedCloseStaysWithItsReasonAndAClosedTillShowsTheZReportThenPops) {
  show();
  count_check(-1);
  model()->set_counted(4999);
  settle();
  // The reason is missing: nothing is sent.
  click("close-button");
  EXPECT_EQ(scripted.calls_of(fn::close_till), 0);
  EXPECT_TRUE(item("close-error")->isVisible());
  EXPECT_EQ(item("close-error")->property("text").toString(), QStringLiteral("Say why the count is off before closing."));

  // The core refuses.
  item("close-note")->setProperty("text", QStringLiteral("one coin short"));
  scripted.fail(fn::close_till, VeltoError::validation(QStringLiteral("till"), QStringLiteral("no open till")));
  click("close-button");
  // Exactly one call: the first tap stopped on the page and this one reached the core. The depth
  // of 2 below shows that a refusal leaves the teller on the page.
  EXPECT_EQ(scripted.calls_of(fn::close_till), 1);
  EXPECT_TRUE(item("close-error")->isVisible());
  QObject* stack = root->property("stack").value<QObject*>();
  EXPECT_EQ(stack->property("depth").toInt(), 2);

  // Closed: the Z report of that till, then the page goes and the shell re-reads.
  scripted.answer(fn::close_till, core_bridge::CloseTillOutcomeView{});
  click("close-button");
  EXPECT_EQ(scripted.last(fn::close_till).arg(QStringLiteral("cash_note")), QStringLiteral("one coin short"));
  QQuickItem* z = item("till-report-sheet");
  ASSERT_TRUE(z);
  EXPECT_TRUE(z->property("closed").toBool());
  EXPECT_EQ(z->property("tillId").toString(), QStringLiteral("t1"));
  EXPECT_EQ(scripted.last(fn::till_drawer_report_for).arg(QStringLiteral("till_id")), QStringLiteral("t1"));
  // Taken after the close and before the report is dismissed, so the one refresh counted below
  // belongs to leaving the page and not to the close itself.
  const int refreshes = shell->refreshes;
  click("till-report-done");
  EXPECT_TRUE(settle_until([&] { return stack->property("depth").toInt() == 1; }));
  EXPECT_EQ(shell->refreshes - refreshes, 1);
}

// The held orders' strip as the order family answers for it: its names by draft id.
class StripDesk : public frame::OrderDesk {
 public:
  QHash<QString, QString> labels;
  void resume_held(const QString&, std::function<void(std::optional<QString>)>) override {}
  void clear_cart(const std::optional<QString>&, frame::Done) override {}
  void reload_held(frame::Done) override {}
  void walk_in_busy_for(const QString&, std::function<void(bool)>) override {}
  void select_walk_in_ticket(const std::optional<QString>&) override {}
  void start_walk_in_bill(const QString&, const std::optional<QString>&) override {}
  // An unknown draft gives no value rather than an empty string. That is what lets the page fall
  // back to the core's label, as it does for "d9" below.
  std::optional<QString> held_label(const QString& draft_id) const override {
    if (!labels.contains(draft_id)) return std::nullopt;
    return labels.value(draft_id);
  }
};

// Two unnamed held orders are called as the strip calls them, not both "this order"; one the strip
// does not show keeps the core's label, and who started it stays under it.
TEST_F(CloseTillScreenTest, HeldOrdersLeftOpenAreNamedAsTheStripNamesThem) {
  StripDesk desk;
  desk.labels = {{QStringLiteral("d1"), QStringLiteral("#1")}, {QStringLiteral("d2"), QStringLiteral("#2")}};
  // The shared state keeps a pointer to this local desk, so it is set before the page opens.
  shared.set_order_desk(&desk);
  close_with_held({held_order("d1", "this order", 1000, QStringLiteral("Mona")), held_order("d2", "this order", 2000),
                   held_order("d9", "Table 4", 1500)});
  ASSERT_TRUE(item("held-close-sheet"));
  const auto label = [&](int i) {
    QQuickItem* text = item(("held-close-label-" + std::to_string(i)).c_str());
    // A missing row gets a text of its own, so a failure tells it apart from a row whose label is
    // empty.
    return text ? text->property("text").toString() : QStringLiteral("(none)");
  };
  EXPECT_EQ(label(0), QStringLiteral("#1"));
  EXPECT_EQ(label(1), QStringLiteral("#2"));
  EXPECT_EQ(label(2), QStringLiteral("Table 4"));
  // The desk ends with this function, while the page lives on until TearDown; clearing the pointer
  // keeps the page from reaching a desk that no longer exists.
  shared.set_order_desk(nullptr);
}

// A held order's number has no direction of its own: in Arabic it still stands at the start of its
// row, at the right beside the name under it and away from the total, and reads "#2".
TEST_F(CloseTillScreenTest, AHeldOrdersNumberStandsAtTheStartOfItsRowInEitherLanguage) {
  StripDesk desk;
  desk.labels = {{QStringLiteral("d2"), QStringLiteral("#2")}};
  shared.set_order_desk(&desk);
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    const bool ar = std::string_view(lang) == "ar";
    VeltoLocale::instance()->set(QString::fromLatin1(lang));
    close_with_held({held_order("d2", "this order", 2000, ar ? QStringLiteral("منى") : QStringLiteral("Mona"))});
    QQuickItem* label = item("held-close-label-0");
    QQuickItem* by = item("held-close-started-by-0");
    ASSERT_TRUE(label && by);
    EXPECT_EQ(visual_text(label->property("text").toString(), ar ? Qt::RightToLeft : Qt::LeftToRight), QStringLiteral("#2"));
    const int start = ar ? Qt::AlignRight : Qt::AlignLeft;
    EXPECT_EQ(label->property("effectiveHorizontalAlignment").toInt(), start);
    EXPECT_EQ(by->property("effectiveHorizontalAlignment").toInt(), start);
    // The number's ink against the row's start: at the right edge in Arabic, the left in English.
    const qreal ink = label->property("contentWidth").toReal();
    // Finds where the drawn text begins inside the item, which may be wider than the text. In
    // Arabic that is the width less the text's width: a label 300 wide with 20 of text starts at
    // 280.
    const QPointF at = label->mapToScene(QPointF(ar ? label->width() - ink : 0, 0));
    const QPointF by_at = by->mapToScene(QPointF(ar ? by->width() - by->property("contentWidth").toReal() : 0, 0));
    if (ar) {
      // Adding the text's width gives its right edge, here 280 + 20 = 300. A name 60 wide in the
      // same column starts at 240 and also ends at 300, so the two line up although their lengths
      // differ. One pixel is allowed for rounding.
      EXPECT_NEAR(at.x() + ink, by_at.x() + by->property("contentWidth").toReal(), 1.0);
    } else {
      EXPECT_NEAR(at.x(), by_at.x(), 1.0);
    }
    // Closes the sheet and waits until it is gone before the next language opens a page of its
    // own.
    click("held-close-back");
    ASSERT_TRUE(settle_until([&] { return item("held-close-sheet") == nullptr; }));
  }
  VeltoLocale::instance()->set(QStringLiteral("en"));
  shared.set_order_desk(nullptr);
}

// Goes through both answers on the same page: going back sends no close, and a second tap asks
// again, from where continuing sends one close that states that held orders may stay open.
TEST_F(CloseTillScreenTest, HeldOrdersAskFirstAndGoingBackSendsNothing) {
  close_with_held({held_order("", "Table 4", 1000, QStringLiteral("Omar")), held_order("", "this order", 2000)});
  QQuickItem* sheet = item("held-close-sheet");
  ASSERT_TRUE(sheet);
  EXPECT_LE(sheet->width(), 540);
  EXPECT_TRUE(item("held-close-list")->isVisible());
  click("held-close-back");
  EXPECT_TRUE(settle_until([&] { return item("held-close-sheet") == nullptr; }));
  EXPECT_EQ(scripted.calls_of(fn::close_till), 0);

  click("close-button");
  click("held-close-continue");
  EXPECT_TRUE(settle_until([&] { return scripted.calls_of(fn::close_till) == 1; }));
  EXPECT_TRUE(scripted.last(fn::close_till).arg(QStringLiteral("allow_held_open")).toBool());
}

TEST_F(CloseTillScreenTest, ThePageMatchesItsReferences) {
  // Animations move only when the test advances this clock, so a picture does not depend on how
  // fast the machine is.
  ManualAnimationClock clock;
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_TILL_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/till");
  StripDesk desk;
  desk.labels = {{QStringLiteral("d2"), QStringLiteral("#2")}};
  shared.set_order_desk(&desk);
  struct Scene {
    const char* name;
    int width, height;
  };
  const Scene scenes[] = {{"tablet", 1280, 800}, {"phone", 390, 844}};
  for (const Scene& scene : scenes) {
    for (const char* state : {"visible", "blind", "unlocked", "disputed", "held", "last", "missing", "refused"}) {
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          const QLatin1StringView st(state);
          const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
          const bool blind = st == QLatin1StringView("blind") || st == QLatin1StringView("unlocked");
          // The scripted answers outlast a pass of the loop, so each pass sets every answer that
          // an earlier state may have changed, and does not rely on those from SetUp.
          scripted.answer(fn::till_figures_visible, !blind);
          core_bridge::ActDecisionView ask;
          ask.decision = QStringLiteral("needs_approval");
          scripted.answer(fn::cash_spot_access, ask);
          // The core's names come in the screen's language.
          CloseTillPreviewView preview;
          preview.methods = {method("cash", true), method("card")};
          if (ar) preview.methods[1].label = QStringLiteral("بطاقة");
          // Closing asks first: orders still held, or the branch's last open till.
          const bool held = st == QLatin1StringView("held");
          const bool last = st == QLatin1StringView("last");
          if (last) preview.last_till_warning = core_bridge::LastTillWarningView{3, 4500, 2};
          if (held) {
            // The core's heading and body as the catalog words them; an unnamed order as the held
            // orders' strip names it ("#2"), a named one by its name.
            core_bridge::ClosePreflightView pre;
            // The count and the total describe the two orders below: 1000 + 1500 = 2500.
            pre.count = 2;
            pre.total_minor = 2500;
            pre.title = ar ? QStringLiteral("طلبان معلّقان لسه مفتوحان") : QStringLiteral("2 held orders are still open");
            pre.body = ar ? QStringLiteral("هتفضل معلّقة للوردية اللي بعدها. ارجع تحاسب عليها أو تلغيها، أو اقفل برضه.")
                          : QStringLiteral("They stay parked for the next till. Go back to settle or discard them, or close anyway.");
            core_bridge::HeldLeftOpenView a;
            a.id = QStringLiteral("d2");
            a.label = ar ? QStringLiteral("هذا الطلب") : QStringLiteral("this order");
            a.started_by = ar ? QStringLiteral("عمر") : QStringLiteral("Omar");
            a.total_minor = 1000;
            core_bridge::HeldLeftOpenView b;
            b.id = QStringLiteral("d7");
            b.label = ar ? QStringLiteral("طاولة 4") : QStringLiteral("Table 4");
            b.total_minor = 1500;
            pre.held = {a, b};
            scripted.answer(fn::close_preflight, pre);
          } else {
            // Clears the held orders of an earlier pass; otherwise the states after "held" would
            // stop at that question too.
            scripted.answer(fn::close_preflight, core_bridge::ClosePreflightView{});
          }
          scripted.answer(fn::close_till_preview, preview);
          scripted.answer(fn::close_figures, preview);
          TillView own;
          own.id = QStringLiteral("t1");
          own.is_open = true;
          own.teller_name = ar ? QStringLiteral("منى") : QStringLiteral("Mona");
          scripted.answer(fn::own_open_till, std::optional<TillView>(own));
          // The signed-in teller's currency: every amount carries it, as on the till.
          core_bridge::SessionSnapshot session;
          session.online = true;
          session.currency_code = QStringLiteral("EGP");
          scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
          // The till was scripted again with the teller's name in this language; the shell has to
          // read it before the page is built on it.
          shell->refresh();
          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));
          show(scene.width);
          qobject_cast<QQuickWindow*>(root.get())->resize(scene.width, scene.height);
          // From here each state is brought about by the steps a teller would take: a count first,
          // then the tap or PIN that leads to it. A count of 4850 goes with a check of -150, one
          // of 4999 with -1, and one of 5000 with 0.
          if (st == QLatin1StringView("visible")) {
            count_check(-150);
            model()->set_counted(4850);
          } else if (st == QLatin1StringView("blind")) {
            model()->set_counted(4000);
          } else if (st == QLatin1StringView("unlocked")) {
            // A manager's PIN shows the figures of the blind count.
            model()->set_counted(4000);
            click("close-show-figures");
            auto* prompt = item("manager-pin-sheet")->property("prompt").value<history::ManagerPrompt*>();
            ASSERT_TRUE(prompt);
            prompt->submit(QStringLiteral("1234"));
            // The sheet leaves on the test's animation clock.
            ASSERT_TRUE(settle_until([&] {
              // The clock is advanced inside the condition, because waiting alone would not move
              // the sheet's animation.
              clock.advance(50);
              return item("close-figure-cash") && item("close-figure-cash")->isVisible();
            }));
            // The figures can appear while the sheet is still leaving, so its end is awaited
            // separately and it does not get into the picture.
            ASSERT_TRUE(settle_until([&] {
              clock.advance(50);
              QQuickItem* sheet = item("manager-pin-sheet");
              return sheet == nullptr || !sheet->isVisible();
            })) << "the PIN sheet stays";
          } else if (st == QLatin1StringView("missing")) {
            // One minor unit short with no reason: the page says what is missing and sends nothing.
            count_check(-1);
            model()->set_counted(4999);
            settle();
            click("close-button");
            ASSERT_TRUE(settle_until([&] { return item("close-error")->isVisible(); }));
            // Scrolling reads the button's position and the height of the content. Both are
            // settled when the layouts are polished, after the error line has taken its place.
            ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
            bring_into_view("close-button");
          } else if (st == QLatin1StringView("refused")) {
            // The core refuses the close: its reason in the screen's language.
            count_check(-150);
            model()->set_counted(4850);
            settle();
            // A shortage needs a note; without one the tap would end at the missing reason, as in
            // the state before, and the refusal would not be reached.
            item("close-note")->setProperty("text", ar ? QStringLiteral("نقص جنيه ونصف") : QStringLiteral("one coin short"));
            scripted.fail(fn::close_till,
                          VeltoError::validation(QStringLiteral("till"), QStringLiteral("this till is not on this device yet")));
            click("close-button");
            ASSERT_TRUE(settle_until([&] { return item("close-error")->isVisible(); }));
            // Takes the refusal back, so that it does not reach the passes that follow.
            scripted.answer(fn::close_till, core_bridge::CloseTillOutcomeView{});
            ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
            bring_into_view("close-button");
          } else if (held || last) {
            count_check(0);
            model()->set_counted(5000);
            settle();
            // The amounts the step shows, each formatted as the core does in the session's currency.
            for (const qint64 minor : {qint64{1000}, qint64{1500}, qint64{2500}, qint64{4500}}) {
              // Each answer holds for one exact amount: 1000 and 1500 are the held orders, 2500 is
              // their total and 4500 is the amount of the open bills on the last till.
              scripted.answer_for(fn::format_money, money(minor, u"EGP", QString::fromLatin1(lang), false), minor,
                                  QStringLiteral("EGP"), false);
            }
            click("close-button");
          } else {
            count_check(0);
            model()->set_counted(5000);
            // The drawer matches, so what this state displays comes from the card alone, marked as
            // disagreed with no amount or note given. The close is called on the screen itself
            // instead of through the button.
            model()->markDisagreed(QStringLiteral("card"));
            QMetaObject::invokeMethod(screen(), "closeNow");
          }
          for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
          // A toast belongs to the whole program and would lie over the picture, or stay into the
          // next one.
          if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
          ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
          // Carries running animations to their end. What they change may need another layout, so
          // the events and the polish are run once more before the picture is taken.
          clock.advance(1000);
          QCoreApplication::processEvents();
          ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
          const QString name = QStringLiteral("close-till-%1-%2-%3-%4.png")
                                   .arg(QLatin1StringView(scene.name), st, QLatin1StringView(theme), QLatin1StringView(lang));
          screen_references::expect_matches(qobject_cast<QQuickWindow*>(root.get()), refs, write_dir, name);
          // The amounts were formatted for this language; left in place, they would appear in the
          // next one as well.
          scripted.forget(fn::format_money);
          // Destroys this page before the next pass changes the theme, the language and the
          // answers, in the same order as TearDown.
          root.reset();
          page.reset();
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
      }
    }
  }
  // The desk, the theme and the locale outlive the loop. The desk's pointer has to be cleared
  // before the desk goes, and the tests that follow expect a light theme and English.
  shared.set_order_desk(nullptr);
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace close_till_screen_test
}  // namespace velto::ui::till
