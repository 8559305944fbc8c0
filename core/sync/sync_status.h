// The synchronisation status the core keeps for the diagnostics and the till-open screen.
//
// Minimal version: the last sync note; the pull's own fields arrive with the pull. The record of
// the sync that a till opening started lives beside it on the core, behind a mutex of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velto {

// The sync a till opening started: state "running", "done" or "stale" (empty before any).
struct TillOpenSyncRecord {
  std::string state;
  std::optional<std::string> till_id;
  std::optional<std::string> started_at;
  std::optional<std::string> finished_at;
  std::optional<std::string> reason;
  std::uint32_t count = 0;
};

struct SyncStatus {
  std::string last_sync_note;
};

}  // namespace velto
