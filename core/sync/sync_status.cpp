/*
 * Classifies pull errors for the till-open record and holds the board's plain getters and setters,
 * which lock the one mutex that guards their field.
 */
#include "core/sync/sync_status.h"

namespace velto::sync {

std::string till_open_sync_stale_reason(const VeltoError& e) {
  switch (e.kind) {
    case ErrorKind::offline:
    case ErrorKind::transient:
      return "offline";
    case ErrorKind::server:
      return e.status == 407 || e.status == 408 || e.status == 511 ? "offline" : "http_err";
    case ErrorKind::internal:
      return e.detail.size() >= 7 && e.detail.starts_with("decode:") ? "offline" : "http_err";
    // Error kinds not named above count as HTTP errors.
    default:
      return "http_err";
  }
}

// Returns a copy made while the lock is held, so no reference to the guarded string escapes.
std::string SyncStatusBoard::last_sync_note() const {
  std::lock_guard lock(note_mutex_);
  return last_sync_note_;
}

void SyncStatusBoard::set_last_sync_note(std::string note) {
  std::lock_guard lock(note_mutex_);
  last_sync_note_ = std::move(note);
}

TillOpenSyncRecord SyncStatusBoard::till_open_sync() const {
  std::lock_guard lock(till_open_mutex_);
  return till_open_sync_;
}

void SyncStatusBoard::set_till_open_sync(TillOpenSyncRecord record) {
  std::lock_guard lock(till_open_mutex_);
  till_open_sync_ = std::move(record);
}

}  // namespace velto::sync
