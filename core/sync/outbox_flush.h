// The bounded flush of the outbox after a command whose answer the caller would like at once (the
// settle of an open ticket, the close of a till): while a session is signed in and online, the
// scheduler's outbox drain runs on a task of its own ("velto-flush" among the owner's `tasks`)
// and the caller waits for it at most `limit` on `sleeper`. The deadline ends the caller's wait,
// never the drain: a reply on its way is still applied when it comes (a sale the service has
// taken must not be sent again and refused as a conflict). Then the event publisher is started
// for the command's items (`ids`), which drains again and announces what is still queued. Offline,
// signed out, or when no task could start, only the publisher is started. It never fails.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "base/time/clock.h"
#include "core/obs/background.h"
#include "core/session/session.h"
#include "core/sync/event_publisher.h"
#include "core/sync/scheduler.h"

namespace velto::sync {

inline constexpr std::chrono::milliseconds kSettleFlushLimit{2500};

void flush_outbox_soon(Scheduler& scheduler, const session::SessionSlot& session, Sleeper& sleeper,
                       obs::BackgroundThreads& tasks, EventPublisher& publisher, std::vector<std::string> ids,
                       DrainValues values, std::chrono::nanoseconds limit = kSettleFlushLimit);

}  // namespace velto::sync
