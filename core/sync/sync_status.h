// The synchronisation status the core keeps for the diagnostics and the till-open screen.
//
// The sync note (the word of the current activity, and what the last pull left: its failure's
// class and text, the types its checksum repair fetched again) and the record of the sync a till
// opening started.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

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

// Why a failed pull leaves the till-open record "stale": "offline" (offline, transient, HTTP
// 407/408/511, an internal "decode:" failure) or "http_err".
std::string till_open_sync_stale_reason(const VeltoError& e);

// What the pulls leave in the sync note besides its word.
struct PullNote {
  std::optional<std::string> last_error_kind;  // "offline", "http_error" or "checksum_mismatch"
  std::optional<std::string> last_error;       // the failed pull's error text; cleared by a success
  std::vector<std::string> repaired_types;
  std::optional<std::string> repaired_at;  // RFC 3339 UTC
  // Copied unchanged into the status report; nothing writes them yet.
  std::vector<std::string> notes;
  std::optional<std::string> note_detail;
};

// The bundle download's progress: a download under way, the bytes received of the announced
// total (0 without a bundle), and the last failure (none after a success).
struct AssetSyncState {
  bool running = false;
  std::uint64_t downloaded_bytes = 0;
  std::uint64_t total_bytes = 0;
  std::optional<std::string> last_error;
};

// The status records of a core, each behind a mutex of its own. Lock order: the till-open mutex
// before the store lock, never after it (with_till_open_sync may read the store under it).
class SyncStatusBoard {
 public:
  std::string last_sync_note() const;
  void set_last_sync_note(std::string note);
  // Runs `change` on the pull note with the note's mutex held (never under the store or session
  // lock: the status report takes them in the other order).
  template <class F>
  auto with_pull_note(F&& change) {
    std::lock_guard lock(note_mutex_);
    return std::forward<F>(change)(pull_note_);
  }
  PullNote pull_note() const {
    std::lock_guard lock(note_mutex_);
    return pull_note_;
  }
  // Runs `read` on the word and the pull note with the note's mutex held for the whole call (the
  // status report: it may take the session and the store locks inside, never the other way).
  template <class F>
  auto with_note(F&& read) const {
    std::lock_guard lock(note_mutex_);
    return std::forward<F>(read)(last_sync_note_, pull_note_);
  }

  AssetSyncState asset_sync() const {
    std::lock_guard lock(asset_mutex_);
    return asset_sync_;
  }
  template <class F>
  void with_asset_sync(F&& change) {
    std::lock_guard lock(asset_mutex_);
    std::forward<F>(change)(asset_sync_);
  }
  // The asset counts of the status report, kept while the store has not changed since (the
  // report runs on the UI thread; counting walks every synced row). `count` gives (referenced,
  // missing) and runs only on a miss.
  template <class F>
  std::pair<std::uint32_t, std::uint32_t> cached_asset_counts(const std::string& branch, std::int64_t store_changes,
                                                              F&& count) const {
    {
      std::lock_guard lock(asset_mutex_);
      if (asset_counts_branch_ == branch && asset_counts_changes_ == store_changes) return asset_counts_;
    }
    const auto counts = std::forward<F>(count)();
    std::lock_guard lock(asset_mutex_);
    asset_counts_branch_ = branch;
    asset_counts_changes_ = store_changes;
    asset_counts_ = counts;
    return counts;
  }
  // Held by an asset run for its whole length: one run at a time.
  std::mutex& asset_run_mutex() { return asset_run_mutex_; }

  TillOpenSyncRecord till_open_sync() const;
  void set_till_open_sync(TillOpenSyncRecord record);
  // Runs `read` on the record with its mutex held and returns what `read` returns.
  template <class F>
  auto with_till_open_sync(F&& read) const {
    std::lock_guard lock(till_open_mutex_);
    return std::forward<F>(read)(till_open_sync_);
  }

 private:
  mutable std::mutex note_mutex_;       // guards last_sync_note_
  std::string last_sync_note_;          // GUARDED_BY(note_mutex_)
  PullNote pull_note_;                  // GUARDED_BY(note_mutex_)
  mutable std::mutex till_open_mutex_;  // guards till_open_sync_
  TillOpenSyncRecord till_open_sync_;   // GUARDED_BY(till_open_mutex_)
  mutable std::mutex asset_mutex_;      // guards asset_sync_
  AssetSyncState asset_sync_;           // GUARDED_BY(asset_mutex_)
  mutable std::string asset_counts_branch_;                         // GUARDED_BY(asset_mutex_)
  mutable std::int64_t asset_counts_changes_ = -1;                  // GUARDED_BY(asset_mutex_)
  mutable std::pair<std::uint32_t, std::uint32_t> asset_counts_{};  // GUARDED_BY(asset_mutex_)
  std::mutex asset_run_mutex_;
};

}  // namespace velto::sync
