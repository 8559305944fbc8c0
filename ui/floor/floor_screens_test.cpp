// The Floor tab as staff see it, compared pixel for pixel with the committed references in
// ui/testdata/floor/: the tablet's plan with every table state and the worklist, the detail pane of a
// seated table with a two-round bill, move mode, the tablet held upright (the pane below), the list
// beside the worklist, the phone's list, plan and a table's sheet with its two-round bill; each light
// and dark, English and Arabic, with the catalog's texts, on the scripted core at a fixed clock.
// VELTO_WRITE_FLOOR_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "floor/floor_controller.h"
#include "order/order_test_support.h"
#include "screen_references.h"

namespace velto::ui::floor {
namespace {

using namespace ::velto::ui::order::testing;

// The screen starts with no shared state, which the test sets once the window has its size. The
// alias lets the test reach the screen through the root's properties.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Floor
Window {
    id: window
    property alias screen: floorScreen
    visible: true
    VeltoShell {
        anchors.fill: parent
        FloorScreen { id: floorScreen; shared: null; anchors.fill: parent; teller: true }
    }
}
)";

// Unused texts are empty, not null: the test reads the first character of each to see whether
// there is anything to do, and a null pointer would break that. The sheet has a default, so most
// scenes leave it out.
struct Scene {
  const char* name;
  int width, height;
  const char* view;     // "" for the default of the layout class
  const char* select;   // a table shown in the detail pane
  const char* move;     // a table whose party is being moved
  bool picker;          // the table picker stands over the floor
  const char* sheet = "";  // a table whose sheet stands over the phone's floor
};

// Ids are read as Latin-1 and double as labels, so they look alike in both languages. Tables land
// in the main section unless the caller changes it.
core_bridge::FloorTableStateView table(const char* id, double x, double y, const char* status = "free",
                                       const char* shape = "rect", int seats = 4, double w = 90, double h = 90) {
  core_bridge::FloorTableStateView t;
  t.id = QString::fromLatin1(id);
  t.label = t.id;
  t.section_id = QStringLiteral("main");
  t.status = QString::fromLatin1(status);
  t.shape = QString::fromLatin1(shape);
  t.seats = seats;
  t.pos_x = x;
  t.pos_y = y;
  t.width = w;
  t.height = h;
  return t;
}

// Each table stands for one state at the fixed ten o'clock. Only the names of guests, orders and
// sections change with the language; ids, places and times stay the same, so the two languages
// show the same plan.
core_bridge::FloorLayoutView layout(bool ar) {
  auto t1 = table("T1", 40, 40, "seated");
  t1.seated_at = QStringLiteral("2026-03-01T09:10:00Z");  // 50 minutes: a warning
  auto t2 = table("T2", 180, 40, "seated", "circle");
  auto t3 = table("T3", 320, 40, "dirty", "rect", 4, 150, 90);  // wide enough for its status word
  auto t4 = table("T4", 40, 200, "free", "rect", 6, 160, 90);
  auto t5 = table("T5", 260, 200);
  // The status stays free; the booking, held from five minutes before the clock, makes the table
  // reserved.
  t5.booking_id = QStringLiteral("bk");
  t5.booking_status = QStringLiteral("confirmed");
  t5.held_from = QStringLiteral("2026-03-01T09:55:00Z");
  t5.guest_name = ar ? QStringLiteral("نور") : QStringLiteral("Nour");
  auto t6 = table("T6", 400, 200, "free", "circle", 2, 70, 70);
  // This table is free by status too, but the held order makes it count as seated, for 20 minutes
  // at ten.
  t6.held_order_id = QStringLiteral("d1");
  t6.held_order_name = ar ? QStringLiteral("سارة") : QStringLiteral("Sara");
  t6.occupied_since = QStringLiteral("2026-03-01T09:40:00Z");
  core_bridge::FloorLayoutView l;
  core_bridge::FloorSectionInfo main, patio;
  main.id = QStringLiteral("main");
  main.name = ar ? QStringLiteral("الصالة") : QStringLiteral("Main room");
  patio.id = QStringLiteral("patio");
  patio.name = ar ? QStringLiteral("التراس") : QStringLiteral("Patio");
  l.sections = {main, patio};
  auto t7 = table("T7", 510, 40, "held");
  auto p1 = table("P1", 40, 40);
  // P1 has the same position as T1, which is no clash because it belongs to the other section.
  p1.section_id = QStringLiteral("patio");
  l.tables = {t1, t2, t3, t4, t5, t6, t7, p1};
  return l;
}

TEST(FloorScreens, TheFloorMatchesItsReferences) {
  ManualAnimationClock clock;
  // The references hold the catalog's words, so without them no shot could match and the test
  // stops here. The provider is taken away again at the end.
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_FLOOR_SCREENS");
  // The folder macro is a string literal that the compiler joins with the suffix, so it cannot be
  // a run-time value.
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/floor");
  // Nine scenes in two themes and two languages make 36 shots. Wide, upright and phone sizes are
  // used because the default view follows the window's size.
  const Scene scenes[] = {{"floor-plan-tablet", 1280, 800, "", "", "", false},
                          {"floor-detail", 1280, 800, "", "T1", "", false},
                          {"floor-move", 1280, 800, "", "", "T1", false},
                          {"floor-upright", 800, 1280, "", "", "", false},
                          {"floor-list-phone", 390, 844, "", "", "", false},
                          {"floor-picker", 1280, 800, "", "", "", true},
                          {"floor-list-tablet", 1280, 800, "list", "", "", false},
                          {"floor-plan-phone", 390, 844, "plan", "", "", false},
                          {"floor-sheet-phone", 390, 844, "", "", "", false, "T1"}};
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
        ::velto::ui::testing::ScriptedCore scripted;
        // The core and its bridge are shared by the whole process, so they are cleared before each
        // start as well as after each shot; an earlier test that stopped halfway may have left
        // them running.
        core_bridge::VeltoCore::stop();
        core_bridge::CoreBridge::instance().reset_for_testing();
        const core_bridge::CoreHandle core = scripted.start_core();
        ASSERT_TRUE(core.valid());
        // The answers have to be in place before the screen gets its shared state, because it
        // starts asking from then on.
        scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session_of("u1")));
        scripted.answer(fn::can, true);
        scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{});
        scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{});
        scripted.answer(fn::list_drafts, QList<core_bridge::DraftView>{});
        core_bridge::BookingView arrival;
        arrival.status = QStringLiteral("confirmed");
        scripted.answer(fn::list_arrivals, QList<core_bridge::BookingView>{arrival});
        scripted.answer(fn::list_transfer_queue, QList<core_bridge::TransferQueueView>{});
        scripted.answer(fn::floor_layout, layout(ar));
        // The subtotal equals the sum of the three lines below, 6000 + 9500 + 3000 = 18500, so the
        // pane's figures agree. Change a line and the subtotal has to follow.
        auto t1_bill = ticket_of("k1", QStringLiteral("T1"));
        t1_bill.subtotal = 18500;
        t1_bill.guest_count = 3;
        t1_bill.opened_by_name = ar ? QStringLiteral("أحمد") : QStringLiteral("Ahmed");
        t1_bill.opened_at = QStringLiteral("2026-03-01T09:10:00Z");
        // Two rounds: the inspector shows the bill by round.
        const auto line = [ar](const char* id, const char* en, const char* arabic, qint32 qty, qint64 total, qint32 round,
                               const char* fired) {
          core_bridge::TicketLineView l;
          l.id = QString::fromLatin1(id);
          // The Arabic name is read as UTF-8; read as Latin-1 it would come out garbled. Both
          // names are passed in and the language picks one.
          l.name = ar ? QString::fromUtf8(arabic) : QString::fromLatin1(en);
          l.qty = qty;
          // The total is for the whole line, in minor units, and is not multiplied by the
          // quantity: two soups come to 6000 together.
          l.line_total_minor = total;
          l.round_number = round;
          l.round_fired_at = QString::fromLatin1(fired);
          return l;
        };
        // The first two lines share round 1 and its time and the third is round 2, fired 33
        // minutes later, so the bill splits into two groups.
        t1_bill.items = {line("l1", "Soup", "شوربة", 2, 6000, 1, "2026-03-01T09:15:00Z"),
                         line("l2", "Grill", "مشويات", 1, 9500, 1, "2026-03-01T09:15:00Z"),
                         line("l3", "Tea", "شاي", 2, 3000, 2, "2026-03-01T09:48:00Z")};
        // The table T2 has no time of its own, so its wait comes from the bill: 15 minutes at ten.
        // Being ready also starts the pulse that the clock has to run out below.
        auto t2_bill = ticket_of("k2", QStringLiteral("T2"));
        t2_bill.ready = true;
        t2_bill.unsynced = true;
        t2_bill.opened_at = QStringLiteral("2026-03-01T09:45:00Z");
        scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{t1_bill, t2_bill});

        // The notifier outlives each shot, so a toast left by the one before would show up in this
        // picture.
        if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
        // Theme and language are process-wide and are set before the component is created, so its
        // first bindings already see them.
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        frame::SharedState* shared = qobject_cast<frame::SharedState*>(scripted.newSharedState());
        // Declared before the root object, so it is destroyed after it and the window's items do
        // not outlast their timers.
        frame::ManualTimerSource timers;
        shared->set_timers(&timers);
        // The same instant in each run keeps the waiting times in the picture equal to those in
        // the references: T1, seated at 09:10, reads 50 minutes.
        shared->set_wall_clock([] { return QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC); });
        QQmlComponent component(&engine);
        // The QML comes from the string above; the URL only gives it a name for messages and a
        // base for relative paths, and no such file is needed.
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/floor_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        // The size comes before the shared state, so the screen already has its layout class when
        // the data arrives.
        window->resize(scene.width, scene.height);
        QObject* screen = root->property("screen").value<QObject*>();
        screen->setProperty("shared", QVariant::fromValue<QObject*>(shared));
        // Answers arrive through the event loop, and one may lead to the next request, so a single
        // pass might leave the floor half filled. A fixed number of passes needs no waiting on
        // real time.
        for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
        auto* floor = screen->property("controller").value<FloorController*>();
        // Checks the controller for null before asking it, and stops when the layout did not
        // arrive, rather than comparing an empty floor.
        ASSERT_TRUE(floor && floor->has_tables()) << scene.name;
        if (*scene.view) floor->set_view(QString::fromLatin1(scene.view));
        if (*scene.select) floor->select_table(QString::fromLatin1(scene.select));
        // Called by name because the function belongs to the QML; its untyped parameters take
        // QVariant, so the arguments have to be wrapped in it.
        if (*scene.sheet)
          QMetaObject::invokeMethod(screen, "showTableSheet", Q_ARG(QVariant, QString::fromLatin1(scene.sheet)),
                                    Q_ARG(QVariant, false));
        // Starts the move through the same action a user would choose; the scene ends in move
        // mode, with no target picked.
        if (*scene.move) floor->perform(QStringLiteral("move"), QString::fromLatin1(scene.move));
        if (scene.picker) QMetaObject::invokeMethod(screen, "showPicker", Q_ARG(QVariant, QStringLiteral("w1")));
        // The view, selection, sheet or picker set above needs its own passes to be built and laid
        // out before the shot.
        for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
        clock.advance(6000);  // the ready pulse ran out
        QCoreApplication::processEvents();
        // Gives names such as floor-plan-tablet-light-en.png; the reference of that name has to
        // exist for each combination.
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        // The shot's window is ended before the core stops, while the objects it was bound to are
        // still there.
        screen_references::end_shot(engine, root);
        core_bridge::VeltoCore::stop();
        core_bridge::CoreBridge::instance().reset_for_testing();
      }
    }
  }
  if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
  // Texts, theme and language belong to the whole process, so they go back to no provider, light
  // and English for the tests that run after this one.
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace
}  // namespace velto::ui::floor
