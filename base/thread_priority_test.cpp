#include "base/thread_priority.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace velto {
namespace {

struct Priority {
  int policy = -1;
  int nice = 0;
};

Priority of_this_thread() {
  return {::sched_getscheduler(0), ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()))};
}

// Each moves the thread that asks and no other: the thread that started it keeps its own.
TEST(ThreadPriorityTest, ABackgroundThreadGivesWayAndTheOthersKeepTheirs) {
  const Priority before = of_this_thread();
  Priority lowered;
  Priority idled;
  std::thread([&] {
    lower_this_thread_priority();
    lowered = of_this_thread();
  }).join();
  std::thread([&] {
    idle_this_thread();
    idled = of_this_thread();
  }).join();
  EXPECT_EQ(lowered.policy, before.policy);
  EXPECT_GE(lowered.nice, kBackgroundNice);
  // The idle class where the platform allows it, else the lowered priority.
  EXPECT_TRUE(idled.policy == SCHED_IDLE || idled.nice >= kBackgroundNice) << idled.policy << " " << idled.nice;
  const Priority after = of_this_thread();
  EXPECT_EQ(after.policy, before.policy);
  EXPECT_EQ(after.nice, before.nice);
}

}  // namespace
}  // namespace velto
