#include "watch/table_change_watcher.h"

#include "watch/watch_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::watch::table_change_watcher_test {
namespace {

using testing::settle;

class WatchTableChanges : public testing::WatchTest {
 protected:
  // Ends the stream of the last watch_tables call.
  void end_stream() {
    auto ports = fake.sink_ports();
    ASSERT_EQ(ports.size(), 1u);
    ASSERT_TRUE(fake.post(ports[0], testing::kStreamEnd));
    settle();
  }
  // Advances a second at a time until watch_tables is called again; the seconds it took.
  int seconds_to_reattach(int limit = 40) {
    const auto before = fake.calls_of(core_bridge::fn::watch_tables);
    for (int s = 1; s <= limit; ++s) {
      timers.advance(std::chrono::seconds(1));
      settle();
      if (fake.calls_of(core_bridge::fn::watch_tables) > before) return s;
    }
    return -1;
  }
  frame::ManualTimerSource timers;
  std::vector<QStringList> batches;
  std::unique_ptr<TableChangeWatcher> watcher =
      std::make_unique<TableChangeWatcher>(timers, core, [this](const QStringList& b) { batches.push_back(b); });
};

TEST_F(WatchTableChanges, BatchesRunTheActionAndALostStreamPollsAndReattachesWithGrowingDelays) {
  watcher->start();
  watcher->start();  // attached: no second stream
  EXPECT_EQ(fake.calls_of(core_bridge::fn::watch_tables), 1);
  ASSERT_TRUE(fake.post(fake.sink_ports()[0], testing::stream_item(QList<QString>{"orders"})));
  settle();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0], QStringList{"orders"});

  // Ended six times in a row: 1, 2, 4, 8, 16, 30 s, each end re-reading everything once.
  const int expected[] = {1, 2, 4, 8, 16, 30, 30};
  for (int delay : expected) {
    batches.clear();
    end_stream();
    EXPECT_FALSE(watcher->attached());
    EXPECT_EQ(seconds_to_reattach(), delay);
    // ["*"] at the end, then every 10 s while detached.
    const std::size_t polls = 1 + static_cast<std::size_t>(delay / 10) - (delay % 10 == 0 ? 1 : 0);
    EXPECT_EQ(batches.size(), polls) << "delay " << delay;
    for (const auto& b : batches) EXPECT_EQ(b, QStringList{"*"});
  }
  // Attached again: the poll stopped.
  batches.clear();
  timers.advance(std::chrono::seconds(60));
  settle();
  EXPECT_TRUE(batches.empty());

  // A batch resets the delay: the next end waits 1 s again.
  ASSERT_TRUE(fake.post(fake.sink_ports()[0], testing::stream_item(QList<QString>{"tills"})));
  settle();
  end_stream();
  EXPECT_EQ(seconds_to_reattach(), 1);
}

TEST_F(WatchTableChanges, AFailingWatchCountsAsALostStreamAndDisposeStopsEverything) {
  fake.reply_to(core_bridge::fn::watch_tables, testing::error_reply(core_bridge::VeltoError::internal("no runtime")));
  watcher->start();
  settle();
  EXPECT_FALSE(watcher->attached());
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0], QStringList{"*"});
  EXPECT_EQ(seconds_to_reattach(), 1);
  settle();
  EXPECT_EQ(seconds_to_reattach(), 2);
  settle();
  watcher->dispose();
  batches.clear();
  const auto calls = fake.calls_of(core_bridge::fn::watch_tables);
  timers.advance(std::chrono::minutes(5));
  settle();
  EXPECT_TRUE(batches.empty());
  EXPECT_EQ(fake.calls_of(core_bridge::fn::watch_tables), calls);
  EXPECT_EQ(timers.pending(), 0);
}

}  // namespace
}  // namespace velto::ui::watch::table_change_watcher_test
