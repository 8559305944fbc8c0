// A stand-in for the LAN peers on the till seam (core/lan/lan_tills.h): answers the peers' tills
// and the live-teller flag the test set, and records every list this terminal's beacon is handed,
// in order. May be called from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/lan/lan_tills.h"

namespace velto::testing {

class LanTillsRecorder : public lan::LanTills {
 public:
  struct Announcement {
    std::vector<lan::BeaconTill> tills;
    std::string device_code;

    bool operator==(const Announcement&) const = default;
  };

  void set_peer_tills(std::vector<lan::PeerTill> tills);
  void set_teller_peer_live(bool live);
  std::vector<Announcement> announcements() const;

  std::vector<lan::PeerTill> live_peer_tills() override;
  bool teller_peer_live() override;
  void announce_tills(std::vector<lan::BeaconTill> tills, std::string device_code) override;

 private:
  mutable std::mutex mutex_;
  std::vector<lan::PeerTill> peer_tills_;     // GUARDED_BY(mutex_)
  bool teller_peer_live_ = false;             // GUARDED_BY(mutex_)
  std::vector<Announcement> announcements_;   // GUARDED_BY(mutex_)
};

}  // namespace velto::testing
