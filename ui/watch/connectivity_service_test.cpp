#include "watch/connectivity_service.h"

#include "core_bridge/gen/api_functions.h"
#include "watch/pull.h"
#include "watch/watch_test_support.h"

namespace velto::ui::watch::connectivity_service_test {
namespace {

namespace cb = core_bridge;
using testing::settle;

class WatchConnectivity : public testing::WatchTest {
 protected:
  void SetUp() override {
    WatchTest::SetUp();
    link(true, true);
    unsent(0, 0);
  }
  void link(bool probe, bool refresh) {
    fake.reply_to(core_bridge::fn::probe_connectivity, testing::ok_reply(probe));
    fake.reply_to(core_bridge::fn::refresh_connectivity, testing::ok_reply(refresh));
  }
  void unsent(quint32 pending, quint32 dead) {
    cb::SyncStatusView s;
    s.pending_count = pending;
    s.dead_count = dead;
    s.online = true;
    fake.reply_to(core_bridge::fn::sync_status, testing::ok_reply(s));
  }
  // Seconds until the next probe, a second at a time; -1 when none within `limit`.
  int seconds_to_next_probe(int limit = 120) {
    const auto before = fake.calls_of(core_bridge::fn::probe_connectivity);
    for (int s = 1; s <= limit; ++s) {
      timers.advance(std::chrono::seconds(1));
      settle();
      if (fake.calls_of(core_bridge::fn::probe_connectivity) > before) return s;
    }
    return -1;
  }
  frame::ManualTimerSource timers;
  frame::Connectivity system;
  int network_events = 0, probed = 0, back_online = 0;
  ConnectivityService service{
      timers, core, system,
      ConnectivityService::Actions{[this] { ++network_events; }, [this] { ++probed; }, [this] { ++back_online; }}};
};

TEST_F(WatchConnectivity, ProbesEvery20sOfflineEvery60sWithUnsentWorkAndNeverOtherwise) {
  link(false, false);
  service.start();
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::probe_connectivity), 1);
  EXPECT_FALSE(service.online());
  EXPECT_EQ(seconds_to_next_probe(), 20);
  EXPECT_EQ(seconds_to_next_probe(), 20);

  // Back with three items to send: every 60 s until the outbox is empty, then no timer.
  link(true, true);
  unsent(3, 0);
  EXPECT_EQ(seconds_to_next_probe(), 20);
  EXPECT_TRUE(service.online());
  EXPECT_EQ(seconds_to_next_probe(), 60);
  unsent(0, 1);  // a dead item still counts
  EXPECT_EQ(seconds_to_next_probe(), 60);
  unsent(0, 0);
  EXPECT_EQ(seconds_to_next_probe(), 60);
  EXPECT_EQ(seconds_to_next_probe(300), -1);

  // A status read that fails while online: no timer either.
  fake.reply_to(core_bridge::fn::sync_status, testing::error_reply(cb::VeltoError::internal("store")));
  emit system.changed();
  settle();
  EXPECT_FALSE(service.probe_scheduled());
}

// The core counts itself offline where the check did not (a first miss in a row keeps the session
// online; a pull or a send found no answer since): it is probed again within 20 s all the same,
// not after the 60 s of unsent work, nor never when nothing waits.
TEST_F(WatchConnectivity, ATerminalTheCoreCountsOfflineIsProbedAgainWithin20s) {
  const auto status = [this](bool online, quint32 pending) {
    cb::SyncStatusView s;
    s.online = online;
    s.pending_count = pending;
    fake.reply_to(core_bridge::fn::sync_status, testing::ok_reply(s));
  };
  // The check: the probe met no answer, the refresh still says online; the status says offline.
  link(false, true);
  status(false, 2);
  service.start();
  settle();
  EXPECT_TRUE(service.online());
  EXPECT_EQ(seconds_to_next_probe(), 20);

  // Back, nothing to send: no timer. A pull then meets no answer: told, the watch probes in 20 s.
  link(true, true);
  status(true, 0);
  EXPECT_EQ(seconds_to_next_probe(), 20);
  EXPECT_FALSE(service.probe_scheduled());
  service.status_moved();
  EXPECT_FALSE(service.probe_scheduled()) << "online: nothing to probe";
  status(false, 0);
  timers.advance(std::chrono::seconds(7));
  service.status_moved();
  timers.advance(std::chrono::seconds(12));
  service.status_moved();  // a later move keeps the probe due, not one 20 s after it
  EXPECT_EQ(seconds_to_next_probe(), 8);

  // Unsent work (60 s) gives way to the 20 s once the core counts itself offline.
  status(true, 3);
  emit system.changed();
  settle();
  EXPECT_TRUE(service.probe_scheduled());
  timers.advance(std::chrono::seconds(30));
  status(false, 3);
  service.status_moved();
  EXPECT_EQ(seconds_to_next_probe(), 20);
}

TEST_F(WatchConnectivity, BackOnlineRunsOncePerChangeFromOfflineWhicheverStepSawIt) {
  link(false, false);
  service.start();
  settle();
  EXPECT_EQ(back_online, 0);
  EXPECT_EQ(probed, 1);  // the refresh step only: the probe said false

  // The probe already says true: back online in that step, not again after the refresh.
  link(true, true);
  EXPECT_EQ(seconds_to_next_probe(), 20);
  EXPECT_EQ(back_online, 1);
  EXPECT_EQ(probed, 3);

  // Offline again, then only the refresh says online: back online once, from the refresh step.
  link(false, false);
  emit system.changed();
  settle();
  EXPECT_FALSE(service.online());
  link(false, true);
  emit system.changed();
  settle();
  EXPECT_TRUE(service.online());
  EXPECT_EQ(back_online, 2);
  EXPECT_EQ(network_events, 2);
}

TEST_F(WatchConnectivity, RefreshesWithin3sProbeOnceButNetworkChangesAndResumesAlwaysProbe) {
  service.start();
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::probe_connectivity), 1);
  timers.advance(std::chrono::seconds(3));
  service.refresh();
  settle();
  service.refresh();  // within 3 s of the last probe
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::probe_connectivity), 2);
  emit system.changed();  // forced
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::probe_connectivity), 3);
  service.did_change_app_lifecycle_state(AppLifecycle::resumed);
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::probe_connectivity), 4);
  EXPECT_EQ(network_events, 2);
  service.did_change_app_lifecycle_state(AppLifecycle::paused);
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::probe_connectivity), 4);

  service.dispose();
  emit system.changed();
  service.refresh();
  timers.advance(std::chrono::minutes(2));
  settle();
  EXPECT_EQ(fake.calls_of(core_bridge::fn::probe_connectivity), 4);
}

TEST_F(WatchConnectivity, TheSignalFollowsTheStatusOnEveryPulseAndKeepsItsStateOnAFailedRead) {
  frame::TickNotifier pulse;
  cb::SyncStatusView offline;
  offline.online = false;
  fake.reply_to(core_bridge::fn::sync_status, testing::ok_reply(offline));
  ConnectivityNotifier signal(core, pulse);
  EXPECT_FALSE(signal.online());
  unsent(0, 0);  // online
  pulse.bump();
  EXPECT_TRUE(signal.online());
  fake.reply_to(core_bridge::fn::sync_status, testing::error_reply(cb::VeltoError::internal("store")));
  pulse.bump();
  EXPECT_TRUE(signal.online());
}

TEST_F(WatchConnectivity, PullRefreshesThenSyncsThenMovesThePulseEvenWhenBothFail) {
  fake.reply_to(core_bridge::fn::refresh_connectivity, testing::error_reply(cb::VeltoError::offline("down")));
  fake.reply_to(core_bridge::fn::sync_now, testing::error_reply(cb::VeltoError::offline("down")));
  frame::TickNotifier pulse;
  auto pulled = pull_from_server(core, pulse);
  for (int i = 0; i < 100 && !pulled.isFinished(); ++i) settle();
  EXPECT_TRUE(pulled.isFinished());
  EXPECT_EQ(fake.calls_of(core_bridge::fn::refresh_connectivity), 1);
  EXPECT_EQ(fake.calls_of(core_bridge::fn::sync_now), 1);
  EXPECT_EQ(fake.stats().last_function, 288);  // the sync came after the refresh
  EXPECT_EQ(pulse.value(), 1);
}

}  // namespace
}  // namespace velto::ui::watch::connectivity_service_test
