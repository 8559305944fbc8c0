// The Floor tab as the signed-in shell hosts it, on the scripted core: the inspector's History and
// Void bill open their sheets and the void goes out with its reason; a bill page left with "Table
// actions" shows its table in the inspector; the list's rows offer one quick act (none on a free
// table, whose guests are asked first) and no amount for a bill of nothing; the inspector counts
// seats and guests with their nouns and its stepper starts from the seats; the list's group heads
// name the rows beneath them after a switch between sections; an open bill page names its items in
// the language switched to.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSize>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/timer_source.h"
#include "order/order_test_support.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"
#include "screen_references.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::shell {
namespace floor_routes_test {

namespace cb = core_bridge;
namespace ofn = ::velto::ui::order::testing::fn;
using ::velto::ui::testing::ok;


QQuickItem* find_item(QQuickItem* item, const QString& name) {
  return shell::testing::find_item(item, name, shell::testing::Shown::subtree);
}

cb::FloorTableStateView table(const char* id, const char* status, int seats = 4) {
  cb::FloorTableStateView t;
  t.id = QString::fromLatin1(id);
  t.label = t.id;
  t.section_id = QStringLiteral("main");
  t.status = QString::fromLatin1(status);
  t.shape = QStringLiteral("rect");
  t.seats = seats;
  t.width = 90;
  t.height = 90;
  return t;
}

class FloorThroughTheShell : public testing::ShellCoreTest {
 protected:
  // T1 and T2 seated (T1 seated at 09:10), T3 to clear, T4 free with six seats, in one room.
  static cb::FloorLayoutView fake_layout() {
    auto t1 = table("T1", "seated");
    t1.pos_x = 40;
    t1.pos_y = 40;
    t1.seated_at = QStringLiteral("2026-03-01T09:10:00Z");
    auto t2 = table("T2", "seated");
    t2.pos_x = 180;
    t2.pos_y = 40;
    auto t3 = table("T3", "dirty");
    t3.pos_x = 320;
    t3.pos_y = 40;
    auto t4 = table("T4", "free", 6);
    t4.pos_x = 40;
    t4.pos_y = 200;
    cb::FloorSectionInfo main;
    main.id = QStringLiteral("main");
    main.name = QStringLiteral("Main room");
    cb::FloorLayoutView layout;
    layout.sections = {main};
    layout.tables = {t1, t2, t3, t4};
    return layout;
  }
  void SetUp() override {
    ShellCoreTest::SetUp();
    fake.answer(ofn::floor_layout, fake_layout());
    cb::TicketView bill;
    bill.id = QStringLiteral("tk-1");
    bill.table_id = QStringLiteral("T1");
    bill.ticket_ref = QStringLiteral("A-17");
    bill.status = QStringLiteral("open");
    bill.subtotal = 12500;
    bill.opened_at = QStringLiteral("2026-03-01T09:10:00Z");
    cb::TicketView nothing = bill;  // a bill with nothing on it yet
    nothing.id = QStringLiteral("tk-2");
    nothing.table_id = QStringLiteral("T2");
    nothing.ticket_ref = QStringLiteral("A-18");
    nothing.subtotal = 0;
    fake.answer(ofn::list_open_tickets, QList<cb::TicketView>{bill, nothing});
    fake.answer(ofn::list_arrivals, QList<cb::BookingView>{});
    fake.answer(ofn::list_transfer_queue, QList<cb::TransferQueueView>{});
    fake.answer(ofn::list_drafts, QList<cb::DraftView>{});
    fake.answer(ofn::list_categories, QList<cb::CategoryView>{});
    fake.answer(ofn::list_menu_items, QList<cb::MenuItemView>{});
    fake.answer(ofn::can, true);
    fake.reply_to(ofn::void_ticket, ok());
    fake.reply_to(ofn::clear_table, ok());
  }
  void TearDown() override {
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShellCoreTest::TearDown();
  }
  // The shell in a window of that size on its Floor tab; the floor screen.
  QQuickItem* open_floor(int width, int height) {
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    config.clock = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC); };
    config.capabilities = [](const cb::CoreHandle&) -> CapabilityTest {
      return [](const QString&) { return true; };
    };
    scope.start_with(config);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(shell::testing::kRouteHostWindow, QUrl::fromLocalFile(QStringLiteral("/floor_routes_test.qml")));
    if (component.isError()) {
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    host.reset(component.createWithInitialProperties({{QStringLiteral("container"), QVariant::fromValue(scope.container())}}));
    if (!host) {
      ADD_FAILURE() << component.errorString().toStdString();
      return nullptr;
    }
    window = qobject_cast<QQuickWindow*>(host.get());
    window->resize(width, height);
    QQuickItem* shell = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (shell = find_item(window->contentItem(), QStringLiteral("role-shell"))); }));
    if (!shell) return nullptr;
    QQuickItem* floor = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      QMetaObject::invokeMethod(shell, "selectTab", Q_ARG(QVariant, QStringLiteral("floor")));
      floor = find_item(window->contentItem(), QStringLiteral("screen-floor"));
      return floor && controller_of(floor)->property("hasTables").toBool() &&
             controller_of(floor)->property("revision").toInt() > 0;
    }));
    return floor;
  }
  static QObject* controller_of(QQuickItem* floor) { return floor->property("controller").value<QObject*>(); }
  QQuickItem* wait_for(const QString& name) {
    QQuickItem* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (found = find_item(window->contentItem(), name)) != nullptr; }))
        << name.toStdString();
    return found;
  }
  bool gone(const QString& name) {
    return QTest::qWaitFor([&] { return find_item(window->contentItem(), name) == nullptr; });
  }
  // A press and release at the middle of a shown item, as a finger does.
  void tap(const QString& name) {
    QQuickItem* item = wait_for(name);
    if (!item) return;
    // Settled: an item still sliding in (a sheet) is pressed where it comes to rest, inside the
    // window, once it stood still over a few looks.
    QPointF last(-1, -1);
    int still = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
      still = at == last ? still + 1 : 0;
      last = at;
      return item->window() && item->isVisible() && at.x() >= 0 && at.y() >= 0 && at.x() < window->width() &&
             at.y() < window->height() && still >= 3;
    })) << name.toStdString();
    const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
  }

  frame::ManualTimerSource timers;
  ReadyScope scope;
  QQmlEngine engine;
  std::unique_ptr<QObject> host;
  QQuickWindow* window = nullptr;
};

// A move started from a table's inspector and ended by tapping its banner leaves every table of
// the plan where it stood: the table the finger goes to next is where it was seen.
TEST_F(FloorThroughTheShell, AMoveStartedAndEndedMovesNoTableOfThePlan) {
  ASSERT_TRUE(open_floor(1280, 800));
  // Where each table's glyph stands in the window.
  const auto places = [&] {
    std::vector<QPointF> out;
    for (const char* name : {"table-T1", "table-T2", "table-T3", "table-T4"}) {
      const QQuickItem* glyph = find_item(window->contentItem(), QString::fromLatin1(name));
      out.push_back(glyph ? glyph->mapToScene(QPointF(0, 0)) : QPointF(-1, -1));
    }
    return out;
  };
  tap(QStringLiteral("table-T1"));
  ASSERT_TRUE(wait_for(QStringLiteral("floor-detail-move")));
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  const std::vector<QPointF> before = places();
  tap(QStringLiteral("floor-detail-move"));
  QQuickItem* banner = wait_for(QStringLiteral("floor-move-banner"));
  ASSERT_TRUE(banner);
  ASSERT_TRUE(QTest::qWaitFor([&] { return banner->isVisible(); }));
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(places(), before) << "the banner moved the plan";
  // Its close glyph says how the move is left; a tap on it ends the move.
  ASSERT_TRUE(wait_for(QStringLiteral("floor-move-banner-close"))) << "the banner shows no close glyph";
  tap(QStringLiteral("floor-move-banner-close"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !banner->isVisible(); }));
  for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(places(), before) << "the banner's going moved the plan";
}

// A bill page open when the language is switched names its items in the new language, as the
// core names them then, without being opened again.
TEST_F(FloorThroughTheShell, AnOpenBillPageNamesItsItemsInTheLanguageSwitchedTo) {
  const auto tickets_named = [&](const char* name) {
    cb::TicketLineView line;
    line.id = QStringLiteral("ln-1");
    line.name = QString::fromUtf8(name);
    line.qty = 1;
    line.line_total_minor = 4500;
    line.round_number = 1;
    line.round_fired_at = QStringLiteral("2026-03-01T09:12:00Z");
    cb::TicketView bill;
    bill.id = QStringLiteral("tk-1");
    bill.table_id = QStringLiteral("T1");
    bill.ticket_ref = QStringLiteral("A-17");
    bill.status = QStringLiteral("open");
    bill.subtotal = 4500;
    bill.opened_at = QStringLiteral("2026-03-01T09:10:00Z");
    bill.items = {line};
    fake.answer(ofn::list_open_tickets, QList<cb::TicketView>{bill});
  };
  tickets_named("Espresso");
  ASSERT_TRUE(open_floor(1280, 800));
  tap(QStringLiteral("table-T1"));
  tap(QStringLiteral("floor-detail-openBill"));
  ASSERT_TRUE(wait_for(QStringLiteral("screen-bill")));
  const auto line_title = [&] {
    QQuickItem* line = find_item(window->contentItem(), QStringLiteral("bill-line-ln-1"));
    return line ? line->property("title").toString() : QString();
  };
  // A line's title is its quantity and its name ("1× Espresso").
  ASSERT_TRUE(QTest::qWaitFor([&] { return line_title().endsWith(QStringLiteral(" Espresso")); })) << line_title().toStdString();
  // The core names its lines in the language in force from the switch on.
  tickets_named("إسبريسو");
  fake.answer(core_bridge::fn::locale, QStringLiteral("ar"));
  fake.answer(core_bridge::fn::is_rtl, true);
  scope.container()->choices()->locale()->set(QStringLiteral("ar"));
  const auto back = qScopeGuard([&] {
    fake.answer(core_bridge::fn::locale, QStringLiteral("en"));
    fake.answer(core_bridge::fn::is_rtl, false);
    scope.container()->choices()->locale()->set(QStringLiteral("en"));
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return line_title().endsWith(QStringLiteral(" إسبريسو")); }))
      << "the bill still names " << line_title().toStdString();
  EXPECT_TRUE(find_item(window->contentItem(), QStringLiteral("screen-bill"))) << "the page was left";
}

// The waiter's void sheet on a phone keeps its buttons' words whole, "Confirm void" and "Keep it",
// in English and in Arabic: the glyph gives its room to the word.
TEST_F(FloorThroughTheShell, APhonesVoidSheetKeepsItsButtonsWordsWhole) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] {
    Texts::instance()->set_provider({});
    VeltoLocale::instance()->set(QStringLiteral("en"));
  });
  ASSERT_TRUE(open_floor(390, 844));
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    VeltoLocale::instance()->set(QString::fromLatin1(language));
    tap(QStringLiteral("floor-row-T1"));
    ASSERT_TRUE(wait_for(QStringLiteral("floor-table-sheet")));
    tap(QStringLiteral("floor-detail-voidBill"));
    ASSERT_TRUE(wait_for(QStringLiteral("waiter-void-sheet")));
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
    for (const char* button : {"void-confirm", "void-cancel"}) {
      QQuickItem* label = find_item(wait_for(QString::fromLatin1(button)), QStringLiteral("button-label"));
      ASSERT_TRUE(label) << button;
      EXPECT_FALSE(label->property("cut").toBool()) << button << " reads " << label->property("text").toString().toStdString();
    }
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(gone(QStringLiteral("waiter-void-sheet")));
  }
}

// The inspector on a tablet counts with nouns in the count's plural form: a free table's seats
// beside its guests stepper, which starts from those seats even though the floor still remembers
// the party of three that sat there last; a seated table's guests in its detail line.
TEST_F(FloorThroughTheShell, TheInspectorCountsSeatsAndGuestsAndItsStepperStartsFromTheSeats) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] {
    Texts::instance()->set_provider({});
    VeltoLocale::instance()->set(QStringLiteral("en"));
  });
  cb::FloorLayoutView layout = fake_layout();
  layout.tables[1].party_size = 2;  // T2
  fake.answer(ofn::floor_layout, layout);
  QQuickItem* floor = open_floor(1280, 800);
  ASSERT_TRUE(floor);
  scope.container()->state()->facts()->set_pending_covers(QStringLiteral("T4"), 3);
  tap(QStringLiteral("table-T4"));
  QQuickItem* stepper = wait_for(QStringLiteral("floor-detail-covers"));
  ASSERT_TRUE(stepper);
  EXPECT_EQ(stepper->property("value").toInt(), 6) << "the stepper starts from the last party, not the seats";
  QQuickItem* seats = wait_for(QStringLiteral("floor-detail-seats"));
  ASSERT_TRUE(seats);
  EXPECT_EQ(seats->property("text").toString(), QStringLiteral("\u20666\u2069 seats"));
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return seats->property("text").toString() == QString::fromUtf8("\u20666\u2069 مقاعد"); }))
      << seats->property("text").toString().toStdString();
  tap(QStringLiteral("table-T2"));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QQuickItem* line = find_item(window->contentItem(), QStringLiteral("floor-detail-line"));
    return line && line->property("text").toString().startsWith(QString::fromUtf8("ضيفان"));
  })) << "the seated table's guests";
}

TEST_F(FloorThroughTheShell, TheInspectorOpensTheHistoryAndTheVoidAndABillsTableActionsShowItsTable) {
  QQuickItem* floor = open_floor(1280, 800);
  ASSERT_TRUE(floor);
  QObject* ctl = controller_of(floor);
  tap(QStringLiteral("table-T1"));
  ASSERT_TRUE(wait_for(QStringLiteral("floor-detail")));
  EXPECT_EQ(ctl->property("selectedTableId").toString(), QStringLiteral("T1"));

  // History: the table's own sheet over the floor, read from the service. Each sitting ends in its
  // amount, or in what became of it: a sitting that moved on to another table ends in its detail.
  cb::TableHistoryView history;
  history.table_id = QStringLiteral("T1");
  history.label = QStringLiteral("T1");
  const auto sitting = [](const char* ref, const char* status, std::optional<qint64> total) {
    cb::TableSittingView s;
    s.display_ref = QString::fromLatin1(ref);
    s.status = QString::fromLatin1(status);
    s.seated_at = QStringLiteral("2026-03-01T08:00:00Z");
    s.total_amount = total;
    return s;
  };
  history.sittings = {sitting("A-15", "settled", 9000), sitting("A-16", "moved", std::nullopt), sitting("A-17", "open", std::nullopt)};
  fake.answer(core_bridge::fn::table_history, history);
  const qint64 reads = fake.calls_of(core_bridge::fn::table_history);
  tap(QStringLiteral("floor-detail-history"));
  ASSERT_TRUE(wait_for(QStringLiteral("table-history-sheet")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(core_bridge::fn::table_history) > reads; }));
  EXPECT_EQ(fake.last(core_bridge::fn::table_history).args.value(0).toString(), QStringLiteral("T1"));
  ASSERT_TRUE(wait_for(QStringLiteral("history-sitting-2")));
  const auto tag_of = [&](int row) {
    QQuickItem* tag = find_item(find_item(window->contentItem(), QStringLiteral("history-sitting-%1").arg(row)), QStringLiteral("history-tag"));
    return tag ? tag->property("label").toString() : QStringLiteral("(none)");
  };
  EXPECT_EQ(tag_of(0), QStringLiteral("(none)")) << "a settled sitting ends in its amount";
  EXPECT_EQ(tag_of(1), QStringLiteral("(none)")) << "a sitting that moved on shows no empty tag";
  EXPECT_EQ(tag_of(2), Texts::instance()->tr(QStringLiteral("tables.still_open")));
  tap(QStringLiteral("history-close"));
  ASSERT_TRUE(gone(QStringLiteral("table-history-sheet")));

  // Void bill: the reason sheet names the bill; its reason goes with the void of that bill.
  tap(QStringLiteral("floor-detail-voidBill"));
  QQuickItem* sheet = wait_for(QStringLiteral("waiter-void-sheet"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->property("ticketRef").toString(), QStringLiteral("A-17"));
  tap(QStringLiteral("void-void.reason_customer"));
  tap(QStringLiteral("void-confirm"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(ofn::void_ticket) == 1; }));
  EXPECT_EQ(fake.last(ofn::void_ticket).args.value(0).toString(), QStringLiteral("tk-1"));
  EXPECT_FALSE(fake.last(ofn::void_ticket).args.value(1).toString().isEmpty()) << "the reason goes with it";
  ASSERT_TRUE(gone(QStringLiteral("waiter-void-sheet")));

  // The bill page's "Table actions": back on the floor with its table in the inspector, even when
  // the inspector had been closed meanwhile.
  tap(QStringLiteral("floor-detail-openBill"));
  ASSERT_TRUE(wait_for(QStringLiteral("screen-bill")));
  QMetaObject::invokeMethod(ctl, "closeDetail");
  EXPECT_EQ(ctl->property("selectedTableId").toString(), QString());
  tap(QStringLiteral("bill.table_actions"));
  ASSERT_TRUE(gone(QStringLiteral("screen-bill")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ctl->property("selectedTableId").toString() == QStringLiteral("T1"); }));
  EXPECT_TRUE(wait_for(QStringLiteral("floor-detail")));

  // Left the other way (Back), the floor stays as it is.
  tap(QStringLiteral("floor-detail-openBill"));
  ASSERT_TRUE(wait_for(QStringLiteral("screen-bill")));
  QMetaObject::invokeMethod(ctl, "closeDetail");
  QMetaObject::invokeMethod(find_item(window->contentItem(), QStringLiteral("role-shell")), "selectTab",
                            Q_ARG(QVariant, QStringLiteral("floor")));
  QQuickItem* stack = find_item(window->contentItem(), QStringLiteral("tab-stack-floor"));
  ASSERT_TRUE(stack);
  QVariant popped;
  QMetaObject::invokeMethod(stack, "popPage", Q_RETURN_ARG(QVariant, popped), Q_ARG(QVariant, QVariant()));
  ASSERT_TRUE(gone(QStringLiteral("screen-bill")));
  QCoreApplication::processEvents();
  EXPECT_EQ(ctl->property("selectedTableId").toString(), QString());
}

TEST_F(FloorThroughTheShell, TheListOffersOneQuickActNoneOnAFreeTableAndNoAmountForABillOfNothing) {
  QQuickItem* floor = open_floor(390, 844);
  ASSERT_TRUE(floor);
  ASSERT_TRUE(wait_for(QStringLiteral("floor-list")));
  ASSERT_TRUE(wait_for(QStringLiteral("floor-row-T4")));
  // A free table: no quick act; a tap opens its sheet, where the guests are asked.
  EXPECT_EQ(find_item(window->contentItem(), QStringLiteral("floor-row-act-T4")), nullptr);
  QQuickItem* detail = wait_for(QStringLiteral("floor-row-detail-T4"));
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->property("text").toString().contains(QStringLiteral("6 "))) << "a free table shows its seats";
  // A seated table without a round: no act of the list, nor an amount; one with a bill shows it.
  EXPECT_EQ(find_item(window->contentItem(), QStringLiteral("floor-row-act-T1")), nullptr);
  EXPECT_EQ(find_item(window->contentItem(), QStringLiteral("floor-row-amount-T2")), nullptr);
  QQuickItem* nothing = wait_for(QStringLiteral("floor-row-detail-T2"));
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(nothing->property("text").toString().contains(QStringLiteral("0.00"))) << "no amount of nothing";
  QQuickItem* amount = wait_for(QStringLiteral("floor-row-amount-T1"));
  ASSERT_TRUE(amount);
  EXPECT_TRUE(amount->property("text").toString().contains(QStringLiteral("125")));
  // The groups: to clear first, with their counts.
  QQuickItem* seated = wait_for(QStringLiteral("floor-group-count-seated"));
  ASSERT_TRUE(seated);
  EXPECT_TRUE(seated->property("text").toString().contains(QLatin1Char('2')));

  // A table to clear offers Cleared, and it clears that table.
  tap(QStringLiteral("floor-row-act-T3"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(ofn::clear_table) == 1; }));
  EXPECT_EQ(fake.last(ofn::clear_table).args.value(0).toString(), QStringLiteral("T3"));

  const qint64 seats = fake.calls_of(ofn::seat_table);
  tap(QStringLiteral("floor-row-T4"));
  ASSERT_TRUE(wait_for(QStringLiteral("floor-table-sheet")));
  EXPECT_EQ(fake.calls_of(ofn::seat_table), seats) << "nobody is seated before the guests are counted";
}

// On a phone the table's sheet stands in for the inspector: its History and Void bill close it and
// open their own sheets.
TEST_F(FloorThroughTheShell, APhonesTableSheetOpensTheHistoryAndTheVoid) {
  QQuickItem* floor = open_floor(390, 844);
  ASSERT_TRUE(floor);
  tap(QStringLiteral("floor-row-T1"));
  ASSERT_TRUE(wait_for(QStringLiteral("floor-table-sheet")));
  const qint64 reads = fake.calls_of(core_bridge::fn::table_history);
  tap(QStringLiteral("floor-detail-history"));
  ASSERT_TRUE(wait_for(QStringLiteral("table-history-sheet")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(core_bridge::fn::table_history) > reads; }));
  EXPECT_EQ(fake.last(core_bridge::fn::table_history).args.value(0).toString(), QStringLiteral("T1"));
  EXPECT_TRUE(gone(QStringLiteral("floor-table-sheet")));
  tap(QStringLiteral("history-close"));
  ASSERT_TRUE(gone(QStringLiteral("table-history-sheet")));

  tap(QStringLiteral("floor-row-T1"));
  ASSERT_TRUE(wait_for(QStringLiteral("floor-table-sheet")));
  tap(QStringLiteral("floor-detail-voidBill"));
  QQuickItem* sheet = wait_for(QStringLiteral("waiter-void-sheet"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->property("ticketRef").toString(), QStringLiteral("A-17"));
  tap(QStringLiteral("void-confirm"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fake.calls_of(ofn::void_ticket) == 1; }));
  EXPECT_EQ(fake.last(ofn::void_ticket).args.value(0).toString(), QStringLiteral("tk-1"));
}

// The list's group heads name the rows beneath them, in English and Arabic, through switches
// between sections and tables changing their state while they show: Indoor (T3 seated, T1, T2 and
// T4 free) and Terrace (T5 to T8 free). After each step the list reads, top to bottom, each head's
// word and count and the tables under it.
TEST_F(FloorThroughTheShell, TheListsGroupHeadsNameTheRowsBeneathThemThroughEveryChange) {
  cb::FloorLayoutView layout;
  for (const auto& [id, name] : {std::pair{"indoor", "Indoor"}, std::pair{"terrace", "Terrace"}}) {
    cb::FloorSectionInfo section;
    section.id = QString::fromLatin1(id);
    section.name = QString::fromLatin1(name);
    layout.sections.append(section);
  }
  const auto at = [](const char* id, const char* status, const char* section, int x, const char* seated = "2026-03-01T09:10:00Z") {
    cb::FloorTableStateView t = table(id, status);
    t.section_id = QString::fromLatin1(section);
    t.pos_x = x;
    t.pos_y = 40;
    if (t.status == QStringLiteral("seated")) t.seated_at = QString::fromLatin1(seated);
    return t;
  };
  layout.tables = {at("T1", "free", "indoor", 40),     at("T2", "free", "indoor", 180),
                   at("T3", "seated", "indoor", 320),  at("T4", "free", "indoor", 460),
                   at("T5", "free", "terrace", 40),    at("T6", "free", "terrace", 180),
                   at("T7", "free", "terrace", 320),   at("T8", "free", "terrace", 460)};
  fake.answer(ofn::floor_layout, layout);
  fake.answer(ofn::list_open_tickets, QList<cb::TicketView>{});
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const auto texts_back = qScopeGuard([] {
    Texts::instance()->set_provider({});
    VeltoLocale::instance()->set(QStringLiteral("en"));
  });
  QQuickItem* floor = open_floor(390, 844);
  ASSERT_TRUE(floor);
  // The list as a person reads it, top to bottom: each head's word and count, then the tables
  // under it with their state (a head drawn apart from the rows, or by the first row of its group).
  const auto read_list = [&] {
    QQuickItem* list = find_item(window->contentItem(), QStringLiteral("floor-list"));
    std::vector<std::pair<qreal, QString>> parts;
    const auto head = [&](QQuickItem* part, qreal y) {
      const QString urgency = part->objectName().mid(QStringLiteral("floor-group-").size());
      QQuickItem* count = find_item(part, QStringLiteral("floor-group-count-") + urgency);
      QQuickItem* word = find_item(part, QStringLiteral("floor-group-word-") + urgency);
      parts.emplace_back(y, QStringLiteral("[") + (word ? word->property("title").toString() : urgency) + QLatin1Char(' ') +
                                (count ? count->property("text").toString() : QString()) + QLatin1Char(']'));
    };
    for (QQuickItem* part : list->property("contentItem").value<QQuickItem*>()->childItems()) {
      if (!part->isVisible()) continue;
      const QString name = part->objectName();
      const qreal y = part->y();
      if (name.startsWith(QStringLiteral("floor-group-"))) {
        head(part, y);
      } else if (name.startsWith(QStringLiteral("floor-row-"))) {
        for (QQuickItem* inside : part->childItems())
          if (inside->isVisible() && inside->objectName().startsWith(QStringLiteral("floor-group-"))) head(inside, y + 0.1);
        parts.emplace_back(y + 0.5, name.mid(QStringLiteral("floor-row-").size()) + QLatin1Char(':') + part->property("urgency").toString());
      }
    }
    std::sort(parts.begin(), parts.end());
    QStringList out;
    for (const auto& [y, text] : parts) out.append(text);
    // The counts are isolated left to right; a person reads the digits.
    return out.join(QLatin1Char(' ')).remove(QChar(0x2066)).remove(QChar(0x2069));
  };
  // A section's chip tapped in the middle of its part inside the window (in Arabic the row of
  // chips runs past the window's edge).
  const auto pick = [&](const char* section) {
    QQuickItem* chip = wait_for(QStringLiteral("floor-section-") + QString::fromLatin1(section));
    if (!chip) return;
    const QRectF part = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()))
                            .intersected(QRectF(0, 0, window->width(), window->height()));
    ASSERT_FALSE(part.isEmpty());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, part.center().toPoint());
  };
  // A table's state changed at the service, the floor read again.
  const auto becomes = [&](const char* id, const char* status, const char* seated = "2026-03-01T09:20:00Z") {
    for (cb::FloorTableStateView& t : layout.tables) {
      if (t.id != QLatin1String(id)) continue;
      t.status = QString::fromLatin1(status);
      t.seated_at = t.status == QStringLiteral("seated") ? std::optional<QString>(QString::fromLatin1(seated)) : std::nullopt;
    }
    fake.answer(ofn::floor_layout, layout);
    scope.container()->state()->ticks()->floor()->bump();
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* reads;  // {seated} and {free}: the words of the language in force
  };
  const std::vector<Step> steps = {
      {"Indoor shown", [&] { pick("indoor"); }, "[{seated} 1] T3:seated [{free} 3] T1:free T2:free T4:free"},
      {"Terrace, all free", [&] { pick("terrace"); }, "[{free} 4] T5:free T6:free T7:free T8:free"},
      {"Indoor again", [&] { pick("indoor"); }, "[{seated} 1] T3:seated [{free} 3] T1:free T2:free T4:free"},
      {"T2 seated while Indoor shows", [&] { becomes("T2", "seated"); },
       "[{seated} 2] T3:seated T2:seated [{free} 2] T1:free T4:free"},
      {"Terrace", [&] { pick("terrace"); }, "[{free} 4] T5:free T6:free T7:free T8:free"},
      {"a waiting party seated at T6 while Terrace shows", [&] { becomes("T6", "seated"); },
       "[{seated} 1] T6:seated [{free} 3] T5:free T7:free T8:free"},
      {"Indoor, T3 left and cleared meanwhile", [&] { becomes("T3", "free"); pick("indoor"); },
       "[{seated} 1] T2:seated [{free} 3] T1:free T3:free T4:free"},
      {"T1 and T4 seated", [&] { becomes("T1", "seated", "2026-03-01T09:25:00Z"); becomes("T4", "seated", "2026-03-01T09:26:00Z"); },
       "[{seated} 3] T2:seated T1:seated T4:seated [{free} 1] T3:free"},
      {"every Indoor table free", [&] { for (const char* id : {"T1", "T2", "T4"}) becomes(id, "free"); },
       "[{free} 4] T1:free T2:free T3:free T4:free"},
  };
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    VeltoLocale::instance()->set(QString::fromLatin1(language));
    layout.tables = {at("T1", "free", "indoor", 40),     at("T2", "free", "indoor", 180),
                     at("T3", "seated", "indoor", 320),  at("T4", "free", "indoor", 460),
                     at("T5", "free", "terrace", 40),    at("T6", "free", "terrace", 180),
                     at("T7", "free", "terrace", 320),   at("T8", "free", "terrace", 460)};
    becomes("T3", "seated", "2026-03-01T09:10:00Z");
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      const QString expected = QString::fromLatin1(step.reads)
                                   .replace(QStringLiteral("{seated}"), Texts::instance()->tr(QStringLiteral("tables.seated")))
                                   .replace(QStringLiteral("{free}"), Texts::instance()->tr(QStringLiteral("tables.free")));
      QString seen;
      EXPECT_TRUE(QTest::qWaitFor([&] { return (seen = read_list()) == expected; }, 5000)) << seen.toStdString();
    }
  }
}

}  // namespace floor_routes_test
}  // namespace velto::ui::shell
