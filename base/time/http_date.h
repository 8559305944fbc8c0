// HTTP dates (the Date, Last-Modified, Retry-After and Expires fields).
//
// Reading accepts the three forms a recipient must accept, exactly as written, case-sensitive,
// without surrounding white space:
//   IMF-fixdate  "Sun, 06 Nov 1994 08:49:37 GMT"
//   RFC 850      "Sunday, 06-Nov-94 08:49:37 GMT"   (years 70..99 are 19xx, 00..69 are 20xx)
//   asctime      "Sun Nov  6 08:49:37 1994"
// The day name must be a real one but is not checked against the date. A leap second
// (23:59:60) reads as 23:59:59. The result is in UTC (offset zero).
//
// Writing gives IMF-fixdate; instants outside the years 0000..9999 are written as the
// nearest instant inside them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/time/datetime.h"

namespace velto {

std::optional<DateTime> parse_http_date(std::string_view text);

std::string format_http_date(std::int64_t unix_seconds);

}  // namespace velto
