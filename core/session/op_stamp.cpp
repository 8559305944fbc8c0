/*
 * Builds the user and clock stamp from the session and copies it onto queued entries, so one stamp
 * can serve several.
 */
#include "core/session/op_stamp.h"

#include <limits>

namespace velto::session {

std::int64_t skew_ms(std::int64_t skew_secs) {
  std::int64_t ms = 0;
  // The builtin returns true on overflow. 2 gives 2000, while a skew too large to multiply keeps
  // its sign and stops at the limit.
  if (__builtin_mul_overflow(skew_secs, std::int64_t{1000}, &ms)) {
    ms = skew_secs > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return ms;
}

OpStamp op_stamp(const SessionSlot& session, std::int64_t skew_secs) {
  OpStamp stamp;
  if (auto snap = session.snapshot(); snap && !snap->user_id.empty()) stamp.user_id = snap->user_id;
  stamp.clock_offset_ms = skew_ms(skew_secs);
  return stamp;
}

void stamp_entry(store::NewOutboxEntry& entry, const OpStamp& stamp) {
  entry.user_id = stamp.user_id;
  entry.clock_offset_ms = stamp.clock_offset_ms;
}

}  // namespace velto::session
