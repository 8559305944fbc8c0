// The synchronisation status the core keeps for the diagnostics and the till-open screen.
//
// Minimal version: the last sync note and the record of the sync a till opening started; the
// pull's own fields arrive with the pull.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace velto::sync {

// The sync a till opening started: state "running", "done" or "stale" (empty before any).
struct TillOpenSyncRecord {
  std::string state;
  std::optional<std::string> till_id;
  std::optional<std::string> started_at;
  std::optional<std::string> finished_at;
  std::optional<std::string> reason;
  std::uint32_t count = 0;
};

// The status records of a core, each behind a mutex of its own. Lock order: the till-open mutex
// before the store lock, never after it (with_till_open_sync may read the store under it).
class SyncStatusBoard {
 public:
  std::string last_sync_note() const;
  void set_last_sync_note(std::string note);

  TillOpenSyncRecord till_open_sync() const;
  void set_till_open_sync(TillOpenSyncRecord record);
  // Runs `read` on the record with its mutex held and returns what `read` returns.
  template <class F>
  auto with_till_open_sync(F&& read) const {
    std::lock_guard lock(till_open_mutex_);
    return std::forward<F>(read)(till_open_sync_);
  }

 private:
  mutable std::mutex note_mutex_;  // guards last_sync_note_
  std::string last_sync_note_;  // GUARDED_BY(note_mutex_)
  mutable std::mutex till_open_mutex_;  // guards till_open_sync_
  TillOpenSyncRecord till_open_sync_;  // GUARDED_BY(till_open_mutex_)
};

}  // namespace velto::sync
