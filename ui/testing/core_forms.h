// The forms the core writes its times in, for the scripted tests' answers: an RFC 3339 stamp in a
// record, and the texts the core words a time in (`format_stamp`, `format_time` of the style
// time). The real-core tests hold the core's own answers to these forms, so a scripted answer in
// another form ("09:30" for a stamp, Arabic-Indic digits for a clock) is caught where it is made.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace velto::ui::testing {

// Date, "T", the time to the second, a fraction of 3, 6 or 9 digits, "Z" or an offset.
inline bool core_stamp_form(const QString& at) {
  static const QRegularExpression form(
      QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{3}|\.\d{6}|\.\d{9})?(Z|[+-]\d{2}:\d{2})$)"));
  return form.match(at).hasMatch();
}

// A clock as the core words it: two ASCII digits, ":", two digits, a space and the half of the
// day ("AM"/"PM", in Arabic "ص"/"م").
inline bool core_clock_text_form(const QString& text, bool arabic) {
  static const QRegularExpression en(QStringLiteral(R"(^\d{2}:\d{2} (AM|PM)$)"));
  static const QRegularExpression ar(QStringLiteral("^\\d{2}:\\d{2} (\u0635|\u0645)$"));
  return (arabic ? ar : en).match(text).hasMatch();
}

// A stamp of another day of this year as `format_stamp` words it: the month's short name and the
// day ("Dec 29"; in Arabic the day, then the month's name), " · " and the clock.
inline bool core_day_stamp_text_form(const QString& text, bool arabic) {
  static const QRegularExpression en(QStringLiteral("^[A-Z][a-z]{2} \\d{1,2} \u00B7 \\d{2}:\\d{2} (AM|PM)$"));
  static const QRegularExpression ar(
      QStringLiteral("^\\d{1,2} [\u0600-\u06FF]+ \u00B7 \\d{2}:\\d{2} (\u0635|\u0645)$"));
  return (arabic ? ar : en).match(text).hasMatch();
}

}  // namespace velto::ui::testing
