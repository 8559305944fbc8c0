/*
 * Keeps what the test set and what was announced behind one mutex. Setters replace the earlier
 * value, while announcements pile up, repeats included; readers get copies, so a list already
 * returned does not change with later calls.
 */
#include "testing/lan_tills_recorder.h"

#include <utility>

namespace velto::testing {

void LanTillsRecorder::set_peer_tills(std::vector<lan::PeerTill> tills) {
  std::lock_guard lock(mutex_);
  peer_tills_ = std::move(tills);
}

void LanTillsRecorder::set_teller_peer_live(bool live) {
  std::lock_guard lock(mutex_);
  teller_peer_live_ = live;
}

std::vector<LanTillsRecorder::Announcement> LanTillsRecorder::announcements() const {
  std::lock_guard lock(mutex_);
  return announcements_;
}

// A read does not use the list up: the same tills come back until set_peer_tills replaces them.
std::vector<lan::PeerTill> LanTillsRecorder::live_peer_tills() {
  std::lock_guard lock(mutex_);
  return peer_tills_;
}

bool LanTillsRecorder::teller_peer_live() {
  std::lock_guard lock(mutex_);
  return teller_peer_live_;
}

void LanTillsRecorder::announce_tills(std::vector<lan::BeaconTill> tills, std::string device_code) {
  std::lock_guard lock(mutex_);
  announcements_.push_back(Announcement{std::move(tills), std::move(device_code)});
}

}  // namespace velto::testing
