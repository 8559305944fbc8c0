// The short text of how long something has waited (an open bill, a queued order): from an RFC
// 3339 instant to `now` (the clock plus the server skew), in whole seconds rounded toward zero,
// written by format_duration_compact in `locale`. A text that is not RFC 3339, or an instant in
// the future, counts as 0 seconds. Never fails.
#pragma once

#include <string>
#include <string_view>

#include "base/time/datetime.h"

namespace velto::print {

std::string format_elapsed_since(std::string_view instant, const DateTime& now, std::string_view locale);

}  // namespace velto::print
