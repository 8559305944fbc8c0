#include "base/thread_priority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace velto {

void lower_this_thread_priority() {
#if defined(__linux__)
  // On Linux the process id here names the calling thread alone (its thread id).
  const id_t self = static_cast<id_t>(::gettid());
  const int now = ::getpriority(PRIO_PROCESS, self);
  if (now < kBackgroundNice) (void)::setpriority(PRIO_PROCESS, self, kBackgroundNice);
#endif
}

void idle_this_thread() {
#if defined(__linux__)
  const sched_param param{};
  if (::sched_setscheduler(0, SCHED_IDLE, &param) != 0) lower_this_thread_priority();
#else
  lower_this_thread_priority();
#endif
}

}  // namespace velto
