// The queue's notifier on the scripted core: numbered reads of both lists (the later-started read
// applies whichever answers first; a read overtaken by a command's order is dropped), busy orders
// held on screen, the ready-in time beyond the default, a 409 resolved by reading the order again,
// decline and cancel, the accepting cycle, the badge.
#include "queue/incoming_notifier.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "queue/delivery_orders_model.h"
#include "queue/open_bills_model.h"
#include "scripted_core.h"

namespace velto::ui::queue {
namespace {

using core_bridge::DeliveryOrderView;
using core_bridge::DeliverySettingsView;
using core_bridge::FloorLayoutView;
using core_bridge::TicketView;
using core_bridge::VeltoError;
using ::velto::ui::testing::failure;
using ::velto::ui::testing::ok;


// Each bill gets the same `opened_at`, so in a sorted model only `ready` can put one ahead of
// another.
TicketView queue_bill(const QString& id, bool ready = false) {
  TicketView t;
  t.id = id;
  t.status = QStringLiteral("open");
  t.ready = ready;
  t.opened_at = QStringLiteral("2026-03-01T10:00:00Z");
  return t;
}

// `delivery_ref` is built from the id ("o1" gives "D-o1"), which is the text the toast checks look
// for. Orders share one creation time unless a test passes its own, so status alone decides which
// leads on screen.
DeliveryOrderView queue_order(const QString& id, const QString& status = QStringLiteral("received"),
                        const QString& created = QStringLiteral("2026-03-01T10:00:00Z")) {
  DeliveryOrderView o;
  o.id = id;
  o.status = status;
  o.channel = QStringLiteral("delivery");
  o.created_at = created;
  o.delivery_ref = QStringLiteral("D-") + id;
  return o;
}

// Both channels are enabled, and only the in-mall mode can be chosen. The outside channel stays
// "auto", which the failed accepting change relies on when it checks that nothing moved.
DeliverySettingsView settings_of(qint64 prep, const QString& in_mall = QStringLiteral("auto")) {
  DeliverySettingsView s;
  s.in_mall_enabled = true;
  s.in_mall_override = in_mall;
  s.outside_enabled = true;
  s.outside_override = QStringLiteral("auto");
  s.prep_time_minutes = prep;
  return s;
}

// Flattens rows to "id:status" in list order, so a single comparison checks which orders are
// present, their statuses and their positions.
QStringList ids_of(const QList<DeliveryOrderView>& rows) {
  QStringList out;
  for (const auto& o : rows) out.append(o.id + u':' + o.status);
  return out;
}

// Runs each test against its own scripted core and shared state. `scripted` is declared first, so
// it is destroyed last, after the handle and the shared state that depend on it. Notifiers are
// locals of the test bodies and are gone before `TearDown` runs.
class IncomingNotifierTest : public ::testing::Test {
 protected:
  // The core and the bridge are process-wide, so anything left running is stopped and reset before
  // a new core starts. The three lists read on entry get empty answers as a baseline, and a test
  // replaces one by scripting the same function again. Delivery settings have no baseline: a test
  // that depends on them scripts them itself.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    shared.set_core(core);
    scripted.answer(core_bridge::fn::floor_layout, FloorLayoutView{});
    scripted.answer(core_bridge::fn::list_open_tickets, QList<TicketView>{});
    scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{});
    scripted.feedback()->clear();
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Replies arrive through the event loop, and handling one may start another call, as a 409 leads
  // to the order's read and then perhaps the list's. Several rounds let such a chain finish; a
  // test with a longer chain may need more.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Returns the numbers of the unanswered calls to one function, to be passed to `release`. The
  // pending numbers are also indexes into the log, which is where the function of each call is
  // found. Tests take element 0 as the earlier started call and element 1 as the later.
  QList<int> pending_of(int function) const {
    QList<int> out;
    const auto log = scripted.log();
    for (int call : scripted.pending()) {
      if (log[call].function == function) out.append(call);
    }
    return out;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  frame::SharedState shared;
};

// Starts two reads of each list and answers them in both orders. The result must be the same
// either way: the rows of the second read, even when the first read's answer comes in last.
TEST_F(IncomingNotifierTest, OneTickTwoReadsTheLaterStartedAppliesWhicheverAnswersFirst) {
  for (const bool later_first : {true, false}) {
    SCOPED_TRACE(later_first ? "the later answer first" : "the earlier answer first");
    // A new notifier per pass starts with empty lists and read counters at zero, so the second
    // pass can't succeed on rows left by the first. It is built directly rather than through `of`,
    // which would return the one notifier kept for the shared state.
    IncomingNotifier queue(core, &shared);
    // The testers abort on a model signal or index that breaks Qt's model rules while rows are
    // replaced. They are declared after the notifier that owns the models, so they are destroyed
    // before it.
    QAbstractItemModelTester bills(queue.bills(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester orders(queue.orders(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // From here on, calls to these two functions stay pending until `release` answers them by
    // number, which lets the test choose the order of the answers.
    scripted.late(core_bridge::fn::list_open_tickets);
    scripted.late(core_bridge::fn::list_delivery_orders);
    // The shell's listener and the screen's, on one tick.
    queue.loadOpenTickets();
    queue.loadDeliveryOrders();
    queue.loadOpenTickets();
    queue.loadDeliveryOrders();
    const QList<int> tickets = pending_of(core_bridge::fn::list_open_tickets);
    const QList<int> deliveries = pending_of(core_bridge::fn::list_delivery_orders);
    ASSERT_EQ(tickets.size(), 2);
    ASSERT_EQ(deliveries.size(), 2);
    const QByteArray old_bills = ok(QList<TicketView>{queue_bill("gone")});
    const QByteArray new_bills = ok(QList<TicketView>{queue_bill("b1"), queue_bill("b2", true)});
    const QByteArray old_orders = ok(QList<DeliveryOrderView>{queue_order("o1")});
    const QByteArray new_orders = ok(QList<DeliveryOrderView>{queue_order("o1", "confirmed"), queue_order("o2")});
    // Index 1 is the later started read. With `later_first` the releases go 1 then 0 and the new
    // rows come first; otherwise they go 0 then 1 and the old rows come first. Each read gets the
    // same answer in both passes, and only the timing differs.
    const int first = later_first ? 1 : 0;
    const int second = later_first ? 0 : 1;
    ASSERT_TRUE(scripted.release(tickets[first], later_first ? new_bills : old_bills));
    ASSERT_TRUE(scripted.release(deliveries[first], later_first ? new_orders : old_orders));
    settle();
    // The flag follows the latest started read. When that one has answered it is already false,
    // although the earlier read is still pending; when only the earlier one has answered it must
    // still be true.
    EXPECT_EQ(queue.loading_delivery(), !later_first);
    ASSERT_TRUE(scripted.release(tickets[second], later_first ? old_bills : new_bills));
    ASSERT_TRUE(scripted.release(deliveries[second], later_first ? old_orders : new_orders));
    settle();
    EXPECT_TRUE(queue.tickets_loaded());
    EXPECT_FALSE(queue.loading_delivery());
    ASSERT_EQ(queue.bills()->rows().size(), 2);
    EXPECT_EQ(queue.bills()->rows()[0].id, QStringLiteral("b2"));  // ready first
    // `delivery_orders()` keeps the order in which the core listed the rows, while the model sorts
    // its own copy for the screen. Code that needs the displayed order has to ask the model.
    EXPECT_EQ(ids_of(queue.delivery_orders()), (QStringList{"o1:confirmed", "o2:received"}));
    // On screen the received order leads.
    EXPECT_EQ(ids_of(queue.orders()->rows()), (QStringList{"o2:received", "o1:confirmed"}));
    scripted.late(core_bridge::fn::list_open_tickets, false);
    scripted.late(core_bridge::fn::list_delivery_orders, false);
  }
}

// Covers the two ways a command and a read can overlap. If the command's reply comes first, the
// read is outdated and dropped; if the read's answer comes first, it is applied, but the busy
// order keeps the row it had.
TEST_F(IncomingNotifierTest, AReadOvertakenByAnAcceptIsDroppedAndABusyOrderMissingFromAReadIsAppended) {
  scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{queue_order("o1"), queue_order("o2")});
  IncomingNotifier queue(core, &shared);
  queue.loadDeliveryOrders();
  settle();

  // A read under way when the accept answers: dropped, and it was the latest read, so it clears
  // the loading flag.
  scripted.late(core_bridge::fn::list_delivery_orders);
  scripted.late(core_bridge::fn::delivery_set_status);
  queue.loadDeliveryOrders();
  queue.acceptDelivery(QStringLiteral("o1"));
  queue.acceptDelivery(QStringLiteral("o1"));  // busy: nothing
  // One pending call after two accepts shows that the busy mark is set as soon as the command
  // starts, not when its reply arrives.
  ASSERT_EQ(pending_of(core_bridge::fn::delivery_set_status).size(), 1);
  EXPECT_EQ(scripted.last(core_bridge::fn::delivery_set_status).arg(QStringLiteral("status")).toString(), QStringLiteral("confirmed"));
  ASSERT_TRUE(scripted.release(pending_of(core_bridge::fn::delivery_set_status)[0], ok(queue_order("o1", "confirmed"))));
  settle();
  // This answer was asked for before the accept and still has o1 as received. Applying it would
  // undo the confirmation on screen and offer the order for accepting a second time.
  ASSERT_TRUE(scripted.release(pending_of(core_bridge::fn::list_delivery_orders)[0], ok(QList<DeliveryOrderView>{queue_order("o1"), queue_order("o2")})));
  settle();
  EXPECT_FALSE(queue.loading_delivery());
  EXPECT_EQ(ids_of(queue.delivery_orders()), (QStringList{"o1:confirmed", "o2:received"}));
  ASSERT_EQ(scripted.feedback()->toasts().size(), 1);
  EXPECT_EQ(scripted.feedback()->toasts()[0].message, QStringLiteral("queue.accepted \u00B7 D-o1"));

  // A step under way: a read that no longer lists the order keeps its row, after the rows read.
  queue.stepDelivery(QStringLiteral("o1"), QStringLiteral("preparing"));
  // Unlike the read above, this one is answered while the step is still running. No command has
  // returned an order since it started, so its number is still current and its rows are applied.
  queue.loadDeliveryOrders();
  ASSERT_TRUE(scripted.release(pending_of(core_bridge::fn::list_delivery_orders)[0], ok(QList<DeliveryOrderView>{queue_order("o3"), queue_order("o2")})));
  settle();
  EXPECT_EQ(ids_of(queue.delivery_orders()), (QStringList{"o3:received", "o2:received", "o1:confirmed"}));
  ASSERT_TRUE(scripted.release(pending_of(core_bridge::fn::delivery_set_status)[0], ok(queue_order("o1", "preparing"))));
  settle();
  EXPECT_TRUE(queue.busy_order_ids().isEmpty());
  // The step's reply replaces the row where it stands, so o1 stays last and changes only its
  // status.
  EXPECT_EQ(ids_of(queue.delivery_orders()), (QStringList{"o3:received", "o2:received", "o1:preparing"}));
  scripted.late(core_bridge::fn::list_delivery_orders, false);
  scripted.late(core_bridge::fn::delivery_set_status, false);
}

// The step aims at "preparing" and is refused with a 409 in each case. What the follow-up read
// finds decides the outcome: an order already at "preparing" needs no notice, because what the
// user wanted has happened, while "ready" or a failed read leaves one.
TEST_F(IncomingNotifierTest, AConflictReadsTheOrderAgainAndShowsANoticeUnlessTheTargetIsReached) {
  struct Case {
    const char* name;
    const char* now_at;  // where the order's own read finds it; null: that read fails
    bool notice;
    const char* shown;  // the row afterwards
  };
  const Case cases[] = {{"already at the target", "preparing", false, "o1:preparing"},
                        {"moved elsewhere", "ready", true, "o1:ready"},
                        {"the order's read fails: the list", nullptr, true, "o1:out_for_delivery"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{queue_order("o1", "confirmed")});
    IncomingNotifier queue(core, &shared);
    queue.loadDeliveryOrders();
    settle();
    scripted.fail(core_bridge::fn::delivery_set_status, VeltoError::server(409, QStringLiteral("CONFLICT"), QStringLiteral("status changed")));
    if (c.now_at) {
      scripted.answer(core_bridge::fn::delivery_order_detail, queue_order("o1", QString::fromLatin1(c.now_at)));
    } else {
      scripted.fail(core_bridge::fn::delivery_order_detail, VeltoError::offline(QStringLiteral("no route")));
    }
    // The list's answer changes after the first read has been applied, so "out_for_delivery" can
    // reach the row only through the fallback read of the whole list.
    scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{queue_order("o1", "out_for_delivery")});
    const auto reads = scripted.calls_of(core_bridge::fn::list_delivery_orders);
    queue.stepDelivery(QStringLiteral("o1"), QStringLiteral("preparing"));
    settle();
    // Counted from just before the step: no list read when the order's own read succeeds, exactly
    // one when it fails. The log runs on across the cases, so a total would prove nothing.
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::list_delivery_orders) - reads, c.now_at ? 0 : 1);
    EXPECT_EQ(scripted.last(core_bridge::fn::delivery_order_detail).arg(QStringLiteral("order_id")).toString(), QStringLiteral("o1"));
    EXPECT_FALSE(queue.error());
    EXPECT_TRUE(queue.busy_order_ids().isEmpty());
    EXPECT_EQ(ids_of(queue.delivery_orders()), (QStringList{QString::fromLatin1(c.shown)}));
    EXPECT_EQ(queue.notices().contains(QStringLiteral("o1")), c.notice);
    // The notice is the catalog's, never the server's words.
    if (c.notice) {
      EXPECT_EQ(queue.notices().value(QStringLiteral("o1")).key, QStringLiteral("queue.order_changed"));
    }
    // A read that no longer lists the order drops its notice.
    scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{});
    queue.loadDeliveryOrders();
    settle();
    EXPECT_TRUE(queue.notices().isEmpty());
  }
}

// The minutes sent are the chosen time less the branch's default: 40 - 15 = 25. With 15 or 10
// chosen nothing is left to add, and without settings there is no default to subtract from, so the
// second call is skipped and the order is simply confirmed.
TEST_F(IncomingNotifierTest, AcceptingAsksOnlyForTheMinutesBeyondTheDefaultAfterTheConfirmation) {
  struct Case {
    const char* name;
    std::optional<qint64> prep;  // the branch default; none: no settings read
    int ready_in;                // below 0: none chosen
    std::optional<quint32> sent;
  };
  const Case cases[] = {{"default 15, ready in 40", 15, 40, 25u},
                        {"the default itself", 15, 15, std::nullopt},
                        {"below the default", 15, 10, std::nullopt},
                        {"none chosen", 15, -1, std::nullopt},
                        {"no settings", std::nullopt, 40, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{queue_order("o1")});
    if (c.prep) {
      scripted.answer(core_bridge::fn::delivery_settings, settings_of(*c.prep));
    } else {
      scripted.fail(core_bridge::fn::delivery_settings, VeltoError::offline(QStringLiteral("no route")));
    }
    scripted.answer(core_bridge::fn::delivery_set_status, queue_order("o1", "confirmed"));
    scripted.answer(core_bridge::fn::delivery_set_prep_time, queue_order("o1", "confirmed"));
    IncomingNotifier queue(core, &shared);
    queue.loadDeliveryOrders();
    settle();
    // The test asks only for the delivery orders, so choices being present shows that this read
    // brings the branch's settings along with it.
    EXPECT_EQ(queue.qml_prep_choices().isEmpty(), !c.prep);
    const qsizetype before = scripted.log().size();
    queue.acceptDelivery(QStringLiteral("o1"), c.ready_in);
    settle();
    QStringList wire;
    const auto log = scripted.log();
    for (qsizetype i = before; i < log.size(); ++i) {
      // The prefix would also fit a call named delivery_settings. The log position is therefore
      // taken after the first `settle`, once the settings read is over, so that only the accept's
      // own commands are collected.
      if (log[i].name.startsWith(QLatin1String("delivery_set"))) wire.append(log[i].name);
    }
    if (c.sent) {
      // The order of the names matters too: the extra minutes are sent after the confirmation, not
      // before or instead of it.
      EXPECT_EQ(wire, (QStringList{"delivery_set_status", "delivery_set_prep_time"}));
      EXPECT_EQ(scripted.last(core_bridge::fn::delivery_set_prep_time).arg(QStringLiteral("minutes")).toUInt(), *c.sent);
    } else {
      EXPECT_EQ(wire, QStringList{"delivery_set_status"});
    }
    EXPECT_EQ(ids_of(queue.delivery_orders()), QStringList{"o1:confirmed"});
    EXPECT_TRUE(queue.busy_order_ids().isEmpty());
  }
}

// By the time the prep call fails the order is already confirmed, so the failure must not look
// like a failed accept. It becomes a notice on that order, `error` stays empty, and the acceptance
// toast appears as usual.
TEST_F(IncomingNotifierTest, AFailedPrepCallLeavesTheOrderConfirmedWithANoticeAndTheToastStillShows) {
  scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{queue_order("o1")});
  // A default has to be known here. Without it, accepting with 40 minutes would make no prep call
  // and there would be nothing to fail.
  scripted.answer(core_bridge::fn::delivery_settings, settings_of(15));
  scripted.answer(core_bridge::fn::delivery_set_status, queue_order("o1", "confirmed"));
  scripted.fail(core_bridge::fn::delivery_set_prep_time, VeltoError::offline(QStringLiteral("no route")));
  IncomingNotifier queue(core, &shared);
  queue.loadDeliveryOrders();
  settle();
  queue.acceptDelivery(QStringLiteral("o1"), 40);
  settle();
  EXPECT_EQ(ids_of(queue.delivery_orders()), QStringList{"o1:confirmed"});
  ASSERT_TRUE(queue.notices().contains(QStringLiteral("o1")));
  EXPECT_FALSE(queue.error());
  ASSERT_EQ(scripted.feedback()->toasts().size(), 1);
  EXPECT_EQ(scripted.feedback()->toasts()[0].message, QStringLiteral("queue.accepted \u00B7 D-o1"));
}

// Decline and cancel go out through the same core call, `delivery_cancel`, and differ in the stock
// flag and the toast. Each case follows one request through to what the sheet is told by
// `cancelEnded`.
TEST_F(IncomingNotifierTest, DeclineAndCancelSendTheirReasonAndStockAndEndAsTheSheetNeeds) {
  struct Case {
    const char* name;
    bool decline;
    const char* reason;
    bool restore;
    std::optional<VeltoError> error;
    // A null variant means the reason must go out as null, which is what a blank one becomes after
    // trimming.
    QVariant sent_reason;
    bool closed;
    bool notice;
    bool error_shown;
    const char* toast;  // null: none
  };
  const Case cases[] = {
      {"decline", true, "  Out of stock ", false, std::nullopt, QStringLiteral("Out of stock"), true, false, false,
       "queue.declined \u00B7 D-o1"},
      {"cancel, blank reason, restock off", false, "   ", false, std::nullopt, QVariant(), true, false, false, nullptr},
      {"cancel refused", false, "late", true, VeltoError::offline(QStringLiteral("no route")), QStringLiteral("late"),
       false, false, true, nullptr},
      {"cancel on a moved order", false, "late", true,
       VeltoError::server(409, QStringLiteral("CONFLICT"), QStringLiteral("Order already delivered")),
       QStringLiteral("late"), true, true, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.feedback()->clear();
    scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{queue_order("o1", c.decline ? "received" : "confirmed")});
    DeliveryOrderView cancelled = queue_order("o1", c.decline ? "rejected" : "cancelled");
    // The closed mark on the reply is what takes the order off the list; see the check on the
    // emptied list below.
    cancelled.is_closed = true;
    if (c.error) {
      scripted.fail(core_bridge::fn::delivery_cancel, *c.error);
    } else {
      scripted.answer(core_bridge::fn::delivery_cancel, cancelled);
    }
    // Only the 409 case gets as far as this read, which finds the order at "ready", so it stays
    // listed with a notice.
    scripted.answer(core_bridge::fn::delivery_order_detail, queue_order("o1", "ready"));
    IncomingNotifier queue(core, &shared);
    queue.loadDeliveryOrders();
    settle();
    // Collecting the values rather than keeping the last one also catches a signal sent twice or
    // not at all.
    QList<bool> ended;
    QObject::connect(&queue, &IncomingNotifier::cancelEnded, [&](const QString&, bool closed) { ended.append(closed); });
    if (c.decline) {
      queue.declineDelivery(QStringLiteral("o1"), QString::fromUtf8(c.reason));
    } else {
      queue.cancelDelivery(QStringLiteral("o1"), QString::fromUtf8(c.reason), c.restore);
    }
    // Checked before any event is processed: the flag is set within the call itself, so a sheet
    // bound to it is blocked at once.
    EXPECT_TRUE(queue.is_busy());
    settle();
    EXPECT_FALSE(queue.is_busy());
    EXPECT_EQ(ended, QList<bool>{c.closed});
    const auto call = scripted.last(core_bridge::fn::delivery_cancel);
    // Null and an empty string both turn into "" through `toString`, so null is checked
    // separately.
    EXPECT_EQ(call.arg(QStringLiteral("reason")).isNull(), c.sent_reason.isNull());
    EXPECT_EQ(call.arg(QStringLiteral("reason")).toString(), c.sent_reason.toString());
    // The decline case has `restore` false and still expects true on the wire, because declining
    // returns the stock whatever the case says. A cancel passes on the caller's choice.
    EXPECT_EQ(call.arg(QStringLiteral("restore_inventory")).toBool(), c.decline || c.restore);
    EXPECT_EQ(queue.notices().contains(QStringLiteral("o1")), c.notice);
    EXPECT_EQ(queue.error().has_value(), c.error_shown);
    EXPECT_EQ(queue.delivery_orders().isEmpty(), !c.error);  // a closed order leaves the list
    QStringList toasts;
    for (const auto& t : scripted.feedback()->toasts()) toasts.append(t.message);
    EXPECT_EQ(toasts, c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList{});
  }
}

// The next mode is worked out from the mode the caller passes, not from the settings held: these
// say "auto" at the start of each pass, yet passing "open" sends "closed". An unknown mode such as
// "odd" goes to "auto".
TEST_F(IncomingNotifierTest, TheAcceptingChipsCycleTheModeAndAFailureKeepsTheSettings) {
  struct Case {
    const char* mode;
    const char* next;
  };
  const Case cases[] = {{"auto", "open"}, {"open", "closed"}, {"closed", "auto"}, {"odd", "auto"}};
  scripted.answer(core_bridge::fn::delivery_settings, settings_of(15));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    IncomingNotifier queue(core, &shared);
    queue.loadDeliveryOrders();
    settle();
    // The reply carries the whole settings with the new mode, and the notifier takes them over as
    // they come, so the check further down sees what the core returned.
    scripted.answer(core_bridge::fn::delivery_set_accepting, settings_of(15, QString::fromLatin1(c.next)));
    queue.cycleAccepting(QStringLiteral("in_mall"), QString::fromLatin1(c.mode));
    EXPECT_TRUE(queue.is_busy());
    settle();
    EXPECT_EQ(scripted.last(core_bridge::fn::delivery_set_accepting).arg(QStringLiteral("channel")).toString(), QStringLiteral("in_mall"));
    EXPECT_EQ(scripted.last(core_bridge::fn::delivery_set_accepting).arg(QStringLiteral("mode")).toString(), QString::fromLatin1(c.next));
    ASSERT_TRUE(queue.delivery_settings());
    EXPECT_EQ(queue.delivery_settings()->in_mall_override, QString::fromLatin1(c.next));
    EXPECT_FALSE(queue.is_busy());
  }
  IncomingNotifier queue(core, &shared);
  queue.loadDeliveryOrders();
  settle();
  scripted.fail(core_bridge::fn::delivery_set_accepting, VeltoError::offline(QStringLiteral("no route")));
  // A successful change would move this channel from "auto" to "open". Finding "auto" afterwards
  // shows that a failed call leaves the old settings in place, with the busy flag cleared so that
  // another try is possible.
  queue.cycleAccepting(QStringLiteral("outside"), QStringLiteral("auto"));
  settle();
  ASSERT_TRUE(queue.delivery_settings());
  EXPECT_EQ(queue.delivery_settings()->outside_override, QStringLiteral("auto"));
  EXPECT_TRUE(queue.error());
  EXPECT_FALSE(queue.is_busy());
}

// The first `reload` fills both lists and the second fails on both, so each case starts from rows
// that could be lost. One row left in each list shows that a failed read doesn't empty it.
TEST_F(IncomingNotifierTest, ReadFailuresKeepTheRowsOfflineQuietlyOthersWithTheCatalogsText) {
  struct Case {
    VeltoError error;
    bool stale;  // offline or transient: no error shown
  };
  const Case cases[] = {
      {VeltoError::offline(QStringLiteral("no route")), true},
      {VeltoError::transient(QStringLiteral("timeout")), true},
      {VeltoError::internal(QStringLiteral("database disk image is malformed")), false},
      {VeltoError::server(500, QString(), QStringLiteral("Internal Server Error")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.text_form().toStdString());
    scripted.answer(core_bridge::fn::list_open_tickets, QList<TicketView>{queue_bill("b1")});
    scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{queue_order("o1")});
    IncomingNotifier queue(core, &shared);
    queue.reload();
    settle();
    scripted.fail(core_bridge::fn::list_open_tickets, c.error);
    scripted.fail(core_bridge::fn::list_delivery_orders, c.error);
    queue.reload();
    settle();
    EXPECT_EQ(queue.bills()->rows().size(), 1);
    EXPECT_EQ(queue.delivery_orders().size(), 1);
    EXPECT_EQ(queue.online_stale(), c.stale);
    EXPECT_EQ(queue.error().has_value(), !c.stale);
    if (!c.stale) {
      // Both the database message and the server's "Internal Server Error" end up as the same
      // generic key, so neither raw text reaches the screen.
      EXPECT_EQ(queue.error()->key, QStringLiteral("err.generic"));
    }
  }
}

// Bills a and b are ready and o1 is still received, which makes 2 + 1 = 3; the unready bill c and
// the confirmed o2 add nothing.
TEST_F(IncomingNotifierTest, TheBadgeCountsReadyBillsAndReceivedOrders) {
  scripted.answer(core_bridge::fn::list_open_tickets, QList<TicketView>{queue_bill("a", true), queue_bill("b", true), queue_bill("c")});
  scripted.answer(core_bridge::fn::list_delivery_orders, QList<DeliveryOrderView>{queue_order("o1"), queue_order("o2", "confirmed")});
  IncomingNotifier queue(core, &shared);
  EXPECT_EQ(queue.queue_badge(), 0);
  // `enter` starts the reads itself, so no separate load is needed. The online order counts
  // although the bills segment is the one chosen: the badge covers both lists whichever is on
  // screen.
  queue.enter(QStringLiteral("bills"));
  settle();
  EXPECT_EQ(queue.queue_badge(), 3);
  EXPECT_EQ(queue.segment(), QStringLiteral("bills"));
}

}  // namespace
}  // namespace velto::ui::queue
