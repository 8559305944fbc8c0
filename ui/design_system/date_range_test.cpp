/*
 * Pins the picker's day logic from the inside out: parsing, labels and grid arithmetic as plain
 * functions, then DaySelection driven by taps and month steps, then VeltoDateRange, which takes
 * the same actions as strings and reports them as properties and cell maps. The last three tests
 * are scripts on one object, so an expectation rests on the calls above it and an inserted tap
 * changes what follows. Today is passed in as a fixed date, which keeps the results independent of
 * the clock.
 */
#include "design_system/date_range.h"

#include <gtest/gtest.h>

namespace velto::ui {
namespace {

const QStringList kShort{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TEST(DatePicker, DaysParseStrictlyAndNeverRollOver) {
  // A nullptr marks a text that must be refused. For the accepted rows the second string is what
  // format_day writes back, so " 2024-02-29 " has to return without its spaces.
  const std::pair<const char*, const char*> cases[] = {
      {"2025-02-28", "2025-02-28"}, {" 2024-02-29 ", "2024-02-29"}, {"2025-02-30", nullptr},
      {"2025-2-3", nullptr},        {"2025-13-01", nullptr},         {"2025-00-10", nullptr},
      {"2025-01-32", nullptr},      {"2025/01/02", nullptr},         {"20250102", nullptr},
      {"\u0662\u0660\u0662\u0665-01-02", nullptr},  // Arabic-Indic digits are not ASCII digits
      {"0099-03-04", "0099-03-04"}, {"", nullptr},
  };
  for (const auto& [text, expected] : cases) {
    const auto d = parse_day(QString::fromUtf8(text));
    if (expected == nullptr) {
      EXPECT_FALSE(d) << text;
    }
    else {
      // ASSERT rather than EXPECT: a refused day leaves the test here, before the next line would
      // dereference an empty optional.
      ASSERT_TRUE(d) << text;
      EXPECT_EQ(format_day(*d), QString::fromLatin1(expected));
    }
  }
}

TEST(DatePicker, LabelsAndRanges) {
  EXPECT_EQ(day_label(kShort, QDate(2025, 2, 3)), "Feb 3");
  EXPECT_EQ(range_label(kShort, QDate(2025, 2, 3), QDate(2025, 2, 3)), "Feb 3");
  EXPECT_EQ(range_label(kShort, QDate(2024, 12, 30), QDate(2025, 1, 2)), QStringLiteral("Dec 30 \u2013 Jan 2"));
  const QVariantList presets{QVariantMap{{"id", "today"}, {"label", "Today"}},
                             QVariantMap{{"id", "custom"}, {"label", "Custom"}}};
  EXPECT_EQ(trigger_label("today", "", "", presets, "Pick", kShort), "Today");
  EXPECT_EQ(trigger_label("week", "", "", presets, "Pick", kShort), "Pick");  // not offered
  EXPECT_EQ(trigger_label("custom", "2025-02-01", "2025-02-09", presets, "Pick", kShort),
            QStringLiteral("Feb 1 \u2013 Feb 9"));
  // One unreadable end is enough to fall back to the caller's text, and that is "Pick", not the
  // "Custom" label in the preset list.
  EXPECT_EQ(trigger_label("custom", "2025-02-30", "2025-03-01", presets, "Pick", kShort), "Pick");
}

TEST(DatePicker, LeadingBlanksFollowTheFirstWeekday) {
  struct Case {
    QDate month;
    int first_weekday;
    int blanks;
  };
  // 2025-02-01 is a Saturday, 2024-11-01 a Friday, 2025-06-01 a Sunday, 2025-09-01 a Monday.
  for (const Case& c : {Case{QDate(2025, 2, 1), 6, 0}, Case{QDate(2024, 11, 1), 6, 6}, Case{QDate(2025, 6, 1), 6, 1},
                        Case{QDate(2025, 6, 1), 7, 0}, Case{QDate(2025, 9, 1), 1, 0}, Case{QDate(2025, 6, 1), 1, 6}}) {
    // The expected counts equal (weekday - first_weekday + 7) % 7: for the Friday with rows
    // starting on Saturday, (5 - 6 + 7) % 7 = 6.
    EXPECT_EQ(leading_blanks(c.month, c.first_weekday), c.blanks) << c.month.toString(Qt::ISODate).toStdString();
  }
  const auto cells = month_cells(QDate(2024, 11, 1), 6);
  EXPECT_EQ(cells.size(), 42u);  // 6 blanks + 30 days + 6 blanks
  // With six blanks, day d sits at index 6 + d - 1: the 1st at 6, the 30th at 35.
  EXPECT_FALSE(cells[5]);
  EXPECT_EQ(*cells[6], QDate(2024, 11, 1));
  EXPECT_EQ(*cells[35], QDate(2024, 11, 30));
}

TEST(DatePicker, TapsBuildARangeThatNeverRunsBackwards) {
  DaySelection s = DaySelection::open("", "", QDate(2025, 3, 10));
  EXPECT_EQ(s.month, QDate(2025, 3, 1));
  s.tap(QDate(2025, 3, 5));
  EXPECT_TRUE(s.show_preview(QDate(2025, 3, 8)));
  EXPECT_FALSE(s.show_preview(QDate(2025, 3, 8)));  // unchanged: no redraw
  EXPECT_EQ(s.shown_end(), QDate(2025, 3, 8));
  s.tap(QDate(2025, 3, 2));  // before the start: swapped
  EXPECT_EQ(s.start, QDate(2025, 3, 2));
  EXPECT_EQ(s.end, QDate(2025, 3, 5));
  EXPECT_FALSE(s.preview);
  EXPECT_FALSE(s.show_preview(QDate(2025, 3, 9)));  // no preview once both ends stand
  s.tap(QDate(2025, 3, 7));  // a third tap starts anew
  EXPECT_EQ(s.start, QDate(2025, 3, 7));
  EXPECT_FALSE(s.end);
  s.tap(QDate(2025, 3, 7));  // the same day: a one-day range
  EXPECT_EQ(s.end, QDate(2025, 3, 7));
}

TEST(DatePicker, MonthsStepAcrossYearsButNotPastToday) {
  DaySelection s = DaySelection::open("2025-01-15", "2025-01-20", QDate(2025, 3, 10));
  EXPECT_EQ(s.month, QDate(2025, 1, 1));
  EXPECT_TRUE(s.can_step_forward(QDate(2025, 3, 10)));
  s.step(-1);
  EXPECT_EQ(s.month, QDate(2024, 12, 1));
  // December 2024 plus three is March 2025, today's month, where stepping forward ends.
  s.step(3);
  EXPECT_FALSE(s.can_step_forward(QDate(2025, 3, 10)));
  EXPECT_EQ(s.start, QDate(2025, 1, 15));  // stepping keeps the chosen days
}

TEST(DatePicker, TheSheetStateRefusesFutureDaysAndAppliesAStartAlone) {
  VeltoDateRange r;
  // The chrome goes in before open(): today_ starts as 2000-01-01, and the March 2025 expected
  // below comes from this map. Three month names are enough, as March is the third.
  r.setChrome({{"today", "2025-03-10"}, {"firstWeekday", 6}, {"shortMonthNames", kShort},
               {"monthNames", QStringList{"January", "February", "March"}}});
  r.open("2025-02-30", "nonsense");  // a window that does not parse opens on today's month, empty
  EXPECT_EQ(r.month(), "2025-03-01");
  EXPECT_EQ(r.monthTitle(), "March 2025");
  EXPECT_FALSE(r.applied().isValid());
  r.tap("2025-03-11");
  EXPECT_EQ(r.start(), "");
  EXPECT_EQ(r.hint(), "pickStart");
  r.tap("2025-03-10");  // today can be chosen
  EXPECT_EQ(r.hint(), "pickEnd");
  // A start alone applies as a one-day window, so "to" repeats the start.
  EXPECT_EQ(r.applied().toMap().value("to").toString(), "2025-03-10");
  EXPECT_FALSE(r.canStepForward());
  // Stepping past today's month is ignored by step() itself, whether or not the caller asked
  // canStepForward first.
  r.step(1);
  EXPECT_EQ(r.month(), "2025-03-01");
  // The cells of March 2025 with firstWeekday 6: March 1st is a Saturday, no blanks.
  const QVariantMap first = r.cells().first().toMap();
  EXPECT_EQ(first.value("day").toString(), "2025-03-01");
  const QVariantMap eleventh = r.cells().at(10).toMap();
  EXPECT_TRUE(eleventh.value("future").toBool());
  QVariantMap tenth = r.cells().at(9).toMap();
  EXPECT_TRUE(tenth.value("endpoint").toBool());
  EXPECT_FALSE(tenth.value("banded").toBool());  // a start alone is no range yet
  r.tap("2025-03-10");
  // The map read earlier is a copy from before the second tap, so the cell has to be fetched
  // again.
  tenth = r.cells().at(9).toMap();
  EXPECT_TRUE(tenth.value("banded").toBool());
  EXPECT_TRUE(tenth.value("roundStart").toBool() && tenth.value("roundEnd").toBool());  // one day: a full pill
}

}  // namespace
}  // namespace velto::ui
