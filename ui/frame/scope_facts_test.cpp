// The scope's facts on the scripted core: the sync status copied in (the re-sign-in request and the
// till reconcile only on their edges, an unreadable status changing nothing), and the till figures
// read for a teller only.
#include "frame/scope_facts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <optional>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_core_start.h"
#include "core_bridge/velto_error.h"
#include "frame/providers.h"
#include "scripted_core.h"

namespace velto::ui::frame {
namespace {

namespace fn {
constexpr int can = 23;
constexpr int clock_skew_minutes = 83;
constexpr int current_session = 98;
constexpr int list_till_orders = 178;
constexpr int sync_status = 290;
constexpr int till_figures_visible = 299;
constexpr int till_stats_checked = 306;
}  // namespace fn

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
    SharedState state;
    state.set_core(shared.core());
    ScopeFacts* facts = state.facts();
    scripted.answer(fn::can, !waiter);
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
    EXPECT_EQ(state.reauth_request()->value(), 1);
    // Still paused: no second request.
    facts->syncFromStatus();
    EXPECT_EQ(state.reauth_request()->value(), 1);

    // An unreadable status changes nothing.
    scripted.fail(fn::sync_status, core_bridge::VeltoError::internal(QStringLiteral("gone")));
    facts->syncFromStatus();
    EXPECT_FALSE(facts->is_online());
    EXPECT_EQ(facts->pending_count(), 3);

    // Back online: a teller's till is reconciled, once.
    scripted.answer(fn::sync_status, status_of(true, 0, 1, false));
    facts->syncFromStatus();
    facts->syncFromStatus();
    EXPECT_TRUE(facts->is_online());
    EXPECT_EQ(facts->pending_count(), 0);
    EXPECT_FALSE(facts->sync_auth_paused());
    EXPECT_EQ(reconcile.size(), waiter ? 0 : 1);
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

}  // namespace
}  // namespace velto::ui::frame
