// The LAN as the bridge calls it: start, stop, status and the UI's discovery reports.
//
// lan_start (serialised: one start at a time) leaves a running LAN as it is; otherwise it needs a
// signed-in session with a branch and the branch's LAN secret in the offline bundle, refuses a
// secret whose key material is shorter than 16 bytes (with an empty or short secret anyone on the
// network could sign frames), derives the frame key, tags error reports with the device, branch
// and role, binds the TCP listener (an OS port when the configured one is taken), binds the UDP
// beacon when the options run it (a failed bind is the warning "lan.beacon_bind" and the node runs
// without), starts DNS-SD, starts the node's tasks (beacon every 3 s, peer pruning every 4 s, link
// upkeep every 10 s, on the core's sleeper), adds the configured hub, puts the node in the core's
// LAN slot and hands it the tills open here (advertise_open_tills). Every
// check that can fail it comes before the first task starts. Its outcome's text form is kept for
// lan_status (cleared by a start that succeeds).
//
// lan_stop takes the node out of the slot and stops it; stopping a stopped LAN does nothing.
// The other calls read the running node, or answer their stopped value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "core/core.h"
#include "core/lan/lan_node.h"
#include "core/session/device_settings.h"

namespace velto {

struct LanStatusView {
  bool active = false;
  std::uint32_t peer_count = 0;
  std::uint32_t hub_count = 0;
  std::optional<std::string> last_error;
  std::optional<std::uint16_t> tcp_port;
  bool beacon = false;
  bool mdns = false;
  bool ui_discovery = false;  // the UI reported a peer within the last 12,000 ms
  std::int64_t peer_clock_skew_minutes = 0;

  bool operator==(const LanStatusView&) const = default;
};

inline constexpr std::size_t kMinLanKeyMaterial = 16;

// The hub typed in the device's settings, honoured by a running LAN at once: it replaces the
// hub held before (none drops it) and a link pass runs to it. No running LAN: nothing (the next
// start reads the setting).
void lan_set_typed_hub(Core& core, const std::optional<session::LanHubAddress>& hub);
bool lan_active(Core& core);
std::optional<lan::LanAdvertView> lan_advert(Core& core);
bool lan_has_peers(Core& core);
bool lan_note_peer(Core& core, lan::LanNoteInput input);
std::uint32_t lan_peer_count(Core& core);
Result<void> lan_start(Core& core);
LanStatusView lan_status(Core& core);
void lan_stop(Core& core);

// The sync protocol's hooks (core/lansync/sync_hooks.h) for `branch_id` on this core: what the start
// builds when its options name none. Test programs wrap them to watch what the node hands over.
std::shared_ptr<lan::LanSyncHooks> lan_protocol_hooks(Core& core, const std::string& branch_id,
                                                      const std::string& device_id);

}  // namespace velto
