#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <latch>
#include <memory>
#include <thread>

#include "core/obs/background.h"
#include "core/obs/event_log.h"
#include "testing/manual_clock.h"

namespace velto::obs {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::ManualSleeper;

TEST(EventLogTest, KeepsTheNewestTwoHundred) {
  ManualClock clock;
  EventLogRing log(clock);
  for (int i = 0; i < 205; ++i) log.append("info", std::to_string(i));
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 200u);
  EXPECT_EQ(entries.front().message, "5");
  EXPECT_EQ(entries.back().timestamp, "2024-07-15T09:00:00+00:00");
  log.clear();
  EXPECT_TRUE(log.entries().empty());
}

TEST(BackgroundThreadsTest, NamedGuardedAndStoppedOnRequest) {
  ManualClock clock;
  ManualSleeper sleeper(clock);
  std::mutex m;
  std::vector<std::string> failures;
  auto on_failure = [&](std::string_view name, std::string_view what) {
    std::lock_guard lock(m);
    failures.push_back(std::string(name) + ": " + std::string(what));
  };

  std::atomic<bool> slept_through{true};
  std::string seen_name;
  {
    BackgroundThreads threads;
    ASSERT_TRUE(threads.spawn("velto-integrity", [&](std::stop_token stop) {
      char name[32] = {};
      ::pthread_getname_np(::pthread_self(), name, sizeof name);
      seen_name = name;
      slept_through = sleeper.sleep_for(20s, stop);
    }, on_failure));
    ASSERT_TRUE(threads.spawn("velto-throws", [](std::stop_token) { throw std::runtime_error("boom"); }, on_failure));
    ASSERT_TRUE(threads.spawn("velto-throws2", [](std::stop_token) { throw 42; }, on_failure));
    ASSERT_TRUE(sleeper.wait_for_sleepers(1));
  }  // stops the sleeper early and joins everything
  EXPECT_FALSE(slept_through);
  EXPECT_EQ(seen_name, "velto-integrity");
  std::sort(failures.begin(), failures.end());
  EXPECT_EQ(failures, (std::vector<std::string>{"velto-throws2: unknown exception", "velto-throws: boom"}));
}

TEST(BackgroundThreadsTest, AThreadThatStopsItsOwnOwnerDetachesInsteadOfJoiningItself) {
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  auto threads = std::make_shared<BackgroundThreads>();
  ASSERT_TRUE(threads->spawn("velto-owner", [state, owner = threads](std::stop_token) mutable {
    {
      std::unique_lock lock(state->m);
      state->cv.wait(lock, [&] { return state->released; });
    }
    owner.reset();  // the last reference: ~BackgroundThreads runs on this very thread
    std::lock_guard lock(state->m);
    state->done = true;
    state->cv.notify_all();
  }));
  {
    std::lock_guard lock(state->m);
    threads.reset();
    state->released = true;
  }
  state->cv.notify_all();
  std::unique_lock lock(state->m);
  EXPECT_TRUE(state->cv.wait_for(lock, 5s, [&] { return state->done; }));
}

TEST(BackgroundThreadsTest, ASpawnNeverWaitsForAFinishedThreadOnItsWayOut) {
  // The first thread's body has returned, but its captures, freed on its way out, hold it there
  // until released: a spawn that joined it would wait as long.
  class Leaving {
   public:
    Leaving(std::latch& leaving, std::latch& released) : leaving_(leaving), released_(released) {}
    Leaving(const Leaving&) = delete;
    Leaving& operator=(const Leaving&) = delete;
    ~Leaving() {
      leaving_.count_down();
      released_.wait();
    }

   private:
    std::latch& leaving_;
    std::latch& released_;
  };
  std::latch leaving(1);
  std::latch released(1);
  std::atomic<bool> second_ran{false};
  BackgroundThreads threads;
  {
    auto held = std::make_shared<Leaving>(leaving, released);
    ASSERT_TRUE(threads.spawn("velto-first", [held](std::stop_token) {}));
  }
  leaving.wait();  // its flag is set: the body is done
  auto spawned = std::async(std::launch::async, [&] {
    return threads.spawn("velto-second", [&](std::stop_token) { second_ran = true; });
  });
  const bool returned = spawned.wait_for(30s) == std::future_status::ready;
  released.count_down();
  EXPECT_TRUE(returned);
  EXPECT_TRUE(spawned.get());
  threads.stop_all();  // joins the second, which joined the first
  EXPECT_TRUE(second_ran);
  EXPECT_EQ(threads.size(), 0u);
}

}  // namespace
}  // namespace velto::obs
