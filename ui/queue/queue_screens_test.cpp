// The queue's bills segment and the kitchen board as staff see them, compared pixel for pixel with
// the committed references in ui/testdata/queue/, light and dark, English and Arabic, with the
// catalog's texts: the bills loading, empty, failed and listed (two panes on a tablet, one on a
// phone); the board waiting, failed, all clear, and with tickets aged 4, 5 and 10 minutes and a
// ready one under the offline and refused banners (on a tablet, at 900 and 820, and on a phone); the
// online orders stale, failed, busy, listed with their times, and in two panes with the ready-in
// chips and a notice; the decline and cancel sheets with and without their banner; an order's
// details in a sheet.
// VELTO_WRITE_QUEUE_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "queue/delivery_orders_model.h"
#include "queue/incoming_notifier.h"
#include "queue/kds_notifier.h"
#include "scripted_core.h"
#include "screen_references.h"
#include "core_forms.h"
#include "ui_test_support.h"
#include "viewport_watchers.h"

namespace velto::ui::queue {
namespace queue_screens_test {

using core_bridge::KdsLineView;
using core_bridge::KdsTicketView;
using core_bridge::OutboxItemView;
using core_bridge::SyncStatusView;
using core_bridge::TicketView;
using core_bridge::VeltoError;

constexpr int kKdsList = core_bridge::fn::kds_board;

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Queue
Window {
    id: window
    property var incoming: null
    property var kitchen: null
    property var timers: null
    property bool board: false
    property bool online: false
    property bool tablet: true
    // Opens the decline, cancel or details sheet of the listed order at `index`.
    function openSheet(kind, index) {
        const segment = body.item
        const row = segment.rowAt(index)
        if (kind === "decline")
            segment.openDecline(row)
        else if (kind === "cancel")
            segment.openCancel(row)
        else
            segment.view(row)
    }
    visible: true
    color: Theme.ground
    VeltoShell {
        anchors.fill: parent
        Loader {
            id: body
            anchors.fill: parent
            active: window.board ? window.kitchen !== null : window.incoming !== null
            sourceComponent: window.board ? boardC : window.online ? onlineC : billsC
        }
    }
    Component {
        id: boardC
        KdsBoard {
            shared: null
            notifier: window.kitchen
            phone: !window.tablet
            timers: window.timers
            startUtcMs: Date.parse("2026-03-01T12:00:00Z")
        }
    }
    Component {
        id: onlineC
        OnlineSegment {
            shared: null
            incoming: window.incoming
            tablet: window.tablet
            screenWidth: window.width
            currency: "EGP"
        }
    }
    Component {
        id: billsC
        BillsSegment {
            shared: null
            incoming: window.incoming
            tablet: window.tablet
            screenWidth: window.width
            ownTill: true
            currency: "EGP"
        }
    }
}
)";

KdsLineView kds_row(const char* id, const char* name, int qty, bool bumped, QStringList modifiers = {},
                    const char* station = nullptr, const char* note = nullptr) {
  KdsLineView l;
  l.id = QString::fromLatin1(id);
  l.name = QString::fromUtf8(name);
  l.qty = qty;
  l.bumped = bumped;
  l.modifiers = std::move(modifiers);
  if (station) l.station_name = QString::fromUtf8(station);
  if (note) l.notes = QString::fromUtf8(note);
  return l;
}

KdsTicketView kds_card(const char* id, const char* created, QList<KdsLineView> lines, const char* table = nullptr,
                       const char* ref = nullptr, const char* source = "order") {
  KdsTicketView t;
  t.id = QString::fromLatin1(id);
  t.created_at = QString::fromLatin1(created);
  t.status = QStringLiteral("firing");
  t.round_number = 2;
  t.source_type = QString::fromLatin1(source);
  if (table) t.table_label = QString::fromUtf8(table);
  if (ref) t.kitchen_ref = QString::fromUtf8(ref);
  t.items = std::move(lines);
  return t;
}

QList<KdsTicketView> aged_tickets() {
  return {kds_card("k1", "2026-03-01T11:56:00Z",
                   {kds_row("l1", "Lentil soup", 2, false, {"No onion"}, "Hot"),
                    kds_row("l2", "Mint tea", 1, true, {}, "Bar")},
                   "T4", nullptr, "open_ticket"),
          kds_card("k2", "2026-03-01T11:55:00Z", {kds_row("l3", "Koshari", 1, false, {}, nullptr, "Extra sauce")},
                   nullptr, "K-18"),
          kds_card("k3", "2026-03-01T11:50:00Z", {kds_row("l4", "Grilled chicken", 3, false, {"Large"}, "Grill")},
                   nullptr, nullptr, "open_ticket"),
          kds_card("k4", "2026-03-01T11:40:00Z", {kds_row("l5", "Falafel wrap", 1, true)}, "T9")};
}

TicketView open_bill(const char* id, const char* table_or_guest, bool ready, bool unsynced, const char* waiter,
                     qint64 total) {
  TicketView t;
  t.id = QString::fromLatin1(id);
  t.status = QStringLiteral("open");
  t.ready = ready;
  t.unsynced = unsynced;
  t.customer_name = QString::fromUtf8(table_or_guest);
  t.opened_by_name = QString::fromUtf8(waiter);
  t.subtotal = total;
  t.opened_at = QStringLiteral("2026-03-01T11:30:00Z");
  return t;
}

core_bridge::TicketLineView order_line(const char* id, const char* name, int qty, qint64 total,
                                      QStringList modifiers = {}, bool voided = false) {
  core_bridge::TicketLineView l;
  l.id = QString::fromLatin1(id);
  l.name = QString::fromUtf8(name);
  l.qty = qty;
  l.line_total_minor = total;
  l.modifiers = std::move(modifiers);
  l.voided = voided;
  return l;
}

core_bridge::DeliveryOrderView online_order(const char* id, const char* status, const char* customer,
                                            const char* created, qint64 total, const char* channel = "in_mall") {
  core_bridge::DeliveryOrderView o;
  o.id = QString::fromLatin1(id);
  o.status = QString::fromLatin1(status);
  o.customer_name = QString::fromUtf8(customer);
  o.customer_phone = QStringLiteral("+20 100 555 0101");
  o.created_at = QString::fromLatin1(created);
  o.channel = QString::fromLatin1(channel);
  o.subtotal_minor = total;
  o.total_minor = total;
  o.delivery_ref = QStringLiteral("D-") + QString::fromLatin1(id).toUpper();
  o.payment_label = QStringLiteral("Cash");
  o.lines = {order_line("l1", "Koshari", 2, total - 2500, {"Large", "Extra sauce"}), order_line("l2", "Mint tea", 1, 2500)};
  o.line_count = 2;
  return o;
}

// The first item under `at`, depth first, named `name` (and visible, when `visible_only`).
QQuickItem* item_named(QQuickItem* at, const QString& name, bool visible_only) {
  if (at->objectName() == name && (!visible_only || at->isVisible())) return at;
  for (QQuickItem* child : at->childItems())
    if (QQuickItem* hit = item_named(child, name, visible_only)) return hit;
  return nullptr;
}

struct Scene {
  const char* name;
  int width, height;
  bool board;
  const char* state;  // board: waiting, failed, clear, tickets; bills: loading, empty, failed, rows
};

class QueueScreens : public ::testing::Test {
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

TEST_F(QueueScreens, TheBillsAndTheBoardMatchTheirReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_QUEUE_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/queue");
  const Scene scenes[] = {
      {"bills-loading-tablet", 1280, 800, false, "loading"}, {"bills-empty-tablet", 1280, 800, false, "empty"},
      {"bills-error-tablet", 1280, 800, false, "failed"},    {"bills-rows-tablet", 1280, 800, false, "rows"},
      {"bills-rows-phone", 390, 844, false, "rows"},         {"board-waiting-tablet", 1280, 800, true, "waiting"},
      {"board-error-tablet", 1280, 800, true, "failed"},     {"board-clear-tablet", 1280, 800, true, "clear"},
      {"board-tickets-tablet", 1280, 800, true, "tickets"},  {"board-tickets-900", 900, 800, true, "tickets"},
      {"board-tickets-820", 820, 800, true, "tickets"},      {"board-tickets-phone", 390, 844, true, "tickets"},
  };
  SyncStatusView offline;
  offline.online = false;
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        const QString state = QString::fromLatin1(scene.state);
        scripted.late(kKdsList, state == QLatin1String("waiting"));
        scripted.late(core_bridge::fn::list_open_tickets, state == QLatin1String("loading"));
        scripted.answer(core_bridge::fn::clock_skew_minutes, qint32{0});
        scripted.answer(core_bridge::fn::sync_status, offline);
        scripted.answer(core_bridge::fn::list_outbox, QList<OutboxItemView>{});
        if (state == QLatin1String("failed")) {
          scripted.fail(kKdsList, VeltoError::internal(QStringLiteral("disk")));
          scripted.fail(core_bridge::fn::list_open_tickets, VeltoError::internal(QStringLiteral("disk")));
        } else if (state == QLatin1String("tickets")) {
          scripted.answer(kKdsList, ::velto::ui::testing::kds_board_of(aged_tickets()));
          OutboxItemView refused;
          refused.id = QStringLiteral("o1");
          refused.op_type = QStringLiteral("bump_kitchen");
          refused.status = QStringLiteral("dead");
          scripted.answer(core_bridge::fn::list_outbox, QList<OutboxItemView>{refused});
        } else if (state == QLatin1String("rows")) {
          TicketView first = open_bill("b1", "Table 4", true, false, "Omar Nabil", 24500);
          first.guest_count = 4;
          first.items = {order_line("l1", "Grilled chicken", 2, 18000, {"Large"}),
                         order_line("l2", "Lentil soup", 1, 6500), order_line("l3", "Mint tea", 1, 2500, {}, true)};
          scripted.answer(core_bridge::fn::list_open_tickets, QList<TicketView>{first,
                                                      open_bill("b2", "Hana", false, false, "Sara Adel", 9000),
                                                      open_bill("b3", "Table 7", false, true, "Omar Nabil", 3150)});
        } else {
          scripted.answer(kKdsList, QList<core_bridge::KdsBoardTicket>{});
          scripted.answer(core_bridge::fn::list_open_tickets, QList<TicketView>{});
        }
        scripted.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{});
        scripted.answer(core_bridge::fn::format_elapsed_since, QString::fromUtf8(lang == std::string("ar") ? "30 د" : "30 min"));
        // No toast of an earlier test stays over the screen.
        if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
        frame::SharedState shared;
        shared.set_core(core);
        frame::ManualTimerSource timers;
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/queue_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        root->setProperty("tablet", scene.width > 600);
        root->setProperty("board", scene.board);
        root->setProperty("timers", QVariant::fromValue<QObject*>(&timers));
        QObject* notifier = nullptr;
        if (scene.board) {
          notifier = KdsNotifier::of(shared);
          root->setProperty("kitchen", QVariant::fromValue<QObject*>(notifier));
        } else {
          notifier = IncomingNotifier::of(shared);
          root->setProperty("incoming", QVariant::fromValue<QObject*>(notifier));
        }
        // The scene's reads answered (a late one never is), then the window laid out, before the
        // clock runs the entrances to their ends: a loaded machine answers in its own time.
        const bool held = state == QLatin1String(scene.board ? "waiting" : "loading");
        const bool refused = scene.board && state == QLatin1String("tickets");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              if (held) return true;
              if (scene.board) {
                return (notifier->property("loaded").toBool() || notifier->property("loadFailed").toBool()) &&
                       notifier->property("refusedCount").toInt() == (refused ? 1 : 0);
              }
              return notifier->property("ticketsLoaded").toBool();
            },
            30000))
            << scene.name;
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window)) << scene.name;
        for (int i = 0; i < 4; ++i) {
          clock.advance(400);
          QCoreApplication::processEvents();
        }
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window)) << scene.name;
        if (scene.board && state == QLatin1String("tickets")) {
          // The table's card names its round as a word, a space and the number, in either language.
          const QQuickItem* tag = item_named(window->contentItem(), QStringLiteral("kds-round-tag"), true);
          ASSERT_TRUE(tag) << scene.name;
          const QString round = lang == std::string("ar") ? QString::fromUtf8("الجولة 2") : QStringLiteral("Round 2");
          EXPECT_EQ(tag->property("text").toString(), QChar(0x2066) + round + QChar(0x2069)) << scene.name;
          // No part of a card (its lines' empty modifiers, notes and stations, its icons, its hidden
          // tags) has the board walk every card on each frame of a scroll.
          auto* grid = window->findChild<QQuickItem*>(QStringLiteral("kds-grid"));
          ASSERT_TRUE(grid) << scene.name;
          auto* content = grid->property("contentItem").value<QQuickItem*>();
          ASSERT_TRUE(content) << scene.name;
          EXPECT_EQ(viewport_watchers(content).join(QStringLiteral(", ")).toStdString(), "") << scene.name;
        }
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int call : scripted.pending()) scripted.release(call);
        QCoreApplication::processEvents();
        // What the engine still holds of the shot goes last, as the shot's own engine went.
        screen_references::end_shot(engine, root);
      }
    }
  }
  scripted.late(kKdsList, false);
  scripted.late(core_bridge::fn::list_open_tickets, false);
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

// The queue's frame window made in `engine` (the design system's import path added), `width` x
// `height`; none, with the component's errors said, when it cannot be made.
std::unique_ptr<QObject> queue_frame(QQmlEngine& engine, int width, int height) {
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/queue_screens_test.qml")));
  std::unique_ptr<QObject> root(component.create());
  if (!root) {
    ADD_FAILURE() << component.errorString().toStdString();
    return root;
  }
  qobject_cast<QQuickWindow*>(root.get())->resize(width, height);
  return root;
}

// Every text the visible items under `at` draw.
QStringList shown_texts(QQuickItem* at) {
  QStringList out;
  if (!at || !at->isVisible()) return out;
  if (at->inherits("QQuickText")) out.append(at->property("text").toString());
  for (QQuickItem* child : at->childItems()) out += shown_texts(child);
  return out;
}

// The online list says when each order was placed (the core's clock of its creation) and, on its
// channel line, when it is due: "Ready at" once ready, "Ready by" before, nothing without a time;
// on a tablet as a column, on a phone in the card's second line.
// A round another terminal added reaches the board from the LAN titled by its table with no number
// (0) until the service's copy comes: the card reads "T2" with no "Round 0"; a numbered round's
// card reads its number.
TEST_F(QueueScreens, ARoundAnnouncedWithoutItsNumberShowsItsTableAndNoRound) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  VeltoLocale::instance()->set(QStringLiteral("en"));
  KdsTicketView added = kds_card("k1", "2026-03-01T11:56:00Z", {kds_row("l1", "Mint tea", 1, false)}, "T2", nullptr,
                                 "open_ticket");
  added.round_number = 0;
  const KdsTicketView numbered =
      kds_card("k2", "2026-03-01T11:55:00Z", {kds_row("l2", "Koshari", 1, false)}, "T4", nullptr, "open_ticket");
  scripted.answer(kKdsList, ::velto::ui::testing::kds_board_of({added, numbered}));
  scripted.answer(core_bridge::fn::clock_skew_minutes, qint32{0});
  scripted.answer(core_bridge::fn::sync_status, SyncStatusView{});
  scripted.answer(core_bridge::fn::list_outbox, QList<OutboxItemView>{});
  scripted.answer(core_bridge::fn::list_open_tickets, QList<TicketView>{});
  scripted.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{});
  scripted.answer(core_bridge::fn::format_elapsed_since, QStringLiteral("30 min"));
  frame::SharedState shared;
  shared.set_core(core);
  frame::ManualTimerSource timers;
  QQmlEngine engine;
  std::unique_ptr<QObject> root = queue_frame(engine, 1280, 800);
  ASSERT_TRUE(root);
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  root->setProperty("board", true);
  root->setProperty("timers", QVariant::fromValue<QObject*>(&timers));
  KdsNotifier* kitchen = KdsNotifier::of(shared);
  root->setProperty("kitchen", QVariant::fromValue<QObject*>(kitchen));
  ASSERT_TRUE(QTest::qWaitFor([&] { return kitchen->property("loaded").toBool(); }, 30000));
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
  const auto card_texts = [&](const char* id) {
    QQuickItem* card = item_named(window->contentItem(), QStringLiteral("kds-card-") + QLatin1StringView(id), false);
    return card ? shown_texts(card) : QStringList{QStringLiteral("no card")};
  };
  const QStringList added_texts = card_texts("k1");
  EXPECT_TRUE(added_texts.contains(QStringLiteral("T2"))) << added_texts.join(u'|').toStdString();
  EXPECT_FALSE(added_texts.join(u'|').contains(QStringLiteral("Round"))) << added_texts.join(u'|').toStdString();
  const QStringList numbered_texts = card_texts("k2");
  EXPECT_TRUE(numbered_texts.contains(QStringLiteral("T4"))) << numbered_texts.join(u'|').toStdString();
  EXPECT_TRUE(numbered_texts.contains(QChar(0x2066) + QStringLiteral("Round 2") + QChar(0x2069)))
      << numbered_texts.join(u'|').toStdString();
  root.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Texts::instance()->set_provider({});
}

TEST_F(QueueScreens, TheOnlineListShowsWhenEachOrderWasPlacedAndIsDue) {
  ASSERT_TRUE(screen_references::use_catalog_texts());
  VeltoLocale::instance()->set(QStringLiteral("en"));
  auto ready = online_order("a3", "ready", "Hana Sami", "2026-03-01T11:05:00Z", 12750, "pickup");
  ready.ready_at = QStringLiteral("2026-03-01T11:25:00Z");
  ready.expected_ready_at = QStringLiteral("2026-03-01T11:30:00Z");
  auto preparing = online_order("a2", "preparing", "Karim Adel", "2026-03-01T11:20:00Z", 9000, "outside");
  preparing.expected_ready_at = QStringLiteral("2026-03-01T11:45:00Z");
  const auto received = online_order("a1", "received", "Mona Fathy", "2026-03-01T11:50:00Z", 18500);
  scripted.answer(core_bridge::fn::list_delivery_orders, QList<core_bridge::DeliveryOrderView>{received, preparing, ready});
  scripted.answer(core_bridge::fn::list_open_tickets, QList<TicketView>{});
  ASSERT_TRUE(::velto::ui::testing::core_clock_text_form(QStringLiteral("11:50 AM"), false)) << "the core's form";
  scripted.answer(core_bridge::fn::format_time, QStringLiteral("11:50 AM"));
  // A wide tablet has room for the time column; a phone puts the time in the card's second line.
  for (const int width : {1920, 390}) {
    SCOPED_TRACE(width);
    frame::SharedState shared;
    shared.set_core(core);
    IncomingNotifier* incoming = IncomingNotifier::of(shared);
    QQmlEngine engine;
    std::unique_ptr<QObject> root = queue_frame(engine, width, width > 600 ? 1080 : 844);
    ASSERT_TRUE(root);
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    root->setProperty("tablet", width > 600);
    root->setProperty("online", true);
    root->setProperty("incoming", QVariant::fromValue<QObject*>(incoming));
    ASSERT_TRUE(QTest::qWaitFor([&] { return incoming->orders()->rowCount() == 3; }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
    QQuickItem* table = root->findChild<QQuickItem*>(QStringLiteral("queue-online-table"));
    ASSERT_TRUE(table);
    const QStringList texts = shown_texts(table);
    const QString all = texts.join(u'|');
    if (width > 600) {
      EXPECT_TRUE(texts.contains(QStringLiteral("TIME"), Qt::CaseInsensitive)) << all.toStdString();
      EXPECT_TRUE(texts.contains(QStringLiteral("11:50\u00A0AM")) || texts.contains(QStringLiteral("\u206611:50\u00A0AM\u2069")))
          << all.toStdString();
    } else {
      // The time and its "AM" held together (a no-break space): a narrow card never parts them.
      EXPECT_TRUE(all.contains(QStringLiteral("Cash \u00B7 11:50\u00A0AM")) ||
                  all.contains(QStringLiteral("Cash \u00B7 \u206611:50\u00A0AM\u2069")))
          << all.toStdString();
    }
    const auto line = [&](const char* id) {
      DeliveryOrdersModel* rows = incoming->orders();
      for (int i = 0; i < rows->rowCount(); ++i)
        if (rows->data(rows->index(i), DeliveryOrdersModel::IdRole).toString() == QLatin1StringView(id))
          return rows->data(rows->index(i), DeliveryOrdersModel::ChannelLineRole).toString();
      return QString();
    };
    EXPECT_FALSE(line("a1").contains(QStringLiteral("Ready"))) << line("a1").toStdString();
    EXPECT_TRUE(line("a2").endsWith(QStringLiteral(" \u00B7 Ready by \u206811:50\u00A0AM\u2069"))) << line("a2").toStdString();
    EXPECT_TRUE(line("a3").endsWith(QStringLiteral(" \u00B7 Ready at \u206811:50\u00A0AM\u2069"))) << line("a3").toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Ready at"))) << all.toStdString();
    EXPECT_EQ(scripted.last(core_bridge::fn::format_time).arg(QStringLiteral("style")).toInt(),
              static_cast<int>(core_bridge::CoreEnums::TimeStyle::Time));
    if (width > 600) continue;
    // In Arabic the clock ("11:50 ص") stands in a first-strong isolate, so it reads from the
    // right like the words around it (a left-to-right one showed "ص 11:50" read backwards).
    VeltoLocale::instance()->set(QStringLiteral("ar"));
    scripted.answer(core_bridge::fn::format_time, QStringLiteral("11:50 \u0635"));
    incoming->loadDeliveryOrders();
    ASSERT_TRUE(QTest::qWaitFor([&] { return line("a3").contains(QStringLiteral("\u0635")); }));
    const QString ready = Texts::instance()->tr(QStringLiteral("queue.ready_at"));
    EXPECT_TRUE(line("a3").endsWith(QStringLiteral(" \u00B7 ") + ready + QStringLiteral(" \u206811:50\u00A0\u0635\u2069")))
        << line("a3").toStdString();
    VeltoLocale::instance()->set(QStringLiteral("en"));
  }
  Texts::instance()->set_provider({});
}

TEST_F(QueueScreens, TheOnlineOrdersAndTheirSheetsMatchTheirReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_QUEUE_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/queue");
  struct OnlineScene {
    const char* name;
    int width, height;
    const char* state;  // stale, failed, busy, pane, list; decline, cancel (+ "-banner"), details
  };
  const OnlineScene scenes[] = {
      {"online-stale-tablet", 1280, 800, "stale"},         {"online-error-tablet", 1280, 800, "failed"},
      {"online-busy-phone", 390, 844, "busy"},             {"online-pane-tablet", 1280, 800, "pane"},
      {"online-decline-tablet", 1280, 800, "decline"},     {"online-decline-banner-phone", 390, 844, "decline-banner"},
      {"online-cancel-tablet", 1280, 800, "cancel"},       {"online-cancel-banner-phone", 390, 844, "cancel-banner"},
      {"online-details-phone", 390, 844, "details"},
      // The list as it stands: when each order was placed and when it was ready or is due (cut
      // by the columns' fixed widths on a tablet beside the pane and on a phone; whole on a wide
      // screen).
      {"online-list-tablet", 1280, 800, "list"},           {"online-list-phone", 390, 844, "list"},
      {"online-list-wide", 1920, 1080, "list"},
  };
  core_bridge::DeliverySettingsView settings;
  settings.in_mall_enabled = true;
  settings.in_mall_override = QStringLiteral("auto");
  settings.outside_enabled = true;
  settings.outside_override = QStringLiteral("closed");
  settings.prep_time_minutes = 15;
  QList<core_bridge::DeliveryOrderView> orders{
      online_order("a1", "received", "Mona Fathy", "2026-03-01T11:50:00Z", 18500),
      online_order("a2", "preparing", "Karim Adel", "2026-03-01T11:20:00Z", 9000, "outside"),
      online_order("a3", "ready", "Hana Sami", "2026-03-01T11:05:00Z", 12750, "pickup")};
  // Due by a time while preparing, ready at one once ready; the core's clock of every time.
  orders[1].expected_ready_at = QStringLiteral("2026-03-01T11:45:00Z");
  orders[2].ready_at = QStringLiteral("2026-03-01T11:25:00Z");
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const OnlineScene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        const QString state = QString::fromLatin1(scene.state);
        scripted.answer(core_bridge::fn::delivery_settings, settings);
        scripted.answer(core_bridge::fn::list_delivery_orders, orders);
        scripted.answer(core_bridge::fn::list_open_tickets, QList<TicketView>{});
        scripted.answer(core_bridge::fn::format_time, QLatin1StringView(lang) == QLatin1StringView("ar") ? QStringLiteral("11:45 \u0635") : QStringLiteral("11:45 AM"));
        if (state == QLatin1String("failed")) scripted.fail(core_bridge::fn::list_delivery_orders, VeltoError::internal(QStringLiteral("disk")));
        scripted.late(core_bridge::fn::delivery_set_status, state == QLatin1String("busy"));
        if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
        frame::SharedState shared;
        shared.set_core(core);
        IncomingNotifier* incoming = IncomingNotifier::of(shared);
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/queue_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        root->setProperty("tablet", scene.width > 600);
        root->setProperty("online", true);
        root->setProperty("incoming", QVariant::fromValue<QObject*>(incoming));
        auto settle = [&] {
          for (int i = 0; i < 4; ++i) {
            clock.advance(400);
            QCoreApplication::processEvents();
          }
        };
        settle();
        if (state == QLatin1String("stale")) {
          scripted.fail(core_bridge::fn::list_delivery_orders, VeltoError::offline(QStringLiteral("no route")));
          incoming->loadDeliveryOrders();
        } else if (state == QLatin1String("busy")) {
          incoming->stepDelivery(QStringLiteral("a2"), QStringLiteral("ready"));
        } else if (state == QLatin1String("pane")) {
          // An accept that met a moved order: read again, still received, with the notice.
          scripted.fail(core_bridge::fn::delivery_set_status, VeltoError::server(409, QStringLiteral("CONFLICT"), QStringLiteral("moved")));
          scripted.answer(core_bridge::fn::delivery_order_detail, orders[0]);
          incoming->acceptDelivery(QStringLiteral("a1"), 15);
        } else if (state.endsWith(QLatin1String("-banner"))) {
          scripted.fail(core_bridge::fn::delivery_cancel, VeltoError::offline(QStringLiteral("no route")));
          incoming->cancelDelivery(state.startsWith(QLatin1String("decline")) ? QStringLiteral("a1") : QStringLiteral("a2"),
                                   QString(), true);
        }
        settle();
        if (state.startsWith(QLatin1String("decline"))) {
          QMetaObject::invokeMethod(root.get(), "openSheet", Q_ARG(QVariant, QStringLiteral("decline")), Q_ARG(QVariant, 0));
        } else if (state.startsWith(QLatin1String("cancel"))) {
          QMetaObject::invokeMethod(root.get(), "openSheet", Q_ARG(QVariant, QStringLiteral("cancel")), Q_ARG(QVariant, 1));
        } else if (state == QLatin1String("details")) {
          QMetaObject::invokeMethod(root.get(), "openSheet", Q_ARG(QVariant, QStringLiteral("details")), Q_ARG(QVariant, 0));
        }
        settle();
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        screen_references::expect_matches(window, refs, write_dir, name);
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int call : scripted.pending()) scripted.release(call);
        QCoreApplication::processEvents();
        // What the engine still holds of the shot goes last, as the shot's own engine went.
        screen_references::end_shot(engine, root);
      }
    }
  }
  scripted.late(core_bridge::fn::delivery_set_status, false);
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

}  // namespace queue_screens_test
}  // namespace velto::ui::queue
