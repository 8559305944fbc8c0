// The stamps of records and the date range picker's chrome, in the branch's zone.
//
// format_stamp_local writes a record's stamp against now, both already local to the branch: the
// time alone on now's date, else the day with the month (and the year when it is not now's) and
// " · " before the time: "09:05 AM", "Mar 5 · 09:05 AM", "Mar 5, 2023 · 09:05 AM"; Arabic
// "5 مارس · 09:05 ص", the year after the month name without a comma. Only the calendar date
// decides, never the hours between. Digits stay ASCII. Pure; nothing fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/time/datetime.h"
#include "base/time/zone.h"

namespace velto::print {

std::string format_stamp_local(const LocalDateTime& stamp, const LocalDateTime& now, std::string_view language);
// A stored stamp text against `now`, both taken local in `zone` (format_stamp_local); a text that
// is not RFC 3339 comes back unchanged.
std::string format_stamp_at(const TimeZone& zone, const DateTime& now, std::string_view stamp,
                            std::string_view language);

// What the date range picker draws: today in the zone ("%Y-%m-%d"), the week starting on Saturday
// (6, Sunday being 0), the short weekday heads from Saturday, the twelve month names and the
// twelve month labels as "%b" prints them, in English or Arabic.
struct DatePickerChromeView {
  std::string today;
  std::int32_t first_weekday = 6;
  std::vector<std::string> weekday_names;
  std::vector<std::string> month_names;
  std::vector<std::string> month_labels;

  bool operator==(const DatePickerChromeView&) const = default;
};
DatePickerChromeView date_picker_chrome_at(const TimeZone& zone, const DateTime& now, std::string_view language);

}  // namespace velto::print
