/*
 * Decides under one mutex whether a caller gets the last pull's outcome or runs a new pull, and
 * turns an outcome into the status note.
 */
#include "core/sync/pull_gate.h"

#include "core/net/server_error.h"

namespace velto::sync {

Result<std::uint32_t> PullGate::run(bool full, bool explicit_call, const Pull& pull, bool* shared) {
  if (explicit_call) request();
  const std::uint64_t asked = requested_.load(std::memory_order_acquire);
  std::lock_guard lock(mutex_);
  const bool share = last_ && done_ >= asked && (!full || last_full_);
  if (shared != nullptr) *shared = share;
  if (share) return *last_;
  // Read before the pull starts. If the counter is 5 here and a request raises it to 6 during the
  // pull, done_ becomes 5, so that caller pulls again.
  const std::uint64_t began = requested_.load(std::memory_order_acquire);
  auto outcome = pull(full);
  done_ = began;
  last_ = outcome;
  last_full_ = full;
  return outcome;
}

void note_pull_outcome(SyncStatusBoard& board, const Result<std::uint32_t>& outcome) {
  if (outcome) {
    board.set_last_sync_note("done");
    board.with_pull_note([](PullNote& note) { note.last_error.reset(); });
    return;
  }
  const bool offline = net::net_error_is_offline(outcome.error());
  board.set_last_sync_note(offline ? "offline" : "error");
  board.with_pull_note([&](PullNote& note) {
    note.last_error_kind = offline ? "offline" : "http_error";
    note.last_error = outcome.error().display();
  });
}

}  // namespace velto::sync
