// The seam the till operations reach the LAN peers through, both ways: what the live peers of the
// branch announce of their open tills (read when a teller's till may be open elsewhere and for the
// branch's list of open tills), and the list of this terminal's open tills its own beacon
// announces. The LAN peers implement it (their peer table and beacon); tests bind a recorder
// (testing/lan_tills_recorder.h). A caller holds none (null) while the LAN is not running, and
// then reads no peer and announces nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json/record.h"

namespace velto::lan {

// One till a live peer of the branch announces, with the peer that announces it.
struct PeerTill {
  std::string till_id;
  std::string person_id;
  std::string person_name;
  std::string opened_at;                   // as announced
  std::string device_id;                   // the announcing peer's LAN device id
  std::optional<std::string> device_code;  // the announcing peer's device code

  bool operator==(const PeerTill&) const = default;
};

// One till this terminal's beacon announces; on the wire a member of the beacon's open_tills,
// written in this order (an absent person_name or opened_at reads as empty).
struct BeaconTill {
  std::string till_id;
  std::string person_id;
  std::string person_name;
  std::string opened_at;

  bool operator==(const BeaconTill&) const = default;

  static constexpr std::string_view json_name = "BeaconTill";
  template <class = void>
  static constexpr auto json_fields() {
    using R = BeaconTill;
    return std::make_tuple(VELTO_FIELD(till_id), VELTO_FIELD(person_id),
                           VELTO_FIELD(person_name, json::Presence::defaulted),
                           VELTO_FIELD(opened_at, json::Presence::defaulted));
  }
};

class LanTills {
 public:
  virtual ~LanTills() = default;

  // The tills the live peers of the branch (last beacon at most 12,000 ms ago) announce, peer by
  // peer in the peer table's order, each peer's tills in its own order.
  virtual std::vector<PeerTill> live_peer_tills() = 0;
  // Whether a live peer of the branch announces the role "teller".
  virtual bool teller_peer_live() = 0;
  // Replaces the tills this terminal's beacon announces, and the beacon's device code.
  virtual void announce_tills(std::vector<BeaconTill> tills, std::string device_code) = 0;
};

}  // namespace velto::lan
