/*
 * Checks, table by table, how date and time text turns into numbers and how these decide whether a
 * selling window is open. The window cases lean on strict parsing: a date or time that cannot be
 * read closes the window instead of raising an error. Later tests pick the windows that apply to a
 * branch and read windows from JSON, where a wrong type fails the read but an unreadable date is
 * kept as text.
 */
#include "rules/sell_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace velto::rules {
namespace {

// Days count from 1970-01-01 as 0 and go negative before it, so neither 0 nor -1 can stand for a
// failed parse. Padding is optional and a part may carry one plus sign, hence three spellings that
// give 20521. Leap years follow the Gregorian rule: 2000 has a 29 February, 1900 does not.
TEST(SellWindow, ParsesDayNumbers) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> day;
  };
  const Case cases[] = {
      {"1970-01-01", 0},
      {"2026-12-15", 20802},
      {"1969-12-31", -1},
      {"2026-3-9", 20521},
      {"2026-03-09", 20521},
      {"+2026-+03-+09", 20521},
      {"2024-02-29", 19782},
      {"2000-02-29", 11016},
      {"0000-03-01", -719468},
      {"2023-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2026-02-30", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-00-10", std::nullopt},
      {"2026-03-00", std::nullopt},
      {"2026-03-09T10:00", std::nullopt},
      {"2026-03", std::nullopt},
      {"2026--09", std::nullopt},
      {"-2026-03-09", std::nullopt},
      {"2026-03-", std::nullopt},
      {" 2026-03-09", std::nullopt},
      {"++2026-03-09", std::nullopt},
      {"+-03-09", std::nullopt},
      // The year reads as a signed 64-bit number; years far beyond the calendar are refused
      // rather than overflowing the day arithmetic.
      {"9223372036854775807-01-01", std::nullopt},
      {"9223372036854775808-01-01", std::nullopt},
      {"99999999999999999999999-01-01", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_day_number(c.text), c.day) << c.text;
}

TEST(SellWindow, ParsesTimesOfDay) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> seconds;
  };
  // Two or three parts are accepted: "9:5" is 9 * 3600 + 5 * 60 = 32700. 24:00 is refused, not
  // read as the end of the day.
  const Case cases[] = {
      {"00:00", 0},          {"9:5", 9 * 3600 + 5 * 60}, {"7:5", 7 * 3600 + 5 * 60},
      {"23:59:59", 86399},   {"+10:+00", 36000},          {"08:00:30", 8 * 3600 + 30},
      {"24:00", std::nullopt}, {"12:60", std::nullopt},   {"12:00:60", std::nullopt},
      {"12:", std::nullopt},   {"12:00:", std::nullopt},  {"12:00:00:00", std::nullopt},
      {"-1:00", std::nullopt}, {" 9:00", std::nullopt},   {"9", std::nullopt},
      {"", std::nullopt},      {"+:00", std::nullopt},    {"99999999999999999999:00", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_time_of_day(c.text), c.seconds) << c.text;
}

// A nullptr leaves that end of the window unset; it must not be assigned, as a string cannot be
// built from it. The default mask 127 sets bits 0 to 6, one for each weekday.
Window hours(const char* start, const char* end, std::uint8_t weekdays = 127) {
  Window w;
  if (start) w.starts_at = start;
  if (end) w.ends_at = end;
  w.weekdays = weekdays;
  return w;
}

TEST(SellWindow, OpensByHoursWeekdaysAndDates) {
  // 2026-03-06 is a Friday, 2026-03-07 a Saturday, 2026-03-05 a Thursday.
  Window friday_night = hours("22:00", "02:00", 32);
  Window to_night = hours("20:00", "03:00");
  to_night.valid_to = "2026-03-09";
  Window bad_from;
  bad_from.valid_from = "2025-02-29";
  Window leap_to;
  leap_to.valid_to = "2024-02-29";
  // Compared as text, "2026-3-5" would sort after "2026-03-05" and close the window on its first
  // day; the dates have to be compared by value.
  Window from_to;
  from_to.valid_from = "2026-3-5";
  from_to.valid_to = "2026-03-06";

  struct Case {
    const char* name;
    Window window;
    const char* date;
    const char* time;
    bool open;
  };
  // Hours include the start and exclude the end. In an overnight window the part after midnight
  // belongs to the day before, for weekdays and dates alike: 02:00 on 10 March counts as the 9th
  // and is still within valid_to, while 20:00 that evening counts as the 10th. The row with 10:60
  // would be open at 11:00 if the parser carried the minutes over.
  const Case cases[] = {
      {"empty window is always open", Window{}, "2026-03-06", "03:00:00", true},
      {"weekdays 0 never opens", hours(nullptr, nullptr, 0), "2026-03-06", "12:00:00", false},
      {"weekdays 65: Sunday", hours(nullptr, nullptr, 65), "2026-03-08", "12:00:00", true},
      {"weekdays 65: Saturday", hours(nullptr, nullptr, 65), "2026-03-07", "12:00:00", true},
      {"weekdays 65: Monday", hours(nullptr, nullptr, 65), "2026-03-09", "12:00:00", false},
      {"bit 7 is never looked at", hours(nullptr, nullptr, 128), "2026-03-09", "12:00:00", false},
      {"only a start", hours("09:00", nullptr), "2026-03-06", "12:00:00", false},
      {"only an end", hours(nullptr, "17:00"), "2026-03-06", "12:00:00", false},
      {"equal times", hours("09:00", "09:00"), "2026-03-06", "09:00:00", false},
      {"at the start", hours("10:00", "12:00"), "2026-03-06", "10:00:00", true},
      {"before the end", hours("10:00", "12:00"), "2026-03-06", "11:59:59", true},
      {"at the end", hours("10:00", "12:00"), "2026-03-06", "12:00:00", false},
      {"16:59:59 before 17:00", hours("09:00", "17:00"), "2026-03-06", "16:59:59", true},
      {"friday 23:00", friday_night, "2026-03-06", "23:00:00", true},
      {"saturday 01:30 counts as friday", friday_night, "2026-03-07", "01:30:00", true},
      {"friday 01:30 counts as thursday", friday_night, "2026-03-06", "01:30:00", false},
      {"saturday 02:00", friday_night, "2026-03-07", "02:00:00", false},
      {"saturday 12:00", friday_night, "2026-03-07", "12:00:00", false},
      {"saturday 23:00", friday_night, "2026-03-07", "23:00:00", false},
      {"after midnight on the day after valid_to", to_night, "2026-03-10", "02:00:00", true},
      {"evening of the day after valid_to", to_night, "2026-03-10", "20:00:00", false},
      {"unparsable valid_from", bad_from, "2026-03-06", "12:00:00", false},
      {"leap day valid_to, on it", leap_to, "2024-02-29", "12:00:00", true},
      {"leap day valid_to, after it", leap_to, "2024-03-01", "00:00:00", false},
      {"inside unpadded dates", from_to, "2026-03-05", "00:00:00", true},
      {"before valid_from", from_to, "2026-03-04", "23:59:59", false},
      {"24:00 start", hours("24:00", "02:00"), "2026-03-06", "01:00:00", false},
      {"10:60 start", hours("10:60", "12:00"), "2026-03-06", "11:00:00", false},
      {"four-piece start", hours("10:00:00:00", "12:00"), "2026-03-06", "11:00:00", false},
      {"start without minutes", hours("10:", "12:00"), "2026-03-06", "11:00:00", false},
      {"moment date with a time", Window{}, "2026-03-09T10:00", "10:00:00", false},
      {"moment time unparsable", Window{}, "2026-03-09", "10:00:00:00", false},
  };
  for (const Case& c : cases) EXPECT_EQ(window_is_open(c.window, c.date, c.time), c.open) << c.name;
}

// A window without a branch applies to all branches. When no window applies, selling is
// unrestricted; otherwise one open window among those that apply is enough.
TEST(SellWindow, AppliesWindowsOfTheBranch) {
  Window closed_general = hours("01:00", "02:00");
  Window open_b1 = hours("10:00", "12:00");
  open_b1.branch_id = "B1";
  Window closed_b1 = hours("01:00", "02:00");
  closed_b1.branch_id = "B1";
  const char* date = "2026-03-06";
  const char* time = "11:00:00";

  EXPECT_TRUE(in_sell_window({}, "B1", date, time));
  // Windows of another branch only: no restriction, with or without a branch.
  const std::vector<Window> only_b1{closed_b1};
  EXPECT_TRUE(in_sell_window(only_b1, "B2", date, time));
  EXPECT_TRUE(in_sell_window(only_b1, std::nullopt, date, time));
  EXPECT_FALSE(in_sell_window(only_b1, "B1", date, time));
  // A closed general window and an open window of this branch.
  const std::vector<Window> mixed{closed_general, open_b1};
  // B1 is let in by its own window although the general one is closed. For B2 the general window
  // still applies, so the answer is false and not "no restriction".
  EXPECT_TRUE(in_sell_window(mixed, "B1", date, time));
  EXPECT_FALSE(in_sell_window(mixed, "B2", date, time));
  EXPECT_FALSE(in_sell_window(mixed, std::nullopt, date, time));
  // The branch's own window closed, a general one open.
  const std::vector<Window> general_open{closed_b1, hours(nullptr, nullptr)};
  EXPECT_TRUE(in_sell_window(general_open, "B1", date, time));
}

TEST(SellWindow, ReadsWindowsFromJson) {
  // A window may be an object or an array of values in field order. Missing fields keep their
  // defaults, and the unknown key x is skipped with its nested value.
  auto all = json::from_json<std::vector<Window>>(
      R"([{}, {"branch_id":null,"weekdays":65,"starts_at":"22:00","ends_at":"02:00","x":[1,{"y":null}]},
          ["B1", 32, "10:00"], [], {"valid_from":"2025-02-29"}])");
  ASSERT_TRUE(all) << all.error().display();
  ASSERT_EQ(all->size(), 5u);
  EXPECT_EQ((*all)[0], Window{});
  EXPECT_EQ((*all)[1].weekdays, 65);
  EXPECT_FALSE((*all)[1].branch_id);
  EXPECT_EQ((*all)[1].ends_at, "02:00");
  EXPECT_EQ((*all)[2].branch_id, "B1");
  EXPECT_EQ((*all)[2].weekdays, 32);
  EXPECT_EQ((*all)[2].starts_at, "10:00");
  EXPECT_FALSE((*all)[2].ends_at);
  EXPECT_EQ((*all)[3], Window{});
  // An unreadable date is not a read failure: it closes the window.
  EXPECT_EQ((*all)[4].valid_from, "2025-02-29");

  // One bad window fails the whole list, even after a valid {}. The weekdays value must be an
  // integer that fits 8 bits, and null is no substitute. A repeated key or a seventh array element
  // is an error too.
  for (const char* bad : {R"([{"weekdays":null}])", R"([{"weekdays":256}])", R"([{"weekdays":-1}])",
                          R"([{"weekdays":1.0}])", R"([{"weekdays":"1"}])", R"([{"starts_at":900}])",
                          R"([{"ends_at":"1","ends_at":"2"}])", R"([[null,127,null,null,null,null,"extra"]])",
                          R"({"weekdays":1})", R"([{}, {"weekdays":300}])"}) {
    EXPECT_FALSE(json::from_json<std::vector<Window>>(bad)) << bad;
  }
}

}  // namespace
}  // namespace velto::rules
