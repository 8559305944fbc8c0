#include "core/print/elapsed.h"

#include "core/print/display_format.h"

namespace velto::print {

std::string format_elapsed_since(std::string_view instant, const DateTime& now, std::string_view locale) {
  std::int64_t seconds = 0;
  if (auto since = DateTime::parse_rfc3339(instant)) {
    // Nanoseconds divided toward zero; saturating nanosecond counts stay far from overflow here.
    seconds = (now.unix_nanos() - since->unix_nanos()) / 1'000'000'000;
  }
  return format_duration_compact(seconds, locale);
}

}  // namespace velto::print
