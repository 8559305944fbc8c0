// Small pure helpers of the till refresh and close:
// - last_declared_closing_cash: the cash declared at the close of the most recently opened closed
//   till, preferring this terminal's tills; the till refresh suggests it as the next opening cash.
// - opt_text_owned and clamp_to_i32 (the shared rules' own, rules/text.h and rules/reconcile.h):
//   a free text trimmed of Unicode white space or none when blank; a 64-bit count held to the
//   signed 32-bit range of the records that carry it (saturating, never wrapping).
// - narrow_count_u32: a count narrowed to the unsigned 32-bit fields of the till report, or none
//   when it does not fit; callers refuse such a count instead of wrapping it.
// None of them reads a store, keeps state or fails.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rules/reconcile.h"
#include "rules/text.h"

namespace velto::till {

using rules::clamp_to_i32;
using rules::opt_text_owned;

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

std::optional<std::uint32_t> narrow_count_u32(std::int64_t count);

}  // namespace velto::till
