// Bodies of the synchronisation, outbox and diagnostics calls.
#include <memory>

#include "core/bridge/gen/api.h"
#include "core/bridge/port_sinks.h"
#include "core/core.h"
#include "core/wiring/lan_wiring.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/sync/dead_items.h"
#include "core/store/store.h"
#include "core/store/view_changes.h"
#include "core/sync/queue_views.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/realtime_wiring.h"

namespace velto::bridge::api {

void clear_logs(Core& core) { core.clear_logs(); }

std::int32_t clock_skew_minutes(Core& core) { return core.clock_skew_minutes(); }

Result<bool> discard_outbox_item(Core& core, std::string outbox_id) {
  return sync::discard_outbox_item(core.store(), outbox_id);
}

bool is_realtime_subscribed(Core& core) { return velto::is_realtime_subscribed(core); }

std::vector<sync::DiagLogView> recent_logs(Core& core) { return sync::recent_logs(core.event_log()); }

bool lan_active(Core& core) { return velto::lan_active(core); }

std::optional<lan::LanAdvertView> lan_advert(Core& core) { return velto::lan_advert(core); }

bool lan_has_peers(Core& core) { return velto::lan_has_peers(core); }

bool lan_note_peer(Core& core, std::string device_id, std::string branch_id, std::string host, std::uint16_t tcp_port,
                   std::string role, std::optional<std::string> station_id, std::optional<std::string> device_code) {
  return velto::lan_note_peer(core, lan::LanNoteInput{std::move(device_id), std::move(branch_id), std::move(host),
                                                      std::move(role), std::move(station_id), std::move(device_code),
                                                      tcp_port});
}

std::uint32_t lan_peer_count(Core& core) { return velto::lan_peer_count(core); }

bool probe_connectivity(Core& core) { return velto::probe_connectivity(core); }

bool refresh_connectivity(Core& core) { return velto::refresh_connectivity(core); }

Result<void> lan_start(Core& core) { return velto::lan_start(core); }

LanStatusView lan_status(Core& core) { return velto::lan_status(core); }

void lan_stop(Core& core) { velto::lan_stop(core); }

Result<std::vector<sync::OutboxItemView>> list_outbox(Core& core) { return sync::list_outbox(core.store()); }

Result<std::uint32_t> pending_outbox_count(Core& core) { return store::outbox_pending_count(core.store()); }

// The repair reports where the asset store stands afterwards.
Result<sync::AssetSyncView> repair_assets(Core& core) {
  if (auto repaired = velto::repair_assets(core); !repaired) return fail(repaired.error());
  return velto::sync_status(core).assets;
}

// One pass of the drain now; the replay's own failure (offline, refused) is the reply.
Result<void> retry_outbox(Core& core) { return flush_outbox(core); }

Result<sync::SyncStatusView> sync_full(Core& core) { return velto::sync_full(core); }

Result<sync::SyncStatusView> sync_now(Core& core) { return velto::sync_now(core); }  // never a failure

sync::TillOpenSyncView sync_on_till_open_status(Core& core) {
  return sync::sync_on_till_open_status(core.sync_status(), core.store());
}

sync::SyncStatusView sync_status(Core& core) { return velto::sync_status(core); }

// The two streams become the UI ends of the realtime chain. Whatever path the call takes (a
// supervisor already running, no session, a chain replaced later), each stream ends when the
// last holder of its sink lets it go.
Result<void> start_realtime(Core& core, Sink<RealtimeMessage> message_sink, Sink<AlertCommand> alert_sink) {
  return velto::start_realtime(core, std::make_shared<PortRealtimeSink>(std::move(message_sink)),
                               std::make_shared<PortAlertSink>(std::move(alert_sink)));
}

void unsubscribe_realtime(Core& core) { realtime_unsubscribe(core); }

// One forwarding task per call on the core's own tasks: it holds the receiver and the sink, not
// the core, and ends (ending the stream) when the UI closes its port, the store closes or the
// core stops.
Result<void> watch_tables(Core& core, Sink<std::vector<std::string>> change_sink) {
  auto receiver = std::make_shared<store::ChangeReceiver>(core.store().store_subscribe_changes());
  auto sink = std::make_shared<PortStringListSink>(std::move(change_sink));
  Sleeper& sleeper = core.sleeper();
  const bool started = core.spawn_task("velto-watch-tables", [receiver, sink, &sleeper](std::stop_token stop) mutable {
    store::forward_view_changes(std::move(*receiver), *sink, std::chrono::milliseconds(50), sleeper, stop);
    sink.reset();  // the stream ends here, not when the thread is joined
  });
  if (!started) return fail(VeltoError::internal("watch_tables needs the async runtime"));
  return {};
}

}  // namespace velto::bridge::api
