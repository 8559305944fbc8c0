/*
 * Checks the text shown to users: money, durations, clock times, stamps and date picker labels, in
 * English and Arabic, along with the locale and time zone choices behind them. Most tests run a
 * table of inputs against exact expected strings. Arabic and invisible characters are written as
 * escapes so that their order in the source stays readable. One test uses a real store to check
 * where the branch's zone comes from.
 */
#include <gtest/gtest.h>

#include "core/schema/migrate.h"
#include "base/json/json.h"
#include "core/print/display_format.h"
#include "core/print/stamp_format.h"
#include "core/print/time_format.h"
#include "core/store/store.h"
#include "core/text/locale.h"
#include "testing/manual_clock.h"

namespace velto::print {
namespace {

const std::string kMinus = "\u2212";
const std::string kLri = "\u2066";
const std::string kPdi = "\u2069";

TEST(DisplayFormatTest, MoneyText) {
  struct Case {
    std::int64_t amount;
    const char* code;
    const char* locale;
    bool plus;
    std::string text;
  };
  // The rows cover the edges: -5 needs padding to 0.05, zero takes no plus sign, and INT64_MIN has
  // a magnitude one above INT64_MAX, hence the ending .08 against .07. "AR" and "arb" get the
  // English layout because only the exact lower-case language part "ar" counts as Arabic. A blank
  // code leaves no symbol and no stray space.
  const Case cases[] = {
      {123456, "egp", "en", false, "EGP 1,234.56"},
      {-5, "EGP", "en", false, kMinus + "EGP 0.05"},
      {0, "EGP", "en", true, "EGP 0.00"},
      {100000000, "USD", "en_US", true, "+USD 1,000,000.00"},
      {2500, "EGP", "ar-EG", false, kLri + "25.00" + kPdi + " \u062c.\u0645"},
      {-2500, "sar", "ar", false, kLri + kMinus + "25.00" + kPdi + " \u0631.\u0633"},
      {2500, "EUR", "ar", false, kLri + "25.00" + kPdi + " EUR"},
      {2500, "EGP", "AR", false, "EGP 25.00"},
      {2500, "EGP", "arb", false, "EGP 25.00"},
      {2500, "  ", "en", false, "25.00"},
      {2500, "", "ar", false, kLri + "25.00" + kPdi},
      {1234, " kwd ", "en", false, "KWD 12.34"},
      {INT64_MIN, "EGP", "en", false, kMinus + "EGP 92,233,720,368,547,758.08"},
      {INT64_MAX, "EGP", "en", true, "+EGP 92,233,720,368,547,758.07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_money_minor(c.amount, c.code, c.locale, c.plus), c.text) << c.amount << " " << c.locale;
  }
}

TEST(DisplayFormatTest, CurrencySymbolsAndDurations) {
  EXPECT_EQ(currency_symbol("jod", "ar_JO"), "\u062f.\u0623");
  EXPECT_EQ(currency_symbol("jod", "en"), "JOD");
  EXPECT_EQ(currency_symbol("xyz", "ar"), "XYZ");

  struct Case {
    std::int64_t seconds;
    const char* en;
  };
  // The values sit on both sides of each unit change: 3599 is still minutes and 3600 is "1h 00m",
  // 86399 is still hours and 86400 is "1d 00h". 90061 is one day, one hour, one minute and one
  // second, of which the last two are dropped.
  const Case cases[] = {{-5, "0m"},         {59, "0m"},          {3599, "59m"},      {3600, "1h 00m"},
                        {86399, "23h 59m"}, {86400, "1d 00h"},   {90061, "1d 01h"}, {INT64_MAX, "106751991167300d 15h"}};
  for (const auto& c : cases) EXPECT_EQ(format_duration_compact(c.seconds, "en"), c.en) << c.seconds;
  EXPECT_EQ(format_duration_compact(3700, "ar"), "1 \u0633 01 \u062f");
  EXPECT_EQ(format_duration_compact(2700, "ar_EG"), "45 \u062f");
  EXPECT_EQ(format_duration_compact(90061, "ar"), "1 \u064a 01 \u0633");
}

TEST(TimeFormatTest, StylesInEnglishAndArabic) {
  // Cairo is two hours ahead of UTC in January, so 13:07Z is expected as 03:07 PM.
  const TimeZone cairo = *TimeZone::locate("Africa/Cairo");
  const std::string stamp = "2024-01-05T13:07:00Z";
  const std::string pm = "\u0645", am = "\u0635", january = "\u064a\u0646\u0627\u064a\u0631";
  struct Case {
    TimeStyle style;
    std::string en, ar;
  };
  // The receipt style puts the day before the month: 05/01/2024 is 5 January.
  const Case cases[] = {
      {TimeStyle::time, "03:07 PM", "03:07 " + pm},
      {TimeStyle::date, "Jan 5", january + " 5"},
      {TimeStyle::date_time, "Jan 5, 03:07 PM", january + " 5, 03:07 " + pm},
      {TimeStyle::receipt, "05/01/2024 03:07 PM", "05/01/2024 03:07 " + pm},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_time_in_tz(cairo, stamp, time_style_pattern(c.style), "en"), c.en);
    EXPECT_EQ(format_time_in_tz(cairo, stamp, time_style_pattern(c.style), "ar"), c.ar);
  }
  const TimeZone utc = *TimeZone::locate("UTC");
  // The twelve-hour clock has no hour 0: half past midnight is 12:30 AM, and noon is 12:00 PM.
  EXPECT_EQ(format_time_in_tz(utc, "2024-01-05T00:30:00Z", "%I:%M %p", "en"), "12:30 AM");
  EXPECT_EQ(format_time_in_tz(utc, "2024-01-05T12:00:00Z", "%I:%M %p", "en"), "12:00 PM");
  EXPECT_EQ(format_time_in_tz(utc, "2024-01-05T00:30:00Z", "%I:%M %p", "ar"), "12:30 " + am);
  EXPECT_EQ(format_time_in_tz(cairo, "2024-01-05 13:07:00+00:00", "%H:%M:%S %Y-%m-%d", "en"), "15:07:00 2024-01-05");
  // Text that is not a timestamp comes back unchanged, in place of an error.
  EXPECT_EQ(format_time_in_tz(cairo, "yesterday", "%I:%M %p", "ar"), "yesterday");
  // Summer time in Cairo: three hours ahead in July 2024.
  EXPECT_EQ(format_time_in_tz(cairo, "2024-07-15T09:00:00Z", "%H:%M %% %Q", "en"), "12:00 %% %Q");
}

TEST(TimeFormatTest, BranchZoneFromTheStoreWithItsFallback) {
  testing::ManualClock clock;
  auto store = schema::open_store("", clock).value();
  // No zone has been set yet, so this is the fallback.
  EXPECT_EQ(branch_tz(*store).name(), "Africa/Cairo");
  // Zone names are matched with their case, so "africa/cairo" is as unknown as a made-up place and
  // also gives the fallback.
  for (const char* bad : {"", "Mars/Olympus", "africa/cairo"}) {
    ASSERT_TRUE(store->kv_set("branch_tz", bad));
    EXPECT_EQ(branch_tz(*store).name(), "Africa/Cairo") << bad;
  }
  // The new zone shows on the next call with the same store, so a value from an earlier call must
  // not be held on to.
  ASSERT_TRUE(store->kv_set("branch_tz", "Asia/Riyadh"));
  EXPECT_EQ(branch_tz(*store).name(), "Asia/Riyadh");
}

TEST(LocaleTest, LanguagePartDecides) {
  // The language part ends at `-` or `_` and must match whole: "arabic" merely begins with "ar",
  // and in "en-ar" the match is in the region.
  for (const char* l : {"ar", "ar_EG", "fa-IR", "he", "ur_PK"}) EXPECT_TRUE(text::is_rtl_locale(l)) << l;
  for (const char* l : {"en", "arabic", "", "AR", "en-ar"}) EXPECT_FALSE(text::is_rtl_locale(l)) << l;
  EXPECT_TRUE(text::is_arabic_locale("ar-EG"));
  // Persian is right-to-left yet not Arabic, so the two checks are not interchangeable.
  EXPECT_FALSE(text::is_arabic_locale("fa"));
}

TEST(TimeFormatTest, TimezoneFieldNamesAKnownZoneExactly) {
  struct Case {
    const char* json;
    const char* zone;  // null: none
  };
  // An alias such as "Egypt" is accepted and keeps its own name. Values are not trimmed or
  // case-folded, and a wrong type, another key or a JSON value that is not an object gives no
  // zone, not an error.
  const Case cases[] = {{R"({"timezone":"Africa/Cairo"})", "Africa/Cairo"},
                        {R"({"timezone":"Egypt","x":1})", "Egypt"},
                        {R"({"timezone":""})", nullptr},
                        {R"({"timezone":5})", nullptr},
                        {R"({"timezone":"Mars/Olympus"})", nullptr},
                        {R"({"timezone":"africa/cairo"})", nullptr},
                        {R"({"timezone":" Africa/Cairo"})", nullptr},
                        {R"({"tz":"Africa/Cairo"})", nullptr},
                        {R"(["Africa/Cairo"])", nullptr},
                        {"null", nullptr}};
  for (const auto& c : cases) {
    auto zone = json_timezone_field(json::parse(c.json).value());
    if (c.zone == nullptr) {
      EXPECT_FALSE(zone) << c.json;
    } else {
      // Fatal, because the next line dereferences the zone.
      ASSERT_TRUE(zone) << c.json;
      EXPECT_EQ(zone->name(), c.zone);
    }
  }
}

TEST(FormatStampTest, TodayGivesTheTimeOtherDaysTheDateAndOtherYearsTheYear) {
  const std::string dot = " \u00b7 ";
  const std::string march_ar = "\u0645\u0627\u0631\u0633";
  struct Case {
    LocalDateTime stamp, now;
    const char* language;
    std::string text;
  };
  // The comparison is by calendar date, not elapsed time: 23:59 and 00:01 are two minutes apart,
  // yet the stamp shows "Mar 4". The year appears whenever it differs from the current one, for
  // later years too. In Arabic the day comes before the month.
  const Case cases[] = {
      {{2024, 3, 5, 9, 5}, {2024, 3, 5, 23, 0}, "en", "09:05 AM"},
      {{2024, 3, 5, 0, 0}, {2024, 3, 5, 1, 0}, "en", "12:00 AM"},
      {{2024, 3, 5, 12, 0}, {2024, 3, 5, 13, 0}, "en", "12:00 PM"},
      {{2024, 3, 4, 23, 59}, {2024, 3, 5, 0, 1}, "en", "Mar 4" + dot + "11:59 PM"},
      {{2024, 3, 5, 21, 30}, {2024, 7, 1, 8, 0}, "ar-EG", "5 " + march_ar + dot + "09:30 \u0645"},
      {{2023, 3, 5, 9, 5}, {2024, 3, 5, 9, 5}, "en", "Mar 5, 2023" + dot + "09:05 AM"},
      {{2023, 3, 5, 9, 5}, {2024, 3, 5, 9, 5}, "ar", "5 " + march_ar + " 2023" + dot + "09:05 \u0635"},
      {{2025, 1, 2, 9, 5}, {2024, 12, 31, 9, 5}, "en", "Jan 2, 2025" + dot + "09:05 AM"},  // later than now
  };
  for (const Case& c : cases) EXPECT_EQ(format_stamp_local(c.stamp, c.now, c.language), c.text) << c.text;
}

TEST(DatePickerChromeTest, TodayIsTheBranchDateAndTheWeekStartsOnSaturday) {
  const TimeZone cairo = *TimeZone::locate("Africa/Cairo");
  // Half past eleven at night UTC is 01:30 the next day in Cairo, so a date taken in UTC would
  // give the wrong day and even the wrong year.
  const DateTime late = DateTime::parse_rfc3339("2024-12-31T23:30:00Z").value();
  const DatePickerChromeView en = date_picker_chrome_at(cairo, late, "en");
  EXPECT_EQ(en.today, "2025-01-01");
  // 6 means Saturday here. The list of names is already rotated to start with that day, so it must
  // not be shifted again by this number.
  EXPECT_EQ(en.first_weekday, 6);
  EXPECT_EQ(en.weekday_names, (std::vector<std::string>{"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"}));
  // Fatal, since the lines below index into the list; months are counted from 0, so 8 is
  // September.
  ASSERT_EQ(en.month_names.size(), 12u);
  EXPECT_EQ(en.month_names[8], "September");
  EXPECT_EQ(en.month_labels[8], "Sep");
  // A language that is not recognised as Arabic gives the same view as English, upper-case "AR"
  // included.
  for (const char* language : {"fr", "AR", ""}) EXPECT_EQ(date_picker_chrome_at(cairo, late, language), en) << language;
  const DatePickerChromeView ar = date_picker_chrome_at(cairo, late, "ar-EG");
  EXPECT_EQ(ar.today, "2025-01-01");
  EXPECT_EQ(ar.first_weekday, 6);
  ASSERT_EQ(ar.weekday_names.size(), 7u);
  EXPECT_EQ(ar.weekday_names[0], "\u0633\u0628\u062a");
  EXPECT_EQ(ar.weekday_names[6], "\u062c\u0645\u0639\u0629");
  // Arabic has no shortened month names here, so labels and full names are the same list.
  EXPECT_EQ(ar.month_labels, ar.month_names);
  EXPECT_EQ(ar.month_names[2], "\u0645\u0627\u0631\u0633");
}

}  // namespace
}  // namespace velto::print
