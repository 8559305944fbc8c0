/*
 * Starts, stops and answers questions about the one LAN node in the core's slot. A start checks
 * session, branch and secret, builds the identity, hooks and node state around them, opens the
 * listener, and puts the node in the slot once its tasks are set up. The other calls take a shared
 * pointer from the slot first and work through it, so the node they read stays alive even if a
 * stop or another start replaces it meanwhile.
 */
#include "core/wiring/lan_wiring.h"

#include "core/lan/event_loop.h"
#include "core/lan/lan_beacon.h"
#include "core/lan/lan_dns_sd.h"
#include "core/lan/lan_dns_sd_avahi.h"
#include "core/lan/lan_links.h"
#include "core/lan/lan_send.h"
#include "core/lansync/sync_hooks.h"
#include "core/obs/report.h"
#include "core/session/device_config.h"
#include "core/session/device_settings.h"
#include "core/session/offline_pin.h"
#include "core/session/session.h"
#include "core/session/session_can.h"
#include "core/wiring/till_wiring.h"
#include "core/till_ops/open_tills.h"

namespace velto {
namespace {

// Narrows the view from both ends and copies once; text made of blanks alone comes back empty.
std::string trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// The product's options: the constants, and DNS-SD through the terminal's Avahi daemon.
lan::LanOptions production_options() {
  lan::LanOptions options;
  options.dns_sd = lan::make_avahi_responder;
  return options;
}

// A part of the core, held weakly: it locks to null once the core is gone.
template <class T>
std::weak_ptr<const T> weak_part(Core& core, const T& part) {
  // The aliasing constructor points at the part but shares ownership with the core, so the part
  // must live inside that core. If the core is already gone, the result is a weak pointer that
  // locks to null from the start.
  return std::shared_ptr<const T>(core.self_ref().lock(), &part);
}

Result<void> start_node(Core& core) {
  // This comes before the session checks, so starting a LAN that already runs succeeds even when
  // nobody is signed in any more.
  if (core.lan().node()) return {};
  const auto state = core.session().state();
  if (!state) return fail(VeltoError::unauthenticated("sign in before starting the LAN relay"));
  // A reference into the local state above, which therefore has to stay alive to the end of the
  // start.
  const auto& branch_id = state->snapshot.branch_id;
  if (!branch_id) return fail(VeltoError::validation("branch", "no branch bound"));
  const auto secret = session::bundle_lan_secret(core.store());
  if (!secret) return fail(VeltoError::validation("lan_secret", "no LAN secret — sign in online once to fetch the bundle"));
  // Measures the key material rather than the length of the text: 16 bytes pass, 15 are refused.
  if (lan::lan_key_material_size(*secret) < kMinLanKeyMaterial) {
    return fail(VeltoError::validation("lan_secret", "LAN secret shorter than 16 bytes — sign in online once to fetch a new bundle"));
  }
  const session::DeviceConfig config = session::device_config_load(core.store());
  lan::LanIdentity identity{.device_id = core.lan_device_id(),
                            .branch_id = *branch_id,
                            .role = std::string(session::session_pos_role(*state)),
                            .station_id = config.station_id,
                            .key = lan::lan_frame_key(*secret, *branch_id)};
  // The identity is moved into the node state further down, so the report tags and the hooks have
  // to read it before that.
  obs::set_report_scope_tags(identity.device_id, identity.branch_id, identity.role);

  const auto kept = core.lan().options();
  const lan::LanOptions options = kept ? *kept : production_options();
  std::shared_ptr<lan::LanSyncHooks> hooks;
  // A factory may also return null; the protocol's own hooks then step in, so the node state does
  // not start without hooks.
  if (options.make_hooks) hooks = options.make_hooks(identity.branch_id);
  if (!hooks) hooks = lan_protocol_hooks(core, identity.branch_id, identity.device_id);
  const auto loop = core.lan().loop([] { return std::make_shared<lan::EventLoop>(); });
  auto state_ptr = std::make_shared<lan::LanNodeState>(std::move(identity), options, std::move(hooks), core.clock(),
                                                       core.sleeper(), *loop);
  auto listener = lan::lan_start_listener(state_ptr);
  // A listener that cannot open ends the start before a node exists, so there is no periodic task
  // to undo and the slot keeps its content.
  if (!listener) return fail(listener.error());
  auto node = std::make_shared<lan::LanNode>(state_ptr);
  node->track(std::move(*listener));
  if (options.beacon) lan::lan_beacon_start(*node);
  lan::lan_dns_sd_start(*node);
  node->track(lan::start_periodic(state_ptr, std::chrono::seconds(4), [](lan::LanNodeState& s) { s.prune(); }));
  node->track(lan::start_periodic(state_ptr, std::chrono::seconds(10), [](lan::LanNodeState& s) {
    // The periodic task gets a plain reference, while the upkeep takes a shared pointer to the
    // state, hence shared_from_this.
    lan::lan_link_upkeep(s.shared_from_this(), std::nullopt);
  }));
  if (config.lan_hub) {
    // A hub setting of blanks counts as no hub.
    const std::string hub = trimmed(*config.lan_hub);
    if (!hub.empty()) {
      session::LanHubAddress address = session::parse_lan_hub_address(hub);
      state_ptr->set_typed_hub(lan::HubAddress{std::move(address.host), address.port});
    }
  }
  // A node another start put there meanwhile stops as it is released.
  if (auto old = core.lan().exchange_node(node, node, node)) old->stop();
  // This call receives only the core, so it comes after the exchange has put the new node there.
  advertise_open_tills(core);
  return {};
}

}  // namespace

std::shared_ptr<lan::LanSyncHooks> lan_protocol_hooks(Core& core, const std::string& branch_id,
                                                      const std::string& device_id) {
  // The session and realtime parts are held weakly because the core's slot holds the node, whose
  // state holds these hooks. Strong pointers would close that ring and keep the core alive for as
  // long as the node stays in the slot.
  lansync::ProtocolHooks::Host host{.store = core.store_ptr(),
                                    .branch_id = branch_id,
                                    .device_id = device_id,
                                    .clock_skew = core.clock_skew(),
                                    .session = weak_part(core, core.session()),
                                    .realtime = weak_part(core, core.realtime())};
  return std::make_shared<lansync::ProtocolHooks>(std::move(host), core.clock());
}

void lan_set_typed_hub(Core& core, const std::optional<session::LanHubAddress>& hub) {
  auto node = core.lan().node();
  if (!node) return;
  const std::shared_ptr<lan::LanNodeState> state = node->state();
  state->set_typed_hub(hub ? std::optional<lan::HubAddress>(lan::HubAddress{hub->host, hub->port}) : std::nullopt);
  // A link pass is worthwhile only when there is a hub to reach; clearing the hub just updates the
  // state.
  if (hub) lan::spawn_link_upkeep(state, std::nullopt);
}

bool lan_active(Core& core) { return core.lan().node() != nullptr; }

std::optional<lan::LanAdvertView> lan_advert(Core& core) {
  auto node = core.lan().node();
  if (!node) return std::nullopt;
  return node->state()->advert();
}

bool lan_has_peers(Core& core) {
  auto node = core.lan().node();
  return node && node->state()->has_open_peer();
}

bool lan_note_peer(Core& core, lan::LanNoteInput input) {
  auto node = core.lan().node();
  return node && node->state()->note_peer(input);
}

std::uint32_t lan_peer_count(Core& core) {
  auto node = core.lan().node();
  return node ? node->state()->live_peer_count() : 0;
}

Result<void> lan_start(Core& core) {
  // The lock also covers storing the outcome, so two starts cannot mix up each other's last error.
  std::lock_guard serial(core.lan().start_mutex());
  auto r = start_node(core);
  core.lan().set_last_error(r ? std::nullopt : std::optional<std::string>(r.error().display()));
  return r;
}

LanStatusView lan_status(Core& core) {
  LanStatusView view;
  // Read before the node is looked up, so a stopped LAN can still tell why its last start failed.
  view.last_error = core.lan().last_error();
  auto node = core.lan().node();
  if (!node) return view;
  const lan::LanNodeState& s = *node->state();
  const lan::LanDiscoveryFlags flags = s.discovery_flags();
  view.active = true;
  view.peer_count = s.live_peer_count();
  view.hub_count = s.hub_count();
  view.tcp_port = s.bound_port();
  view.beacon = flags.beacon_bound;
  view.mdns = flags.mdns;
  // The limit is inclusive: with a report at 100,000 ms, discovery still shows at 112,000 and no
  // longer at 112,001. Without a report it is false.
  view.ui_discovery = flags.last_ui_report_ms && s.mono_ms() - *flags.last_ui_report_ms <= lan::kPeerLiveMs;
  // An offset of 90,000 ms shows as 1 minute, -90,000 as -1, and anything under a full minute
  // either way as 0.
  view.peer_clock_skew_minutes = s.peer_clock_offset() / 60'000;  // C++ division truncates toward zero
  return view;
}

void lan_stop(Core& core) {
  // The node is taken out of the slot first and stopped after, so a later stop finds the slot
  // empty and does nothing.
  if (auto node = core.lan().exchange_node(nullptr, nullptr)) node->stop();
}

}  // namespace velto
