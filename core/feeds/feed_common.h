// What every feed starts from and how feeds order times.
//
// feed_branch_id: the signed-in session's branch; any failure (nobody signed in, a session without
// a branch) is unauthenticated "not signed in", so the UI shows one sign-in prompt for both.
//
// Times shown by the feeds keep the offset they were written with (a zero offset as "+00:00").
// They are ordered by instant: texts written in different offsets (a server's "+02:00", a peer's
// "+00:00") would misplace each other if compared as text. A text that does not read as a time
// sorts after every readable one, among its kind by bytes.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time/datetime.h"
#include "core/session/session.h"

namespace velto::feeds {

inline Result<std::string> feed_branch_id(const session::SessionSlot& session) {
  auto branch = session.branch_id();
  if (!branch) return fail(VeltoError::unauthenticated("not signed in"));
  return branch;
}

// The sort key of a time text (see the file comment).
struct TimeKey {
  bool unreadable = false;
  std::int64_t seconds = 0;
  std::uint32_t nanos = 0;
  std::string_view text;

  static TimeKey of(std::string_view text) {
    auto at = DateTime::parse_rfc3339(text);
    if (!at) return TimeKey{true, 0, 0, text};
    return TimeKey{false, at->unix_seconds, at->nanos, {}};
  }
  auto operator<=>(const TimeKey&) const = default;
};

// A time shown by a feed: its own offset, "+00:00" for zero.
inline std::string view_time(const DateTime& at) { return at.to_rfc3339(UtcStyle::plus_zero); }

}  // namespace velto::feeds
