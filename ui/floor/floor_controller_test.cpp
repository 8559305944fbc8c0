// The Floor tab's controller on the scripted fake core: seating and the hand-over to the order, party
// moves and their Undo on the fresh floor, the floor tick one sync at a time, the minute clock, a
// held order in use elsewhere, arrivals, no-shows and the waitlist.
#include "floor/floor_controller.h"

#include <QSignalSpy>

#include "core_bridge/gen/api_functions.h"
#include "design_system/format.h"
#include "frame/instant.h"
#include "order/order_test_support.h"

namespace velto::ui::floor {
namespace {

using namespace ::velto::ui::order::testing;
using core_bridge::FloorLayoutView;
using core_bridge::FloorTableStateView;
using core_bridge::TicketView;
using core_bridge::VeltoError;

namespace more = ::velto::ui::core_bridge::fn;

const QDateTime kStart(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

FloorTableStateView table_at(const QString& id, const QString& status = QStringLiteral("free")) {
  FloorTableStateView t;
  t.id = id;
  t.label = id;
  t.status = status;
  t.seats = 4;
  t.width = 80;
  t.height = 80;
  t.section_id = QStringLiteral("main");
  return t;
}

FloorLayoutView layout_of(const QList<FloorTableStateView>& tables) {
  FloorLayoutView l;
  core_bridge::FloorSectionInfo main;
  main.id = QStringLiteral("main");
  main.name = QStringLiteral("Main");
  l.sections = {main};
  l.tables = tables;
  return l;
}

class FloorControllerTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    shared.set_timers(&timers);
    shared.set_wall_clock(frame::manual_wall_clock(&timers, kStart));
    scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{});
    scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{});
    scripted.answer(fn::list_drafts, QList<core_bridge::DraftView>{});
    scripted.answer(fn::list_arrivals, QList<core_bridge::BookingView>{});
    scripted.answer(fn::list_transfer_queue, QList<core_bridge::TransferQueueView>{});
    floor_is({table_at("A"), table_at("B"), table_at("T2")});
  }
  void TearDown() override {
    floor.reset();
    // No toast of these tests stays over a later test's screen.
    if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
    OrderTest::TearDown();
  }
  void floor_is(const QList<FloorTableStateView>& tables) const {
    scripted.answer(fn::floor_layout, layout_of(tables));
  }
  void start(bool phone = false) {
    floor = std::make_unique<FloorController>();
    floor->set_phone(phone);
    floor->set_shared(&shared);
    settle();
  }
  QStringList labels(const FloorTablesModel* model) const {
    QStringList out;
    for (const TableItem& t : model->rows()) out << t.label;
    return out;
  }

  frame::ManualTimerSource timers;
  std::unique_ptr<FloorController> floor;
};

TEST_F(FloorControllerTest, SeatingTwoAndOrderingHandsTheTableOver) {
  start();
  QSignalSpy opened(floor.get(), &FloorController::orderRequested);
  scripted.late(fn::seat_table);
  floor->perform("seat", "T2", 2, true);
  settle();
  EXPECT_EQ(opened.count(), 0);  // not before the seat call ended
  scripted.late(fn::seat_table, false);
  for (int call : pending_of(fn::seat_table)) scripted.release(call, ok());
  settle();
  EXPECT_EQ(scripted.last(fn::seat_table).arg("party_size").toInt(), 2);
  EXPECT_EQ(order->facts()->pending_covers().value("T2"), 2);
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened[0][0].toString(), "T2");

  // Without covers the table's seats; without takeOrder nothing opens.
  floor->perform("seat", "A");
  settle();
  EXPECT_EQ(scripted.last(fn::seat_table).arg("party_size").toInt(), 4);
  EXPECT_EQ(opened.count(), 1);
}

TEST_F(FloorControllerTest, ASwapAsksThenUndoSwapsBack) {
  floor_is({table_at("A", "seated"), table_at("B", "seated")});
  start();
  QSignalSpy asked(floor.get(), &FloorController::swapAsked);
  floor->perform("move", "A");
  EXPECT_EQ(floor->move_banner(), "A · tables.swap_pick");
  floor->tap("B");
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked[0][0].toString(), "tables.swap A ↔ B?");
  EXPECT_EQ(scripted.calls_of(fn::swap_floor_tables), 0);
  floor->answerSwap(true);
  settle();
  EXPECT_EQ(scripted.last(fn::swap_floor_tables).args, QVariantList({"A", "B"}));
  EXPECT_TRUE(floor->move_from().isEmpty());
  EXPECT_EQ(floor->selected_table_id(), "B");
  EXPECT_EQ(toasts().last(), "tables.moved");

  const int from = next_index();
  AppToastNotifier::instance()->runAction();
  settle();
  // The floor is read again before anything is swapped back.
  const QStringList calls = calls_since(from, {fn::floor_layout, fn::swap_floor_tables});
  ASSERT_FALSE(calls.isEmpty());
  EXPECT_EQ(calls.first(), "floor_layout");
  EXPECT_EQ(scripted.last(fn::swap_floor_tables).args, QVariantList({"B", "A"}));

  // A declined swap calls nothing.
  const qint64 swaps = scripted.calls_of(fn::swap_floor_tables);
  floor->perform("move", "A");
  floor->tap("B");
  floor->answerSwap(false);
  settle();
  EXPECT_EQ(scripted.calls_of(fn::swap_floor_tables), swaps);
  EXPECT_EQ(floor->move_from(), "A");  // still choosing
}

TEST_F(FloorControllerTest, UndoChecksTheFreshFloor) {
  // A party moved from A to the free B. Within the Undo's 5 s, the floor changes elsewhere.
  const struct {
    const char* name;
    QList<FloorTableStateView> fresh;
    std::optional<QString> refusal;
  } cases[] = {
      {"A still free: undone", {table_at("A"), table_at("B", "seated")}, std::nullopt},
      {"another terminal seated A", {table_at("A", "seated"), table_at("B", "seated")},
       QStringLiteral("err.move_undo_stale")},
      {"A went dirty", {table_at("A", "dirty"), table_at("B", "seated")}, QStringLiteral("err.move_dirty")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    floor_is({table_at("A", "seated"), table_at("B")});
    start();
    floor->perform("move", "A");
    floor->tap("B");  // free: no question
    settle();
    ASSERT_EQ(scripted.last(fn::swap_floor_tables).args, QVariantList({"A", "B"}));
    const qint64 swaps = scripted.calls_of(fn::swap_floor_tables);
    floor_is(c.fresh);
    AppToastNotifier::instance()->runAction();
    settle();
    if (c.refusal) {
      EXPECT_EQ(scripted.calls_of(fn::swap_floor_tables), swaps);
      EXPECT_EQ(toasts().last(), *c.refusal);
    } else {
      EXPECT_EQ(scripted.calls_of(fn::swap_floor_tables), swaps + 1);
      EXPECT_EQ(scripted.last(fn::swap_floor_tables).args, QVariantList({"B", "A"}));
    }
  }
}

TEST_F(FloorControllerTest, RefusedTargetsNeverReachTheCore) {
  FloorTableStateView booked = table_at("R");
  booked.booking_id = QStringLiteral("bk");
  booked.booking_status = QStringLiteral("confirmed");
  booked.held_from = QStringLiteral("2026-03-01T09:59:00Z");
  floor_is({table_at("A", "seated"), table_at("D", "dirty"), booked});
  start();
  const struct {
    const char* target;
    const char* refusal;
  } cases[] = {{"A", "err.move_same"}, {"D", "err.move_dirty"}, {"R", "err.move_booked"}};
  for (const auto& c : cases) {
    floor->perform("move", "A");
    floor->tap(c.target);
    settle();
    EXPECT_EQ(toasts().last(), c.refusal) << c.target;
  }
  EXPECT_EQ(scripted.calls_of(fn::swap_floor_tables), 0);
}

TEST_F(FloorControllerTest, AFloorTickDuringASyncBringsOneLocalReadNotASecondPull) {
  start();
  settle();
  const qint64 pulls = scripted.calls_of(fn::refresh_floor);
  scripted.late(fn::refresh_floor);
  shared.ticks()->floor()->bump();
  settle();
  shared.ticks()->floor()->bump();
  shared.ticks()->floor()->bump();
  settle();
  EXPECT_EQ(scripted.calls_of(fn::refresh_floor), pulls + 1);
  const int from = next_index();
  scripted.late(fn::refresh_floor, false);
  for (int call : pending_of(fn::refresh_floor)) scripted.release(call, ok());
  settle();
  EXPECT_EQ(scripted.calls_of(fn::refresh_floor), pulls + 1);
  // The sync's own re-read, then one local re-read for the ticks that came meanwhile.
  EXPECT_EQ(calls_since(from, {fn::floor_layout}).size(), 2);
  // Idle again: the next tick pulls.
  shared.ticks()->floor()->bump();
  settle();
  EXPECT_EQ(scripted.calls_of(fn::refresh_floor), pulls + 2);
  // The ticket tick re-reads the bills only.
  const int before = next_index();
  shared.ticks()->ticket()->bump();
  settle();
  EXPECT_EQ(calls_since(before, {fn::list_open_tickets, fn::floor_layout, fn::refresh_floor}),
            QStringList({"list_open_tickets"}));
}

TEST_F(FloorControllerTest, TheMinuteClockMovesUrgenciesWithoutReading) {
  FloorTableStateView seated = table_at("S", "seated");
  seated.seated_at = QStringLiteral("2026-03-01T09:15:30Z");  // 44:30 at the start
  FloorTableStateView booked = table_at("R");
  booked.booking_id = QStringLiteral("bk");
  booked.booking_status = QStringLiteral("confirmed");
  booked.held_from = QStringLiteral("2026-03-01T10:01:00Z");
  floor_is({seated, booked});
  start();
  EXPECT_TRUE(labels(floor->worklist()).isEmpty());
  const int from = next_index();
  timers.advance(std::chrono::seconds(60));
  settle();
  EXPECT_EQ(labels(floor->worklist()), QStringList({"S", "R"}));
  EXPECT_EQ(floor->list()->rows().first().seated_text, "45common.minutes_short");
  EXPECT_EQ(floor->list()->rows().first().wait_tone, "warning");
  EXPECT_TRUE(calls_since(from, {fn::floor_layout, fn::list_open_tickets, fn::refresh_floor}).isEmpty());
}

TEST_F(FloorControllerTest, AHeldOrderInUseElsewhereOnlyWarns) {
  FloorTableStateView held = table_at("H");
  held.held_order_id = QStringLiteral("d1");
  held.claimed_elsewhere = true;
  FloorTableStateView mine = table_at("M");
  mine.held_order_id = QStringLiteral("d2");
  floor_is({held, mine});
  start();
  floor->tap("H");
  settle();
  EXPECT_EQ(toasts().last(), "tables.locked");
  EXPECT_EQ(scripted.calls_of(fn::decide_draft_act), 0);
  EXPECT_EQ(scripted.calls_of(fn::switch_to_draft), 0);
  // Not locked: it is resumed (through the core's decision), and its table's order opens.
  core_bridge::ActDecisionView allow;
  allow.decision = QStringLiteral("allow");
  scripted.answer(fn::decide_draft_act, allow);
  core_bridge::DraftView parked;
  parked.id = QStringLiteral("d2");
  parked.table_id = QStringLiteral("M");
  scripted.answer(fn::list_drafts, QList<core_bridge::DraftView>{parked});
  core_bridge::DraftSwitchView switched;
  switched.table_id = QStringLiteral("M");
  scripted.answer(fn::switch_to_draft, switched);
  QSignalSpy opened(floor.get(), &FloorController::orderRequested);
  floor->tap("M");
  settle();
  EXPECT_EQ(scripted.last(fn::decide_draft_act).arg("held_id").toString(), "d2");
  EXPECT_EQ(scripted.last(fn::switch_to_draft).arg("held_id").toString(), "d2");
  ASSERT_EQ(opened.count(), 1);
  EXPECT_EQ(opened[0][0].toString(), "M");
}

TEST_F(FloorControllerTest, ArrivalsNoShowsAndTheWaitlist) {
  core_bridge::BookingView booking;
  booking.id = QStringLiteral("bk");
  booking.party_size = 3;
  booking.guest_name = QStringLiteral("Nour");
  booking.table_ids = {QStringLiteral("A")};
  booking.status = QStringLiteral("confirmed");
  // One seated already (a queued seat the core lays over the list) has arrived: no seating or
  // no-show for it.
  core_bridge::BookingView seated = booking;
  seated.id = QStringLiteral("bk-seated");
  seated.status = QStringLiteral("seated");
  scripted.answer(fn::list_arrivals, QList<core_bridge::BookingView>{booking, seated});
  core_bridge::TransferQueueView wished, any;
  wished.id = QStringLiteral("w1");
  wished.target_table_id = QStringLiteral("B");
  any.id = QStringLiteral("w2");
  any.target_section_name = QStringLiteral("Patio");
  scripted.answer(fn::list_transfer_queue, QList<core_bridge::TransferQueueView>{wished, any});
  start();
  EXPECT_EQ(floor->arrivals_count(), 1);
  EXPECT_EQ(floor->waitlist_count(), 2);
  EXPECT_EQ(floor->waitlist()[1].toMap().value("detail").toString(), "tables.wish_any Patio");

  // At the booking's own table, or at the table the sheet was opened for (its party counted).
  floor->seatArrival("bk", {});
  settle();
  EXPECT_EQ(scripted.last(more::seat_booking).args, QVariantList({"bk", "A"}));
  floor->seatArrival("bk", "T2");
  settle();
  EXPECT_EQ(scripted.last(more::seat_booking).args, QVariantList({"bk", "T2"}));
  EXPECT_EQ(order->facts()->pending_covers().value("T2"), 3);

  floor->noShow("bk");
  settle();
  EXPECT_EQ(scripted.last(more::no_show_booking).args, QVariantList({"bk"}));
  EXPECT_EQ(toasts().last(), "tables.booking_no_show");

  QSignalSpy pick(floor.get(), &FloorController::pickRequested);
  floor->fulfill("w2");
  EXPECT_EQ(pick.count(), 1);
  EXPECT_EQ(scripted.calls_of(more::fulfill_transfer), 0);
  floor->fulfill("w1");
  settle();
  EXPECT_EQ(scripted.last(more::fulfill_transfer).args, QVariantList({"w1", "B"}));
  floor->fulfill("w2", "T2");
  settle();
  EXPECT_EQ(scripted.last(more::fulfill_transfer).args, QVariantList({"w2", "T2"}));
  floor->cancelTransfer("w1");
  settle();
  EXPECT_EQ(scripted.last(more::cancel_transfer).args, QVariantList({"w1"}));

  // A refused no-show shows the core's reason.
  scripted.fail(more::no_show_booking, VeltoError::validation(QStringLiteral("booking"), QStringLiteral("not confirmed")));
  floor->noShow("bk");
  settle();
  EXPECT_NE(toasts().last(), "tables.booking_no_show");
}

TEST_F(FloorControllerTest, SectionsFiltersAndTheBillActs) {
  FloorTableStateView patio = table_at("P1", "dirty");
  patio.section_id = QStringLiteral("gone");  // a section the layout lacks
  floor_is({table_at("T10", "seated"), table_at("T2", "seated"), table_at("F"), patio});
  TicketView t2 = ticket_of("k2", QStringLiteral("T2"));
  t2.ready = true;
  scripted.answer(fn::list_open_tickets, QList<TicketView>{t2});
  start();
  EXPECT_EQ(floor->section_chips().size(), 2);  // Main, then the tables without a known section
  EXPECT_EQ(floor->section_chips()[1].toMap().value("name").toString(), "tables.no_section");
  EXPECT_EQ(labels(floor->list()), QStringList({"T2", "T10", "F"}));
  EXPECT_EQ(floor->list()->rows().first().urgency, "foodReady");
  floor->toggleFilter("seated");
  EXPECT_EQ(labels(floor->list()), QStringList({"T10"}));
  floor->toggleFilter("seated");
  EXPECT_EQ(labels(floor->list()).size(), 3);
  floor->toggleFilter("free");
  floor->selectSection("__no_section__");
  EXPECT_EQ(labels(floor->list()), QStringList({"P1"}));
  EXPECT_TRUE(floor->active_filter().isEmpty());

  // A waiter is never offered the charge; a teller is, first.
  floor->selectSection("main");
  EXPECT_EQ(floor->list()->rows().first().actions.first(), "addRound");
  floor->set_teller(true);
  EXPECT_EQ(floor->list()->rows().first().actions.first(), "charge");

  QSignalSpy bill(floor.get(), &FloorController::billRequested);
  floor->perform("openBill", "T2");
  ASSERT_EQ(bill.count(), 1);
  EXPECT_EQ(bill[0][0].toString(), "k2");
  // No bill on T10: the tickets are read once more, then the toast.
  const int from = next_index();
  floor->perform("openBill", "T10");
  settle();
  EXPECT_EQ(calls_since(from, {fn::list_open_tickets}).size(), 1);
  EXPECT_EQ(toasts().last(), "floor.no_bill_yet");
  EXPECT_EQ(bill.count(), 1);
}

// A bill page left with its table's actions selects that table; a bill settled meanwhile (gone
// from the open tickets), or one whose table left the layout, selects nothing.
TEST_F(FloorControllerTest, ABillsTableActionsSelectItsTableOnlyWhileBillAndTableStand) {
  floor_is({table_at("T1", "seated"), table_at("T2", "seated")});
  TicketView on_t1 = ticket_of("k1", QStringLiteral("T1"));
  TicketView elsewhere = ticket_of("k9", QStringLiteral("T9"));  // a table not on this layout
  scripted.answer(fn::list_open_tickets, QList<TicketView>{on_t1, elsewhere});
  start();
  order->facts()->load_open_tickets();
  settle();
  floor->showTableOf("k1");
  EXPECT_EQ(floor->selected_table_id(), "T1");
  floor->closeDetail();
  floor->showTableOf("k9");
  EXPECT_EQ(floor->selected_table_id(), "");
  scripted.answer(fn::list_open_tickets, QList<TicketView>{});
  order->facts()->load_open_tickets();
  settle();
  floor->showTableOf("k1");
  EXPECT_EQ(floor->selected_table_id(), "") << "settled meanwhile: nothing opens";
  // On a phone the table's sheet is asked for instead.
  scripted.answer(fn::list_open_tickets, QList<TicketView>{on_t1});
  floor.reset();
  start(true);
  order->facts()->load_open_tickets();
  settle();
  QSignalSpy sheet(floor.get(), &FloorController::sheetRequested);
  floor->showTableOf("k1");
  ASSERT_EQ(sheet.count(), 1);
  EXPECT_EQ(sheet[0][0].toString(), "T1");
}

// Every state a table can be in, as the inspector, the list and the move mode show it: the glyph
// state, the status pill's tone, the controls in order, the list's quick act (a teller's), and in
// move mode from S whether the table takes the party.
TEST_F(FloorControllerTest, EachTableStateHasItsPillControlsQuickActAndMoveRole) {
  FloorTableStateView seated = table_at("S", "seated");
  seated.seated_at = QStringLiteral("2026-03-01T09:00:00Z");  // 60 minutes: a warning
  FloorTableStateView bill = table_at("B", "seated");
  FloorTableStateView ready = table_at("R", "seated");
  FloorTableStateView dirty = table_at("D", "dirty");
  FloorTableStateView booked = table_at("V");
  booked.booking_id = QStringLiteral("bk");
  booked.booking_status = QStringLiteral("confirmed");
  booked.held_from = QStringLiteral("2026-03-01T09:50:00Z");
  booked.guest_name = QStringLiteral("Nour");
  booked.starts_at = QStringLiteral("2026-03-01T10:15:00Z");
  scripted.answer(more::format_time, QStringLiteral("10:15"));
  FloorTableStateView held = table_at("H", "held");
  floor_is({table_at("F"), seated, bill, ready, dirty, booked, held});
  TicketView on_b = ticket_of(QStringLiteral("tk-b"), QStringLiteral("B"));
  on_b.subtotal = 4000;
  on_b.unsynced = true;
  TicketView on_r = ticket_of(QStringLiteral("tk-r"), QStringLiteral("R"));
  on_r.ready = true;
  on_r.status = QStringLiteral("ready");
  scripted.answer(fn::list_open_tickets, QList<TicketView>{on_b, on_r});
  floor = std::make_unique<FloorController>();
  floor->set_teller(true);
  floor->set_shared(&shared);
  settle();
  order->facts()->load_open_tickets();
  settle();

  struct Case {
    const char* table;
    const char* state;
    const char* tone;
    QStringList controls;
    const char* quick;
    bool takes_party;  // in move mode from S (the source itself, a free table or a swap)
  };
  const Case cases[] = {
      {"F", "free", "neutral", {"seatAndOrder", "seat"}, "", true},
      {"S", "seated", "accent", {"takeOrder", "move", "openBill", "unseat"}, "", true},
      {"B", "bill", "accent", {"charge", "addRound", "move", "openBill", "voidBill"}, "", true},
      {"R", "ready", "success", {"charge", "addRound", "move", "openBill", "voidBill"}, "charge", true},
      {"D", "needsClearing", "danger", {"cleared"}, "cleared", false},
      {"V", "reserved", "warning", {"seatBooking", "noShow", "walkIn"}, "seatBooking", false},
      {"H", "held", "warning", {"seatAndOrder", "seat"}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const QVariantMap detail = floor->detailOf(QString::fromLatin1(c.table));
    EXPECT_EQ(detail.value("glyphState").toString(), c.state);
    EXPECT_EQ(detail.value("statusPill").toMap().value("tone").toString(), c.tone);
    QStringList controls;
    for (const QVariant& v : detail.value("controls").toList()) controls << v.toMap().value("name").toString();
    EXPECT_EQ(controls, c.controls);
    const int at = floor->list()->indexOf(QString::fromLatin1(c.table));
    ASSERT_GE(at, 0);
    EXPECT_EQ(floor->list()->rows()[at].quick_action, c.quick);
  }
  // The seated table's clock is toned by the wait; the bill only on this device says so, and its
  // charge carries the amount; the bill's rounds add to its total.
  EXPECT_EQ(floor->detailOf("S").value("clockTone").toString(), "warning");
  EXPECT_TRUE(floor->detailOf("B").value("queued").toBool());
  EXPECT_FALSE(floor->detailOf("R").value("queued").toBool());
  EXPECT_TRUE(floor->detailOf("B").value("controls").toList().first().toMap().value("amount").toBool());
  EXPECT_FALSE(floor->detailOf("R").value("controls").toList().first().toMap().value("amount").toBool())
      << "a bill of nothing: no amount on Charge";
  EXPECT_TRUE(floor->detailOf("V").value("detailLine").toString().contains("Nour"));
  // A booking due: its guest and time on the glyph's chip, in the inspector's line and in what a
  // screen reader says; a bill's amount as its first chip.
  const QString booking = QStringLiteral("Nour · ") + ltr(u"10:15");
  const TableItem& v = floor->plan()->rows()[floor->plan()->indexOf("V")];
  EXPECT_EQ(v.booking_text, booking);
  EXPECT_EQ(v.glyph_chips.first().toMap().value("text").toString(), booking);
  EXPECT_EQ(v.spoken, "V, tables.reserved, " + booking);
  EXPECT_TRUE(floor->detailOf("V").value("detailLine").toString().contains(ltr(u"10:15")));
  const TableItem& b = floor->plan()->rows()[floor->plan()->indexOf("B")];
  EXPECT_EQ(b.glyph_chips.first().toMap().value("text").toString(), ltr(u"40.00"));
  EXPECT_TRUE(b.glyph_chips.first().toMap().value("strong").toBool());

  // A waiter's floor: no charge, "Add round" first and primary.
  floor->set_teller(false);
  const QVariantList waiter = floor->detailOf("B").value("controls").toList();
  EXPECT_EQ(waiter.first().toMap().value("name").toString(), "addRound");
  EXPECT_EQ(waiter.first().toMap().value("variant").toString(), "primary");
  EXPECT_EQ(floor->list()->rows()[floor->list()->indexOf("R")].quick_action, "") << "a waiter charges nothing";

  // Move mode from S: a free or occupied table takes the party (a swap); a dirty or reserved one is
  // refused and drawn faint.
  floor->perform("move", "S");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const TableItem& item = floor->plan()->rows()[floor->plan()->indexOf(QString::fromLatin1(c.table))];
    EXPECT_EQ(item.accepts, c.takes_party);
    EXPECT_EQ(item.moving, QLatin1StringView(c.table) == QLatin1StringView("S"));
  }

  // With arrivals waiting a free table also offers to seat a booking here.
  core_bridge::BookingView arrival;
  arrival.id = QStringLiteral("bk2");
  arrival.status = QStringLiteral("confirmed");
  scripted.answer(fn::list_arrivals, QList<core_bridge::BookingView>{arrival});
  order->facts()->load_floor();
  settle();
  QStringList free_controls;
  for (const QVariant& v : floor->detailOf("F").value("controls").toList()) free_controls << v.toMap().value("name").toString();
  EXPECT_EQ(free_controls, QStringList({"seatAndOrder", "seat", "seatBooking"}));
}

}  // namespace
}  // namespace velto::ui::floor
