// last_declared_closing_cash: the cash declared at the close of the most recently opened closed
// till, preferring this terminal's tills; the till refresh suggests it as the next opening cash.
// Pure: reads no store, keeps no state, never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velto::till {

// One till record the caller holds, as the refresh reads it.
struct TillSummary {
  std::optional<std::int64_t> closing_cash_declared;
  std::string status;
  std::string opened_at;  // RFC 3339
  std::optional<std::string> device_id;
};

// Candidates are tills of status exactly "closed" or "force_closed" with a declared amount; with
// `device_id`, those of that device when it has any. The latest opened_at instant wins (an
// unreadable time counts as earlier than any readable one); on a tie the later in the list.
std::optional<std::int64_t> last_declared_closing_cash(std::span<const TillSummary> tills,
                                                       std::optional<std::string_view> device_id);

}  // namespace velto::till
