// The stamp every queued command carries: the signed-in teller and the terminal's clock offset
// against the server.
//
// op_stamp: the session's user id (none while signed out or when it is empty) and the server
// clock skew in milliseconds (seconds times 1000, held at the int64 limits). Reads a copy of the
// session under its lock; never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/session/session.h"
#include "core/store/outbox.h"

namespace velto::session {

struct OpStamp {
  std::optional<std::string> user_id;
  std::int64_t clock_offset_ms = 0;

  bool operator==(const OpStamp&) const = default;
};

// The server clock skew (seconds) in milliseconds, held at the int64 limits: the one
// conversion every stamp, charge and skewed clock read uses.
std::int64_t skew_ms(std::int64_t skew_secs);

OpStamp op_stamp(const SessionSlot& session, std::int64_t skew_secs);

// Copies the stamp onto an item about to be queued.
void stamp_entry(store::NewOutboxEntry& entry, const OpStamp& stamp);

}  // namespace velto::session
