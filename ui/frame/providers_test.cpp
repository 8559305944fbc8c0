/*
 * Exercises the notifiers through a bare `SharedState`, with counters in place of the actions a
 * scope would install.
 */
#include "frame/providers.h"

#include <gtest/gtest.h>

namespace velto::ui::frame {
namespace {

using core_bridge::VeltoError;

TEST(SharedState, TwoEqualAlertsInARowAreTwoChangesNumberedOneAndTwo) {
  SharedState state;
  int changes = 0;
  QObject::connect(state.alert(), &AlertNotifier::changed, [&] { ++changes; });
  EXPECT_FALSE(state.alert()->state().has_value());
  state.alert()->emit_alert(core_bridge::AlertPing{});
  // A copy, since the second alert replaces the content of the slot that `state()` refers to.
  const auto first = *state.alert()->state();
  state.alert()->emit_alert(core_bridge::AlertPing{});
  EXPECT_EQ(first.first, 1);
  EXPECT_EQ(state.alert()->state()->first, 2);
  EXPECT_EQ(changes, 2);
}

TEST(SharedState, ReportErrorRefreshesOnlyOnOfflineAndTransientAndOnlyOnceSet) {
  SharedState state;
  int refreshes = 0;
  // The early report is dropped, not kept for later: were it replayed once the action is set, the
  // count below would be 3 instead of 2.
  state.connectivity_refresh()->report_error(VeltoError::offline("x"));  // no action yet: nothing
  state.connectivity_refresh()->set([&] { ++refreshes; });
  const VeltoError cases[] = {VeltoError::offline("a"), VeltoError::transient("b"), VeltoError::unauthenticated("c"),
                              VeltoError::validation("f", "d"), VeltoError::internal("e")};
  for (const auto& error : cases) state.connectivity_refresh()->report_error(error);
  EXPECT_EQ(refreshes, 2);
}

TEST(SharedState, DeviceResetFallsBackToTheShellRefreshUntilTheScopeSetsItsAction) {
  SharedState state;
  int refreshes = 0, resets = 0;
  state.device_reset()->set_fallback([&] { ++refreshes; });
  state.device_reset()->reset();
  state.device_reset()->set([&] { ++resets; });
  state.device_reset()->reset();
  // One each: the second reset runs the installed action alone, without the fallback.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(resets, 1);
}

TEST(SharedState, TicksCountBumpsAndTheRealtimeFlagStartsTrue) {
  SharedState state;
  // `bump` returns the value before the step, so the first one gives 0 and leaves 1.
  EXPECT_EQ(state.ticks()->booking()->bump(), 0);
  EXPECT_EQ(state.ticks()->booking()->value(), 1);
  EXPECT_TRUE(state.realtime_connected()->value());
}

}  // namespace
}  // namespace velto::ui::frame
