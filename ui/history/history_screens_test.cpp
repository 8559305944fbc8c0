// The orders tab with its sale panel as staff see it, compared pixel for pixel with the committed
// references in ui/testdata/history/, light and dark, English and Arabic, with the catalog's texts:
// a settled sale with its lines and two deals of one name beside the list on a tablet, a voided
// one, one refunded in part, and the sale pushed as its own page on a phone; the list's scopes
// (this till's figures or the blind note, no till, the branch offline or with its count, and a
// search that matches none of the branch's loaded rows while more can be loaded) at three widths.
// VELTO_WRITE_HISTORY_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "scripted_core.h"
#include "screen_references.h"
#include "ui_test_support.h"

namespace velto::ui::history {
namespace history_screens_test {

using core_bridge::OrderDetailView;
using core_bridge::OrderRefundsView;
using core_bridge::OrderSummaryView;

constexpr int kListTillOrders = core_bridge::fn::list_till_order_rows;

// A window with the orders screen in it, driven through three properties. pick has effect only
// when it changes, and selects through the screen's history, so a test sets shared first, lets the
// rows load and then sets pick. own starts as till-1; clearing it before shared is set gives the
// screen no till.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.History
Window {
    id: window
    property var shared: null
    property string pick: ""
    property string own: "till-1"
    visible: true
    color: Theme.ground
    VeltoShell {
        anchors.fill: parent
        OrderHistoryScreen {
            id: screen
            anchors.fill: parent
            ownTillId: window.own
            shared: window.shared
        }
    }
    onPickChanged: screen.history.select(pick)
}
)";

// A list row whose total, status and time vary while subtotal 10000 and tax 1227 stay the same
// whatever total is passed; detail_of repeats these two. The strings are copied into the row, so a
// caller may pass temporaries.
OrderSummaryView row(const char* id, int number, const char* status, qint64 total, const char* at, bool arabic) {
  OrderSummaryView s;
  s.id = QString::fromLatin1(id);
  s.order_number = number;
  s.subtotal_minor = 10000;
  s.tax_minor = 1227;
  s.total_minor = total;
  s.status = QString::fromLatin1(status);
  s.created_at = QString::fromLatin1(at);
  s.order_type = QStringLiteral("dine_in");
  s.payment_method = QStringLiteral("cash");
  s.teller_name = arabic ? QStringLiteral("منى") : QStringLiteral("Mona");
  return s;
}

OrderDetailView detail_of(const QString& id, bool arabic) {
  OrderDetailView d;
  d.order_id = id;
  d.gross_subtotal_minor = 10350;
  d.subtotal_minor = 10000;
  d.discount_minor = 1000;
  d.tax_minor = 1227;
  core_bridge::OrderDetailLineView tea;
  tea.name = arabic ? QStringLiteral("شاي بالنعناع") : QStringLiteral("Mint tea");
  tea.qty = 2;
  tea.size_label = arabic ? QStringLiteral("كبير") : QStringLiteral("Large");
  tea.addons = {{arabic ? QStringLiteral("عسل") : QStringLiteral("Honey"), 500}};
  tea.line_total_minor = 3400;
  core_bridge::OrderDetailLineView koshari;
  koshari.name = arabic ? QStringLiteral("كشري") : QStringLiteral("Koshari");
  koshari.qty = 1;
  koshari.line_total_minor = 6950;
  d.lines = {tea, koshari};
  // Two deals share one name and differ in amount, so a panel that keyed deals by name would lose
  // one.
  const QString deal = arabic ? QStringLiteral("الغداء") : QStringLiteral("Lunch");
  d.deals = {{deal, 100}, {deal, 250}};
  return d;
}

// One shot's setting: the name begins the reference's file name, and pick is the id of the
// scripted row to select, s1 completed, s2 voided, s3 refunded in part.
struct Scene {
  const char* name;
  int width, height;
  const char* pick;
  bool refund_sheet = false;  // the sale's refund sheet opened over the panel
};

// The shown item under `from` that opens the refund and void sheets (the sale panel's view; on a
// phone the panel pushed as its own page, not the one kept beside the list).
QQuickItem* sheet_opener(QQuickItem* from) {
  // A hidden item ends the search of its whole subtree, which is how the panel kept beside the
  // list is passed over on a phone. The first match in depth-first order wins.
  if (!from->isVisible()) return nullptr;
  // An untyped parameter of a QML function shows as QVariant in the meta-object, so the signature
  // must be spelled this way to be found.
  if (from->metaObject()->indexOfMethod("openSheet(QVariant)") >= 0) return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* hit = sheet_opener(child)) return hit;
  return nullptr;
}

// The core and its bridge are shared by the whole process, so they are stopped and reset both
// before and after a test; a test then starts from nothing even if an earlier one left them
// running. The scripted answers belong to the fixture and start afresh for each test.
class HistoryScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
};

// The time cells shown cut: a sale's time (of another day, with its date) stands whole or its
// column is not shown.
QStringList cut_stamps(QQuickItem* at) {
  QStringList out;
  // An item that is hidden or fully transparent hides its children too, so its subtree is left
  // out: a time cell whose column is not shown does not count as cut.
  if (!at->isVisible() || at->opacity() <= 0) return out;
  // truncated is set by a Text that could not fit and was elided; the text is collected so that
  // the failure names it.
  if (at->objectName() == QStringLiteral("cell-stamp") && at->property("truncated").toBool())
    out.append(at->property("text").toString());
  for (QQuickItem* child : at->childItems()) out += cut_stamps(child);
  return out;
}

TEST_F(HistoryScreens, TheSalePanelMatchesItsReferences) {
  // The animation clock is moved by hand, so a shot does not depend on how fast the machine runs.
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_HISTORY_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/history");
  const Scene scenes[] = {
      {"sale-tablet", 1280, 800, "s1"},
      {"voided-tablet", 1280, 800, "s2"},
      {"refunded-tablet", 1280, 800, "s3"},
      {"sale-phone", 390, 844, "s1"},
      {"refund-sheet-tablet", 1280, 800, "s3", true},
      {"refund-sheet-phone", 390, 844, "s3", true},
  };
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        // Theme and locale are process-wide singletons, so they are set before the window is
        // created and hold for it; the next shot sets its own.
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        const QString pick = QString::fromLatin1(scene.pick);
        const bool arabic = lang == std::string("ar");
        scripted.answer(core_bridge::fn::payment_method_label, arabic ? QStringLiteral("نقدي") : QStringLiteral("Cash"));
        scripted.answer(kListTillOrders, ::velto::ui::testing::order_rows({
                                             row("s1", 41, "completed", 9000, "2026-03-01T12:00:00Z", arabic),
                                             row("s2", 40, "voided", 4500, "2026-03-01T11:00:00Z", arabic),
                                             row("s3", 39, "completed", 6000, "2026-03-01T10:00:00Z", arabic)}));
        // The core's stamp of another day: the day and month, then the time.
        scripted.answer(core_bridge::fn::format_stamp, QString::fromUtf8(lang == std::string("ar") ? "1 مارس · 12:00 م" : "Mar 1 · 12:00 PM"));
        scripted.answer(core_bridge::fn::sale_tax_inclusive, true);
        scripted.answer(core_bridge::fn::order_detail, detail_of(pick, arabic));
        scripted.answer(core_bridge::fn::order_receipt_view, core_bridge::ReceiptView{});
        OrderRefundsView refunds;
        refunds.order_id = pick;
        // With s3 the parts add up to its total: 2500 refunded and 3500 left make 6000. The other
        // sales keep 9000 as the amount left and no refunds.
        refunds.refundable_remaining_minor = 9000;
        if (pick == u"s3") {
          refunds.refunded_minor = 2500;
          refunds.refundable_remaining_minor = 3500;
          core_bridge::RefundView refund;
          refund.id = QStringLiteral("r1");
          refund.amount_minor = 2500;
          refund.method = QStringLiteral("cash");
          refund.issued_by_name = arabic ? QStringLiteral("منى") : QStringLiteral("Mona");
          refunds.refunds = {refund};
        }
        scripted.answer(core_bridge::fn::list_order_refunds, refunds);
        if (scene.refund_sheet) {
          // The sheet's header: the sale's total and, as it differs, what is left to refund.
          scripted.answer(core_bridge::fn::format_money, arabic ? QStringLiteral("\u206660.00\u2069 ج.م") : QStringLiteral("EGP 60.00"));
          // The characters around the number isolate it as left-to-right text, so its digits and
          // point keep their order inside the Arabic line.
          const QString left = arabic ? QStringLiteral("\u206635.00\u2069 ج.م") : QStringLiteral("EGP 35.00");
          // The general answer reads 60.00, s3's total of 6000; a call with 3500, an empty string
          // and false gets this one instead. Without the special case both figures would read
          // 60.00.
          scripted.answer_for(core_bridge::fn::format_money, left, qint64{3500}, QString(), false);
        } else {
          // Scripted answers last for the whole test. Forgetting this one keeps the sheet's fixed
          // amount out of the shots without a sheet, whatever the order of the scenes.
          scripted.forget(core_bridge::fn::format_money);
        }
        // A toast raised during one shot could still be current in the next and be drawn into it.
        if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
        // Declared before root, so that it is destroyed after the window that points to it.
        frame::SharedState shared;
        shared.set_core(core);
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/history_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        root->setProperty("shared", QVariant::fromValue<QObject*>(&shared));
        // Replies arrive through the event loop and may start animations, so time and events take
        // turns for several rounds. The rows have to be in before pick is set below.
        for (int i = 0; i < 4; ++i) {
          clock.advance(400);
          QCoreApplication::processEvents();
        }
        root->setProperty("pick", pick);
        for (int i = 0; i < 4; ++i) {
          clock.advance(400);
          QCoreApplication::processEvents();
        }
        if (scene.refund_sheet) {
          QQuickItem* panel = sheet_opener(window->contentItem());
          ASSERT_TRUE(panel);
          QVariant answer;
          // True asks for the refund sheet. The function is called by name because it is declared
          // in QML, with its argument and its result as QVariant.
          QMetaObject::invokeMethod(panel, "openSheet", Q_RETURN_ARG(QVariant, answer), Q_ARG(QVariant, true));
          for (int i = 0; i < 6; ++i) {
            clock.advance(400);
            QCoreApplication::processEvents();
          }
        }
        // For example sale-tablet-light-en.png; six scenes in two themes and two languages make 24
        // shots.
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        // Joining the cut texts and comparing with an empty string makes a failure print the times
        // that did not fit.
        EXPECT_EQ(cut_stamps(window->contentItem()).join(u'|').toStdString(), "") << name.toStdString();
        screen_references::expect_matches(window, refs, write_dir, name);
        screen_references::end_shot(engine, root);
        QCoreApplication::processEvents();
      }
    }
  }
  // The singletons are put back for the tests that follow: one of them expects the bare key
  // history.no_match, which catalog texts would replace.
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

QQuickItem* find_shown(QQuickItem* from, const QString& name) {
  // Unlike find_named below, this stops at a hidden item, so a result is on show and a null may
  // mean hidden as well as absent. Both return the first match in depth-first order.
  if (!from->isVisible()) return nullptr;
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* hit = find_shown(child, name)) return hit;
  return nullptr;
}

// The item named `name` under `from`, shown or not.
QQuickItem* find_named(QQuickItem* from, const QString& name) {
  // Hidden parents are searched too, so a test can hold an item first and check its visibility
  // afterwards, as with the orders banner.
  if (from->objectName() == name) return from;
  for (QQuickItem* child : from->childItems())
    if (QQuickItem* hit = find_named(child, name)) return hit;
  return nullptr;
}

TEST_F(HistoryScreens, ThisTillsRowsComeTwentyMoreAtATimeAndANarrowedListSaysNothingMatches) {
  QList<OrderSummaryView> day;
  for (int i = 0; i < 45; ++i) {
    // The rows run from newest to oldest: i = 0 gives s0, number 100 at 10:59, and i = 44 gives
    // s44, number 56 at 10:15.
    day.append(row(qPrintable(QStringLiteral("s%1").arg(i)), 100 - i, "completed", 1000 + i,
                   qPrintable(QStringLiteral("2026-03-01T10:%1:00Z").arg(59 - i, 2, 10, QLatin1Char('0'))), false));
  }
  scripted.answer(kListTillOrders, ::velto::ui::testing::order_rows(day));
  frame::SharedState shared;
  shared.set_core(core);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/history_screens_test.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  window->resize(1280, 800);
  root->setProperty("shared", QVariant::fromValue<QObject*>(&shared));
  QObject* list = root->findChild<QObject*>(QStringLiteral("orders-list"));
  ASSERT_TRUE(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("rowCount").toInt() == 20; }));
  // The list shows 20 rows at first and grows by 20 a click; the second click brings only the 5
  // that are left, 45 and not 60.
  for (const int shown : {40, 45}) {
    QQuickItem* more = nullptr;
    // The button is looked up again on each turn, so a pointer from before the list grew is not
    // reused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (more = find_shown(window->contentItem(), QStringLiteral("table-load-more"))); }));
    QMetaObject::invokeMethod(more, "clicked");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("rowCount").toInt() == shown; })) << shown;
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return !find_shown(window->contentItem(), QStringLiteral("table-load-more")); }))
      << "all 45 shown: nothing more to load";
  EXPECT_FALSE(find_shown(window->contentItem(), QStringLiteral("table-empty")));

  QQuickItem* search = find_shown(window->contentItem(), QStringLiteral("orders-search"));
  ASSERT_TRUE(search);
  QMetaObject::invokeMethod(search, "edited", Q_ARG(QString, QStringLiteral("no such sale")));
  QQuickItem* empty = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (empty = find_shown(window->contentItem(), QStringLiteral("table-empty"))); }));
  // No text provider is set in this test, so the title is the key itself.
  EXPECT_EQ(empty->property("title").toString(), QStringLiteral("history.no_match"));
}

}  // namespace history_screens_test
}  // namespace velto::ui::history

namespace velto::ui::history {
namespace history_screens_test {

constexpr int kSearchOrders = core_bridge::fn::search_order_rows;

// The branch's search with pages loaded: offline keeps them under the warning banner; a further
// page that failed keeps them under the danger banner, whose tap reads page 1 again; offline with
// nothing loaded shows the table's offline message and no banner.
TEST_F(HistoryScreens, TheBranchsBannersKeepTheLoadedPages) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  VeltoLocale::instance()->set(QStringLiteral("en"));
  const auto status = [](bool online) {
    core_bridge::SyncStatusView s;
    s.online = online;
    return s;
  };
  // One row is sent but more are promised, so showMore has a further page to ask for.
  core_bridge::OrderRowPage page;
  page.rows = ::velto::ui::testing::order_rows({row("b1", 7, "completed", 1200, "2026-03-01T12:00:00Z", false)});
  page.has_more = true;
  page.total = 40;
  // An empty tone marks the case with no banner; in a case with a tone, an empty text_key means
  // that the banner's words come from the error.
  struct Case {
    const char* name;
    bool loaded_first;
    bool offline;  // else the next page fails
    const char* tone;
    const char* text_key;
  } cases[] = {
      {"offline with pages", true, true, "warning", "history.offline_cached"},
      {"a further page failed", true, false, "danger", ""},
      {"offline with nothing", false, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The till starts online just where a first page has to load; the third case is offline from
    // the start, so nothing is loaded before its check.
    scripted.answer(core_bridge::fn::sync_status, status(c.loaded_first));
    scripted.answer(kSearchOrders, page);
    frame::SharedState shared;
    shared.set_core(core);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/history_screens_test.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    root->setProperty("shared", QVariant::fromValue<QObject*>(&shared));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    const auto item = [&](const char* name) { return find_named(window->contentItem(), QString::fromLatin1(name)); };
    QObject* history = item("screen-orders")->property("history").value<QObject*>();
    ASSERT_TRUE(history);
    // Scope 1 is the branch's list, read through kSearchOrders and not through the till's list.
    QMetaObject::invokeMethod(history, "setScope", Q_ARG(int, 1));
    if (c.loaded_first) QTRY_COMPARE(history->property("loadedCount").toInt(), 1);
    // The trouble is scripted only after the first page is in; set earlier, it would leave nothing
    // loaded to keep.
    if (c.offline) {
      scripted.answer(core_bridge::fn::sync_status, status(false));
    } else {
      scripted.fail(kSearchOrders, core_bridge::VeltoError::server(500, QStringLiteral("boom"), QStringLiteral("boom")));
    }
    // Counted after the first page, so the difference at the end covers just the further page and
    // the tap.
    const int reads = scripted.calls_of(kSearchOrders);
    if (c.loaded_first) {
      QMetaObject::invokeMethod(history, "showMore");
    } else {
      QMetaObject::invokeMethod(history, "load");
    }
    QQuickItem* banner = item("orders-banner");
    ASSERT_TRUE(banner);
    if (c.tone[0] == 0) {
      QTRY_VERIFY(item("table-empty") && item("table-empty")->isVisible());
      EXPECT_EQ(item("table-empty")->property("title").toString(), Texts::instance()->tr(QStringLiteral("history.offline_search")));
      EXPECT_FALSE(banner->isVisible());
      continue;
    }
    QTRY_VERIFY(banner->isVisible());
    EXPECT_EQ(banner->property("tone").toString(), QString::fromLatin1(c.tone));
    // The offline words are the catalog's; a failure's are the error's own, as the screen words it.
    EXPECT_EQ(banner->property("text").toString(),
              c.offline ? Texts::instance()->tr(QString::fromLatin1(c.text_key)) : Texts::instance()->of(history->property("error")));
    EXPECT_FALSE(banner->property("text").toString().isEmpty());
    // The page loaded earlier must still be there under the banner, both as a count and as the row
    // b1.
    EXPECT_EQ(history->property("loadedCount").toInt(), 1);
    EXPECT_TRUE(item("orders-row-b1"));
    if (!c.offline) {
      // The good page replaces the scripted failure before the tap; otherwise the new read would
      // fail too and the banner would stay.
      scripted.answer(kSearchOrders, page);
      QMetaObject::invokeMethod(banner, "tapped");
      QTRY_VERIFY(!banner->isVisible());
      EXPECT_EQ(scripted.last(kSearchOrders).args.last().toString(), QStringLiteral("1"));
    }
    // Offline sends no page; the failed one was one read, and the tap read page 1.
    EXPECT_EQ(scripted.calls_of(kSearchOrders), reads + (c.offline ? 0 : 2));
  }
  Texts::instance()->set_provider({});
}

}  // namespace history_screens_test
}  // namespace velto::ui::history

namespace velto::ui::history {
namespace history_screens_test {

// The list's scopes as staff see them at a phone's, the split's first and a tablet's width.
TEST_F(HistoryScreens, TheScopesMatchTheirReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_HISTORY_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/history");
  const auto status = [](bool online) {
    core_bridge::SyncStatusView s;
    s.online = online;
    return s;
  };
  // Stats, Blind and NoTill stay on this till's list; Offline, Count and NoMatch switch to the
  // branch's with setScope.
  enum class Kind { Stats, Blind, NoTill, Offline, Count, NoMatch };
  struct Case {
    const char* name;
    Kind kind;
  } cases[] = {{"scope-stats", Kind::Stats},     {"scope-blind", Kind::Blind}, {"scope-no-till", Kind::NoTill},
               {"scope-offline", Kind::Offline}, {"scope-count", Kind::Count}, {"scope-no-match", Kind::NoMatch}};
  struct Size {
    const char* name;
    int width, height;
  } sizes[] = {{"phone", 390, 844}, {"split", 1016, 800}, {"tablet", 1280, 800}};
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Size& size : sizes) {
    for (const Case& c : cases) {
      for (const char* theme : {"light", "dark"}) {
        for (const char* lang : {"en", "ar"}) {
          SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(QLatin1StringView(c.name), QLatin1StringView(size.name),
                                                         QLatin1StringView(theme), QLatin1StringView(lang)).toStdString());
          Theme::instance()->setChoice(QString::fromLatin1(theme));
          VeltoLocale::instance()->set(QString::fromLatin1(lang));
          const bool arabic = lang == std::string("ar");
          scripted.answer(core_bridge::fn::payment_method_label, arabic ? QStringLiteral("نقدي") : QStringLiteral("Cash"));
          scripted.answer(core_bridge::fn::format_stamp, QString::fromUtf8(arabic ? "1 مارس · 12:00 م" : "Mar 1 · 12:00 PM"));
          scripted.answer(core_bridge::fn::sync_status, status(c.kind != Kind::Offline));
          QList<OrderSummaryView> day;
          const int count = c.kind == Kind::NoMatch ? 45 : 3;
          // The second row is voided, the others completed, and totals climb by 1500: 4500, 6000,
          // 7500.
          for (int i = 0; i < count; ++i)
            day.append(row(qPrintable(QStringLiteral("s%1").arg(i)), 41 - i, i == 1 ? "voided" : "completed", 4500 + 1500 * i,
                           qPrintable(QStringLiteral("2026-03-01T12:%1:00Z").arg(59 - i, 2, 10, QLatin1Char('0'))), arabic));
          scripted.answer(kListTillOrders, ::velto::ui::testing::order_rows(day));
          // The blind till is scripted on both calls: the figures are refused and also reported as
          // not visible. The else branch sets both back, since answers carry over from one shot to
          // the next.
          if (c.kind == Kind::Blind) {
            scripted.fail(core_bridge::fn::till_stats_checked, core_bridge::VeltoError::forbidden(QStringLiteral("till"), QStringLiteral("blind")));
            scripted.answer(core_bridge::fn::till_figures_visible, false);
          } else {
            scripted.answer(core_bridge::fn::till_stats_checked, core_bridge::TillStatsView{19500, 3});
            scripted.answer(core_bridge::fn::till_figures_visible, true);
          }
          // One answer for whatever amount is asked for: rows and figures alike read 195.00, which
          // matches the 19500 of the till's stats.
          scripted.answer(core_bridge::fn::format_money, QStringLiteral("195.00"));
          // In the Count case the total of 40 differs from the three rows sent, so a count taken
          // from the loaded rows would change the picture.
          core_bridge::OrderRowPage page;
          page.rows = ::velto::ui::testing::order_rows(day);
          page.has_more = true;
          page.total = 40;
          scripted.answer(kSearchOrders, page);
          if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);

          frame::SharedState shared;
          shared.set_core(core);
          QQmlComponent component(&engine);
          component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/history_screens_test.qml")));
          std::unique_ptr<QObject> root(component.create());
          ASSERT_TRUE(root) << component.errorString().toStdString();
          auto* window = qobject_cast<QQuickWindow*>(root.get());
          window->resize(size.width, size.height);
          // This has to come before shared is set, or the screen would start reading with till-1.
          if (c.kind == Kind::NoTill) root->setProperty("own", QString());
          root->setProperty("shared", QVariant::fromValue<QObject*>(&shared));
          QObject* history = find_named(window->contentItem(), QStringLiteral("screen-orders"))->property("history").value<QObject*>();
          ASSERT_TRUE(history);
          // The count alone could be met while a read is still running, so the end of loading is
          // required too.
          const auto loaded = [&](int rows) {
            return !history->property("loading").toBool() && history->property("loadedCount").toInt() == rows;
          };
          switch (c.kind) {
            case Kind::Stats:
            case Kind::Blind:
              ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(3); }, 120000));
              break;
            case Kind::NoTill:
              ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(0); }, 120000));
              break;
            case Kind::Offline:
              QMetaObject::invokeMethod(history, "setScope", Q_ARG(int, 1));
              // Zero rows and no loading would also hold before the scope had reacted, so the wait
              // asks for the offline state as well.
              ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(0) && !history->property("online").toBool(); }, 120000));
              break;
            case Kind::Count:
              QMetaObject::invokeMethod(history, "setScope", Q_ARG(int, 1));
              ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(3); }, 120000));
              break;
            case Kind::NoMatch: {
              // The branch's pages: the search seeks further pages for a match, then offers more.
              QMetaObject::invokeMethod(history, "setScope", Q_ARG(int, 1));
              ASSERT_TRUE(QTest::qWaitFor([&] { return loaded(45); }, 120000));
              QQuickItem* search = find_named(window->contentItem(), QStringLiteral("orders-search"));
              ASSERT_TRUE(search);
              // The property puts the words in the field for the picture, and the signal is what
              // hands them to the search.
              search->setProperty("text", QStringLiteral("no such sale"));
              QMetaObject::invokeMethod(search, "edited", Q_ARG(QString, QStringLiteral("no such sale")));
              ASSERT_TRUE(QTest::qWaitFor(
                  [&] {
                    // The shot needs three things at once: no page still coming in, the empty
                    // message, and the button that offers more.
                    return !history->property("loadingMore").toBool() && find_shown(window->contentItem(), QStringLiteral("table-empty")) &&
                           find_shown(window->contentItem(), QStringLiteral("table-load-more"));
                  },
                  120000));
              break;
            }
          }
          // Layout is done in the polish step, so it is waited for before time moves, and again
          // after, as the animations and events may have changed it.
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          clock.advance(1000);
          QCoreApplication::processEvents();
          ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
          // For example scope-stats-phone-light-en.png; three sizes, six cases, two themes and two
          // languages make 72 shots.
          const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                   .arg(QLatin1StringView(c.name), QLatin1StringView(size.name), QLatin1StringView(theme),
                                        QLatin1StringView(lang));
          EXPECT_EQ(cut_stamps(window->contentItem()).join(u'|').toStdString(), "") << name.toStdString();
        screen_references::expect_matches(window, refs, write_dir, name);
          screen_references::end_shot(engine, root);
        }
      }
    }
  }
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace history_screens_test
}  // namespace velto::ui::history

namespace velto::ui::history {
namespace history_screens_test {

constexpr int kRefundableLines = core_bridge::fn::refundable_line_shares;

// What a finger taps on the orders tab stands at least 44 high: the scope and the filter chips, the
// sale panel's buttons, and the refund sheet's steppers and chips.
TEST_F(HistoryScreens, EveryControlAFingerTapsIsAtLeast44High) {
  ManualAnimationClock clock;
  scripted.answer(kListTillOrders, ::velto::ui::testing::order_rows({row("s1", 41, "completed", 9000, "2026-03-01T12:00:00Z", false)}));
  scripted.answer(core_bridge::fn::order_detail, detail_of(QStringLiteral("s1"), false));
  scripted.answer(core_bridge::fn::order_receipt_view, core_bridge::ReceiptView{});
  OrderRefundsView refunds;
  refunds.order_id = QStringLiteral("s1");
  refunds.refundable_remaining_minor = 9000;
  scripted.answer(core_bridge::fn::list_order_refunds, refunds);
  core_bridge::RefundMethodPlan plan;
  // Two methods are offered so that both chips, refund-method-cash and refund-method-card, can be
  // measured.
  plan.choices = {{QStringLiteral("cash"), QStringLiteral("Cash"), true}, {QStringLiteral("card"), QStringLiteral("Card"), false}};
  plan.default_method = QStringLiteral("cash");
  scripted.answer(core_bridge::fn::refund_method_plan, plan);
  core_bridge::RefundableLineView tea;
  tea.order_item_id = QStringLiteral("l1");
  tea.name = QStringLiteral("Mint tea");
  tea.quantity = 2;
  tea.refundable_quantity = 2;
  tea.unit_amount_minor = 1700;
  core_bridge::RefundableLineView koshari = tea;
  koshari.order_item_id = QStringLiteral("l2");
  koshari.name = QStringLiteral("Koshari");
  koshari.quantity = koshari.refundable_quantity = 1;
  scripted.answer(kRefundableLines, QList<core_bridge::RefundableLineShare>{{tea, 0}, {koshari, 0}});
  frame::SharedState shared;
  shared.set_core(core);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/history_screens_test.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  window->resize(1280, 800);
  root->setProperty("shared", QVariant::fromValue<QObject*>(&shared));
  QQuickItem* content = window->contentItem();
  // A control that is missing or hidden fails just like a low one, and the message gives its name
  // and, if low, its height.
  const auto tall = [&](const QString& name) {
    QQuickItem* control = find_shown(content, name);
    if (!control) return ::testing::AssertionFailure() << name.toStdString() << " is not shown";
    if (control->height() < 44) return ::testing::AssertionFailure() << name.toStdString() << " is " << control->height() << " high";
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return find_shown(content, QStringLiteral("orders-row-s1")); }, 120000));
  EXPECT_TRUE(tall(QStringLiteral("orders-scope")));
  for (int chip = 0; chip < 5; ++chip) EXPECT_TRUE(tall(QStringLiteral("orders-filter-%1").arg(chip)));

  root->setProperty("pick", QStringLiteral("s1"));
  QQuickItem* refund = nullptr;
  // The button can be on show before the sale's data has come in, so the wait also asks for it to
  // be enabled.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (refund = find_shown(content, QStringLiteral("sale-refund"))) && refund->isEnabled(); }, 120000));
  for (const char* button : {"sale-refund", "sale-void"}) EXPECT_TRUE(tall(QString::fromLatin1(button)));

  QMetaObject::invokeMethod(refund, "clicked");
  // The sheet opens by an animation on the manual clock, so the wait itself moves the time;
  // without that the sheet could stay shut until the limit.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    clock.advance(50);
    return find_shown(content, QStringLiteral("refund-step-l2")) && find_shown(content, QStringLiteral("refund-method-card"));
  }, 120000));
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
  for (const char* control : {"refund-step-l1", "refund-step-l2", "refund-method-cash", "refund-method-card", "refund-confirm"})
    EXPECT_TRUE(tall(QString::fromLatin1(control)));
  // The reason chips, whatever reasons the sheet offers.
  int reasons = 0;
  // Held in a std::function, since a lambda held by auto cannot call itself by name. Hidden items
  // are walked through as well, but only visible chips are counted and measured.
  const std::function<void(QQuickItem*)> each_reason = [&](QQuickItem* at) {
    if (at->isVisible() && at->objectName().startsWith(QLatin1String("refund-reason-"))) {
      ++reasons;
      EXPECT_GE(at->height(), 44) << at->objectName().toStdString();
    }
    for (QQuickItem* child : at->childItems()) each_reason(child);
  };
  each_reason(content);
  // Without this, a sheet with no chips at all would pass.
  EXPECT_GT(reasons, 0);
}

}  // namespace history_screens_test
}  // namespace velto::ui::history
