/*
 * Advertises the node through a DNS-SD responder and turns what that responder resolves into peer
 * records. lan_dns_sd_start makes the responder, registers the service, starts the browse and at
 * the end hands the responder to the node. The two browse callbacks reach the node's state through
 * a weak pointer, and txt_port vets a peer's port text before it enters the record.
 */
#include "core/lan/lan_dns_sd.h"

#include "core/lan/lan_links.h"

namespace velto::lan {

std::optional<std::uint16_t> txt_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // The length is checked after the sign is gone, so "+47600" passes. Five digits reach 99999 at
  // most, which fits the 32-bit sum, and the range check after the loop then turns "70000" away.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (n > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(n);
}

void lan_dns_sd_start(LanNode& node) {
  const std::shared_ptr<LanNodeState>& state = node.state();
  if (!state->options().dns_sd) return;
  auto made = state->options().dns_sd();
  if (!made) {
    state->report("lan.mdns_daemon", obs::ReportLevel::warning, "mdns daemon: " + made.error().display());
    return;
  }
  std::unique_ptr<DnsSdResponder> responder = std::move(*made);
  const LanIdentity& me = state->identity();
  // The advert and the open tills are read once; the TXT entries registered below keep these
  // values, since nothing here registers again.
  const LanAdvertView advert = state->advert();
  const std::vector<BeaconTill> tills = state->open_tills();
  DnsSdService service{.instance = "velto-" + me.device_id,
                       .service_type = std::string(kDnsSdServiceType),
                       .host_name = me.device_id + ".local.",
                       .port = advert.tcp_port,
                       .txt = {{"open_shift_id", tills.empty() ? std::string() : tills.front().till_id},
                               {"device_id", me.device_id},
                               {"branch_id", me.branch_id},
                               {"role", me.role},
                               {"station_id", me.station_id.value_or("")},
                               {"tcp_port", std::to_string(advert.tcp_port)},
                               {"device_code", advert.device_code.value_or("")}}};
  (void)responder->register_service(service);

  // Weak, so that callbacks held by the responder do not keep the state alive; a callback that
  // comes after the state is gone returns at once.
  std::weak_ptr<LanNodeState> weak = state;
  auto resolved = [weak](const DnsSdResolved& found) {
    auto s = weak.lock();
    if (!s || found.ipv4.empty()) return;
    const auto text = [&](const char* key) {
      auto it = found.txt.find(key);
      return it == found.txt.end() ? std::optional<std::string>() : std::optional<std::string>(it->second);
    };
    const auto port_text = text("tcp_port");
    // Missing ids and a missing role become empty text, while station_id and device_code stay
    // none. The host is the first IPv4 address in the resolver's order, which the empty check
    // above guarantees to exist.
    LanNoteInput input{.device_id = text("device_id").value_or(""),
                       .branch_id = text("branch_id").value_or(""),
                       .host = found.ipv4.front(),
                       .role = text("role").value_or(""),
                       .station_id = text("station_id"),
                       .device_code = text("device_code"),
                       .tcp_port = (port_text ? txt_port(*port_text) : std::nullopt).value_or(found.port)};
    if (s->note_peer_record(input, false) == NoteOutcome::fresh) spawn_link_upkeep(s, input.device_id);
  };
  auto ended = [weak] {
    auto s = weak.lock();
    if (!s) return;
    s->set_mdns(false);
    s->report("lan.mdns_browse", obs::ReportLevel::warning,
              "mdns browse channel closed — discovery is down for this session");
  };
  if (auto browsing = responder->browse(kDnsSdServiceType, std::move(resolved), std::move(ended)); !browsing) {
    state->report("lan.mdns_browse", obs::ReportLevel::warning, "mdns browse: " + browsing.error().display());
  } else {
    state->set_mdns(true);
  }
  // Kept even when browsing failed: the registered service stays advertised.
  node.set_responder(std::move(responder));
}

}  // namespace velto::lan
