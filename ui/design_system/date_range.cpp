/*
 * Turns yyyy-MM-dd texts into dates and back, and runs a month calendar on which a range is picked
 * by two taps. Texts from QML pass through `parse_day`, the selection rules change `sel_`, and
 * `changed` then tells QML to read the getters again, which compute labels and cells afresh from
 * `sel_`. `setChrome` supplies the today, week start and month names that the rest reads, so it
 * comes before `open`, which falls back on today's month. The stateless `VeltoDates` methods use
 * the same parsing and labels without a selection.
 */
#include "design_system/date_range.h"

#include <algorithm>

namespace velto::ui {

namespace {

// Tested by hand because `toInt` alone would accept a sign: "+123" fills four places yet is no
// year here.
bool ascii_digits(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QDate first_of_month(QDate d) { return QDate(d.year(), d.month(), 1); }

}  // namespace

// Accepts exactly ten characters after trimming; anything else gives nullopt, never a partial
// date.
std::optional<QDate> parse_day(const QString& text) {
  const QString t = text.trimmed();
  if (t.size() != 10 || t[4] != u'-' || t[7] != u'-') return std::nullopt;
  const QStringView v(t);
  if (!ascii_digits(v.mid(0, 4)) || !ascii_digits(v.mid(5, 2)) || !ascii_digits(v.mid(8, 2))) return std::nullopt;
  const int year = v.mid(0, 4).toInt(), month = v.mid(5, 2).toInt(), day = v.mid(8, 2).toInt();
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  // The range test above lets 2025-02-31 through; the calendar check here refuses it, and year 0
  // too.
  const QDate d(year, month, day);
  if (!d.isValid()) return std::nullopt;
  return d;
}

QString format_day(QDate day) {
  return QStringLiteral("%1-%2-%3")
      .arg(day.year(), 4, 10, QLatin1Char('0'))
      .arg(day.month(), 2, 10, QLatin1Char('0'))
      .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// `value` gives an empty string for a month the list lacks, so a short or empty list costs the
// name but doesn't crash.
QString day_label(const QStringList& short_months, QDate day) {
  return short_months.value(day.month() - 1) + u' ' + QString::number(day.day());
}

QString range_label(const QStringList& short_months, QDate from, QDate to) {
  if (from == to) return day_label(short_months, from);
  return day_label(short_months, from) + QStringLiteral(" \u2013 ") + day_label(short_months, to);
}

// Qt numbers Monday 1 to Sunday 7; both 0 and 7 work as Sunday here. The + 7 keeps the remainder
// from going negative: a month starting on Sunday in a Monday-first week gives (0 - 1 + 7) % 7 = 6
// blanks.
int leading_blanks(QDate month, int first_weekday) { return ((month.dayOfWeek() % 7) - first_weekday + 7) % 7; }

// Whole weeks, with nullopt for places outside the month. June 2025 starts on a Sunday, so a
// Monday-first grid has 6 blanks + 30 days = 36, padded to 42.
std::vector<std::optional<QDate>> month_cells(QDate month, int first_weekday) {
  const QDate first = first_of_month(month);
  std::vector<std::optional<QDate>> cells(std::size_t(leading_blanks(first, first_weekday)));
  for (QDate d = first; d < first.addMonths(1); d = d.addDays(1)) cells.push_back(d);
  while (cells.size() % 7 != 0) cells.push_back(std::nullopt);
  return cells;
}

// An unreadable end leaves the range half picked, so the next tap completes it; an unreadable
// start makes the next tap begin a new one.
DaySelection DaySelection::open(const QString& from, const QString& to, QDate today) {
  DaySelection s;
  s.start = parse_day(from);
  s.end = parse_day(to);
  s.month = first_of_month(s.start.value_or(today));
  return s;
}

// With nothing picked or a finished range, a tap starts over. Otherwise it completes the range in
// date order: 10 then 7 gives 7 to 10, and 10 twice gives the single day 10.
void DaySelection::tap(QDate day) {
  if (!start || end) {
    start = day;
    end.reset();
  } else if (day < *start) {
    end = start;
    start = day;
  } else {
    end = day;
  }
  preview.reset();
}

// Only a half-picked range has a preview. The answer says whether anything changed, so hovering
// within one day sends no repeated signals; nullopt clears the preview.
bool DaySelection::show_preview(std::optional<QDate> day) {
  if (!start || end || preview == day) return false;
  preview = day;
  return true;
}

// Stepping from day 1 matters: every month has one, so `addMonths` never has to shorten the day.
void DaySelection::step(int months) { month = first_of_month(month).addMonths(months); }

bool DaySelection::can_step_forward(QDate today) const { return month < first_of_month(today); }

// An unknown preset id, or a custom range with an unreadable day, falls back to `custom_label`.
QString trigger_label(const QString& preset, const QString& from, const QString& to, const QVariantList& presets,
                      const QString& custom_label, const QStringList& short_months) {
  if (preset == u"custom") {
    const auto a = parse_day(from), b = parse_day(to);
    return a && b ? range_label(short_months, *a, *b) : custom_label;
  }
  for (const QVariant& p : presets) {
    const QVariantMap m = p.toMap();
    if (m.value(QStringLiteral("id")).toString() == preset) return m.value(QStringLiteral("label")).toString();
  }
  return custom_label;
}

void VeltoDateRange::setChrome(const QVariantMap& chrome) {
  chrome_ = chrome;
  // With no readable today, every day after 2000-01-01 counts as future and can't be tapped.
  today_ = parse_day(chrome.value(QStringLiteral("today")).toString()).value_or(QDate(2000, 1, 1));
  first_weekday_ = std::clamp(chrome.value(QStringLiteral("firstWeekday"), 1).toInt(), 1, 7);
  // Only the first call sets the month; later chrome changes leave the user on the month being
  // viewed.
  if (!sel_.month.isValid()) sel_.month = first_of_month(today_);
  emit changed();
}

QStringList VeltoDateRange::short_months() const { return chrome_.value(QStringLiteral("shortMonthNames")).toStringList(); }

QString VeltoDateRange::start() const { return sel_.start ? format_day(*sel_.start) : QString(); }
QString VeltoDateRange::end() const { return sel_.end ? format_day(*sel_.end) : QString(); }
QString VeltoDateRange::shownEnd() const { return sel_.shown_end() ? format_day(*sel_.shown_end()) : QString(); }
QString VeltoDateRange::startLabel() const { return sel_.start ? day_label(short_months(), *sel_.start) : QString(); }
QString VeltoDateRange::endLabel() const {
  return sel_.shown_end() ? day_label(short_months(), *sel_.shown_end()) : QString();
}

QString VeltoDateRange::monthTitle() const {
  return chrome_.value(QStringLiteral("monthNames")).toStringList().value(sel_.month.month() - 1) + u' ' +
         QString::number(sel_.month.year());
}

QVariantList VeltoDateRange::cells() const {
  const auto shown = sel_.shown_end();
  std::optional<QDate> low, high;
  // A previewed day may lie before the start, so the two are ordered here: start 10 with the
  // pointer on 7 bands 7 to 10, with 8 and 9 inside. `low` and `high` are set together, so testing
  // `low` covers both.
  if (sel_.start && shown) {
    low = std::min(*sel_.start, *shown);
    high = std::max(*sel_.start, *shown);
  }
  QVariantList out;
  for (const auto& cell : month_cells(sel_.month, first_weekday_)) {
    if (!cell) {
      // A blank carries only an empty `day`; the other keys are absent.
      out.append(QVariantMap{{QStringLiteral("day"), QString()}});
      continue;
    }
    const QDate d = *cell;
    const bool endpoint = d == sel_.start || d == shown;
    const bool inside = low && d > *low && d < *high;
    const bool banded = low && (d == *low || d == *high || inside);
    // A one-day range is rounded at both ends.
    const bool single = low && *low == *high;
    out.append(QVariantMap{{QStringLiteral("day"), format_day(d)},
                           {QStringLiteral("number"), d.day()},
                           {QStringLiteral("future"), d > today_},
                           {QStringLiteral("today"), d == today_},
                           {QStringLiteral("endpoint"), endpoint},
                           {QStringLiteral("inside"), bool(inside)},
                           {QStringLiteral("banded"), bool(banded)},
                           {QStringLiteral("roundStart"), banded && (d == *low || single)},
                           {QStringLiteral("roundEnd"), banded && (d == *high || single)}});
  }
  return out;
}

QString VeltoDateRange::hint() const {
  if (!sel_.start) return QStringLiteral("pickStart");
  if (!sel_.end) return QStringLiteral("pickEnd");
  return QStringLiteral("rangePicked");
}

void VeltoDateRange::open(const QString& from, const QString& to) {
  sel_ = DaySelection::open(from, to, today_);
  emit changed();
}

void VeltoDateRange::tap(const QString& day) {
  const auto d = parse_day(day);
  if (!d || *d > today_) return;  // days after today never count
  sel_.tap(*d);
  emit changed();
}

void VeltoDateRange::preview(const QString& day) {
  std::optional<QDate> d = parse_day(day);
  // A future day clears the preview instead of leaving the last one standing.
  if (d && *d > today_) d.reset();
  if (sel_.show_preview(d)) emit changed();
}

void VeltoDateRange::step(int months) {
  if (months > 0 && !canStepForward()) return;
  sel_.step(months);
  emit changed();
}

// A null variant means there is nothing to apply. A start without an end applies as a one-day
// range, and a mere preview is not counted.
QVariant VeltoDateRange::applied() const {
  if (!sel_.start) return {};
  return QVariantMap{{QStringLiteral("preset"), QStringLiteral("custom")},
                     {QStringLiteral("from"), format_day(*sel_.start)},
                     {QStringLiteral("to"), format_day(sel_.end.value_or(*sel_.start))}};
}

// Answers the trimmed, normalised text, or a null variant when it is no real day.
QVariant VeltoDates::parseDay(const QString& text) const {
  const auto d = parse_day(text);
  return d ? QVariant(format_day(*d)) : QVariant();
}

QString VeltoDates::dayLabel(const QStringList& shortMonths, const QString& day) const {
  const auto d = parse_day(day);
  return d ? day_label(shortMonths, *d) : QString();
}

QString VeltoDates::rangeLabel(const QStringList& shortMonths, const QString& from, const QString& to) const {
  const auto a = parse_day(from), b = parse_day(to);
  return a && b ? range_label(shortMonths, *a, *b) : QString();
}

QString VeltoDates::triggerLabel(const QVariantMap& window, const QVariantList& presets, const QString& customLabel,
                                 const QStringList& shortMonths) const {
  return trigger_label(window.value(QStringLiteral("preset")).toString(), window.value(QStringLiteral("from")).toString(),
                       window.value(QStringLiteral("to")).toString(), presets, customLabel, shortMonths);
}

}  // namespace velto::ui
