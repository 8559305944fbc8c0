#include "core/obs/event_log.h"

namespace velto::obs {

void EventLogRing::append(std::string level, std::string message) {
  EventLogEntry e{clock_.now().to_rfc3339(UtcStyle::plus_zero), std::move(level), std::move(message)};
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(e));
  while (entries_.size() > capacity) entries_.pop_front();
}

std::vector<EventLogEntry> EventLogRing::entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void EventLogRing::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace velto::obs
