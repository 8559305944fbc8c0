// The scope's facts on the scripted core: the scope's start once per user whoever asks, the sync
// status copied in (the re-sign-in request and the till reconcile only on their edges, an
// unreadable status changing nothing), the till figures read for a teller only, and the floor's
// reads each keeping what failed.
#include "frame/scope_facts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/velto_error.h"
#include "frame/providers.h"
#include "scripted_core.h"

namespace velto::ui::frame {
namespace {

namespace fn = core_bridge::fn;

class ScopeFactsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    shared.set_core(scripted.start_core());
    ASSERT_TRUE(shared.core().valid());
    core_bridge::SessionSnapshot s;
    s.user_id = QStringLiteral("u1");
    s.display_name = QStringLiteral("Sara Adel");
    s.currency_code = QStringLiteral("EGP");
    scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(s));
    scripted.answer(fn::clock_skew_minutes, qint32{2});
  }
  void TearDown() override {
    settle();
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  static void settle() {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
  // A scope of its own over the scripted core, its user a teller or a waiter.
  std::unique_ptr<SharedState> scope_of(bool waiter) {
    auto state = std::make_unique<SharedState>();
    state->set_core(shared.core());
    scripted.answer(fn::can, !waiter);
    return state;
  }
  int calls_of(int function) const {
    int n = 0;
    for (const auto& call : scripted.log()) n += call.function == function ? 1 : 0;
    return n;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  SharedState shared;
};

core_bridge::SyncStatusView status_of(bool online, quint32 pending, quint32 dead, bool paused) {
  core_bridge::SyncStatusView s;
  s.online = online;
  s.pending_count = pending;
  s.dead_count = dead;
  s.auth_paused = paused;
  return s;
}

TEST_F(ScopeFactsTest, TheSyncStatusIsCopiedInWithTheRequestsOnTheirEdges) {
  for (const bool waiter : {false, true}) {
    SCOPED_TRACE(waiter ? "waiter" : "teller");
    const std::unique_ptr<SharedState> state = scope_of(waiter);
    ScopeFacts* facts = state->facts();
    facts->read_session();
    ASSERT_EQ(facts->is_waiter(), waiter);
    EXPECT_EQ(facts->currency(), QStringLiteral("EGP"));
    EXPECT_EQ(facts->user_id(), std::optional<QString>(QStringLiteral("u1")));
    QSignalSpy reconcile(facts, &ScopeFacts::tillReconcileRequested);

    scripted.answer(fn::sync_status, status_of(false, 3, 1, true));
    facts->syncFromStatus();
    EXPECT_FALSE(facts->is_online());
    EXPECT_EQ(facts->pending_count(), 3);
    EXPECT_EQ(facts->sync_failed(), 1);
    EXPECT_TRUE(facts->sync_auth_paused());
    EXPECT_EQ(facts->clock_skew_minutes(), 2);
    EXPECT_EQ(state->reauth_request()->value(), 1);
    // Still paused: no second request.
    facts->syncFromStatus();
    EXPECT_EQ(state->reauth_request()->value(), 1);

    // An unreadable status changes nothing.
    scripted.fail(fn::sync_status, core_bridge::VeltoError::internal(QStringLiteral("gone")));
    facts->syncFromStatus();
    EXPECT_FALSE(facts->is_online());
    EXPECT_EQ(facts->pending_count(), 3);

    // Back online: the return's sync pass first (its outbox pushed, the changes pulled), and only
    // once it has answered a teller's till is reconciled, once; a waiter's runs neither.
    scripted.answer(fn::sync_status, status_of(true, 0, 1, false));
    scripted.answer(fn::sync_now, status_of(true, 0, 1, false));
    scripted.late(fn::sync_now);
    const int passes = calls_of(fn::sync_now);
    facts->syncFromStatus();
    facts->syncFromStatus();
    EXPECT_TRUE(facts->is_online());
    EXPECT_EQ(facts->pending_count(), 0);
    EXPECT_FALSE(facts->sync_auth_paused());
    EXPECT_EQ(calls_of(fn::sync_now) - passes, waiter ? 0 : 1);
    EXPECT_EQ(reconcile.size(), 0) << "the till reconciled before the return's pass answered";
    // Offline and back again while the pass runs: no second pass, no second reconcile.
    scripted.answer(fn::sync_status, status_of(false, 0, 1, false));
    facts->syncFromStatus();
    scripted.answer(fn::sync_status, status_of(true, 0, 1, false));
    facts->syncFromStatus();
    EXPECT_EQ(calls_of(fn::sync_now) - passes, waiter ? 0 : 1);
    for (const int call : scripted.pending()) scripted.release(call);
    scripted.late(fn::sync_now, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reconcile.size() >= (waiter ? 0 : 1); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(reconcile.size(), waiter ? 0 : 1);
  }
}

// The scope starts once per user, whichever screen asks first and however often: a teller's till
// is reconciled and its figures read, the open tickets, the floor, the connectivity and the floor's
// pull follow; a waiter's start reads no till. The floor tick reads the floor only once started.
TEST_F(ScopeFactsTest, TheScopeStartsOncePerUserWhoeverAsks) {
  scripted.answer(fn::till_figures_visible, true);
  scripted.answer(fn::list_till_orders, QList<core_bridge::OrderSummaryView>{});
  scripted.answer(fn::till_stats_checked, core_bridge::TillStatsView{});
  scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{});
  scripted.answer(fn::floor_layout, core_bridge::FloorLayoutView{});
  scripted.answer(fn::list_arrivals, QList<core_bridge::BookingView>{});
  scripted.answer(fn::list_transfer_queue, QList<core_bridge::TransferQueueView>{});
  scripted.answer(fn::refresh_connectivity, true);
  scripted.answer(fn::sync_status, status_of(true, 0, 0, false));
  for (const bool waiter : {false, true}) {
    SCOPED_TRACE(waiter ? "waiter" : "teller");
    const std::unique_ptr<SharedState> state = scope_of(waiter);
    ScopeFacts* facts = state->facts();
    QSignalSpy reconcile(facts, &ScopeFacts::tillReconcileRequested);
    QSignalSpy started(facts, &ScopeFacts::started);
    const auto counts = [&] {
      return QList<int>{calls_of(fn::list_till_orders), calls_of(fn::list_open_tickets), calls_of(fn::floor_layout),
                        calls_of(fn::refresh_connectivity), calls_of(fn::refresh_floor)};
    };
    const QList<int> before = counts();
    state->ticks()->floor()->bump();
    settle();
    EXPECT_EQ(counts(), before);  // not started: the tick reads nothing
    EXPECT_FALSE(facts->open_tickets_read());
    int done = 0;
    facts->ensure_started([&] { ++done; });
    facts->ensure_started([&] { ++done; });  // already started: done at once
    settle();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(reconcile.size(), waiter ? 0 : 1);
    EXPECT_TRUE(facts->open_tickets_read());
    const QList<int> after = counts();
    // The till, the open tickets (and the pull's re-read), the floor (and the pull's), the link, the pull.
    EXPECT_EQ(after[0] - before[0], waiter ? 0 : 1);
    EXPECT_EQ(after[1] - before[1], 2);
    EXPECT_EQ(after[2] - before[2], 2);
    EXPECT_EQ(after[3] - before[3], 1);
    EXPECT_EQ(after[4] - before[4], 1);
    state->ticks()->floor()->bump();
    settle();
    EXPECT_EQ(calls_of(fn::floor_layout) - after[2], 1);
  }
}

TEST_F(ScopeFactsTest, TheTillFiguresAreReadForATellerOnly) {
  core_bridge::TillStatsView stats;
  stats.total_minor = 12500;
  stats.orders = 4;
  scripted.answer(fn::till_figures_visible, true);
  scripted.answer(fn::list_till_orders, QList<core_bridge::OrderSummaryView>{});
  scripted.answer(fn::till_stats_checked, stats);
  for (const bool waiter : {true, false}) {
    SCOPED_TRACE(waiter ? "waiter" : "teller");
    scripted.answer(fn::can, !waiter);
    ScopeFacts* facts = shared.facts();
    facts->read_session();
    const int before = calls_of(fn::list_till_orders);
    bool done = false;
    facts->load_till_stats([&] { done = true; });
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(calls_of(fn::list_till_orders) - before, waiter ? 0 : 1);
    EXPECT_EQ(facts->till_sales_minor(), waiter ? 0 : 12500);
    EXPECT_EQ(facts->till_order_count(), waiter ? 0 : 4);
  }
}

TEST_F(ScopeFactsTest, TheFloorsReadsEachKeepWhatFailedAndTheSyncReadsAnyway) {
  ScopeFacts* facts = shared.facts();
  QSignalSpy changed(facts, &ScopeFacts::floorChanged);
  core_bridge::FloorLayoutView layout;
  core_bridge::FloorTableStateView table;
  table.id = QStringLiteral("t1");
  layout.tables = {table};
  core_bridge::TransferQueueView transfer;
  transfer.id = QStringLiteral("tr1");
  core_bridge::BookingView booking;
  booking.id = QStringLiteral("b1");
  booking.status = QStringLiteral("confirmed");
  core_bridge::TicketView ticket;
  ticket.id = QStringLiteral("k1");
  scripted.answer(fn::floor_layout, layout);
  scripted.answer(fn::list_transfer_queue, QList<core_bridge::TransferQueueView>{transfer});
  scripted.answer(fn::list_arrivals, QList<core_bridge::BookingView>{booking});
  scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{ticket});
  EXPECT_FALSE(facts->has_floor());
  bool done = false;
  facts->load_floor([&] { done = true; });
  settle();
  ASSERT_TRUE(done);
  EXPECT_TRUE(facts->has_floor());
  EXPECT_EQ(facts->transfer_queue().size(), 1);
  EXPECT_EQ(facts->arrivals().size(), 1);
  EXPECT_EQ(changed.size(), 1);

  // The layout unreadable, the pull refused: the old layout stays, the lists that answered change,
  // and the open tickets are read too.
  scripted.fail(fn::floor_layout, core_bridge::VeltoError::transient(QStringLiteral("timeout")));
  scripted.fail(fn::refresh_floor, core_bridge::VeltoError::offline(QStringLiteral("no link")));
  scripted.answer(fn::list_transfer_queue, QList<core_bridge::TransferQueueView>{});
  int synced = 0;
  facts->sync_floor([&] { ++synced; });
  settle();
  EXPECT_EQ(synced, 1);
  ASSERT_TRUE(facts->floor_layout().has_value());
  EXPECT_EQ(facts->floor_layout()->tables.size(), 1);
  EXPECT_TRUE(facts->transfer_queue().isEmpty());
  EXPECT_EQ(facts->open_tickets().size(), 1);
  EXPECT_EQ(calls_of(fn::list_open_tickets), 1);

  // Unreadable tickets keep the last ones.
  scripted.fail(fn::list_open_tickets, core_bridge::VeltoError::transient(QStringLiteral("timeout")));
  facts->load_open_tickets();
  settle();
  EXPECT_EQ(facts->open_tickets().size(), 1);
}

TEST_F(ScopeFactsTest, GuestCountsTradePlacesAndDropOnlyWhatIsThere) {
  ScopeFacts* facts = shared.facts();
  QSignalSpy changed(facts, &ScopeFacts::floorChanged);
  facts->set_pending_covers(QStringLiteral("t1"), 3);
  facts->swap_pending_covers(QStringLiteral("t1"), QStringLiteral("t2"));
  EXPECT_EQ(facts->pending_covers(), (QHash<QString, int>{{QStringLiteral("t2"), 3}}));
  facts->set_pending_covers(QStringLiteral("t1"), 5);
  facts->swap_pending_covers(QStringLiteral("t1"), QStringLiteral("t2"));
  EXPECT_EQ(facts->pending_covers(), (QHash<QString, int>{{QStringLiteral("t1"), 3}, {QStringLiteral("t2"), 5}}));
  const qsizetype before = changed.size();
  facts->drop_pending_covers(std::nullopt);
  facts->drop_pending_covers(QStringLiteral("t9"));
  EXPECT_EQ(changed.size(), before) << "nothing dropped, nothing told";
  facts->drop_pending_covers(QStringLiteral("t1"));
  EXPECT_EQ(facts->pending_covers(), (QHash<QString, int>{{QStringLiteral("t2"), 5}}));
}

}  // namespace
}  // namespace velto::ui::frame
