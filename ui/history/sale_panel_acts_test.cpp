// The sale panel's extras on the scripted core: "Add points" offered only while the history offers
// loyalty, the sale is neither voided nor failed and the core's award window is open; the points
// sheet gets a queued sale's id as the local order's; the refund sheet's subtitle with what is left.
#include "history/sale_panel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "history/history_notifier.h"
#include "scripted_core.h"

namespace velto::ui::history::panel_acts_test {
namespace {

using core_bridge::OrderSummaryView;

// The list call whose scripted rows feed both tests. HistoryNotifier is given no sale directly, so
// whatever a test selects must first be in this answer.
constexpr int kListTillOrders = core_bridge::fn::list_till_order_rows;

// Builds one history row. Its created_at comes back word for word as the sold_at argument checked
// in the first test, so changing it here means changing that expectation too.
OrderSummaryView sale(const char* id, const char* status, bool unsynced = false) {
  OrderSummaryView s;
  s.id = QString::fromLatin1(id);
  s.order_number = 7;
  s.total_minor = 9000;
  s.status = QString::fromLatin1(status);
  s.unsynced = unsynced;
  s.created_at = QStringLiteral("2026-03-01T10:00:00Z");
  s.payment_method = QStringLiteral("cash");
  return s;
}

class SalePanelActsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The core and the bridge are shared by the whole process, so whatever an earlier test left is
    // dropped before a new core starts.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  static void settle() {
    // Handling one event can post another, so a single pass may stop halfway. Eight passes give
    // such chains room to finish while keeping the wait bounded.
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
};

TEST_F(SalePanelActsTest, AddPointsFollowsTheProgrammeTheSaleAndTheAwardWindow) {
  // One list serves all cases, because each case builds its own notifier and selects its sale by
  // id.
  scripted.answer(kListTillOrders, ::velto::ui::testing::order_rows({sale("paid", "paid"), sale("queued", "paid", true),
                                                            sale("voided", "voided"), sale("failed", "failed")}));
  // The sale "paid" varies the programme and the window one at a time. The other three sales hold
  // both open, so only the sale's own state can decide: a queued sale still gets points, a voided
  // or failed one does not.
  struct Case {
    const char* id;
    bool programme, window, offered;
  } cases[] = {{"paid", true, true, true},    {"paid", false, true, false}, {"paid", true, false, false},
               {"queued", true, true, true},  {"voided", true, true, false}, {"failed", true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " programme " << c.programme << " window " << c.window);
    core_bridge::LoyaltyProgrammeView programme;
    programme.enabled = c.programme;
    // Both answers are in place before the notifier and the panel exist, so no read in this round
    // sees the previous case's values.
    scripted.answer(core_bridge::fn::loyalty_settings, programme);
    scripted.answer(core_bridge::fn::loyalty_award_window_open, c.window);
    HistoryNotifier history(core);
    SalePanel panel;
    history.set_own_till_id(QStringLiteral("till-1"));
    settle();
    panel.set_history(&history);
    history.select(QString::fromLatin1(c.id));
    settle();
    ASSERT_TRUE(panel.shown());
    EXPECT_EQ(panel.loyaltyOpen(), c.offered);
  }
  // The window is asked for the sale's time and now, in UTC.
  EXPECT_EQ(scripted.last(core_bridge::fn::loyalty_award_window_open).arg(QStringLiteral("sold_at")).toString(), QStringLiteral("2026-03-01T10:00:00Z"));
  // The present moment differs on each run, so only the closing Z, the mark of UTC, is checked.
  EXPECT_TRUE(scripted.last(core_bridge::fn::loyalty_award_window_open).arg(QStringLiteral("now")).toString().endsWith(u'Z'));
}

TEST_F(SalePanelActsTest, TheActSubtitleNamesTheSaleItsTotalAndWhatIsLeft) {
  scripted.answer(kListTillOrders, ::velto::ui::testing::order_rows({sale("paid", "paid")}));
  // This answer is the same for any amount, so the subtitle reads EGP 90.00 whatever is left.
  scripted.answer(core_bridge::fn::format_money, QStringLiteral("EGP 90.00"));
  HistoryNotifier history(core);
  SalePanel panel;
  history.set_own_till_id(QStringLiteral("till-1"));
  settle();
  panel.set_history(&history);
  history.select(QStringLiteral("paid"));
  settle();
  ASSERT_TRUE(panel.shown());
  const QString title = panel.title();
  EXPECT_EQ(panel.actSubtitle(), title + QStringLiteral(" \u00B7 EGP 90.00"));
  // What is left equals the total of 9000, so no third part is added. At 0 the third part is
  // history.refund_all, and at 3500, between the two, it is history.refund_left.
  EXPECT_EQ(panel.actSubtitle(qint64{9000}), title + QStringLiteral(" \u00B7 EGP 90.00")) << "nothing refunded yet";
  EXPECT_EQ(panel.actSubtitle(qint64{0}), title + QStringLiteral(" \u00B7 EGP 90.00 \u00B7 history.refund_all"));
  EXPECT_EQ(panel.actSubtitle(qint64{3500}), title + QStringLiteral(" \u00B7 EGP 90.00 \u00B7 history.refund_left"));
}

}  // namespace
}  // namespace velto::ui::history::panel_acts_test
