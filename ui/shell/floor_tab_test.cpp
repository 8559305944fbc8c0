// The Floor tab follows the scope's floor plan: shown once the order notifier read a plan with
// tables or sections, gone when the plan empties, for a waiter and a teller alike.
#include <gtest/gtest.h>

#include "order/order_test_support.h"
#include "shell/role_shell_notifier.h"

namespace velto::ui::shell {
namespace {

using namespace ::velto::ui::order::testing;

class FloorTabTest : public OrderTest {
 protected:
  void TearDown() override {
    // No toast of the notifier's start stays over a later test's screen.
    if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
    OrderTest::TearDown();
  }
};

TEST_F(FloorTabTest, TheFloorTabShowsOnlyWithAFloorPlan) {
  core_bridge::FloorTableStateView t2;
  t2.id = QStringLiteral("T2");
  core_bridge::FloorLayoutView with_plan;
  with_plan.tables = {t2};
  for (const bool teller : {false, true}) {
    SCOPED_TRACE(teller);
    scripted.answer(fn::floor_layout, core_bridge::FloorLayoutView{});
    RoleShellNotifier model;
    model.set_teller(teller);
    model.set_order(order.get());  // starts the notifier, which reads the (empty) plan
    settle();
    EXPECT_FALSE(model.has_floor());
    EXPECT_FALSE(model.bar_tabs().contains("floor"));

    scripted.answer(fn::floor_layout, with_plan);
    order->facts()->load_floor();
    settle();
    EXPECT_TRUE(model.bar_tabs().contains("floor"));
    if (!teller) {
      EXPECT_EQ(model.active_tab(), "floor");
    }

    scripted.answer(fn::floor_layout, core_bridge::FloorLayoutView{});
    order->facts()->load_floor();
    settle();
    EXPECT_FALSE(model.bar_tabs().contains("floor"));
    model.set_order(nullptr);
  }
}

}  // namespace
}  // namespace velto::ui::shell
