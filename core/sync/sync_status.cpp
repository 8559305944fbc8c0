#include "core/sync/sync_status.h"

namespace velto::sync {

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
