// The bounded flush of the outbox after a command whose answer the caller would like at once (the
// settle of an open ticket): while a session is signed in and online, the scheduler's outbox drain
// runs on a task of its own (`spawn`, the owner's task starter) and the caller waits for it at most
// `limit` on `sleeper`; past that the caller stops waiting and the drain finishes on its own. Then
// the drain is asked for again (Scheduler::request_sync_soon), which publishes what it sends.
// Offline, signed out, or when no task could start, only that request is made. It never fails.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "base/time/clock.h"
#include "core/obs/background.h"
#include "core/session/session.h"
#include "core/sync/scheduler.h"

namespace velto::sync {

inline constexpr std::chrono::milliseconds kSettleFlushLimit{2500};

using TaskStarter = std::function<bool(std::string name, obs::BackgroundThreads::Body body)>;

void flush_outbox_soon(Scheduler& scheduler, const session::SessionSlot& session, Sleeper& sleeper,
                       const TaskStarter& spawn, std::chrono::nanoseconds limit = kSettleFlushLimit);

}  // namespace velto::sync
