// EventLogRing: the core's in-memory diagnostic log, at most 200 entries, oldest dropped first.
//
// Entries carry the UTC time they were added (RFC 3339), a level word ("error", "warn", ...)
// and a message. The diagnostics screen reads them newest first; nothing is persisted.
// Thread-safe: one mutex of its own, held only to copy or change the list.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/time/clock.h"

namespace velto::obs {

struct EventLogEntry {
  std::string timestamp;
  std::string level;
  std::string message;

  bool operator==(const EventLogEntry&) const = default;
};

class EventLogRing {
 public:
  static constexpr std::size_t capacity = 200;

  explicit EventLogRing(const Clock& clock) : clock_(clock) {}

  void append(std::string level, std::string message);
  // Oldest first.
  std::vector<EventLogEntry> entries() const;
  void clear();

 private:
  const Clock& clock_;
  mutable std::mutex mutex_;
  std::deque<EventLogEntry> entries_;  // GUARDED_BY(mutex_)
};

}  // namespace velto::obs
