/*
 * A stop source serves as the completion signal here: the drain's task requests stop when it
 * finishes, which cuts the caller's sleep short.
 */
#include "core/sync/outbox_flush.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace velto::sync {

void flush_outbox_soon(Scheduler& scheduler, const session::SessionSlot& session, Sleeper& sleeper,
                       obs::BackgroundThreads& tasks, EventPublisher& publisher, std::vector<std::string> ids,
                       DrainValues values, std::chrono::nanoseconds limit) {
  const std::optional<session::SessionSnapshot> snapshot = session.snapshot();
  if (snapshot && snapshot->online) {
    std::function<void()> drain = scheduler.sync_tasks().flush_outbox;
    // Shared with the task, which may still signal it after the limit has passed and this call has
    // returned.
    auto done = std::make_shared<std::stop_source>();
    const bool started = tasks.spawn("velto-flush", [drain = std::move(drain), done](std::stop_token) {
      // An empty drain skips straight to the signal, so the caller doesn't wait out the limit for
      // nothing.
      if (drain) drain();
      done->request_stop();
    });
    if (started) (void)sleeper.sleep_for(limit, done->get_token());
  }
  publisher.publish(std::move(ids), std::move(values));
}

}  // namespace velto::sync
