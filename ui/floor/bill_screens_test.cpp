// The bill page and the bills list as staff see them, compared pixel for pixel with the committed
// references in ui/testdata/floor/, light and dark, English and Arabic, with the catalog's texts:
// a teller's bill of two rounds (a voided line, a discount, a tax at its rate) in two columns on a
// tablet, in one column on a tablet held upright and on a phone; the bills list, mine and others;
// over the bill, a line's void sheet, the table's history (its sittings, none, and a table the service no
// longer has) and the clear-table prompt.
// VELTO_WRITE_FLOOR_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>
#include <memory>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "order/order_notifier.h"
#include "scripted_core.h"
#include "screen_references.h"
#include "ui_test_support.h"
#include "viewport_watchers.h"

namespace velto::ui::floor {
namespace bill_screens_test {

namespace cb = core_bridge;

// The window every shot is taken in. The loader stays inactive until `order` is set, and `bills`
// picks which page it builds, so the test sets `bills` first. `ready` reads the loaded page's own
// data, which makes it the sign that the page has its content and not merely that it exists.
// openSheet uses the loaded item and must wait for that.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Floor
Window {
    id: window
    property var order: null
    property bool bills: false
    // The page read its bill, or the list its bills.
    readonly property bool ready: body.item !== null
        && (bills ? body.item.bills.mine.length + body.item.bills.others.length > 0 : body.item.bill.found)
    // Opens a sheet over the bill page: "void" (a line's), "history" or "clear".
    function openSheet(kind) {
        const page = body.item
        if (kind === "void")
            page.openVoid("l1", "2× Grilled chicken")
        else if (kind === "history")
            page.showHistory()
        else if (kind === "clear") {
            clearPrompt.offer("tb4", "T4")
            Overlays.showVeltoSheet(page, clearC, { size: "hug", maxWidth: 540 })
        }
    }
    visible: true
    color: Theme.ground
    VeltoShell {
        anchors.fill: parent
        Loader {
            id: body
            anchors.fill: parent
            active: window.order !== null
            sourceComponent: window.bills ? billsC : billC
        }
    }
    Component { id: billC; BillScreen { ticketId: "k1"; teller: true; hasOwnTill: true; shared: window.order ? window.order.shared : null } }
    Component { id: billsC; BillsScreen { shared: window.order ? window.order.shared : null } }
    TableClearPrompt { id: clearPrompt; shared: window.order ? window.order.shared : null }
    Component { id: clearC; TableClearSheet { prompt: clearPrompt } }
}
)";

// Sizes are left unset; a size shown in a scene is passed as the first modifier.
cb::TicketLineView bill_line(const char* id, const char* name, int qty, qint64 total, int round, bool voided = false,
                             QStringList modifiers = {}) {
  cb::TicketLineView l;
  l.id = QString::fromLatin1(id);
  l.name = QString::fromUtf8(name);
  l.qty = qty;
  l.line_total_minor = total;
  l.round_number = round;
  // The round becomes the last digit of the minute, round 2 giving 12:02, so only single-digit
  // rounds make a readable time.
  l.round_fired_at = QStringLiteral("2026-03-01T12:0%1:00Z").arg(round);
  l.voided = voided;
  l.modifiers = std::move(modifiers);
  return l;
}

// A null table or guest leaves that field unset, which is how a scene gets a bill without a table
// or without a guest's name. Every ticket opens at 11:30, 40 minutes before the test's fixed
// clock, so readiness and not time separates them in the list.
cb::TicketView bill_ticket(const char* id, const char* table, const char* guest, const char* waiter, bool ready,
                           bool unsynced) {
  cb::TicketView t;
  t.id = QString::fromLatin1(id);
  t.status = QStringLiteral("open");
  if (table) t.table_id = QString::fromLatin1(table);
  if (guest) t.customer_name = QString::fromUtf8(guest);
  t.opened_by_name = QString::fromUtf8(waiter);
  t.ready = ready;
  t.unsynced = unsynced;
  t.opened_at = QStringLiteral("2026-03-01T11:30:00Z");
  return t;
}

// For the name Sara Adel, bill_groups puts the first and third tickets in mine and the second in
// others. The second is also unsynced, so is_queued holds for it. Only the first has a bill; for
// the other two bill_amount falls back to the subtotal.
QList<cb::TicketView> scene_tickets() {
  cb::TicketView first = bill_ticket("k1", "tb4", nullptr, "Sara Adel", true, false);
  first.ticket_ref = QStringLiteral("A-12");
  first.guest_count = 4;
  first.items = {bill_line("l1", "Grilled chicken", 2, 18000, 1, false, {"Large", "No onion"}),
                 bill_line("l2", "Lentil soup", 1, 6500, 1), bill_line("l3", "Mint tea", 1, 2500, 1, true),
                 bill_line("l4", "Om Ali", 2, 9000, 2)};
  cb::TicketBillView bill;
  // The figures agree with the lines: 18000 + 6500 + 9000 = 33500 without the voided tea. Less the
  // discount of 3350 that is 30150, 14% of it is 4221, and the two add up to 34371.
  bill.subtotal = 33500;
  bill.discount = 3350;
  bill.tax = 4221;
  bill.tax_rate = 0.14;
  bill.total = 34371;
  first.bill = bill;
  first.subtotal = 33500;
  cb::TicketView second = bill_ticket("k2", nullptr, "Hana", "Omar Nabil", false, true);
  second.subtotal = 9000;
  second.items = {bill_line("m1", "Koshari", 2, 9000, 1)};
  cb::TicketView third = bill_ticket("k3", "tb7", nullptr, "Sara Adel", false, false);
  third.subtotal = 3150;
  third.items = {bill_line("n1", "Tea", 1, 3150, 1)};
  return {first, second, third};
}

cb::FloorLayoutView scene_floor() {
  cb::FloorLayoutView f;
  // The ids must match the table ids in scene_tickets, since a ticket there carries its table's id
  // and no label. The third ticket needs tb7 here for the same reason.
  for (const auto& [id, label] : {std::pair{"tb4", "T4"}, std::pair{"tb7", "T7"}}) {
    cb::FloorTableStateView t;
    t.id = QString::fromLatin1(id);
    t.label = QString::fromLatin1(label);
    f.tables.append(t);
  }
  return f;
}

cb::TableHistoryView scene_history() {
  cb::TableHistoryView h;
  h.total_minor = 1254000;
  h.average_bill_minor = 41800;
  h.covers = 96;
  h.average_minutes = 65;
  // Hundredths, which turns_text writes as "2.6"; the 65 minutes above take seated_for past the
  // hour, to 1 and 05.
  h.turns_per_day_x100 = 255;
  cb::TableSittingView open;
  open.display_ref = QStringLiteral("A-12");
  open.seated_at = QStringLiteral("2026-03-01T11:30:00Z");
  // 11:30 to the fixed 12:10 is 40 minutes, in step with the open bill of the same reference.
  open.minutes = 40;
  open.status = QStringLiteral("open");
  open.guest_count = 4;
  // Starts as a copy of the open sitting, so what is not set again below, such as the guest count,
  // carries over.
  cb::TableSittingView paid = open;
  paid.customer_name = QStringLiteral("Mona Said");
  paid.display_ref = QStringLiteral("A-9");
  paid.closed_at = QStringLiteral("2026-03-01T10:45:00Z");
  paid.minutes = 75;
  paid.status = QStringLiteral("settled");
  paid.total_amount = 52400;
  // Copied from the open sitting and not from the paid one, so it has no guest name, closing time
  // or total.
  cb::TableSittingView voided = open;
  voided.display_ref = QStringLiteral("A-7");
  voided.minutes = 12;
  voided.status = QStringLiteral("voided");
  // Cleared so that one row shows a sitting without a guest count.
  voided.guest_count = std::nullopt;
  h.sittings = {open, paid, voided};
  return h;
}

// What the history sheet is answered: the table's sittings, none (the figures still counted), or the
// service's 404 for a table it no longer has.
enum class HistoryAnswer { sittings, none, missing };

// Rows that open no sheet leave the last two fields to their defaults. `sheet` must not be null,
// as the test reads its first character to decide whether to open one.
struct Scene {
  const char* name;
  int width, height;
  bool bills;
  const char* sheet = "";
  HistoryAnswer history = HistoryAnswer::sittings;
};

class BillScreens : public ::testing::Test {
 protected:
  // Stops and resets the process-wide core before starting the scripted one, so that nothing an
  // earlier test left running answers here. A failed assertion in SetUp keeps the test body from
  // running.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
  }
  // Runs even when SetUp failed, and leaves the shared core stopped and reset for whatever test
  // follows.
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  ::velto::ui::testing::ScriptedCore scripted;
  // Declared after `scripted`, so it is destroyed before the script that started it.
  core_bridge::CoreHandle core;
};

TEST_F(BillScreens, TheBillAndTheBillsMatchTheirReferences) {
  // Animations move only when the test advances this clock, so each shot catches them at the same
  // point on a fast or a slow machine.
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_FLOOR_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/floor");
  // Eleven scenes in two themes and two languages make 44 shots. The sheets are shot at the tablet
  // size only.
  const Scene scenes[] = {
      {"bill-tablet", 1280, 800, false},
      {"bill-upright", 800, 1280, false},
      {"bill-phone", 390, 844, false},
      {"bills-tablet", 1280, 800, true},
      {"bills-upright", 800, 1280, true},
      {"bills-phone", 390, 844, true},
      {"void-sheet-tablet", 1280, 800, false, "void"},
      {"history-tablet", 1280, 800, false, "history"},
      {"history-empty-tablet", 1280, 800, false, "history", HistoryAnswer::none},
      {"history-missing-tablet", 1280, 800, false, "history", HistoryAnswer::missing},
      {"clear-prompt-tablet", 1280, 800, false, "clear"},
  };
  cb::SessionSnapshot session;
  session.user_id = QStringLiteral("u1");
  // The same name as the waiter of two of the three tickets, so that the bills list has both mine
  // and others to show.
  session.display_name = QStringLiteral("Sara Adel");
  session.currency_code = QStringLiteral("EGP");
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        // Theme and language belong to the whole process, so they are set for every shot and put
        // back after the last one.
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        // The answers must be in place before the loads below ask for them.
        scripted.answer(core_bridge::fn::current_session, std::optional<cb::SessionSnapshot>(session));
        scripted.answer(core_bridge::fn::list_open_tickets, scene_tickets());
        scripted.answer(core_bridge::fn::floor_layout, scene_floor());
        scripted.answer(core_bridge::fn::format_time, QStringLiteral("12:05"));
        if (scene.history == HistoryAnswer::missing) {
          scripted.fail(core_bridge::fn::table_history, cb::VeltoError::server(404, QString(), QStringLiteral("no table")));
        } else {
          cb::TableHistoryView history = scene_history();
          // Only the rows go; the totals and averages stay, so the empty sheet still has figures
          // to show.
          if (scene.history == HistoryAnswer::none) history.sittings.clear();
          scripted.answer(core_bridge::fn::table_history, history);
        }
        scripted.answer(core_bridge::fn::list_categories, QList<cb::CategoryView>{});
        scripted.answer(core_bridge::fn::list_menu_items, QList<cb::MenuItemView>{});
        // The toast notifier is shared by all shots, and a toast raised in one would be drawn over
        // the next.
        if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
        frame::SharedState shared;
        shared.set_core(core);
        frame::ManualTimerSource timers;
        // Takes the address of `shared` and is declared after it, so it is destroyed first.
        order::OrderNotifier order(core, &shared);
        shared.set_timers(&timers);
        // A fixed moment: any length counted from the 11:30 opening is 40 minutes in every run.
        shared.set_wall_clock([] { return QDateTime(QDate(2026, 3, 1), QTime(12, 10), Qt::UTC); });
        order.ensure_init();
        order.facts()->load_floor();
        order.facts()->load_open_tickets();
        // The loads hop through the core's threads: wait until they answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return order.facts()->floor_layout().has_value() && !order.facts()->open_tickets().isEmpty(); }, 10000));
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/bill_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        root->setProperty("bills", scene.bills);
        // Set last, as this activates the loader. With `bills` still unset, a bills scene would
        // first build the bill page and then replace it.
        root->setProperty("order", QVariant::fromValue<QObject*>(&order));
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->property("ready").toBool(); }, 10000));
        // Steps of 400 with events handled in between, 2400 in all, let an animation started by
        // one step run to its end in the next ones.
        for (int i = 0; i < 6; ++i) {
          clock.advance(400);
          QCoreApplication::processEvents();
        }
        // The sheet opens only over a settled page, and then needs the same steps for its own
        // opening animation.
        if (*scene.sheet != 0) {
          // A QML function with untyped parameters takes QVariant arguments, so the text must be
          // passed as one for the call to find it.
          QMetaObject::invokeMethod(root.get(), "openSheet", Q_ARG(QVariant, QString::fromLatin1(scene.sheet)));
          for (int i = 0; i < 6; ++i) {
            clock.advance(400);
            QCoreApplication::processEvents();
          }
        }
        // Layout work still pending would otherwise show in the shot as items at old sizes or
        // places.
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
        // Gives names such as "bill-phone-dark-ar.png", which the committed references must carry
        // too.
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        if (scene.bills) {
          // No bills row (its heading, figures and pill, the ones its place hides) has the list
          // walk its content on each frame of a scroll.
          int rows = 0;
          // A std::function and not a plain lambda, because the walk calls itself for each child.
          const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QStringLiteral("bills-row-"))) {
              ++rows;
              EXPECT_EQ(viewport_watchers(item->parentItem()).join(QStringLiteral(", ")).toStdString(), "")
                  << qPrintable(name) << " " << qPrintable(item->objectName());
              // The walk does not go below a row, so nothing nested inside one is counted as
              // another.
              return;
            }
            for (QQuickItem* child : item->childItems()) visit(child);
          };
          visit(window->contentItem());
          // One row for each scene ticket. Without this count the check above would pass when no
          // row was found at all.
          EXPECT_EQ(rows, 3) << qPrintable(name);
        }
        // The window goes while `order` and `shared`, which its pages are bound to, are still
        // alive.
        root.reset();
        // Objects waiting on deleteLater are deleted here by hand, so that they too go before this
        // shot's locals.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Calls the script still holds are released, and their events handled, before the next
        // shot sets its own answers.
        for (int call : scripted.pending()) scripted.release(call);
        QCoreApplication::processEvents();
        // What the engine still holds of the shot goes last, as the shot's own engine went.
        screen_references::end_shot(engine, root);
      }
    }
  }
  // Puts back the process-wide texts, theme and language, so that later tests do not inherit the
  // last shot's dark theme and Arabic.
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace bill_screens_test
}  // namespace velto::ui::floor
