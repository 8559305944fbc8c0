// The till report sheet and past tills on the scripted fake core, found by object name: the report's
// sections shown and left out, the device's order range, the hidden and failed states, a print that
// never ends failing at 15 s on the manual timer source; past tills with the own open till first,
// a row opened into its orders with a reprint, and a report tile's spinner while its fetch runs.
#include <gtest/gtest.h>

#include <QTest>

#include <QCoreApplication>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <functional>

#include <memory>
#include <string_view>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "screen_references.h"
#include "scripted_core.h"
#include "ui_test_support.h"
#include "till/cash_movements_notifier.h"
#include "till/manager_actions_notifier.h"
#include "till/till_history_notifier.h"
#include "till/till_report_notifier.h"
#include "till/till_test_support.h"
#include "visual_text.h"

namespace velto::ui::till {
namespace till_screens_test {

using core_bridge::OrderSummaryView;
using core_bridge::TillReportView;
using core_bridge::TillSummaryView;
using core_bridge::TillView;
using core_bridge::VeltoError;
using testing::FakeShell;
using ::velto::ui::testing::failure;
using ::velto::ui::testing::ok;

namespace fn = core_bridge::fn;

// The window that load() builds for the report sheet. The page's object name "sheet" is the handle
// by which load() finds it and sets its properties, so each of the four scenes here uses that same
// name. The null `shared` stands only until load() writes the real one, before creation is
// completed.
constexpr const char* kSheet = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    visible: true
    width: 1280
    height: 800
    VeltoShell {
        anchors.fill: parent
        TillReportSheet { shared: null; objectName: "sheet"; anchors.fill: parent }
    }
}
)";

// The same frame around the past tills page. Besides the properties load() sets, tests call the
// page's own `toggle` function on "sheet" to open a till's row, which needs no mouse position.
constexpr const char* kHistory = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    visible: true
    width: 1280
    height: 800
    VeltoShell {
        anchors.fill: parent
        TillHistoryScreen { shared: null; objectName: "sheet"; anchors.fill: parent }
    }
}
)";

// The manager actions page gets its whole state through one `review` property, a notifier the test
// owns. The scene therefore has to be destroyed before that notifier is.
constexpr const char* kReview = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    visible: true
    width: 1280
    height: 800
    VeltoShell {
        anchors.fill: parent
        ManagerActionsScreen { objectName: "sheet"; anchors.fill: parent }
    }
}
)";

// The cash page is driven from both sides: tests change the notifier passed as `cash` directly, or
// click the page and then read the notifier.
constexpr const char* kCash = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Till
Window {
    visible: true
    width: 1280
    height: 800
    VeltoShell {
        anchors.fill: parent
        CashMovementsScreen { objectName: "sheet"; anchors.fill: parent }
    }
}
)";

// `count` pay-outs of the open till; notes and names in Arabic for `ar`.
QList<core_bridge::LedgerCashMovementView> cash_movements(int count, bool ar) {
  // Three notes for each language, handed out in turn by `i % 3`, so neighbouring rows differ in
  // text and length.
  const QStringList notes = ar ? QStringList{QStringLiteral("حليب من البقالة"), QStringLiteral("فكة للدرج"),
                                             QStringLiteral("أدوات تنظيف")}
                               : QStringList{QStringLiteral("Milk from the corner shop"), QStringLiteral("Change for the float"),
                                             QStringLiteral("Cleaning supplies")};
  // A count of 0 gives an empty list, which is how the empty ledger is shown.
  QList<core_bridge::LedgerCashMovementView> out;
  for (int i = 0; i < count; ++i) {
    core_bridge::LedgerCashMovementView m;
    // Ids run from m0. The tests look rows up by position instead, as "cash-row-0" up to
    // "cash-row-299" for 300 movements.
    m.id = QStringLiteral("m%1").arg(i);
    m.kind = QStringLiteral("pay_out");
    // Pay-outs are negative. The amounts vary but repeat exactly from run to run, which pictures
    // need: i = 0 gives -500, i = 1 gives -637, and i = 66 gives -(500 + 9042 % 9000) = -542. The
    // result stays between -9499 and -500.
    m.amount_minor = -(500 + (i * 137) % 9000);
    m.note = notes[i % 3];
    m.moved_by_name = ar ? QStringLiteral("منى") : QStringLiteral("Mona");
    // Hours run from 08 to 17 and start again at the eleventh movement. The zero padding to two
    // digits matters: without it the first stamp would read "T8:00:00Z", which is not a valid ISO
    // time.
    m.created_at = QStringLiteral("2026-03-01T%1:00:00Z").arg(8 + i % 10, 2, 10, QLatin1Char('0'));
    out.append(m);
  }
  return out;
}

// A printer that accepts every job and leaves it open, so a test decides how a print ends: it
// finishes a promise from `held` for a printed report, or moves the manual timers on for a
// timeout.
class HeldPrinter final : public checkout::ReceiptPrinter {
 public:
  class Link final : public checkout::PrinterLink {
   public:
    // The link keeps a plain pointer to its printer, so the printer has to outlive it. The fixture
    // sees to that by holding the printer in a shared pointer for the whole test.
    explicit Link(HeldPrinter* p) : p_(p) {}
    QFuture<bool> send(const QByteArray&) override {
      // A QPromise can be moved but not copied, so it sits behind a shared pointer that `held` can
      // keep after this call returns.
      auto promise = std::make_shared<QPromise<bool>>();
      promise->start();
      // Storing the promise is what keeps the job pending. A QPromise destroyed before it is
      // finished cancels its future, and the print would then end at once instead of hanging.
      p_->held.push_back(promise);  // never answered
      return promise->future();
    }

   private:
    HeldPrinter* p_;
  };
  // A new link for each job, all of them recording into the same `held`.
  std::shared_ptr<checkout::PrinterLink> open() override { return std::make_shared<Link>(this); }
  // The promises in the order of the sends, never emptied during a test. A test that wants its own
  // job has to note the size before printing and wait for it to grow.
  std::vector<std::shared_ptr<QPromise<bool>>> held;
};

// The fixture starts a scripted core for each test, builds one QML scene at a time in `root`, and
// gives helpers to find, click and photograph items. A test first scripts the core's answers, then
// calls load() or show_report(), because a page may ask the core as soon as it is made. Timeouts
// run on manual timers, so no test waits for them in real time.
class TillScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare labels with the catalog's words, so there is no point in going on if the
    // catalog cannot be used.
    ASSERT_TRUE(screen_references::use_catalog_texts());
    // The core and the bridge are process-wide. Both are brought back to their start before this
    // test's core is made, so that nothing of an earlier test's core is carried over.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    // Default answers for calls that many of the scenes lead to. The rendered bytes are arbitrary,
    // as HeldPrinter does not look at what it is sent.
    scripted.answer(fn::device_config, core_bridge::DeviceConfigView{});
    scripted.answer(fn::render_till_drawer_report, QByteArray("REPORT"));
    scripted.answer(fn::render_order_receipt, QByteArray("RECEIPT"));
    shared.set_core(core);
    printer = std::make_shared<HeldPrinter>();
    // The print timeout is counted on `timers`, which moves only when a test calls advance().
    // TillPrinter is given its address, so `timers` has to live longer than `printing`.
    printing = std::make_unique<TillPrinter>(printer, &timers);
  }
  // The order matters: the scene goes first, then the objects it left for deferred deletion, and
  // the core is stopped last, when no page is left that could still call it.
  void TearDown() override {
    Texts::instance()->set_provider({});
    root.reset();
    // Objects released with deleteLater() need this explicit call. Running processEvents() by
    // hand, without an event loop, does not deliver deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Each round delivers what the one before it queued, so a chain of queued replies, property
  // changes and new calls can run through. It does not wait: anything that needs real time to
  // pass, such as a running animation, needs QTRY_VERIFY or wait_for() instead.
  void settle() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  }
  // Depth first, the item itself before its children, first match wins. It walks the visual tree,
  // because the rows a view creates are visual children of its content and need not be QObject
  // children of the page. A null start gives null, so searches can be chained without checks in
  // between.
  static QQuickItem* find(QQuickItem* at, const QString& name) {
    if (!at) return nullptr;
    if (at->objectName() == name) return at;
    for (QQuickItem* child : at->childItems())
      if (QQuickItem* hit = find(child, name)) return hit;
    return nullptr;
  }
  // Needs a loaded scene whose root is a window; call it only after load() has succeeded.
  QQuickItem* item(const QString& name) { return find(qobject_cast<QQuickWindow*>(root.get())->contentItem(), name); }
  QQuickItem* item(const char* name) { return item(QString::fromLatin1(name)); }
  // False both for an item that was never made and for one that is hidden, itself or through a
  // parent. An item scrolled out of view still counts as shown. Where the difference between
  // absent and hidden matters, tests check item() for null.
  bool shown(const char* name) {
    QQuickItem* i = item(name);
    return i && i->isVisible();
  }
  // Whether the label of the tile `tile` shows whole (not cut by the tile's width).
  static bool label_whole(QQuickItem* tile) {
    if (!tile) return false;
    // A std::function, since a lambda held in `auto` cannot call itself by name. The search
    // returns the first descendant that fits, not the tile itself.
    const std::function<QQuickItem*(QQuickItem*)> label = [&](QQuickItem* at) -> QQuickItem* {
      for (QQuickItem* child : at->childItems()) {
        // A label is recognised by having a `cut` property at all and some text. Text items that
        // are empty are passed over, and their children are still searched.
        if (child->property("cut").isValid() && !child->property("text").toString().isEmpty()) return child;
        if (QQuickItem* hit = label(child)) return hit;
      }
      return nullptr;
    };
    QQuickItem* text = label(tile);
    // A tile with no label found counts as not whole, so a renamed property makes the test fail
    // instead of letting it pass unnoticed.
    return text && !text->property("cut").toBool();
  }
  // Whether the named row's panel has grown to its whole height.
  bool panel_open(const char* row) {
    // Searching inside the named row keeps another row's panel from being taken for this one. A
    // missing row gives null here and the whole check is false.
    QQuickItem* expansion = find(item(row), QStringLiteral("table-expansion"));
    QQuickItem* panel = find(expansion, QStringLiteral("table-panel"));
    // The expansion grows towards the panel's height, so equal heights mean that the opening has
    // ended. The check for more than 0 rules out a closed row, where both heights could be 0 and
    // equal.
    return expansion && panel && expansion->height() > 0 && expansion->height() == panel->height();
  }
  // A tap on the named item's first line, as a finger makes it, once the flickable around it has
  // brought it into view.
  void click(const char* name) {
    QQuickItem* i = item(name);
    // Within a helper, ASSERT leaves only the helper. The test itself goes on, and its next
    // expectation fails as well.
    ASSERT_TRUE(i) << name;
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    // Walks outwards to the nearest flickable that can really scroll. Lists can be nested, such as
    // a table within a scrolling page.
    for (QQuickItem* p = i->parentItem(); p; p = p->parentItem()) {
      // Compared by class name because QQuickFlickable belongs to Qt's private headers; its values
      // are read as properties for the same reason.
      if (!p->inherits("QQuickFlickable")) continue;
      auto* content = p->property("contentItem").value<QQuickItem*>();
      const double at = i->mapToItem(content, QPointF(0, 0)).y();
      // The largest valid contentY: a content of 2000 in a view of 800 can scroll by 1200.
      // Skipping values of 0 or less also keeps the bounds of the clamp below in order, which
      // std::clamp requires.
      const double most = p->property("contentHeight").toDouble() - p->height();
      if (most <= 0) continue;  // a table's own column that does not scroll
      // Puts the item 100 below the view's top where there is room. With a largest offset of 1200,
      // an item at 900 scrolls to 800, one at 40 stays at 0, and one at 1500 stops at 1200.
      p->setProperty("contentY", std::clamp(at - 100, 0.0, most));
      break;
    }
    // The scroll has to take effect before the item's position is mapped, or the click would land
    // where the item used to be.
    settle();
    // The point lies 32 below the item's top, not at its centre: in a row that has grown by an
    // opened panel, the centre would fall into the panel.
    QTest::mouseClick(window, Qt::LeftButton, {}, i->mapToScene(QPointF(i->width() / 2, 32)).toPoint());
  }
  // Builds the scene in two steps so that the page sees its real properties from the start. It
  // replaces the scene before it, and leaves `root` as it was if the QML does not compile.
  void load(const char* qml, const QVariantMap& props) {
    component = std::make_unique<QQmlComponent>(&engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The URL names no existing file; it is the base for relative references and the name that
    // shows up in error messages.
    component->setData(qml, QUrl::fromLocalFile(QStringLiteral("/till_screens_test.qml")));
    // beginCreate() makes the objects but holds back their completion, so Component.onCompleted
    // handlers have not run yet. It has to be paired with completeCreate() below.
    QObject* made = component->beginCreate(engine.rootContext());
    ASSERT_TRUE(made) << component->errorString().toStdString();
    // Takes ownership of the new scene and destroys the one before it. For a moment both exist,
    // which is one reason why reports are loaded under new till ids.
    root.reset(made);
    QQuickItem* target = root->findChild<QQuickItem*>(QStringLiteral("sheet"));
    ASSERT_TRUE(target);
    // setProperty() on a name the page does not declare only adds a dynamic property and raises no
    // error. A page that ignores a value passed here may be the sign of a misspelled key.
    for (auto it = props.begin(); it != props.end(); ++it) target->setProperty(it.key().toUtf8(), it.value());
    // From here on the page runs with its properties in place; the settle() after it lets its
    // first requests be answered.
    component->completeCreate();
    settle();
  }
  // Shows `report` as a closed till's. The cash sales are passed apart because they are a figure
  // of the drawer report, which wraps the plain report. Each call counts `tills` up, so the sheet
  // asks for a till id not used before: report states are shared by request, and the old scene
  // still holds its own while the new one is being made.
  void show_report(const TillReportView& report, qint64 cash_sales_minor = 0) {
    scripted.answer(fn::till_drawer_report_for, ::velto::ui::testing::drawer_report(report, cash_sales_minor));
    load(kSheet, {{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                  {QStringLiteral("printing"), QVariant::fromValue(printing.get())},
                  {QStringLiteral("tillId"), QStringLiteral("t%1").arg(++tills)},
                  {QStringLiteral("closed"), true}});
  }

  // Each page made by its function (given whether the screen is Arabic) at both sizes, in both
  // themes and languages, matched with its reference.
  using Page = std::pair<const char*, const std::function<void(bool)>*>;
  // The number of pictures is eight for each page: two sizes, two themes, two languages. Pages are
  // passed as pointers to functions, so the functions have to be named variables that live until
  // this returns.
  void expect_pages_match(std::initializer_list<Page> pages) {
    // Animations follow this clock instead of real time, so a picture does not depend on how fast
    // the machine is. The clock is local, which is why `animations` is cleared before the function
    // ends.
    ManualAnimationClock clock;
    animations = &clock;
    const QString write_dir = screen_references::write_dir("VELTO_WRITE_TILL_SCREENS");
    const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/till");
    struct Scene {
      const char* name;
      int width, height;
    };
    const Scene scenes[] = {{"tablet", 1280, 800}, {"phone", 390, 844}};
    for (const Scene& scene : scenes) {
      for (const auto& [page, make] : pages) {
        for (const char* theme : {"light", "dark"}) {
          for (const char* lang : {"en", "ar"}) {
            // Theme and language are set before the page is made, so that it is built with them
            // from the start instead of switching afterwards.
            Theme::instance()->setChoice(QString::fromLatin1(theme));
            VeltoLocale::instance()->set(QString::fromLatin1(lang));
            const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
            // The core formats its stamps in the screen's language (another day: the day and
            // month, then the time).
            scripted.answer(fn::format_stamp, ar ? QStringLiteral("1 مارس · 04:00 م") : QStringLiteral("Mar 1 · 04:00 PM"));
            // Drops the word a page scripted in the pass before, which may be in the other
            // language. It comes before the page's function, which may script its own.
            scripted.forget(fn::tr);
            (*make)(ar);
            // A failed ASSERT inside the page's function ends only that function. As each pass
            // leaves `root` empty, a null here means that this page never loaded; the remaining
            // pictures are still taken.
            if (!root) {
              ADD_FAILURE() << page << " was not shown";
              continue;
            }
            // Each scene is built at 1280 x 800 and then resized, so the phone picture also goes
            // through the page's change of layout. The settle() after it handles the new size.
            qobject_cast<QQuickWindow*>(root.get())->resize(scene.width, scene.height);
            settle();
            // The toast notifier is process-wide, so a message raised by one page could otherwise
            // stand in this picture or a later one.
            if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
            // Moves the animations on by one second, including those started by the resize and the
            // dismissed toast, so that the picture shows the page at rest.
            clock.advance(1000);
            QCoreApplication::processEvents();
            // For example "report-full-phone-dark-ar.png". Renaming a page, a size, a theme or a
            // language changes which reference is looked up.
            const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                     .arg(QLatin1StringView(page), QLatin1StringView(scene.name),
                                          QLatin1StringView(theme), QLatin1StringView(lang));
            screen_references::expect_matches(qobject_cast<QQuickWindow*>(root.get()), refs, write_dir, name);
            // Destroyed here, while what the page's function made for it, such as its shell or
            // notifier, still exists. The next pass replaces those objects.
            root.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          }
        }
      }
    }
    // The clock is about to go out of scope. Theme and language are process-wide, so they are put
    // back for the tests that follow.
    animations = nullptr;
    Theme::instance()->setChoice(QStringLiteral("light"));
    VeltoLocale::instance()->set(QStringLiteral("en"));
  }
  // Runs the event loop until `done` holds (120 s at most, for a loaded machine); whether it does.
  static bool wait_for(const std::function<bool()>& done) {
    // Returns as soon as the condition holds, so the long limit costs time only when something has
    // gone wrong. The condition is run again and again, and some callers use that to move the
    // animation clock along.
    return ::velto::ui::core_bridge::testing::wait_until(done, 120000);
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
  // Declared before `printing`, which points to it. Members are destroyed in reverse order, so the
  // printer object goes first.
  frame::ManualTimerSource timers;
  std::shared_ptr<HeldPrinter> printer;
  std::unique_ptr<TillPrinter> printing;
  // The engine comes before the component and the scene made with it, so it is destroyed after
  // both.
  QQmlEngine engine;
  std::unique_ptr<QQmlComponent> component;
  std::unique_ptr<QObject> root;
  // Source of the unused till ids "t1", "x2" and so on. One counter serves both prefixes and is
  // never set back within a test.
  int tills = 0;
  // The animation clock of the pictures being taken, if any: a scene that waits for an animation
  // to end moves it.
  ManualAnimationClock* animations = nullptr;
};

TEST_F(TillScreensTest, TheReportShowsItsSectionsOnlyWhenTheyHaveSomething) {
  // Nothing but an expected cash amount. No counted cash is declared, so there is nothing to
  // compare it with, and the counted and difference cards stay away.
  TillReportView bare;
  bare.expected_cash_minor = 5000;
  bare.synced = true;
  show_report(bare);
  ASSERT_TRUE(shown("till-report-body"));
  // The title comes from `closed`, which show_report() sets to true.
  EXPECT_EQ(item("till-report-header")->property("title").toString(), Texts::instance()->tr(QStringLiteral("till.closed_report_title")));
  EXPECT_FALSE(shown("till-report-badges"));
  EXPECT_FALSE(shown("till-report-tax"));
  EXPECT_FALSE(shown("till-report-check"));
  EXPECT_FALSE(shown("till-report-cash"));
  EXPECT_FALSE(shown("till-report-counted"));
  EXPECT_FALSE(shown("till-report-difference"));
  EXPECT_FALSE(shown("till-report-mismatch"));
  EXPECT_FALSE(shown("till-report-offline"));
  // The drawer's section is the one that stands even in a bare report; within it, the rows for
  // other movements and refunds are left out at zero.
  EXPECT_TRUE(shown("till-report-drawer"));
  EXPECT_FALSE(shown("till-report-other-moves"));
  EXPECT_FALSE(shown("till-report-cash-refunds"));

  // Starts from the bare report, so the expected cash is still 5000 and the differences seen below
  // come from the fields set here.
  TillReportView full = bare;
  full.synced = false;
  full.device_code = QStringLiteral("T2");
  full.order_number_first = 12;
  full.order_number_last = 40;
  full.total_tax_minor = 300;
  // One minor unit below the expected 5000, the smallest shortage there can be. It is enough for
  // the counted card to say "Short".
  full.closing_cash_declared_minor = 4999;
  full.opening_cash_was_edited = true;
  full.opening_cash_original_minor = 4000;
  core_bridge::ReconciliationLineView line;
  line.method = QStringLiteral("Card");
  line.status = QStringLiteral("disagreed");
  full.reconciliation_lines = {line};
  core_bridge::TillReportCashLine cash;
  cash.amount_minor = -1250;
  cash.note = QStringLiteral("milk");
  full.cash_lines = {cash};
  // The drawer's rows, each its own figure: 42.00 the sales took in cash, a 3.00 safe drop, a 5.00
  // cash refund.
  full.cash_movements_net_minor = -300;
  full.refunds_issued_cash_minor = 500;
  full.refunds_issued_amount_minor = 500;
  // A second sheet in the same test: the bare one is destroyed in load(), and this one has its own
  // till id and thus its own state.
  show_report(full, 4200);
  EXPECT_EQ(item("till-report-cash-sales")->property("amount").toLongLong(), 4200);
  ASSERT_TRUE(shown("till-report-other-moves"));
  // Movements keep the sign of the net figure: -300 is money taken out.
  EXPECT_EQ(item("till-report-other-moves")->property("amount").toLongLong(), -300);
  ASSERT_TRUE(shown("till-report-cash-refunds"));
  // Refunds are given as a positive 500 in the report but shown as -500, since they take cash out
  // of the drawer.
  EXPECT_EQ(item("till-report-cash-refunds")->property("amount").toLongLong(), -500);
  EXPECT_TRUE(shown("till-report-given-back"));
  EXPECT_TRUE(shown("till-report-badges"));
  // U+2066 and U+2069 are the Unicode marks that isolate a run as left to right. Without them, the
  // range's codes and digits could be reordered in an Arabic line. The ellipsis is the single
  // character U+2026.
  EXPECT_TRUE(item("till-report-device")->property("text").toString().contains(
      QStringLiteral("\u2066T2-12\u2026T2-40\u2069")));
  EXPECT_TRUE(shown("till-report-tax"));
  EXPECT_TRUE(shown("till-report-check"));
  EXPECT_TRUE(shown("till-report-cash"));
  EXPECT_TRUE(shown("till-report-counted"));
  EXPECT_EQ(item("till-report-counted")->property("status").toMap().value(QStringLiteral("label")), QStringLiteral("Short"));
  EXPECT_TRUE(shown("till-report-difference"));
  EXPECT_TRUE(shown("till-report-mismatch"));
}

// The device's order range reads left to right in either language, as one run after the code: an
// Arabic sheet shows it at the left end of the line, read by the bidirectional algorithm.
TEST_F(TillScreensTest, TheDeviceRangeReadsInOrderInEitherLanguage) {
  TillReportView report;
  report.synced = true;
  report.device_code = QStringLiteral("T2");
  report.order_number_first = 12;
  report.order_number_last = 40;
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    const bool ar = std::string_view(lang) == "ar";
    // Set before the sheet is made, so its texts are in this language from the first read.
    VeltoLocale::instance()->set(QString::fromLatin1(lang));
    show_report(report);
    const QString text = item("till-report-device")->property("text").toString();
    // Compares the text as the eye meets it from the left, not as it is stored. The paragraph
    // direction is passed in, as the same stored string is laid out differently in a right-to-left
    // line.
    EXPECT_EQ(visual_text(text, ar ? Qt::RightToLeft : Qt::LeftToRight),
              ar ? QStringLiteral("T2-12\u2026T2-40 \u00B7 T2 الجهاز") : QStringLiteral("Device T2 \u00B7 T2-12\u2026T2-40"));
  }
  // The language is process-wide; tests after this one expect English labels.
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

// The tables read the report's own fields: each payment line named by the core from its method's
// code, a checked method's note and declared amount (a dash with none); the Offline pill follows
// the session, whoever's figures the report holds.
TEST_F(TillScreensTest, TheTablesNameEachMethodAndOfflineFollowsTheSession) {
  // The scripted core gives this one answer for any code, so both payment rows will be called
  // "Card". That is why the code sent in the last call is checked as well.
  scripted.answer(fn::payment_method_label, QStringLiteral("Card"));
  // The general answer for any amount. The answers given further down for exact arguments take
  // precedence over it; the declared 900 has none of its own and so reads "9.00".
  scripted.answer(fn::format_money, QStringLiteral("9.00"));
  TillReportView report;
  core_bridge::TillReportPaymentLine cash;
  cash.payment_method = QStringLiteral("cash");
  cash.order_count = 1;
  core_bridge::TillReportPaymentLine card = cash;
  card.payment_method = QStringLiteral("card");
  card.order_count = 2;
  report.payment_lines = {cash, card};
  core_bridge::ReconciliationLineView disputed;
  disputed.payment_method_id = QStringLiteral("m1");
  disputed.method = QStringLiteral("Card");
  disputed.status = QStringLiteral("disagreed");
  disputed.declared_amount_minor = 900;
  // The blanks around the note are deliberate: the row is expected to show it trimmed.
  disputed.note = QStringLiteral("  tip left out ");
  disputed.system_total_minor = 1000;
  // No status, no declared amount and no note: a line nobody has reviewed, which gets dashes and a
  // neutral tone.
  core_bridge::ReconciliationLineView unseen;
  unseen.payment_method_id = QStringLiteral("m2");
  unseen.method = QStringLiteral("Voucher");
  core_bridge::ReconciliationLineView checked;
  // Marked as checked with no declared amount of its own. The system's total then counts as the
  // declared one, so the row reads 5.00 with a difference of 0.00.
  checked.payment_method_id = QStringLiteral("m3");
  checked.method = QStringLiteral("Wallet");
  checked.status = QStringLiteral("checked");
  checked.system_total_minor = 500;
  report.reconciliation_lines = {disputed, unseen, checked};
  // Each difference worded as the core words it, with its sign.
  scripted.answer_for(fn::format_money, QStringLiteral("\u22121.00"), qint64{-100}, QString(), true);
  // The last argument tells the two uses apart: true for differences, which carry a sign, and
  // false for a plain amount such as this one.
  scripted.answer_for(fn::format_money, QStringLiteral("5.00"), qint64{500}, QString(), false);
  scripted.answer_for(fn::format_money, QStringLiteral("0.00"), qint64{0}, QString(), true);
  show_report(report);
  // The rows are read from the sheet's model, which holds all cell values, instead of from the
  // drawn cells. The null check after it catches a `model` property of another type.
  auto* model = qobject_cast<TillReportNotifier*>(item("sheet")->property("model").value<QObject*>());
  ASSERT_TRUE(model);

  const auto& payments = model->payment_rows()->rows();
  ASSERT_EQ(payments.size(), 2);
  EXPECT_EQ(payments[1].value(QStringLiteral("name")), QStringLiteral("Card"));
  EXPECT_EQ(payments[1].value(QStringLiteral("orders")), QStringLiteral("2"));
  // The lines are named in their order, cash and then card, so the last call has to carry the
  // second line's code.
  EXPECT_EQ(scripted.last(fn::payment_method_label).arg(QStringLiteral("code")), QStringLiteral("card"));
  EXPECT_EQ(item("till-report-methods-table")->property("rowCount").toInt(), 2);
  // Filled after it was empty, the table holds its header and rows, no room of the empty state.
  EXPECT_LT(item("till-report-methods-table")->height(), 300);

  // What was counted and how far from the system's total: the card 9.00 against 10.00, the wallet
  // checked as right at its 5.00, the voucher not reviewed.
  const auto& check = model->check_rows()->rows();
  ASSERT_EQ(check.size(), 3);
  EXPECT_EQ(check[0].value(QStringLiteral("method")), QStringLiteral("Card \u00B7 tip left out"));
  EXPECT_EQ(check[0].value(QStringLiteral("declared")), QStringLiteral("9.00"));
  EXPECT_EQ(check[0].value(QStringLiteral("difference")), QStringLiteral("\u22121.00"));
  // A disagreed line is marked as danger by its status; the tone is not worked out from the size
  // of the difference here.
  EXPECT_EQ(check[0].value(QStringLiteral("status")).toMap().value(QStringLiteral("tone")), QStringLiteral("danger"));
  EXPECT_EQ(check[1].value(QStringLiteral("declared")), QStringLiteral("\u2014"));
  EXPECT_EQ(check[1].value(QStringLiteral("difference")), QStringLiteral("\u2014"));
  EXPECT_EQ(check[1].value(QStringLiteral("status")).toMap().value(QStringLiteral("tone")), QStringLiteral("neutral"));
  EXPECT_EQ(check[2].value(QStringLiteral("declared")), QStringLiteral("5.00"));
  EXPECT_EQ(check[2].value(QStringLiteral("difference")), QStringLiteral("0.00"));

  // Offline says so; online, figures the service has not confirmed (what is still queued here laid
  // over them) say that instead. Figures the ledger holds whole with nothing queued are the
  // service's too: no pill.
  struct Case {
    bool online;
    bool synced;
    bool queued;
    bool offline_pill;
    bool unconfirmed_pill;
  } cases[] = {{true, false, true, false, true},   {true, false, false, false, false}, {false, true, false, true, false},
               {false, false, true, true, false},  {true, true, true, false, false}};
  // Together the cases state two rules: the Offline pill shows whenever the session is offline,
  // and the unconfirmed pill only when it is online, the figures are not synced and commands are
  // still queued. Offline wins over unconfirmed, as the fourth case shows, and queued commands
  // alone do not raise a pill if the figures are synced.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "online " << c.online << ", synced " << c.synced << ", queued " << c.queued);
    core_bridge::SessionSnapshot session;
    // Session and queue are scripted before the sheet is made, so the report and the pills are
    // read from the same state.
    session.online = c.online;
    scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session));
    scripted.answer(fn::till_commands_queued, c.queued);
    // Apart from `synced` the report is empty, so the pills cannot be explained by any figure in
    // it.
    TillReportView r;
    r.synced = c.synced;
    show_report(r);
    settle();
    EXPECT_EQ(shown("till-report-offline"), c.offline_pill);
    EXPECT_EQ(shown("till-report-unconfirmed"), c.unconfirmed_pill);
    if (c.unconfirmed_pill) {
      EXPECT_EQ(item("till-report-unconfirmed")->property("status").toMap().value(QStringLiteral("label")).toString(),
                Texts::instance()->tr(QStringLiteral("till.figures_unconfirmed")));
    }
    EXPECT_TRUE(shown("table-empty"));  // no sales: the methods table says so
  }
}

// The counted-cash card keeps its whole label beside its pill, or moves the pill under its figure
// when both do not fit, in a wide and a narrow sheet; the figure keeps its size either way (a pill
// beside it shrank it to a few pixels).
TEST_F(TillScreensTest, TheCountedCardsLabelIsNeverCut) {
  // Against the expected 5000, one till is a single unit short and the other exact, so the card is
  // measured with both outcomes.
  for (const qint64 declared : {4999, 5000}) {
    for (const int width : {1280, 720}) {
      SCOPED_TRACE(::testing::Message() << declared << " at " << width);
      TillReportView r;
      r.expected_cash_minor = 5000;
      r.closing_cash_declared_minor = declared;
      show_report(r);
      auto* window = qobject_cast<QQuickWindow*>(root.get());
      window->setWidth(width);
      // Qt Quick does layout work in the polish step before a frame. Handling events alone need
      // not run it, and the label would be measured at the old width.
      ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
      settle();
      QQuickItem* card = item("till-report-counted");
      ASSERT_TRUE(card && card->isVisible());
      QQuickItem* label = nullptr;
      const std::function<void(QQuickItem*)> look = [&](QQuickItem* at) {
        for (QQuickItem* child : at->childItems()) {
          // The card holds other texts that have a `cut` property, so the label is also recognised
          // by its first word. The search visits the whole card but keeps the first match.
          if (!label && child->property("cut").isValid() && child->property("text").toString().startsWith(QStringLiteral("COUNTED")))
            label = child;
          look(child);
        }
      };
      look(card);
      ASSERT_TRUE(label);
      EXPECT_FALSE(label->property("cut").toBool()) << label->width();
      QQuickItem* figure = nullptr;
      const std::function<void(QQuickItem*)> find_figure = [&](QQuickItem* at) {
        for (QQuickItem* child : at->childItems()) {
          // The figure goes by its object name, since its text changes with the amount.
          if (!figure && child->objectName() == QStringLiteral("stat-figure")) figure = child;
          find_figure(child);
        }
      };
      find_figure(card);
      ASSERT_TRUE(figure);
      // A figure squeezed for room is drawn at a smaller scale, while its width need not tell. A
      // scale of exactly 1 means that it was not shrunk.
      EXPECT_EQ(figure->scale(), 1.0) << figure->width();
    }
  }
}

TEST_F(TillScreensTest, AHiddenOrFailedReportSaysSoAndAStuckPrintFailsAtFifteenSeconds) {
  struct Case {
    const char* name;
    QByteArray reply;
    const char* shown;
  } cases[] = {
      {"forbidden", failure(VeltoError::forbidden(QStringLiteral("till"), QStringLiteral("blind"))), "till-report-hidden"},
      {"offline", failure(VeltoError::offline(QStringLiteral("down"))), "till-report-error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.reply_to(fn::till_drawer_report_for, c.reply);
    // No printer is passed, and the ids begin with "x". A new id in each pass keeps the second
    // case from meeting the state the first one left.
    load(kSheet, {{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                  {QStringLiteral("tillId"), QStringLiteral("x%1").arg(++tills)}});
    EXPECT_TRUE(shown(c.shown));
    EXPECT_FALSE(shown("till-report-body"));
    // With no report loaded there is nothing to print.
    EXPECT_FALSE(item("till-report-print")->isEnabled());
  }

  TillReportView report;
  show_report(report);
  // Raises the button's signal directly, so the check depends neither on layout nor on the
  // pointer. Printing has not ended after settle(), as HeldPrinter leaves the job open.
  QMetaObject::invokeMethod(item("till-report-print"), "clicked");
  settle();
  EXPECT_TRUE(item("till-report-print")->property("busy").toBool());
  EXPECT_EQ(item("till-report-print")->property("label").toString(), QStringLiteral("Printing\u2026"));
  // Fifteen seconds pass on the manual source in one step. The print has to be under way by now,
  // which the busy check above has shown, for its timeout to be set and run out.
  timers.advance(std::chrono::milliseconds(15000));
  settle();
  EXPECT_FALSE(item("till-report-print")->property("busy").toBool());
  ASSERT_TRUE(shown("till-report-print-feedback"));
  EXPECT_EQ(item("till-report-print-feedback")->property("status").toMap().value(QStringLiteral("tone")), QStringLiteral("danger"));
}

TEST_F(TillScreensTest, TheOrdersShowOnDemandWithTheirReprint) {
  scripted.answer(fn::list_order_rows_for_till, ::velto::ui::testing::order_rows({[] {
                    OrderSummaryView o;
                    o.id = QStringLiteral("o1");
                    o.display_number = QStringLiteral("12");
                    o.total_minor = 1500;
                    return o;
                  }()}));
  show_report(TillReportView{});
  // Null, not just hidden: the rows are not made until the orders are opened.
  EXPECT_FALSE(item("till-report-order-o1"));
  QQuickItem* toggle = item("till-report-toggle-orders");
  ASSERT_TRUE(toggle);
  QMetaObject::invokeMethod(toggle, "clicked");
  settle();
  ASSERT_TRUE(shown("till-report-order-o1"));
  // The tile's width comes from the layout, so the layout has to be finished before asking whether
  // the label is cut.
  ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
  EXPECT_TRUE(label_whole(item("till-report-reprint"))) << "the reprint tile's label is cut";
  QMetaObject::invokeMethod(item("till-report-reprint"), "tapped");
  settle();
  // The receipt was rendered for the tapped row's sale. Whether it came out of the printer does
  // not matter here.
  EXPECT_EQ(scripted.last(fn::render_order_receipt).arg(QStringLiteral("order_id")), QStringLiteral("o1"));
}

// A sale's tap opens its receipt's preview, from the report's orders and from a past till's; a
// receipt the core refuses opens nothing.
TEST_F(TillScreensTest, ASalesTapPreviewsItsReceiptAndARefusedOneOpensNothing) {
  OrderSummaryView sale;
  sale.id = QStringLiteral("o1");
  sale.display_number = QStringLiteral("12");
  scripted.answer(fn::list_order_rows_for_till, ::velto::ui::testing::order_rows({sale}));
  TillSummaryView past;
  past.id = QStringLiteral("p1");
  past.closed_at = QStringLiteral("2026-03-01T16:00:00Z");
  scripted.answer(fn::list_tills, QList<TillSummaryView>{past});
  // The refusal is tried only from the report; the past tills case covers the other way into the
  // preview.
  struct Case {
    const char* name;
    bool history;
    bool refused;
  } cases[] = {{"report", false, false}, {"report, refused", false, true}, {"past tills", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Either branch replaces the reply left by the case before it.
    if (c.refused)
      scripted.fail(fn::order_receipt_view, VeltoError::offline(QStringLiteral("down")));
    else
      scripted.answer(fn::order_receipt_view, core_bridge::ReceiptView{});
    const char* row = c.history ? "till-order-o1" : "till-report-order-o1";
    if (c.history) {
      load(kHistory, {{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                      {QStringLiteral("printing"), QVariant::fromValue(printing.get())}});
      // A function written in QML takes its arguments as QVariant, so the id has to be passed as
      // one for the call to be matched.
      QMetaObject::invokeMethod(root->findChild<QObject*>(QStringLiteral("sheet")), "toggle",
                                Q_ARG(QVariant, QStringLiteral("p1")));
    } else {
      show_report(TillReportView{});
      QMetaObject::invokeMethod(item("till-report-toggle-orders"), "clicked");
    }
    settle();
    QTRY_VERIFY(shown(row));
    // The click waits until the panel is at its whole height, since a row in a panel that is still
    // growing can move or be clipped under the pointer.
    if (c.history) QTRY_VERIFY(panel_open("till-row-p1"));
    EXPECT_FALSE(shown("receipt-sheet"));
    // The receipt's read waits until the tap has asked for it, then answers: the sheet is looked
    // for once the answer is in, however long the tap and the answer take on a loaded machine.
    scripted.late(fn::order_receipt_view);
    // Counted afresh in each case, because calls add up over the whole test. The tap has to add
    // exactly one.
    const auto asked = scripted.calls_of(fn::order_receipt_view);
    click(row);
    QTRY_COMPARE(scripted.calls_of(fn::order_receipt_view), asked + 1);
    EXPECT_EQ(scripted.last(fn::order_receipt_view).arg(QStringLiteral("order_id")), QStringLiteral("o1"));
    // Holding the one reply back makes the moments before and after the answer separate, so "opens
    // nothing" is checked once the refusal has arrived and not merely before it.
    QTRY_COMPARE(scripted.pending().size(), 1);
    ASSERT_TRUE(scripted.release(scripted.pending().front()));
    // Replies go out at once again, for the pages loaded in the next case.
    scripted.late(fn::order_receipt_view, false);
    if (c.refused) {
      // The absence of the sheet can only be checked once the released answer has been delivered
      // through the event queue.
      settle();
      EXPECT_FALSE(shown("receipt-sheet"));
    } else {
      QTRY_VERIFY(shown("receipt-sheet"));
    }
  }
}

TEST_F(TillScreensTest, PastTillsShowTheOwnTillFirstOpenIntoOrdersAndSpinWhileAReportIsFetched) {
  TillView own;
  own.id = QStringLiteral("own");
  own.is_open = true;
  own.teller_name = QStringLiteral("Mona");
  scripted.answer(fn::own_open_till, std::optional<TillView>(own));
  // The shell takes the open till from the core, so it is refreshed after the answer for it was
  // scripted and before the page is given the shell.
  FakeShell shell(core);
  shell.refresh();
  TillSummaryView past;
  past.id = QStringLiteral("p1");
  past.teller_name = QStringLiteral("Sara");
  past.closed_at = QStringLiteral("2026-03-01T16:00:00Z");
  // Negative means that cash was missing: the row is labelled short and marked as danger.
  past.cash_discrepancy_minor = -100;
  scripted.answer(fn::list_tills, QList<TillSummaryView>{past});
  OrderSummaryView sale;
  sale.id = QStringLiteral("o1");
  scripted.answer(fn::list_order_rows_for_till, ::velto::ui::testing::order_rows({sale}));
  load(kHistory, {{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                  {QStringLiteral("shellState"), QVariant::fromValue<QObject*>(&shell)},
                  {QStringLiteral("printing"), QVariant::fromValue(printing.get())}});
  ASSERT_TRUE(shown("till-row-own"));
  ASSERT_TRUE(shown("till-row-p1"));
  EXPECT_LT(item("till-row-own")->y(), item("till-row-p1")->y());
  // The pills' texts are the catalog's, in the screen's language.
  EXPECT_EQ(item("till-status-own")->property("status").toMap().value(QStringLiteral("label")),
            Texts::instance()->tr(QStringLiteral("tills.open_now")));
  EXPECT_EQ(item("till-status-p1")->property("status").toMap().value(QStringLiteral("label")),
            Texts::instance()->tr(QStringLiteral("tills.short")));
  EXPECT_EQ(item("till-status-p1")->property("status").toMap().value(QStringLiteral("tone")), QStringLiteral("danger"));

  // Opened into its orders, loaded once; a reprint renders that sale.
  QObject* page = root->findChild<QObject*>(QStringLiteral("sheet"));
  QMetaObject::invokeMethod(page, "toggle", Q_ARG(QVariant, QStringLiteral("p1")));
  settle();
  // The panel opens as it grows.
  QTRY_VERIFY(shown("till-order-o1"));
  QTRY_VERIFY(panel_open("till-row-p1"));
  // Exactly one call for opening the row, although the panel goes through many steps while it
  // grows.
  EXPECT_EQ(scripted.calls_of(fn::list_order_rows_for_till), 1);
  ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
  EXPECT_TRUE(label_whole(item("till-order-reprint"))) << "the reprint tile's label is cut";
  QMetaObject::invokeMethod(item("till-order-reprint"), "tapped");
  settle();
  EXPECT_EQ(scripted.last(fn::render_order_receipt).arg(QStringLiteral("order_id")), QStringLiteral("o1"));

  // A past till's report: the spinner in its 44 x 44 box while it is fetched, every tile inert.
  scripted.late(fn::till_drawer_report_for);
  // The reply is held, so the page stays in its fetching state for as long as the checks below
  // need.
  QMetaObject::invokeMethod(item("till-report-tile-p1"), "tapped");
  settle();
  ASSERT_TRUE(shown("till-report-spinner-p1"));
  EXPECT_FALSE(shown("till-report-tile-p1"));
  EXPECT_EQ(item("till-report-spinner-p1")->parentItem()->width(), 44);
  // The other till's tile is inert too, so a second report cannot be asked for while the first is
  // on its way.
  EXPECT_FALSE(item("till-report-tile-own")->isEnabled());
  // Lets every held reply go, after which the spinner has to leave.
  for (int call : scripted.pending()) scripted.release(call);
  scripted.late(fn::till_drawer_report_for, false);
  settle();
  EXPECT_FALSE(shown("till-report-spinner-p1"));
  // Still one fetch: opening the report did not ask for it a second time.
  EXPECT_EQ(scripted.calls_of(fn::till_drawer_report_for), 1);
}

TEST_F(TillScreensTest, ManagerActionsListPickAndSignOffWithOnePin) {
  // Builds the list as the core would send it. `can_authorize` and the connection note go
  // together: offline, the page gets a reason in place of the right to clear.
  const auto acts = [](std::initializer_list<const char*> ids, bool online) {
    core_bridge::ManagerActionsView v;
    for (const char* id : ids) {
      core_bridge::ManagerActionView a;
      a.id = QString::fromLatin1(id);
      a.kind = QStringLiteral("refused");
      a.what = QStringLiteral("Void");
      a.why = QStringLiteral("Needs a manager");
      v.actions.append(a);
    }
    v.count = static_cast<quint32>(v.actions.size());
    v.can_authorize = online;
    if (!online) v.connection_note = QStringLiteral("Connect to the internet");
    return v;
  };
  struct Case {
    const char* name;
    bool online;
  } cases[] = {{"online", true}, {"offline", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Scripted before the notifier is made, so its first read finds the two actions.
    scripted.answer(fn::pending_manager_actions, acts({"a", "b"}, c.online));
    ManagerActionsNotifier review(core, &shared);
    load(kReview, {{QStringLiteral("review"), QVariant::fromValue(&review)}});
    ASSERT_TRUE(shown("review-act-a"));
    EXPECT_TRUE(shown("review-act-b"));
    EXPECT_FALSE(shown("review-cleared"));
    EXPECT_FALSE(shown("review-result"));
    EXPECT_EQ(shown("review-offline"), !c.online);
    EXPECT_EQ(item("review-authorize")->isEnabled(), c.online);
    // The button says what it does, not the page's title.
    EXPECT_EQ(item("review-authorize")->property("label").toString(), QStringLiteral("Clear with a manager's PIN"));
    // One tap takes "a" out of the choice while "b" stays in it, so both were chosen to begin
    // with.
    QMetaObject::invokeMethod(item("review-act-a"), "tapped");
    settle();
    EXPECT_FALSE(item("review-act-a")->property("selected").toBool());
    EXPECT_TRUE(item("review-act-b")->property("selected").toBool());
    if (!c.online) {
      // The scene goes before `review`, which it uses and which ends with this pass of the loop.
      root.reset();
      continue;
    }

    core_bridge::BatchAuthorizeView answer;
    answer.cleared = {QStringLiteral("b")};
    answer.summary = QStringLiteral("Cleared 1");
    scripted.answer(fn::authorize_manager_actions, answer);
    QMetaObject::invokeMethod(item("review-authorize"), "clicked");
    settle();
    ASSERT_TRUE(shown("manager-pin-sheet"));
    item("manager-pin")->setProperty("text", QStringLiteral("1234"));
    // The list to be read after the approval. It has to be in place before the click, since the
    // page asks for it again once the actions are cleared.
    scripted.answer(fn::pending_manager_actions, acts({"a"}, true));
    QMetaObject::invokeMethod(item("manager-pin-approve"), "clicked");
    settle();
    // Only the chosen action is sent; "a" was taken out above and has to remain on the page.
    EXPECT_EQ(scripted.last(fn::authorize_manager_actions).arg(QStringLiteral("ids")).toStringList(),
              QStringList{QStringLiteral("b")});
    EXPECT_TRUE(shown("review-result"));
    EXPECT_EQ(item("review-result")->property("tone").toString(), QStringLiteral("success"));
    // The cleared row is gone altogether, not just hidden.
    EXPECT_FALSE(item("review-act-b"));
    EXPECT_TRUE(shown("review-act-a"));
    root.reset();
  }
  // Nothing waiting: the cleared state, no button.
  scripted.answer(fn::pending_manager_actions, core_bridge::ManagerActionsView{});
  ManagerActionsNotifier review(core, &shared);
  load(kReview, {{QStringLiteral("review"), QVariant::fromValue(&review)}});
  EXPECT_TRUE(shown("review-cleared"));
  EXPECT_FALSE(shown("review-authorize"));
  root.reset();
}

TEST_F(TillScreensTest, TheReportPastTillsAndManagerActionsMatchTheirReferences) {
  const auto act = [](const char* id, bool ar, bool refused) {
    core_bridge::ManagerActionView a;
    a.id = QString::fromLatin1(id);
    a.kind = refused ? QStringLiteral("refused") : QStringLiteral("flagged");
    a.what = ar ? QStringLiteral("إلغاء") : QStringLiteral("Void");
    a.why = ar ? QStringLiteral("لم يقبله الخادم دون مدير.") : QStringLiteral("The server would not accept it without a manager.");
    a.author_name = ar ? QStringLiteral("منى") : QStringLiteral("Mona");
    a.occurred_at = QStringLiteral("2026-03-01T16:00:00Z");
    return a;
  };
  // Each scene sets its answers up and shows its page; `ar` gives the core's texts in Arabic.
  const std::function<void(bool)> reportFull = [&](bool ar) {
    TillReportView full;
    full.synced = true;  // the service's own figures
    full.expected_cash_minor = 5000;
    full.device_code = QStringLiteral("T2");
    full.order_number_first = 12;
    full.order_number_last = 40;
    full.total_tax_minor = 300;
    // 100 below the expected 5000, so the picture includes the cards for a short till.
    full.closing_cash_declared_minor = 4900;
    core_bridge::ReconciliationLineView line;
    line.method = ar ? QStringLiteral("بطاقة") : QStringLiteral("Card");
    line.status = QStringLiteral("disagreed");
    full.reconciliation_lines = {line};
    core_bridge::TillReportCashLine cash;
    cash.amount_minor = -1250;
    cash.note = ar ? QStringLiteral("حليب") : QStringLiteral("milk");
    full.cash_lines = {cash};
    core_bridge::TillReportPaymentLine card;
    card.payment_method = QStringLiteral("card");
    card.order_count = 3;
    card.total_minor = 4900;
    full.payment_lines = {card};
    full.total_payments_minor = 4900;
    scripted.answer(fn::payment_method_label, ar ? QStringLiteral("بطاقة") : QStringLiteral("Card"));
    scripted.answer(fn::format_money, QStringLiteral("49.00"));
    show_report(full);
  };
  // Takes no notice of the language: the refusal carries no text of the core's that would have to
  // be given in Arabic.
  const std::function<void(bool)> reportHidden = [&](bool) {
    scripted.reply_to(fn::till_drawer_report_for, failure(VeltoError::forbidden(QStringLiteral("till"), QStringLiteral("blind"))));
    load(kSheet, {{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                  {QStringLiteral("tillId"), QStringLiteral("x%1").arg(++tills)}});
  };
  // Kept outside the function, as the scene goes on using the shell after the function has
  // returned. A new shell replaces it only when the scene before has been destroyed.
  std::unique_ptr<FakeShell> shell;
  const std::function<void(bool)> pastTills = [&](bool ar) {
    // The own open till first, then two short tills; the core's amounts and lengths as it formats
    // them (the scripted core answers every call of one kind alike).
    TillView own;
    own.id = QStringLiteral("own");
    own.is_open = true;
    own.teller_name = ar ? QStringLiteral("عمر") : QStringLiteral("Omar");
    own.opened_at = QStringLiteral("2026-03-02T09:00:00Z");
    scripted.answer(fn::own_open_till, std::optional<TillView>(own));
    scripted.answer(fn::format_money, QStringLiteral("-1.00"));
    scripted.answer(fn::format_elapsed, ar ? QStringLiteral("8 س 00 د") : QStringLiteral("8h 00m"));
    scripted.answer(fn::format_elapsed_since, ar ? QStringLiteral("2 س 00 د") : QStringLiteral("2h 00m"));
    shell = std::make_unique<FakeShell>(core);
    shell->refresh();
    TillSummaryView past;
    past.id = QStringLiteral("p1");
    past.teller_name = ar ? QStringLiteral("سارة") : QStringLiteral("Sara");
    past.opened_at = QStringLiteral("2026-03-01T08:00:00Z");
    past.closed_at = QStringLiteral("2026-03-01T16:00:00Z");
    past.cash_discrepancy_minor = -100;
    // A copy of the first past till with another name and amount, so the two rows share their
    // times.
    TillSummaryView other = past;
    other.id = QStringLiteral("p2");
    other.teller_name = ar ? QStringLiteral("منى") : QStringLiteral("Mona");
    other.cash_discrepancy_minor = -250;
    scripted.answer(fn::list_tills, QList<TillSummaryView>{past, other});
    load(kHistory, {{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                    {QStringLiteral("shellState"), QVariant::fromValue<QObject*>(shell.get())},
                    {QStringLiteral("printing"), QVariant::fromValue(printing.get())}});
  };
  std::unique_ptr<ManagerActionsNotifier> review;
  // Shows the list, and with `partial` also signs off one batch, so that the page has a result to
  // show. The answer clears "a" and leaves the actions in `v`.
  const auto showReview = [&](const core_bridge::ManagerActionsView& v, bool partial, bool ar) {
    scripted.answer(fn::pending_manager_actions, v);
    review = std::make_unique<ManagerActionsNotifier>(core, &shared);
    load(kReview, {{QStringLiteral("review"), QVariant::fromValue(review.get())}});
    if (partial) {
      core_bridge::BatchAuthorizeView answer;
      answer.cleared = {QStringLiteral("a")};
      answer.left = v.actions;
      answer.summary = ar ? QStringLiteral("أُزيل 1، وبقي 1") : QStringLiteral("1 cleared, 1 left");
      scripted.answer(fn::authorize_manager_actions, answer);
      // Goes straight to the notifier: the batch is begun and then authorized, without the PIN
      // sheet, which is not part of this picture.
      review->beginBatch();
      review->authorize(QStringLiteral("1234"));
      settle();
    }
  };
  const auto waiting = [&](bool ar, bool online) {
    core_bridge::ManagerActionsView v;
    v.actions = {act("a", ar, true), act("b", ar, false)};
    v.count = 2;
    v.can_authorize = online;
    if (!online)
      v.connection_note = ar ? QStringLiteral("اتصل بالإنترنت ليتمكن المدير من إزالتها.")
                             : QStringLiteral("Connect to the internet to let a manager clear these.");
    return v;
  };
  const std::function<void(bool)> reviewList = [&](bool ar) { showReview(waiting(ar, true), false, ar); };
  const std::function<void(bool)> reviewOffline = [&](bool ar) { showReview(waiting(ar, false), false, ar); };
  const std::function<void(bool)> reviewPartial = [&](bool ar) {
    // Keeps the second action alone and sets the count to match. The list the core returns after
    // the sign-off thus agrees with the answer: "a" cleared, "b" left.
    core_bridge::ManagerActionsView v = waiting(ar, true);
    v.actions = {v.actions[1]};
    v.count = 1;
    showReview(v, true, ar);
  };
  expect_pages_match({
      {"report-full", &reportFull},       {"report-hidden", &reportHidden},     {"past-tills", &pastTills},
      {"review-list", &reviewList},       {"review-offline", &reviewOffline},   {"review-partial", &reviewPartial},
  });
}

// Past tills opened into a till's orders, failed and empty; the report sheet's prints: under way,
// printed, no printer, failed.
TEST_F(TillScreensTest, PastTillsStatesAndTheReportsPrintsMatchTheirReferences) {
  std::unique_ptr<FakeShell> shell;
  // `failed` takes precedence over `tills_listed`: with an error set, the list that was built is
  // not used.
  const auto showTills = [&](bool ar, bool own_open, const std::optional<VeltoError>& failed, int tills_listed) {
    TillView own;
    own.id = QStringLiteral("own");
    own.is_open = true;
    own.teller_name = ar ? QStringLiteral("عمر") : QStringLiteral("Omar");
    own.opened_at = QStringLiteral("2026-03-02T09:00:00Z");
    // An empty optional is the core's answer for no open till, which leaves the list without a row
    // on top.
    scripted.answer(fn::own_open_till, own_open ? std::optional<TillView>(own) : std::optional<TillView>());
    scripted.answer(fn::format_money, QStringLiteral("-1.00"));
    scripted.answer(fn::format_elapsed, ar ? QStringLiteral("8 س 00 د") : QStringLiteral("8h 00m"));
    scripted.answer(fn::format_elapsed_since, ar ? QStringLiteral("2 س 00 د") : QStringLiteral("2h 00m"));
    scripted.answer(fn::payment_method_label, ar ? QStringLiteral("نقدي") : QStringLiteral("Cash"));
    shell = std::make_unique<FakeShell>(core);
    shell->refresh();
    QList<TillSummaryView> listed;
    for (int i = 0; i < tills_listed; ++i) {
      TillSummaryView past;
      past.id = QStringLiteral("p%1").arg(i + 1);
      past.teller_name = i == 0 ? (ar ? QStringLiteral("سارة") : QStringLiteral("Sara")) : (ar ? QStringLiteral("منى") : QStringLiteral("Mona"));
      past.opened_at = QStringLiteral("2026-03-01T08:00:00Z");
      past.closed_at = QStringLiteral("2026-03-01T16:00:00Z");
      // Each till is 100 shorter than the one before: -100, then -200.
      past.cash_discrepancy_minor = -100 * (i + 1);
      listed.append(past);
    }
    if (failed)
      scripted.fail(fn::list_tills, *failed);
    else
      scripted.answer(fn::list_tills, listed);
    load(kHistory, {{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                    {QStringLiteral("shellState"), QVariant::fromValue<QObject*>(shell.get())},
                    {QStringLiteral("printing"), QVariant::fromValue(printing.get())}});
  };
  const std::function<void(bool)> tillsExpanded = [&](bool ar) {
    QList<OrderSummaryView> sales;
    for (int i = 0; i < 2; ++i) {
      OrderSummaryView o;
      o.id = QStringLiteral("o%1").arg(i + 1);
      // Two sales, number 12 at 4500 and number 13 at 6000, made at 10:00 and 11:00. The hour is
      // built from a "1" and the index, so it works for up to ten sales.
      o.order_number = 12 + i;
      o.total_minor = 4500 + 1500 * i;
      o.status = QStringLiteral("completed");
      o.order_type = QStringLiteral("dine_in");
      o.payment_method = QStringLiteral("cash");
      o.created_at = QStringLiteral("2026-03-01T1%1:00:00Z").arg(i);
      sales.append(o);
    }
    scripted.answer(fn::list_order_rows_for_till, ::velto::ui::testing::order_rows(sales));
    showTills(ar, true, std::nullopt, 2);
    QMetaObject::invokeMethod(root->findChild<QObject*>(QStringLiteral("sheet")), "toggle", Q_ARG(QVariant, QStringLiteral("p1")));
    // The panel's growth is an animation on the manual clock, which stands still by itself. Each
    // check moves it by 16 ms, about one frame; without that the panel would never reach its
    // height and the wait would run out.
    ASSERT_TRUE(wait_for([&] {
      if (animations) animations->advance(16);
      return shown("till-order-o2") && panel_open("till-row-p1");
    }));
  };
  const std::function<void(bool)> tillsError = [&](bool ar) {
    showTills(ar, false, VeltoError::offline(QStringLiteral("down")), 0);
    // Waits for the table's own state, so the picture is not taken while the list still counts as
    // loading.
    ASSERT_TRUE(wait_for([&] { return item("tills-table")->property("tableState").toString() == QStringLiteral("error"); }));
  };
  const std::function<void(bool)> tillsEmpty = [&](bool ar) {
    showTills(ar, false, std::nullopt, 0);
    ASSERT_TRUE(wait_for([&] { return shown("table-empty"); }));
  };

  // The report of a till closed short, its print as the scene says.
  TillPrinter no_printer(nullptr, &timers);
  // Brings the report sheet to one of four print states: "printing", "printed", "none" for no
  // printer, or "failed".
  const auto showPrint = [&](bool ar, const char* print) {
    TillReportView report;
    report.synced = true;  // the service's own figures
    report.expected_cash_minor = 5000;
    report.closing_cash_declared_minor = 4900;
    report.device_code = QStringLiteral("T2");
    report.order_number_first = 12;
    report.order_number_last = 40;
    core_bridge::TillReportPaymentLine card;
    card.payment_method = QStringLiteral("card");
    card.order_count = 3;
    card.total_minor = 4900;
    report.payment_lines = {card};
    report.total_payments_minor = 4900;
    scripted.answer(fn::payment_method_label, ar ? QStringLiteral("بطاقة") : QStringLiteral("Card"));
    scripted.answer(fn::format_money, QStringLiteral("49.00"));
    scripted.answer(fn::till_drawer_report_for, ::velto::ui::testing::drawer_report(report));
    const bool none = QLatin1StringView(print) == QLatin1StringView("none");
    load(kSheet, {{QStringLiteral("shared"), QVariant::fromValue(&shared)},
                  {QStringLiteral("printing"), QVariant::fromValue(none ? &no_printer : printing.get())},
                  {QStringLiteral("tillId"), QStringLiteral("t%1").arg(++tills)},
                  {QStringLiteral("closed"), true}});
    // The button works only once the report is there, so a click given earlier could be lost.
    ASSERT_TRUE(wait_for([&] { return shown("till-report-body") && item("till-report-print")->isEnabled(); }));
    // `held` also has the jobs of earlier pictures. Waiting until it grows beyond this size makes
    // sure that back() below is this picture's job.
    const size_t held = printer->held.size();
    QMetaObject::invokeMethod(item("till-report-print"), "clicked");
    const QLatin1StringView p(print);
    if (p == QLatin1StringView("printing")) {
      ASSERT_TRUE(wait_for([&] { return item("till-report-print")->property("busy").toBool(); }));
    } else if (p == QLatin1StringView("printed")) {
      ASSERT_TRUE(wait_for([&] { return printer->held.size() > held; }));
      // The result has to be added before the promise is finished; a QPromise takes no results
      // after finish().
      printer->held.back()->addResult(true);
      printer->held.back()->finish();
    } else if (p == QLatin1StringView("failed")) {
      ASSERT_TRUE(wait_for([&] { return printer->held.size() > held; }));
      // Only after the job has reached the printer, so that the time passes while the print is
      // waiting and not before it began.
      timers.advance(std::chrono::milliseconds(15000));
    }
    // A print under way has no feedback to wait for; each of the other three ends with one.
    if (p != QLatin1StringView("printing")) {
      ASSERT_TRUE(wait_for([&] { return shown("till-report-print-feedback"); }));
    }
  };
  const std::function<void(bool)> printPrinting = [&](bool ar) { showPrint(ar, "printing"); };
  const std::function<void(bool)> printPrinted = [&](bool ar) { showPrint(ar, "printed"); };
  const std::function<void(bool)> printNone = [&](bool ar) { showPrint(ar, "none"); };
  const std::function<void(bool)> printFailed = [&](bool ar) { showPrint(ar, "failed"); };
  expect_pages_match({
      {"past-tills-expanded", &tillsExpanded}, {"past-tills-error", &tillsError},   {"past-tills-empty", &tillsEmpty},
      {"report-printing", &printPrinting},     {"report-printed", &printPrinted},   {"report-no-printer", &printNone},
      {"report-print-failed", &printFailed},
  });
}

// With 300 movements the cash page opens at its entry, makes only the rows in view, and makes the
// last once scrolled to.
TEST_F(TillScreensTest, TheCashPageMakesOnlyTheRowsInView) {
  scripted.answer(fn::list_cash_movements, cash_movements(300, false));
  CashMovementsNotifier cash(core, &shared, nullptr);
  // The list is complete before the page is made, so the page opens on all 300 rows at once.
  ASSERT_TRUE(wait_for([&] { return cash.movements()->rowCount() == 300; }));
  load(kCash, {{QStringLiteral("cash"), QVariant::fromValue(&cash)}, {QStringLiteral("currency"), QStringLiteral("EGP")}});
  // Counts the rows that exist in the visual tree, in view or not, which is what tells a list that
  // makes rows on demand from one that makes them all.
  const std::function<int(QQuickItem*)> rows_under = [&](QQuickItem* at) {
    int made = at->objectName().startsWith(QLatin1String("cash-row-")) ? 1 : 0;
    for (QQuickItem* child : at->childItems()) made += rows_under(child);
    return made;
  };
  const auto rows_made = [&] { return rows_under(qobject_cast<QQuickWindow*>(root.get())->contentItem()); };
  QQuickItem* list = item("cash-list");
  ASSERT_TRUE(list);
  ASSERT_TRUE(wait_for([&] { return item("cash-row-0") != nullptr; }));
  // The entry at the top of the page, the first movement under it (the rows once stood where the
  // entry belongs, the entry scrolled away above them).
  QQuickItem* entry = item("cash-entry");
  ASSERT_TRUE(entry);
  // Measured in the list's own coordinates, where 0 is its top edge: a negative value would mean
  // that the entry is scrolled partly out of view.
  EXPECT_GE(entry->mapToItem(list, QPointF(0, 0)).y(), 0);
  // The first row's top is at or below the entry's bottom edge, so the two do not overlap.
  EXPECT_GE(item("cash-row-0")->mapToItem(list, QPointF(0, 0)).y(), entry->mapToItem(list, QPointF(0, entry->height())).y());
  EXPECT_GT(rows_made(), 2);
  // A loose bound: well above what fits in the window, far below the 300 movements.
  EXPECT_LT(rows_made(), 30);
  QMetaObject::invokeMethod(list, "positionViewAtEnd");
  EXPECT_TRUE(wait_for([&] { return item("cash-row-299") != nullptr; }));
  // Still few after the jump to the end, so the rows left behind are let go instead of adding up.
  EXPECT_LT(rows_made(), 30);
}

// "Pay out" shows the expense advance's row in the entry: on a page of more movements than fit,
// the entry keeps its place under the title and the rows move down (the list kept its rows and the
// entry grew upwards, under the title); "Pay in" takes the row away the same way.
TEST_F(TillScreensTest, TheCashEntryKeepsItsPlaceWhenTheAdvanceRowComesAndGoes) {
  scripted.answer(fn::list_cash_movements, cash_movements(40, false));
  CashMovementsNotifier cash(core, &shared, nullptr);
  ASSERT_TRUE(wait_for([&] { return cash.movements()->rowCount() == 40; }));
  // Starts with "Pay in", for which there is no advance row, so the first pass of the loop makes
  // the row appear and the second takes it away.
  cash.set_direction(true);
  load(kCash, {{QStringLiteral("cash"), QVariant::fromValue(&cash)},
               {QStringLiteral("currency"), QStringLiteral("EGP")},
               {QStringLiteral("advances"), true}});
  QQuickItem* list = item("cash-list");
  ASSERT_TRUE(list);
  ASSERT_TRUE(wait_for([&] { return item("cash-row-0") != nullptr; }));
  QQuickItem* entry = item("cash-entry");
  ASSERT_TRUE(entry);
  // The entry's place before any change; both passes are compared with it, so a small drift cannot
  // add up unnoticed.
  const double top = entry->mapToItem(list, QPointF(0, 0)).y();
  EXPECT_GE(top, 0);
  const auto row_under_entry = [&] {
    return item("cash-row-0") != nullptr &&
           item("cash-row-0")->mapToItem(list, QPointF(0, 0)).y() >= entry->mapToItem(list, QPointF(0, entry->height())).y();
  };
  for (const bool in : {false, true}) {
    SCOPED_TRACE(in ? "Pay in" : "Pay out");
    cash.set_direction(in);
    // Waits for the row to have come or gone, so the position is measured after the change in
    // height and not before it.
    ASSERT_TRUE(wait_for([&] { return shown("cash-advance") == !in; }));
    settle();
    ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
    settle();
    EXPECT_DOUBLE_EQ(entry->mapToItem(list, QPointF(0, 0)).y(), top) << "the entry moved under the title";
    EXPECT_TRUE(row_under_entry());
  }
}

// The ledger's header: its title on the start side, the count and net at the end, apart, in an
// English and an Arabic screen (in Arabic the title stood mid-row, against the count).
TEST_F(TillScreensTest, TheLedgersTitleStandsAtTheStartSide) {
  scripted.answer(fn::list_cash_movements, cash_movements(4, false));
  CashMovementsNotifier cash(core, &shared, nullptr);
  ASSERT_TRUE(wait_for([&] { return cash.movements()->rowCount() == 4; }));
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
    VeltoLocale::instance()->set(QString::fromLatin1(lang));
    load(kCash, {{QStringLiteral("cash"), QVariant::fromValue(&cash)}, {QStringLiteral("currency"), QStringLiteral("EGP")}});
    ASSERT_TRUE(QQuickTest::qWaitForPolish(qobject_cast<QQuickWindow*>(root.get())));
    QQuickItem* title = item("cash-ledger-title");
    QQuickItem* count = item("cash-ledger-count");
    ASSERT_TRUE(title && count && count->isVisible());
    // Both rectangles are put into the coordinates of the title's parent, so they can be compared
    // with each other and with its width.
    QQuickItem* head = title->parentItem();
    const QRectF t = title->mapRectToItem(head, QRectF(0, 0, title->width(), title->height()));
    const QRectF c = count->mapRectToItem(head, QRectF(0, 0, count->width(), count->height()));
    // In a right-to-left row the start is the right edge: the title ends at the full width and the
    // count lies to its left. In English the title starts at 0 and the count lies to its right.
    if (ar) {
      EXPECT_DOUBLE_EQ(t.right(), head->width()) << "the title at the right, the start of an Arabic row";
      EXPECT_LT(c.right(), t.left()) << "the count after it, apart";
    } else {
      EXPECT_DOUBLE_EQ(t.left(), 0);
      EXPECT_LT(t.right(), c.left());
    }
    root.reset();
  }
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

// Taps by mouse, as a finger makes them: a pay-out typed into the note and sent with Enter, its
// confirm answered, then "Pay in" tapped at once, the note field still holding the focus; and the
// mirror, a pay-in sent with Enter and "Pay out" tapped at once. Each first tap takes.
TEST_F(TillScreensTest, TheFirstTapAfterARecordTakes) {
  scripted.answer(fn::list_cash_movements, cash_movements(0, false));
  scripted.answer(fn::record_cash_movement, core_bridge::CashMovementView{});
  CashMovementsNotifier cash(core, &shared, nullptr);
  // Waits for the end of loading, not for a row count: the list is empty before the answer as well
  // as after it, so a count of 0 would prove nothing.
  ASSERT_TRUE(wait_for([&] { return !cash.loading(); }));
  load(kCash, {{QStringLiteral("cash"), QVariant::fromValue(&cash)}, {QStringLiteral("currency"), QStringLiteral("EGP")}});
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  // A real click at the item's centre, which passes through focus and pointer handling. Raising
  // the signal directly would skip the very part under test.
  const auto tap = [&](QQuickItem* at) {
    ASSERT_TRUE(at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at->mapToScene(QPointF(at->width() / 2, at->height() / 2)).toPoint());
  };
  for (const bool in : {false, true}) {
    SCOPED_TRACE(in ? "a pay-in, then Pay out" : "a pay-out, then Pay in");
    const auto records = scripted.calls_of(fn::record_cash_movement);
    cash.set_direction(in);
    cash.set_amount(1250);
    tap(item("cash-note"));
    // Keys go to the item that has the focus, so typing has to wait until the note field has it.
    ASSERT_TRUE(wait_for([&] { return item("cash-note")->property("focused").toBool(); }));
    for (const char c : {'m', 'i', 'l', 'k'}) QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    // A pay-out asks to be confirmed before it is recorded; a pay-in goes through on Enter alone.
    if (!in) {
      ASSERT_TRUE(wait_for([&] { return item("modal-primary") != nullptr && item("modal-primary")->isVisible(); }));
      tap(item("modal-primary"));
    }
    // Both conditions are needed: the call has been made, and the notifier has finished with its
    // answer.
    ASSERT_TRUE(wait_for([&] { return scripted.calls_of(fn::record_cash_movement) == records + 1 && !cash.busy(); }));
    // No settle() in between: the tap comes straight after the record, while the page may still be
    // catching up.
    tap(item(in ? "cash-pay-out" : "cash-pay-in"));
    EXPECT_TRUE(wait_for([&] { return cash.is_in() == !in; })) << "the first tap was swallowed";
  }
}

// The cash page: the entry above the ledger of the till's movements, and the ledger's empty state.
TEST_F(TillScreensTest, TheCashPageMatchesItsReferences) {
  std::unique_ptr<CashMovementsNotifier> cash;
  const auto showCash = [&](int count, bool ar) {
    scripted.answer(fn::list_cash_movements, cash_movements(count, ar));
    scripted.answer(fn::format_money, QStringLiteral("\u2212128.37"));
    // The core's word for a pay-out (the scripted core gives one answer to every text).
    scripted.answer(fn::tr, ar ? QStringLiteral("صرف") : QStringLiteral("Pay out"));
    // The old scene is destroyed before the notifier it uses is replaced in the next statement.
    root.reset();
    cash = std::make_unique<CashMovementsNotifier>(core, &shared, nullptr);
    // With a count of 0 the row count fits from the start, so the end of loading is waited for
    // too.
    ASSERT_TRUE(wait_for([&] { return !cash->loading() && cash->movements()->rowCount() == count; }));
    load(kCash, {{QStringLiteral("cash"), QVariant::fromValue(cash.get())},
                 {QStringLiteral("currency"), QStringLiteral("EGP")}});
  };
  const std::function<void(bool)> cashPage = [&](bool ar) { showCash(4, ar); };
  const std::function<void(bool)> cashEmpty = [&](bool ar) { showCash(0, ar); };
  expect_pages_match({{"cash-page", &cashPage}, {"cash-empty", &cashEmpty}});
}

}  // namespace till_screens_test
}  // namespace velto::ui::till
