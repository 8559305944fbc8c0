// The report period picker's day logic: "YYYY-MM-DD" days, their labels, the month grid and the
// choosing of a range. Days are plain calendar days (QDate): no time of day, no zone, no clock; the
// screen gives today, the first weekday and the month and weekday names.
//
// Guarantees: no day after today can be chosen, a range has no length limit, and a tap before the
// start makes the old start the end (the range never runs backwards).
#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace velto::ui {

// "YYYY-MM-DD" (trimmed, ASCII digits, a day that exists): the day, else nothing. "2025-02-30" is
// nothing; it never rolls over into March.
std::optional<QDate> parse_day(const QString& text);
QString format_day(QDate day);  // zero-padded "YYYY-MM-DD"
// The short month name, a space and the day of the month without leading zeros ("Feb 3").
QString day_label(const QStringList& short_months, QDate day);
// One day label when both days are the same, else "from – to" (an en dash between spaces).
QString range_label(const QStringList& short_months, QDate from, QDate to);
// Blanks before the first day of `month` in a grid whose rows start on `first_weekday`
// (Monday = 1 .. Sunday = 7).
int leading_blanks(QDate month, int first_weekday);
// The month's cells: the leading blanks (nullopt), every day, then blanks up to a multiple of 7.
std::vector<std::optional<QDate>> month_cells(QDate month, int first_weekday);

// The days chosen in the sheet and the month on show.
struct DaySelection {
  std::optional<QDate> start, end, preview;
  QDate month;  // the first day of the month on show

  // Opens on the window's days; the month of the start, else of today.
  static DaySelection open(const QString& from, const QString& to, QDate today);
  // A third tap after a full range starts a new one; a tap before the start swaps.
  void tap(QDate day);
  // Only while a start stands without an end. False when nothing changed.
  bool show_preview(std::optional<QDate> day);
  void step(int months);
  bool can_step_forward(QDate today) const;
  // The end shown: the end, or the preview while there is no end.
  std::optional<QDate> shown_end() const { return end ? end : preview; }
};

// The picker's button text for a window: the custom range's label, the named preset's label, or
// `custom_label` when neither can be shown. `presets` are [{id, label}].
QString trigger_label(const QString& preset, const QString& from, const QString& to, const QVariantList& presets,
                      const QString& custom_label, const QStringList& short_months);

// The sheet's state for QML. `chrome` is {today, firstWeekday, weekdayNames, monthNames,
// shortMonthNames}; `cells` are {day, number, future, today, endpoint, inside, banded, roundStart,
// roundEnd} ("day" empty for a blank).
class VeltoDateRange : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The screen's calendar facts (today as "YYYY-MM-DD", first weekday, month and weekday names).
  Q_PROPERTY(QVariantMap chrome READ chrome WRITE setChrome NOTIFY changed)
  // The chosen first day, "YYYY-MM-DD"; "" until a day is tapped.
  Q_PROPERTY(QString start READ start NOTIFY changed)
  // The chosen last day, "YYYY-MM-DD"; "" while only a start stands (a preview is not an end).
  Q_PROPERTY(QString end READ end NOTIFY changed)
  // The last day drawn: the end, else the previewed day while a start stands alone; "" if neither.
  Q_PROPERTY(QString shownEnd READ shownEnd NOTIFY changed)
  // The start as staff read it ("Feb 3", in the chrome's month names); "" without a start.
  Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
  // The drawn end as staff read it ("Feb 9"); "" when neither an end nor a preview stands.
  Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
  // The month on show as its heading: the chrome's month name and the year ("February 2025").
  Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
  // The first day of the month on show, "YYYY-MM-01".
  Q_PROPERTY(QString month READ month NOTIFY changed)
  // The month grid's cells, blanks included, a multiple of seven (their fields above).
  Q_PROPERTY(QVariantList cells READ cells NOTIFY changed)
  // False while the month on show holds today: no later month can be shown.
  Q_PROPERTY(bool canStepForward READ canStepForward NOTIFY changed)
  // "pickStart", "pickEnd" or "rangePicked" (a preview does not count).
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
 public:
  using QObject::QObject;

  QVariantMap chrome() const { return chrome_; }
  void setChrome(const QVariantMap& chrome);
  QString start() const;
  QString end() const;
  QString shownEnd() const;
  QString startLabel() const;
  QString endLabel() const;
  QString monthTitle() const;
  QString month() const { return format_day(sel_.month); }
  QVariantList cells() const;
  bool canStepForward() const { return sel_.can_step_forward(today_); }
  QString hint() const;

  Q_INVOKABLE void open(const QString& from, const QString& to);
  Q_INVOKABLE void tap(const QString& day);
  Q_INVOKABLE void preview(const QString& day);  // "" clears
  Q_INVOKABLE void step(int months);
  // The chosen window {preset: "custom", from, to}, or undefined without a start.
  Q_INVOKABLE QVariant applied() const;

 signals:
  void changed();

 private:
  QStringList short_months() const;
  QVariantMap chrome_;
  QDate today_ = QDate(2000, 1, 1);
  int first_weekday_ = 1;
  DaySelection sel_;
};

// The day helpers for QML.
class VeltoDates : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
 public:
  Q_INVOKABLE QVariant parseDay(const QString& text) const;  // the same "YYYY-MM-DD", or undefined
  Q_INVOKABLE QString dayLabel(const QStringList& shortMonths, const QString& day) const;
  Q_INVOKABLE QString rangeLabel(const QStringList& shortMonths, const QString& from, const QString& to) const;
  Q_INVOKABLE QString triggerLabel(const QVariantMap& window, const QVariantList& presets, const QString& customLabel,
                                   const QStringList& shortMonths) const;
};

}  // namespace velto::ui
