/*
 * Turns moments into short display texts, with format_local writing the date and time parts.
 * format_stamp_at parses a stored stamp, then hands it and now to format_stamp_local, which picks
 * the pattern. date_picker_chrome_at stands apart, joining fixed name tables with format_local
 * output.
 */
#include "core/print/stamp_format.h"

#include <array>

#include "core/print/time_format.h"
#include "core/text/locale.h"

namespace velto::print {

std::string format_stamp_local(const LocalDateTime& stamp, const LocalDateTime& now, std::string_view language) {
  const std::string time = format_local(stamp, "%I:%M %p", language);
  // A stamp of 23:50 on March 4 seen at 00:10 on March 5 fails on the day and gives "Mar 4 · 11:50
  // PM".
  if (stamp.year == now.year && stamp.month == now.month && stamp.day == now.day) return time;
  const bool same_year = stamp.year == now.year;
  std::string out;
  if (text::is_arabic_locale(language)) {
    out = format_local(stamp, same_year ? "%-d %b" : "%-d %b %Y", language);
  } else {
    out = format_local(stamp, same_year ? "%b %-d" : "%b %-d, %Y", language);
  }
  return out + " \u00b7 " + time;
}

std::string format_stamp_at(const TimeZone& zone, const DateTime& now, std::string_view stamp,
                            std::string_view language) {
  const auto at = DateTime::parse_rfc3339(stamp);
  if (!at) return std::string(stamp);
  // Both moments go through the same zone, since comparing their calendar dates means nothing
  // otherwise.
  return format_stamp_local(zone.local_of(*at), zone.local_of(now), language);
}

DatePickerChromeView date_picker_chrome_at(const TimeZone& zone, const DateTime& now, std::string_view language) {
  static constexpr std::array<std::string_view, 7> kWeekdaysEn = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"};
  static constexpr std::array<std::string_view, 7> kWeekdaysAr = {
      "\u0633\u0628\u062a",       "\u062d\u062f",           "\u0627\u062a\u0646\u064a\u0646",
      "\u062a\u0644\u0627\u062a", "\u0623\u0631\u0628\u0639", "\u062e\u0645\u064a\u0633",
      "\u062c\u0645\u0639\u0629"};
  static constexpr std::array<std::string_view, 12> kMonthNamesEn = {
      "January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
      "December"};
  const bool arabic = text::is_arabic_locale(language);
  DatePickerChromeView out;
  out.today = format_local(zone.local_of(now), "%Y-%m-%d", language);
  // Both tables start on Saturday to agree with first_weekday, left at its default 6; change them
  // together.
  for (std::string_view day : arabic ? kWeekdaysAr : kWeekdaysEn) out.weekday_names.emplace_back(day);
  for (std::uint32_t m = 1; m <= 12; ++m) {
    // "%b" reads just the month; the other fields only complete a valid date.
    const std::string label = format_local(LocalDateTime{2024, m, 1, 12, 0, 0, 0}, "%b", language);
    // Arabic uses the label as the name too; in English, m = 3 gives "March" beside "Mar".
    out.month_names.push_back(arabic ? label : std::string(kMonthNamesEn[m - 1]));
    out.month_labels.push_back(label);
  }
  return out;
}

}  // namespace velto::print
