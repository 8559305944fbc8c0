// One pull at a time, and callers that queued behind a pull share its outcome instead of pulling
// again.
//
// Every sync request (the kick, an explicit caller) raises the request counter. A call notes the
// counter, waits for the gate, and shares the last outcome when a pull that began after its request
// has finished since; otherwise it pulls. Nothing is shared before a first pull finished (a call
// made before any request pulls), and a full pull shares only a full pull's outcome. Explicit
// callers (sync now, sync full, the floor refresh) raise the counter themselves, so they never take
// an outcome older than their own call.
//
// note_pull_outcome writes the outcome into the sync note: success "done" (the error text cleared,
// the error kind as the pull left it); a connection-class failure "offline"/"offline", any other
// "error"/"http_error", with the error's text. It takes only the note's mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "base/error.h"
#include "core/sync/sync_status.h"

namespace velto::sync {

class PullGate {
 public:
  using Pull = std::function<Result<std::uint32_t>(bool full)>;

  void request() { requested_.fetch_add(1, std::memory_order_acq_rel); }
  // `explicit_call`: the caller asked for this pull itself (raises the counter first).
  // `shared` (optional): set to whether the outcome was an earlier pull's rather than this call's.
  Result<std::uint32_t> run(bool full, bool explicit_call, const Pull& pull, bool* shared = nullptr);

 private:
  std::atomic<std::uint64_t> requested_{0};
  std::mutex mutex_;                           // held for one pull
  std::uint64_t done_ = 0;                     // GUARDED_BY(mutex_): the counter when the last pull began
  std::optional<Result<std::uint32_t>> last_;  // GUARDED_BY(mutex_)
  bool last_full_ = false;                     // GUARDED_BY(mutex_)
};

void note_pull_outcome(SyncStatusBoard& board, const Result<std::uint32_t>& outcome);

}  // namespace velto::sync
