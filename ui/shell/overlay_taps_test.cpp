// Every overlay the signed-in shell opens keeps the taps that land on it, as a person taps: each of
// its controls (and blank parts) pressed at a point over a control of the screen beneath that acts,
// by a tap, a press held 0.4 s, a tap while the overlay comes in and a tap as it starts to leave,
// and what the person would see beneath checked afterwards: no till opened, nobody signed out, no
// page pushed, no sheet or picker opened, no item added, no segment picked. A page of the side
// panel is let go at once: a tap as it leaves is the menu's. With the overlay gone, the same point
// presses the control beneath.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QRegularExpression>
#include <QTest>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core_bridge/gen/api_functions.h"
#include "design_system/motion.h"
#include "design_system/toasts.h"
#include "shell/shell_test_support.h"

// The window system's mouse event as the test library hands it on (QtGui's own, for tests).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global, Qt::MouseButtons state,
                                      Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace velto::ui::shell {
namespace overlay_taps_test {

namespace cb = core_bridge;
namespace fn = core_bridge::fn;
using ::velto::ui::testing::ok;

// The shell as the rows of the table below drive it: animations on the manual clock, a teller's
// sale scripted (testing::script_a_tellers_sale) over a menu of 24 items, i01 to i24, after the
// latte, so that tiles lie under the sheets, the dialog, the cards and the toast.
class OverlayTaps : public testing::ShellWindowTest {
 public:
  using ShellCoreTest::fake;
  using ShellWindowTest::open_tab;
  using ShellWindowTest::long_press;
  using ShellWindowTest::rest_box;
  using ShellWindowTest::scope;
  using ShellWindowTest::shown;
  using ShellWindowTest::tap;
  using ShellWindowTest::until;
  using ShellWindowTest::wait_for;

  void SetUp() override {
    ShellWindowTest::SetUp();
    Motion::instance()->setChoice(QStringLiteral("full"));
    use_manual_clock();
    testing::script_a_tellers_sale(fake);
    const QList<cb::MenuItemView> menu = testing::latte_and_24_items();
    fake.answer(fn::list_menu_items, menu);
    fake.answer(fn::cart_change, testing::cart_view_of({testing::latte_line()}));
    fake.answer(fn::checkout, testing::card_receipt("L-7f3a9c21-0001", "CAI-0301-12", 4500, "2026-03-01T09:30:00Z"));
  }
  void TearDown() override {
    put_overlays_away();
    ShellWindowTest::TearDown();
  }

  QQuickItem* shell() const { return shown(QStringLiteral("role-shell")); }
  void select_tab(const char* tab) {
    // Twice: the second pops a tab already shown to its first page.
    for (int i = 0; i < 2; ++i) QMetaObject::invokeMethod(shell(), "selectTab", Q_ARG(QVariant, QString::fromLatin1(tab)));
  }
  // How many calls of `function` name `id` among their arguments.
  int calls_naming(int function, const QString& id) const {
    int n = 0;
    for (const auto& call : fake.log()) {
      if (call.function == function && QJsonDocument::fromVariant(call.to_map()).toJson().contains(id.toUtf8())) ++n;
    }
    return n;
  }
  // The window's overlay host.
  QQuickItem* overlay_host() const {
    const std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
      if (at->property("veltoOverlayHost").toBool()) return at;
      for (QQuickItem* child : at->childItems())
        if (QQuickItem* hit = walk(child)) return hit;
      return nullptr;
    };
    return window ? walk(window->contentItem()) : nullptr;
  }
  // Every sheet, dialog, card and toast taken away at once, and their going played out.
  void put_overlays_away() {
    if (QQuickItem* host = overlay_host()) {
      for (int i = 0; i < 8; ++i) {
        QObject* top = host->property("topEntry").value<QObject*>();
        if (!top) break;
        QMetaObject::invokeMethod(top, "remove", Q_ARG(QVariant, QVariant()));
      }
    }
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    play_out();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // What a tap set going has its time to do: the core's answers come, sheets slide in or away.
  void play_out() {
    for (int i = 0; i < 40; ++i) {
      clock->advance(16);
      QCoreApplication::processEvents();
    }
  }
  void click(QPoint at) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at); }
  // A press and its release stamped with one time, as a quick finger or a mouse gives them.
  void instant(QPoint at) {
    static int stamp = 100000000;
    stamp += 1000;
    const QPointF global = window->mapToGlobal(QPointF(at));
    qt_handleMouseEvent(window, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, stamp);
    qt_handleMouseEvent(window, QPointF(at), global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, stamp);
    QCoreApplication::processEvents();
  }
  void hold(QPoint at) {
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    clock->advance(400);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
  }
  void escape() { QTest::keyClick(window, Qt::Key_Escape); }
  std::optional<QRectF> box_of(const QString& name) const {
    const QQuickItem* item = shown(name);
    if (!item) return std::nullopt;
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  // The item named `name` (or, for "tile-*", the menu tile) that lies most under the scene box
  // `top`, and the centre of where they overlap; none when nothing does.
  std::optional<std::pair<QString, QPoint>> under(const QRectF& top, const QString& name) {
    QStringList names{name};
    if (name == QStringLiteral("tile-*")) {
      names.clear();
      static const QRegularExpression tile(QStringLiteral("^tile-i\\d\\d$"));
      const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (!at->isVisible()) return;
        if (tile.match(at->objectName()).hasMatch()) names.append(at->objectName());
        for (QQuickItem* child : at->childItems()) walk(child);
      };
      walk(window->contentItem());
    }
    std::optional<std::pair<QString, QPoint>> best;
    qreal most = 0;
    for (const QString& each : names) {
      // The menu rests already; a tile half out of the window is still under the overlay.
      const std::optional<QRectF> box = names.size() > 1 ? box_of(each) : rest_box(each);
      if (!box) continue;
      const QRectF both = top.intersected(*box);
      if (both.isEmpty() || both.width() * both.height() <= most) continue;
      most = both.width() * both.height();
      best = std::make_pair(each, both.center().toPoint());
    }
    return best;
  }
};

// What a tap as the overlay starts to leave does beneath it.
enum class Leaving {
  by_nothing,  // the overlay does not leave by Escape (a toast)
  kept,        // its card keeps the tap
  let_through  // the page it leaves takes the tap
};

// One overlay over one control beneath it.
struct Row {
  const char* name;
  // The shell opened on the screen the control beneath is on.
  std::function<void(OverlayTaps&)> scene;
  // Back to that screen as it was, once an overlay or its control went elsewhere.
  std::function<void(OverlayTaps&)> back;
  // The control beneath; "tile-*": the menu tile under each control.
  const char* beneath;
  // Opens the overlay; `shown`: an item it shows once it is up.
  std::function<void(OverlayTaps&)> open;
  const char* shown;
  // The overlay's controls (and blank parts) pressed where they lie over the control beneath.
  std::vector<const char*> controls;
  Leaving leaving;
  // How often the control beneath (of that name) has acted so far, as a person would see it.
  std::function<int(OverlayTaps&, const QString&)> acts;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class OverlayTapsTable : public OverlayTaps, public ::testing::WithParamInterface<Row> {};

TEST_P(OverlayTapsTable, KeepsEveryTapThatLandsOnIt) {
  const Row& row = GetParam();
  ASSERT_NO_FATAL_FAILURE(row.scene(*this));
  const auto ready = [&] {
    put_overlays_away();
    row.back(*this);
    return row.beneath == std::string("tile-*") || rest_box(QString::fromLatin1(row.beneath)).has_value();
  };
  const auto opened = [&] {
    row.open(*this);
    return wait_for(QString::fromLatin1(row.shown)) != nullptr;
  };
  std::pair<QString, QPoint> last;
  for (const char* control : row.controls) {
    SCOPED_TRACE(control);
    // Where the control stands while the overlay is up, and what lies there once it is gone (a
    // page of the side panel hides the menu while it stands).
    ASSERT_TRUE(ready());
    ASSERT_TRUE(opened());
    // A part of the overlay that takes no tap of its own (a button it offers disabled) counts too.
    const std::optional<QRectF> box = rest_box(QString::fromLatin1(control), false);
    ASSERT_TRUE(box);
    ASSERT_TRUE(ready());
    const auto target = under(*box, QString::fromLatin1(row.beneath));
    // A control over nothing that acts would make its case a no-op.
    ASSERT_TRUE(target) << control << " does not lie over " << row.beneath;
    last = *target;
    const auto [beneath, at] = *target;
    // Each gesture on the overlay up and at rest, but the one made while it comes in.
    struct Gesture {
      const char* what;
      bool at_rest;
      std::function<void()> run;
      bool acts = false;
    };
    std::vector<Gesture> gestures{
        {"a tap", true, [&] { click(at); }},
        {"a press and release at one instant", true, [&] { instant(at); }},
        {"a press held 0.4 s", true, [&] { hold(at); }},
        {"a tap as it comes in", false,
         [&] {
           row.open(*this);
           clock->advance(100);
           click(at);
         }},
    };
    if (row.leaving != Leaving::by_nothing) {
      gestures.push_back({"a tap as it starts to leave", true,
                          [&] {
                            escape();
                            click(at);
                          },
                          row.leaving == Leaving::let_through});
    }
    for (const Gesture& g : gestures) {
      SCOPED_TRACE(g.what);
      ASSERT_TRUE(ready());
      if (g.at_rest) {
        ASSERT_TRUE(opened());
        ASSERT_TRUE(rest_box(QString::fromLatin1(control), false));
      }
      const int before = row.acts(*this, beneath);
      g.run();
      play_out();
      EXPECT_EQ(row.acts(*this, beneath), before + (g.acts ? 1 : 0))
          << beneath.toStdString() << (g.acts ? " did not take" : " acted under ") << control;
    }
  }
  // With the overlay gone, the last point presses the control beneath: the points above reached it
  // and nothing but the overlay kept it from acting.
  ASSERT_TRUE(ready());
  const int before = row.acts(*this, last.first);
  click(last.second);
  EXPECT_TRUE(until([&] { return row.acts(*this, last.first) > before; }))
      << "the same point does not press " << last.first.toStdString();
}

// --- scenes ---

// The till tab of a phone without an own till: the open-till form under its notices (the till to
// open, two bills left open), which bring its buttons down to where the person sheet rises.
void till_form(OverlayTaps& t) {
  t.fake.reply_to(testing::fn::own_open_till, ok(std::optional<cb::TillView>{}));
  cb::TillLockView lock;
  lock.locked = true;
  lock.can_open = true;
  lock.reason = QStringLiteral("no_till");
  lock.teller_mode = true;
  lock.title = QStringLiteral("Open your till to start selling");
  lock.body = QStringLiteral("Count the cash in the drawer and enter it below.");
  t.fake.reply_to(testing::fn::till_lock, ok(lock));
  cb::OpenBillsNoticeView bills;
  bills.open_bills_count = 2;
  bills.open_bills_amount_minor = 12000;
  bills.oldest_opened_at = QStringLiteral("2026-03-01T07:30:00Z");
  t.fake.answer(fn::open_bills_notice, std::optional<cb::OpenBillsNoticeView>(bills));
  t.fake.answer(fn::refresh_till, std::optional<cb::TillView>{});
  t.fake.answer(fn::check_till_elsewhere, std::optional<cb::TillElsewhereView>{});
  t.fake.answer(fn::suggested_opening_cash_minor, qint64{5000});
  ASSERT_TRUE(t.open_tab("till", "open-till-button", false, {390, 844}));
  ASSERT_TRUE(t.wait_for(QStringLiteral("open-till-open-bills")));
}
// The till tab of a phone with the teller's own till open: the drawer home and its links.
void drawer_home(OverlayTaps& t) {
  t.fake.answer(fn::refresh_till, std::optional<cb::TillView>(testing::till_of(QStringLiteral("till-1"))));
  t.fake.answer(fn::till_figures_visible, true);
  t.fake.answer(fn::branch_open_tills, QList<cb::BranchOpenTillView>{});
  t.fake.answer(fn::list_cash_movements, QList<cb::LedgerCashMovementView>{});
  t.fake.answer(fn::list_till_orders, QList<cb::OrderSummaryView>{});
  t.fake.answer(fn::till_stats_checked, cb::TillStatsView{4200, 3});
  cb::TillReportView report;
  report.synced = true;
  t.fake.answer(fn::till_drawer_report, ::velto::ui::testing::drawer_report(report));
  ASSERT_TRUE(t.open_tab("till", "till-link-history", false, {390, 844}));
}
void back_to_till(OverlayTaps& t) { t.select_tab("till"); }
// The till tab, its page scrolled as a person scrolls to the form's last button: "Switch teller"
// whole above the phone's tab bar, where the person sheet rises over both buttons.
void back_to_till_form(OverlayTaps& t) {
  back_to_till(t);
  QQuickItem* button = t.shown(QStringLiteral("open-till-switch"));
  for (QQuickItem* p = button ? button->parentItem() : nullptr; p; p = p->parentItem()) {
    if (!p->inherits("QQuickFlickable")) continue;
    const double bottom = p->mapFromItem(button, QPointF(0, button->height())).y();
    if (bottom > p->height()) p->setProperty("contentY", p->property("contentY").toDouble() + bottom - p->height() + 16);
    break;
  }
}
void open_person(OverlayTaps& t) {
  t.tap(QString::fromLatin1(t.shown(QStringLiteral("rail-person")) ? "rail-person" : "top-person"));
}
// The sell tab of a tablet, the walk-in cart holding a latte, and a floor plan of two tables.
void sell_tab(OverlayTaps& t) {
  t.fake.reply_to(fn::floor_layout, t.fake.floorTables({QVariantMap{{"id", "t1"}, {"label", "T1"}},
                                                         QVariantMap{{"id", "t2"}, {"label", "T2"}}}));
  ASSERT_TRUE(t.open_tab("sell", "tile-i24"));
}
// Back on the sell tab, the walk-in cart read again (a removed line comes back).
void back_to_sell(OverlayTaps& t) {
  t.select_tab("sell");
  if (!t.shown(QStringLiteral("line-k1")))
    QMetaObject::invokeMethod(t.shown(QStringLiteral("screen-sell"))->property("cart").value<QObject*>(), "reload");
  ASSERT_TRUE(t.wait_for(QStringLiteral("line-k1")));
}
void back_to_fast_sell(OverlayTaps& t) {
  t.select_tab("sell");
  // The side panel's pages gone (the item sheet is one).
  QMetaObject::invokeMethod(t.shown(QStringLiteral("sell-sheet-panel")), "clear");
  ASSERT_TRUE(t.until([&] { return t.shown(QStringLiteral("tile-i01")) || t.shown(QStringLiteral("category-box-c1")); }));
  if (!t.shown(QStringLiteral("tile-i01"))) t.tap(QStringLiteral("category-box-c1"));
  ASSERT_TRUE(t.rest_box(QStringLiteral("tile-i01")));
}
// The same in fast-sell: the menu's first category open.
void fast_sell(OverlayTaps& t) {
  ASSERT_TRUE(t.open_tab("sell", "screen-sell"));
  t.scope->container()->choices()->sell_layout()->set(QStringLiteral("fast"));
  ASSERT_TRUE(t.until([&] { return t.shown(QStringLiteral("screen-sell"))->property("fastSell").toBool(); }));
  back_to_fast_sell(t);
}
void back_to_queue(OverlayTaps& t) {
  t.select_tab("queue");
  t.tap(QStringLiteral("queue-segment-bills"));
  ASSERT_TRUE(t.rest_box(QStringLiteral("queue-pane-charge")));
}
// The queue of a tablet, T3's bill in the pane.
void queue_bills(OverlayTaps& t) {
  testing::script_t3_bill(t.fake);
  // Settled with its receipt, which finds no printer.
  t.fake.answer(fn::settle_ticket, std::optional<QString>(QStringLiteral("ord-t3")));
  t.fake.answer(fn::order_receipt_view, testing::card_receipt("L-t3", "CAI-0301-14", 13440, "2026-03-01T09:31:00Z"));
  ASSERT_TRUE(t.open_tab("queue", "screen-queue"));
  back_to_queue(t);
}
// A charge of what stands open, on the card, up to its done card.
void charge_to_the_card(OverlayTaps& t, const char* charge) {
  t.tap(QString::fromLatin1(charge));
  t.tap(QStringLiteral("charge-method-card"));
  t.tap(QStringLiteral("charge-charge"));
}

int tile_adds(OverlayTaps& t, const QString& tile) {
  return t.calls_naming(fn::cart_change, tile.mid(QStringLiteral("tile-").size()));
}

const Row kRows[] = {
    {"PersonSheetOverOpenTill", till_form, back_to_till_form, "open-till-button", open_person, "person-sheet",
     {"person-settings"}, Leaving::kept,
     [](OverlayTaps& t, const QString&) { return int(t.fake.calls_of(fn::open_till)); }},
    {"PersonSheetOverSwitchTeller", till_form, back_to_till_form, "open-till-switch", open_person, "person-sheet",
     {"person-settings"}, Leaving::kept,
     [](OverlayTaps& t, const QString&) { return int(t.fake.calls_of(fn::logout)); }},
    {"PersonSheetOverTheTillsRow", drawer_home, back_to_till, "till-link-history", open_person, "person-sheet",
     {"person-sign-out"}, Leaving::kept,
     [](OverlayTaps& t, const QString&) { return t.shown(QStringLiteral("screen-till-history")) ? 1 : 0; }},
    {"CustomerSheetOverAssignTable", sell_tab,
     [](OverlayTaps& t) {
       back_to_sell(t);
       t.tap(QStringLiteral("held-rename-__current__"));
     },
     "live-rename-table", [](OverlayTaps& t) { t.tap(QStringLiteral("live-rename-customer")); },
     "customer-sheet", {"customer-tile-0", "customer-card-0"}, Leaving::kept,
     [](OverlayTaps& t, const QString&) { return t.shown(QStringLiteral("table-picker")) ? 1 : 0; }},
    {"RemovalToastOverATile", sell_tab, back_to_sell, "tile-*",
     [](OverlayTaps& t) {
       // The line removed (as its remove tool removes it), the core answering it gone; the undo
       // (and a tile's add) answers it back.
       t.fake.answer(fn::cart_change, testing::cart_view_of({}));
       QMetaObject::invokeMethod(t.shown(QStringLiteral("screen-sell"))->property("cart").value<QObject*>(), "removeLine",
                                 Q_ARG(QString, QStringLiteral("k1")));
       t.wait_for(QStringLiteral("toast-action"));
       t.fake.answer(fn::cart_change, testing::cart_view_of({testing::latte_line()}));
     },
     "toast-action", {"toast-action"},
     Leaving::by_nothing, tile_adds},
    {"ItemSheetOverTheTiles", sell_tab, back_to_sell, "tile-*",
     [](OverlayTaps& t) { t.long_press(QStringLiteral("tile-latte"), QStringLiteral("item-sheet")); }, "item-primary",
     {"item-qty-plus", "item-primary", "item-total"}, Leaving::kept, tile_adds},
    {"ChargeDialogOverTheTiles", sell_tab, back_to_sell, "tile-*",
     [](OverlayTaps& t) { t.tap(QStringLiteral("cart-cta")); }, "charge-charge",
     {"charge-method-card", "charge-method-cash", "charge-methods"}, Leaving::kept, tile_adds},
    {"DoneCardOverTheTiles", sell_tab, back_to_sell, "tile-*",
     [](OverlayTaps& t) { charge_to_the_card(t, "cart-cta"); }, "done-new-sale",
     {"done-detail", "done-print"}, Leaving::kept, tile_adds},
    {"QueuesDoneCardOverItsSegments", queue_bills, back_to_queue, "queue-segment-online",
     [](OverlayTaps& t) { charge_to_the_card(t, "queue-pane-charge"); }, "done-new-sale",
     {"done-detail", "done-print"}, Leaving::kept,
     [](OverlayTaps& t, const QString&) {
       const QQuickItem* segments = t.shown(QStringLiteral("queue-segments"));
       return segments && segments->property("value").toString() != QStringLiteral("bills") ? 1 : 0;
     }},
    {"SidePanelPageOverTheMenu", fast_sell, back_to_fast_sell, "tile-*",
     [](OverlayTaps& t) { t.long_press(QStringLiteral("tile-i01"), QStringLiteral("item-sheet")); }, "item-primary",
     {"item-qty-plus", "item-total"}, Leaving::let_through, tile_adds},
    {"SidePanelBackRowOverTheCategoryBar", fast_sell, back_to_fast_sell, "category-back",
     [](OverlayTaps& t) { t.long_press(QStringLiteral("tile-i01"), QStringLiteral("item-sheet")); }, "item-primary",
     {"panel-back"}, Leaving::let_through,
     [](OverlayTaps& t, const QString&) { return t.shown(QStringLiteral("category-boxes")) ? 1 : 0; }},
};

// A done card's "Not printed" line shows its chevron only where it leads somewhere: the sell tab's
// leads to the printer settings, the queue's leads nowhere and shows none.
TEST_F(OverlayTaps, ADoneCardsNoPrinterLineShowsAWayOnlyWhereItLeadsToOne) {
  // The line's chevron, shown beside its words.
  const auto way_shown = [&] {
    const QQuickItem* words = shown(QStringLiteral("done-print"));
    if (!words) return false;
    for (const QQuickItem* part : words->parentItem()->childItems())
      if (part->isVisible() && part->property("name").toString() == QStringLiteral("chevron.forward")) return true;
    return false;
  };
  {
    SCOPED_TRACE("queue");
    ASSERT_NO_FATAL_FAILURE(queue_bills(*this));
    charge_to_the_card(*this, "queue-pane-charge");
    ASSERT_TRUE(rest_box(QStringLiteral("done-print"), false));
    EXPECT_FALSE(way_shown());
    click(*rest_point(QStringLiteral("done-print")));
    int rounds = 0;
    until([&] { return shown(QStringLiteral("printer-sheet")) != nullptr || ++rounds > 40; });
    EXPECT_FALSE(shown(QStringLiteral("printer-sheet")));
  }
  {
    SCOPED_TRACE("sell");
    ASSERT_NO_FATAL_FAILURE(sell_tab(*this));
    charge_to_the_card(*this, "cart-cta");
    ASSERT_TRUE(rest_box(QStringLiteral("done-print"), false));
    EXPECT_TRUE(way_shown());
    click(*rest_point(QStringLiteral("done-print")));
    EXPECT_TRUE(wait_for(QStringLiteral("printer-sheet")));
  }
}

// A press and release at one instant on a removal toast's Undo undoes the removal, and nothing
// beneath the toast (a cart line's quantity, a tile) takes it.
TEST_F(OverlayTaps, AnInstantTapOnAToastsUndoUndoesAndNothingBeneathActs) {
  cb::CartLineView water = testing::latte_line();
  water.key = QStringLiteral("k1");
  water.item_id = QStringLiteral("i01");
  water.name = QStringLiteral("Sparkling water");
  cb::CartLineView espresso = water;
  espresso.key = QStringLiteral("k2");
  espresso.item_id = QStringLiteral("i02");
  espresso.name = QStringLiteral("Espresso");
  fake.answer(fn::cart_view, testing::cart_view_of({water, espresso}));
  fake.answer(fn::cart_change, testing::cart_view_of({water, espresso}));
  ASSERT_NO_FATAL_FAILURE(sell_tab(*this));
  ASSERT_TRUE(wait_for(QStringLiteral("line-k2")));
  fake.answer(fn::cart_change, testing::cart_view_of({water}));
  QMetaObject::invokeMethod(shown(QStringLiteral("screen-sell"))->property("cart").value<QObject*>(), "removeLine",
                            Q_ARG(QString, QStringLiteral("k2")));
  const std::optional<QPoint> undo = rest_point(QStringLiteral("toast-action"));
  ASSERT_TRUE(undo);
  fake.answer(fn::cart_change, testing::cart_view_of({water, espresso}));
  // The cart's changes asked so far, by kind.
  const auto changes = [&] {
    QList<int> kinds;
    for (const auto& call : fake.log())
      if (call.function == fn::cart_change) kinds.append(call.args.value(1).toMap().value(QStringLiteral("kind")).toInt());
    return kinds;
  };
  const QList<int> before = changes();
  instant(*undo);
  play_out();
  QList<int> after = changes();
  after.erase(after.begin(), after.begin() + before.size());
  EXPECT_EQ(after, (QList<int>{static_cast<int>(cb::CoreEnums::CartChangeKind::RestoreRemoved)}))
      << "the Undo restores the line, and nothing else changes the cart";
}

INSTANTIATE_TEST_SUITE_P(Shell, OverlayTapsTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace overlay_taps_test
}  // namespace velto::ui::shell
