/*
 * Decides whether this terminal can be reconfigured and carries it out. The report and the start
 * both build on one summary of the last push check, the outbox counts and the open tills, so they
 * judge by the same facts. The wipe runs in a fixed order: marker file, network and session,
 * store, then the state held in memory.
 */
#include "core/wiring/reconfigure_wiring.h"

#include <fstream>

#include "core/core.h"
#include "core/lan/lan_send.h"
#include "core/menu/menu_slot.h"
#include "core/net/net_state.h"
#include "core/net/realtime_state.h"
#include "core/session/device_config.h"
#include "core/session/reconfigure.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/sync_status.h"
#include "core/till/current_till.h"

namespace velto {

namespace {

// The open tills this terminal points at ("device_till:" entries); unreadable ones are skipped.
std::vector<session::OpenTillNote> open_tills(store::Store& store) {
  std::vector<session::OpenTillNote> tills;
  auto pointers = store.kv_scan_prefix("device_till:");
  if (!pointers) return tills;
  for (const auto& [key, till_id] : *pointers) {
    // The pointer only names a till; its status comes from the ledger, so a pointer left behind by
    // a closed till does not count.
    auto till = till::load_ledger_till(store, till_id);
    if (till && till->status == "open") tills.push_back({till->id, till->teller_name});
  }
  return tills;
}

}  // namespace

Result<session::ReconfigureReadinessView> reconfigure_block_summary(Core& core) {
  const auto push = core.push_check().get();
  const std::string locale = core.current_locale();
  auto outbox = session::reconfigure_outbox_counts(core.store());
  // An outbox that cannot be read fails the summary instead of passing for an empty one.
  if (!outbox) return fail(std::move(outbox.error()));
  auto tills = open_tills(core.store());
  return session::readiness_summary(*outbox, std::move(tills), push, core.clock().now_unix_millis(), locale);
}

session::ReconfigureReadinessView reconfigure_readiness_report(Core& core) {
  return session::readiness_from_summary(reconfigure_block_summary(core));
}

Result<void> start_reconfigure(Core& core) {
  // The summary is taken anew at this moment, so work queued since the last report still counts.
  return session::start_reconfigure_when_ready(reconfigure_block_summary(core),
                                               [&core] { return reconfigure_device(core); });
}

Result<void> reconfigure_device(Core& core) {
  store::Store& store = core.store();
  // The kept settings and the current device id are read before the wipe, which replaces the id;
  // the marker and the wipe options need the old one.
  const session::DeviceConfig kept = session::device_config_kept_on_reconfigure(session::device_config_load(store));
  const std::string db_path = core.config().db_path;
  const std::string device_id = core.lan_device_id();
  if (!db_path.empty()) {
    std::ofstream out(session::reconfigure_marker_path(db_path), std::ios::binary | std::ios::trunc);
    out << session::reconfigure_marker_text(kept, device_id);
    // Closing flushes the buffer, so a full disk may only show here; the stream is therefore
    // checked after it. A failure returns while the session and the store are still untouched.
    out.close();
    if (!out) return fail(VeltoError::internal("marker: the file could not be written"));
  }

  core.realtime().unsubscribe();
  // The LAN stops before the wipe: the node goes with its last holder (its destructor stops it).
  (void)core.lan().exchange_node(nullptr, nullptr);
  core.net().begin_session_token(std::nullopt);
  core.session().set(std::nullopt);

  session::WipeOptions options{.only_for_device = device_id};
  if (db_path.empty()) {
    if (auto dir = session::temp_assets_dir(device_id)) options.extra_dirs.push_back(*dir);
  }
  auto new_id = session::wipe_store_for_reconfigure(store, db_path, kept, options);
  if (!new_id) return fail(std::move(new_id.error()));

  // Reached only after a successful wipe. The wipe works on the store, so what the core holds in
  // memory is reset here; a push check left over, for example, would feed the next readiness
  // summary.
  core.net().set_device_id(*new_id);
  menu::invalidate_catalog_view(core.menu());
  core.sync_status().set_last_sync_note("");
  core.push_check().forget();
  core.session().set_auth_paused(false);
  core.clear_logs();
  return {};
}

}  // namespace velto
