#include "core/schema/migrate.h"
#include "core/store/view_changes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/store/kv.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"
#include "testing/manual_clock.h"

namespace velto::store {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::ManualSleeper;
using Names = std::vector<std::string>;

// Collects what the forwarder posts; can play a UI that has gone away.
class CollectingSink : public StringListSink {
 public:
  bool post(std::vector<std::string> list) override {
    std::lock_guard lock(mutex_);
    if (gone_) return false;
    batches_.push_back(std::move(list));
    posted_.notify_all();
    return true;
  }
  // Waits (event-driven, bounded) for the next batch.
  std::optional<Names> next(std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, timeout, [&] { return !batches_.empty(); })) return std::nullopt;
    Names b = std::move(batches_.front());
    batches_.pop_front();
    return b;
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return batches_.size();
  }
  void go_away() {
    std::lock_guard lock(mutex_);
    gone_ = true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Names> batches_;
  bool gone_ = false;
};

TEST(ChangeBroadcastTest, PublishSortsDeduplicatesAndDropsWhatNobodyHears) {
  ManualClock clock;
  auto store = schema::open_store("", clock).value();
  store->publish_view_change("orders");  // nobody listens: lost for good
  auto rx = store->store_subscribe_changes();
  EXPECT_EQ(rx.try_recv().status, ChangeReceiver::Status::empty);

  store->publish_view_changes({"tills", "outbox", "tills"});
  store->publish_view_changes({});
  std::vector<std::string_view> one = {"sync"};
  store->store_publish_changes(one);
  auto a = rx.try_recv();
  ASSERT_EQ(a.status, ChangeReceiver::Status::message);
  EXPECT_EQ(a.message, (Names{"outbox", "tills"}));
  EXPECT_EQ(rx.try_recv().message, (Names{"sync"}));
  EXPECT_EQ(rx.try_recv().status, ChangeReceiver::Status::empty);

  // A lagging receiver learns it once, then reads the oldest message kept.
  for (int i = 0; i < 513; ++i) store->publish_view_change("v" + std::to_string(i));
  EXPECT_EQ(rx.try_recv().status, ChangeReceiver::Status::lagged);
  EXPECT_EQ(rx.try_recv().message, (Names{"v1"}));

  store.reset();  // the sender goes: what is left is still read, then closed
  int left = 0;
  while (rx.try_recv().status == ChangeReceiver::Status::message) ++left;
  EXPECT_EQ(left, 511);
  EXPECT_EQ(rx.recv().status, ChangeReceiver::Status::closed);
}

TEST(ChangeBroadcastTest, ACommittedTransactionsNotesGoToTheSinkAloneAndARolledBackOnesNowhere) {
  ManualClock clock;
  auto store = schema::open_store("", clock).value();
  auto rx = store->store_subscribe_changes();
  std::vector<Names> told;
  std::vector<std::optional<std::string>> seen;  // what the sink reads of the write it is told of
  store->set_note_sink([&](const Names& notes) {
    told.push_back(notes);
    seen.push_back(store->kv_get("k").value());  // the lock is free and the write committed
  });
  auto write = [&](std::string value, Names names, bool fails) {
    return write_in_store_tx(*store, [&](const StoreLock& locked, Names& views) -> Result<void> {
      if (auto r = kv_set_on(locked.conn(), "k", value, "2024-07-15T19:00:00Z"); !r) return r;
      views = names;
      if (fails) return fail(VeltoError::validation("k", "refused"));
      return {};
    });
  };

  ASSERT_TRUE(write("1", {"floor", "note:b", "outbox", "note:a", "note:b"}, false));
  EXPECT_EQ(told, (std::vector<Names>{{"note:a", "note:b"}}));
  EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"1"}));
  EXPECT_EQ(rx.try_recv().message, (Names{"floor", "outbox"}));

  // Rolled back: neither the views nor the notes are told. Notes alone make no message of views.
  EXPECT_FALSE(write("2", {"floor", "note:c"}, true));
  ASSERT_TRUE(write("3", {"note:d"}, false));
  EXPECT_EQ(told, (std::vector<Names>{{"note:a", "note:b"}, {"note:d"}}));
  EXPECT_EQ(rx.try_recv().status, ChangeReceiver::Status::empty);

  store->set_note_sink({});  // cleared: notes are dropped
  ASSERT_TRUE(write("4", {"note:e", "floor"}, false));
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(rx.try_recv().message, (Names{"floor"}));
}

class ForwarderTest : public ::testing::Test {
 protected:
  ManualClock clock;
  ManualSleeper sleeper{clock};
  std::shared_ptr<Store> store = schema::open_store("", clock).value();
  CollectingSink sink;
  std::jthread forwarder;

  void start() {
    forwarder = std::jthread([this, rx = store->store_subscribe_changes()](std::stop_token stop) mutable {
      forward_view_changes(std::move(rx), sink, 50ms, sleeper, stop);
    });
  }
  // Publishes and waits until the forwarder sits in its window.
  void publish_opening_window(std::vector<std::string> names) {
    store->publish_view_changes(names);
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  }
};

TEST_F(ForwarderTest, OneBatchPerWindowSortedAndUnique) {
  start();
  publish_opening_window({"tills", "outbox"});
  clock.advance(10ms);
  store->publish_view_changes({"orders", "tills"});
  clock.advance(40ms);  // the window closes: one batch
  EXPECT_EQ(sink.next(), (Names{"orders", "outbox", "tills"}));

  // 200 ms apart: two batches.
  publish_opening_window({"orders"});
  clock.advance(50ms);
  EXPECT_EQ(sink.next(), (Names{"orders"}));
  clock.advance(150ms);
  publish_opening_window({"sync"});
  EXPECT_EQ(sink.pending(), 0u);
  clock.advance(50ms);
  EXPECT_EQ(sink.next(), (Names{"sync"}));
}

TEST_F(ForwarderTest, LagBecomesAStarThatSwallowsTheBatch) {
  start();
  publish_opening_window({"orders"});
  for (int i = 0; i < 600; ++i) store->publish_view_change("v" + std::to_string(i));
  clock.advance(50ms);
  EXPECT_EQ(sink.next(), (Names{"*"}));
}

TEST_F(ForwarderTest, EndsWhenTheUiGoesOrTheStoreCloses) {
  start();
  sink.go_away();
  publish_opening_window({"orders"});
  clock.advance(50ms);
  forwarder.join();  // ended at its post; other watchers are unaffected
  EXPECT_EQ(sink.pending(), 0u);

  auto other = store->store_subscribe_changes();
  store->publish_view_change("tills");
  EXPECT_EQ(other.try_recv().message, (Names{"tills"}));

  CollectingSink sink2;
  std::jthread second([&sink2, this, rx = store->store_subscribe_changes()](std::stop_token stop) mutable {
    forward_view_changes(std::move(rx), sink2, 50ms, sleeper, stop);
  });
  store.reset();
  second.join();  // the receiver reported closed
  EXPECT_EQ(sink2.pending(), 0u);
}

}  // namespace
}  // namespace velto::store
