// The queue and diagnostics views: the outbox and the event log as records for the UI.
//
// - sync_on_till_open_status: the sync a till opening started, with the live counts of the
//   outbox (pending, held back by a dead item, and whether a held-back item closes a till).
//   Read on the UI thread, so it reads only memory and the store, and never fails: a store
//   failure gives zero counts. It holds the till-open record's mutex while it takes the store
//   lock (the lock order of SyncStatusBoard).
// - list_outbox: every open item (pending, inflight, dead) in queue order, each marked when a
//   dead item holds it back. The two reads are separate statements.
// - recent_logs: the event log, newest first (at most 200 entries).
// - parse_queue_act: the word with which the UI acts on a held order, exactly "resume" or
//   "discard".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace velto::obs {
class EventLogRing;
}  // namespace velto::obs

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::sync {

class SyncStatusBoard;

struct TillOpenSyncView {
  std::string state;  // "running", "done", "stale"; empty before the first till opening
  std::optional<std::string> till_id;
  std::optional<std::string> started_at;
  std::optional<std::string> finished_at;
  std::optional<std::string> reason;  // "offline" or "http_error" when stale
  std::uint32_t synced_count = 0;
  std::uint32_t pending = 0;  // outbox items pending or inflight now
  std::uint32_t blocked = 0;  // outbox items now held back by a dead item
  bool blocked_close = false;  // one of those closes a till

  bool operator==(const TillOpenSyncView&) const = default;
};

struct OutboxItemView {
  std::string id;
  std::string op_type;
  std::string status;  // "pending", "inflight" or "dead"
  std::int64_t attempts = 0;
  std::optional<std::string> last_error;
  std::string event_at;
  bool blocked = false;  // held back by a dead item

  bool operator==(const OutboxItemView&) const = default;
};

struct DiagLogView {
  std::string timestamp;
  std::string level;
  std::string message;

  bool operator==(const DiagLogView&) const = default;
};

enum class QueueAct { resume, discard };

TillOpenSyncView sync_on_till_open_status(const SyncStatusBoard& status, store::Store& store);
Result<std::vector<OutboxItemView>> list_outbox(store::Store& store);
std::vector<DiagLogView> recent_logs(const obs::EventLogRing& log);
// Validation "act" / "unknown queue act" for any other text.
Result<QueueAct> parse_queue_act(std::string_view word);

}  // namespace velto::sync
