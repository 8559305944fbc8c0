#include "watch/realtime_armer.h"

#include "core_bridge/gen/api_functions.h"
#include "watch/watch_test_support.h"

namespace velto::ui::watch::realtime_armer_test {
namespace {

namespace cb = core_bridge;
using testing::settle;

class WatchRealtimeArmer : public testing::WatchTest {
 protected:
  // The two sink ports of the last start_realtime call (messages, alerts).
  std::vector<std::int64_t> realtime_ports() {
    EXPECT_EQ(fake.stats().last_function, core_bridge::fn::start_realtime);
    return fake.sink_ports();
  }
  frame::ManualTimerSource timers;
  frame::SharedState shared;
  frame::DnsSd dns_sd;
  std::unique_ptr<RealtimeArmer> armer = std::make_unique<RealtimeArmer>(shared, timers, core, dns_sd);
};

TEST_F(WatchRealtimeArmer, WithoutASessionOnlyTheChangeWatcherStarts) {
  fake.signed_in(false);
  armer->call();
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::watch_tables), 1);
  EXPECT_EQ(fake.calls_of(core_bridge::fn::start_realtime), 0);
  EXPECT_EQ(fake.calls_of(core_bridge::fn::lan_start), 0);
  EXPECT_FALSE(armer->has_realtime_session());
}

TEST_F(WatchRealtimeArmer, ASessionStartsRealtimeOnceAndForwardsConnectionAndAlerts) {
  fake.signed_in(true);
  fake.reply_to(core_bridge::fn::lan_active, testing::ok_reply(false));  // the LAN is not running
  armer->call();
  const auto ports = realtime_ports();
  armer->call();  // starting: no second start
  settle();
  armer->call();  // running: none either
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::start_realtime), 1);
  ASSERT_TRUE(armer->has_realtime_session());
  EXPECT_GE(fake.calls_of(core_bridge::fn::lan_start), 1);
  ASSERT_EQ(ports.size(), 2u);

  cb::RealtimeConnectionChanged down;
  down.connected = false;
  ASSERT_TRUE(fake.post(ports[0], testing::stream_item(cb::RealtimeMessage(down))));
  ASSERT_TRUE(fake.post(ports[1], testing::stream_item(cb::AlertCommand(cb::AlertNotify{"New order", "#12", "o12"}))));
  settle();
  EXPECT_FALSE(shared.realtime_connected()->value());
  ASSERT_TRUE(shared.alert()->state());
  EXPECT_EQ(shared.alert()->state()->second, cb::AlertCommand(cb::AlertNotify{"New order", "#12", "o12"}));

  // The session ends on the core's side: forgotten, and the next call starts another.
  ASSERT_TRUE(fake.post(ports[0], testing::kStreamEnd));
  settle();
  EXPECT_FALSE(armer->has_realtime_session());
  armer->call();
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::start_realtime), 2);
}

// A running session is stopped, never just dropped: re-arming signed out, a pause, the armer going
// away; and a start that completes after a stop is stopped at once.
TEST_F(WatchRealtimeArmer, EveryWayOfLeavingARunningSessionStopsIt) {
  fake.signed_in(true);
  armer->call();
  settle();
  ASSERT_TRUE(armer->has_realtime_session());
  const auto before = fake.calls_of(core_bridge::fn::unsubscribe_realtime);

  fake.signed_in(false);
  armer->call();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::unsubscribe_realtime), before + 1);
  EXPECT_FALSE(armer->has_realtime_session());

  fake.signed_in(true);
  armer->call();
  settle();
  armer->gate().did_change_app_lifecycle_state(AppLifecycle::paused);
  armer->gate().did_change_app_lifecycle_state(AppLifecycle::paused);  // once per pause
  EXPECT_EQ(fake.calls_of(core_bridge::fn::unsubscribe_realtime), before + 2);
  EXPECT_FALSE(armer->has_realtime_session());
  armer->gate().did_change_app_lifecycle_state(AppLifecycle::resumed);
  settle();
  ASSERT_TRUE(armer->has_realtime_session());

  armer.reset();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::unsubscribe_realtime), before + 3);

  // The mirror image: the stop comes while the start is still on its way.
  armer = std::make_unique<RealtimeArmer>(shared, timers, core, dns_sd);
  armer->call();  // the reply is posted, not yet handled
  fake.signed_in(false);
  armer->call();
  settle();
  EXPECT_FALSE(armer->has_realtime_session());
  EXPECT_EQ(fake.calls_of(core_bridge::fn::unsubscribe_realtime), before + 4);
  EXPECT_EQ(fake.calls_of(core_bridge::fn::start_realtime), 4);
}

TEST_F(WatchRealtimeArmer, AResumeWithoutAPauseDoesNothingAndResumesReReadAtMostEvery15s) {
  fake.signed_in(false);
  armer->gate().did_change_app_lifecycle_state(AppLifecycle::resumed);
  EXPECT_EQ(fake.calls_of(core_bridge::fn::watch_tables), 0);
  EXPECT_EQ(shared.ticks()->drawer()->value(), 0);

  auto pause_and_resume = [&] {
    armer->gate().did_change_app_lifecycle_state(AppLifecycle::paused);
    armer->gate().did_change_app_lifecycle_state(AppLifecycle::resumed);
  };
  pause_and_resume();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::watch_tables), 1);  // the resume re-armed
  EXPECT_EQ(shared.ticks()->drawer()->value(), 1);
  EXPECT_EQ(shared.ticks()->catalog()->value(), 0);  // not among the re-read views
  timers.advance(std::chrono::seconds(10));
  pause_and_resume();
  EXPECT_EQ(shared.ticks()->drawer()->value(), 1);
  timers.advance(std::chrono::seconds(5));
  pause_and_resume();
  EXPECT_EQ(shared.ticks()->drawer()->value(), 2);
}

}  // namespace
}  // namespace velto::ui::watch::realtime_armer_test
