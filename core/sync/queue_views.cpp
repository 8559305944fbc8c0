/*
 * Turns outbox rows, the till-open record and the event log into plain records for display. The
 * functions keep no state of their own: the status view combines the record, read under its mutex,
 * with counts queried at that moment, while the list joins two outbox reads by item id.
 */
#include "core/sync/queue_views.h"

#include <unordered_set>

#include "core/obs/event_log.h"
#include "core/store/outbox_queries.h"
#include "core/sync/sync_status.h"

namespace velto::sync {

TillOpenSyncView sync_on_till_open_status(const SyncStatusBoard& status, store::Store& store) {
  return status.with_till_open_sync([&store](const TillOpenSyncRecord& r) {
    TillOpenSyncView v{r.state, r.till_id, r.started_at, r.finished_at, r.reason, r.count};
    // A failed read leaves the zero the view starts with, and the two reads fail independently, so
    // one count can be real while the other is zero.
    if (auto n = store::outbox_pending_count(store)) v.pending = *n;
    if (auto blocked = store::outbox_blocked_by_dead_count(store)) {
      v.blocked = blocked->count;
      v.blocked_close = blocked->closes;
    }
    return v;
  });
}

Result<std::vector<OutboxItemView>> list_outbox(store::Store& store) {
  auto blocked = store::outbox_blocked_by_dead(store);
  if (!blocked) return fail(std::move(blocked.error()));
  std::unordered_set<std::string> blocked_ids;
  for (auto& [id, op_type] : *blocked) blocked_ids.insert(std::move(id));

  auto open = store::outbox_list_open(store);
  if (!open) return fail(std::move(open.error()));
  std::vector<OutboxItemView> views;
  views.reserve(open->size());
  for (auto& e : *open) {
    // Looked up before the id is moved out: braces evaluate left to right, so a lookup in the last
    // position would search for a moved-from string.
    const bool held = blocked_ids.contains(e.id);
    views.push_back(OutboxItemView{std::move(e.id), std::move(e.op_type), std::move(e.status), e.attempts,
                                   std::move(e.last_error), std::move(e.event_at), held});
  }
  return views;
}

std::vector<DiagLogView> recent_logs(const obs::EventLogRing& log) {
  auto entries = log.entries();  // oldest first
  std::vector<DiagLogView> views;
  views.reserve(entries.size());
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    views.push_back(DiagLogView{std::move(it->timestamp), std::move(it->level), std::move(it->message)});
  }
  return views;
}

Result<QueueAct> parse_queue_act(std::string_view word) {
  if (word == "resume") return QueueAct::resume;
  if (word == "discard") return QueueAct::discard;
  return fail(VeltoError::validation("act", "unknown queue act"));
}

}  // namespace velto::sync
