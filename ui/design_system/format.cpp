/*
 * Turns amounts, counts, ages and rates into finished display strings, in Arabic form where the
 * language tag says so and in English form otherwise. In money(), group_amount gives the digits
 * without a sign and currency_label the label, and money() itself sets the sign and the order.
 * ltr, isolate and line_of steer text direction by adding Unicode control characters, so their
 * results hold characters that are not visible but count in length and comparison. Nothing is kept
 * between calls.
 */
#include "design_system/format.h"

#include <cmath>

namespace velto::ui {

namespace {

constexpr char16_t kMinus = u'\u2212';

struct ArabicSymbol {
  const char16_t* code;
  const char16_t* label;
};

// The codes stand in upper case because currency_label upper-cases its input before comparing.
constexpr ArabicSymbol kArabicSymbols[] = {
    {u"EGP", u"\u062C.\u0645"}, {u"SAR", u"\u0631.\u0633"}, {u"AED", u"\u062F.\u0625"},
    {u"KWD", u"\u062F.\u0643"}, {u"QAR", u"\u0631.\u0642"}, {u"BHD", u"\u062F.\u0628"},
    {u"OMR", u"\u0631.\u0639"}, {u"JOD", u"\u062F.\u0623"},
};

QString two_digits(std::int64_t v) { return QString::number(v).rightJustified(2, u'0'); }

bool opens_with_isolate(QStringView text) {
  return !text.isEmpty() && (text.front() == QChar(0x2066) || text.front() == QChar(0x2067) || text.front() == QChar(0x2068));
}

// The whole text is one isolate: it opens with one and its closing U+2069 is the last character.
bool wholly_isolated(QStringView text) {
  if (!opens_with_isolate(text)) return false;
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    // Nested pairs are counted so that only the partner of the first opener ends the scan. U+2066
    // "3" U+2069 followed by a noun reaches depth 0 at index 2, short of the end, and gives false.
    if (u >= 0x2066 && u <= 0x2068) ++depth;
    else if (u == 0x2069 && --depth == 0) return i == text.size() - 1;
  }
  return false;
}

bool direction_control(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// Nothing a person would see: no character but spaces and direction controls.
bool blank(QStringView text) {
  for (QChar c : text) {
    if (!c.isSpace() && !direction_control(c)) return false;
  }
  return true;
}

}  // namespace

bool is_arabic(QStringView language) {
  qsizetype end = language.size();
  for (qsizetype i = 0; i < language.size(); ++i) {
    if (language[i] == u'-' || language[i] == u'_') {
      end = i;
      break;
    }
  }
  return language.first(end) == u"ar";
}

QString ltr(QStringView text) {
  if (opens_with_isolate(text)) return text.toString();
  return QChar(0x2066) + text.toString() + QChar(0x2069);
}

QString isolate(QStringView text) {
  if (wholly_isolated(text)) return text.toString();
  return QChar(0x2068) + text.toString() + QChar(0x2069);
}

QString quantity(std::int64_t qty) {
  return QChar(0x2066) + QString::number(qty) + QChar(0x00D7) + QChar(0x2069);
}

QString line_of(const QStringList& parts, QStringView language) {
  QString out;
  for (const QString& part : parts) {
    if (blank(part)) continue;
    // Testing the output rather than the index keeps a skipped first piece from leaving a leading
    // separator.
    if (!out.isEmpty()) out += QStringLiteral(" \u00B7 ");
    out += part;
  }
  // The empty test comes before the mark is added: a lone U+200F would show nothing and yet not
  // count as empty.
  if (out.isEmpty() || !is_arabic(language)) return out;
  return QChar(0x200F) + out;
}

QString currency_label(QStringView code, QStringView language) {
  const QString upper = code.trimmed().toString().toUpper();
  if (is_arabic(language)) {
    for (const auto& s : kArabicSymbols) {
      if (upper == QStringView(s.code)) return QString::fromUtf16(s.label);
    }
  }
  return upper;
}

QString group_amount(std::int64_t amount) {
  // Negating in unsigned arithmetic keeps INT64_MIN defined.
  const std::uint64_t magnitude =
      amount < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  const QString whole = QString::number(magnitude / 100);
  QString out;
  out.reserve(whole.size() + whole.size() / 3 + 3);
  for (qsizetype i = 0; i < whole.size(); ++i) {
    // A comma goes before a digit when the digits left, this one included, are a multiple of
    // three: 1234 gets one at i = 1, with three left. The i > 0 test keeps 123 from becoming
    // ",123".
    if (i > 0 && (whole.size() - i) % 3 == 0) out += u',';
    out += whole[i];
  }
  out += u'.';
  out += QString::number(magnitude % 100).rightJustified(2, u'0');
  return out;
}

QString money(std::int64_t amount, QStringView currency, QStringView language, bool signed_) {
  QString sign;
  if (amount < 0) {
    sign = QChar(kMinus);
  } else if (signed_ && amount > 0) {
    sign = QStringLiteral("+");
  }
  const QString digits = group_amount(amount);
  const QString label = currency_label(currency, language);
  if (is_arabic(language)) {
    // The sign goes inside the isolate so that right-to-left layout cannot move it to the other
    // side of the digits; the symbol stays outside and is placed by the surrounding text.
    QString out = ltr(sign + digits);
    if (!label.isEmpty()) out += u' ' + label;
    return out;
  }
  return label.isEmpty() ? sign + digits : sign + label + u' ' + digits;
}

QString elapsed(std::int64_t seconds, QStringView language) {
  const std::int64_t s = seconds < 0 ? 0 : seconds;
  const std::int64_t minutes = s / 60;
  const std::int64_t hours = minutes / 60;
  const std::int64_t days = hours / 24;
  const bool ar = is_arabic(language);
  if (hours == 0) {
    return QString::number(minutes) + (ar ? QStringLiteral(" \u062F") : QStringLiteral("m"));
  }
  if (days > 0) {
    // From one day on, the minutes are dropped: 26 h 5 min gives 1 day and 26 - 24 = 2 hours,
    // shown as "1d 02h".
    const QString h = two_digits(hours - 24 * days);
    return ar ? QString::number(days) + QStringLiteral(" \u064A ") + h + QStringLiteral(" \u0633")
              : QString::number(days) + QStringLiteral("d ") + h + QStringLiteral("h");
  }
  const QString m = two_digits(minutes - 60 * hours);
  return ar ? QString::number(hours) + QStringLiteral(" \u0633 ") + m + QStringLiteral(" \u062F")
            : QString::number(hours) + QStringLiteral("h ") + m + QStringLiteral("m");
}

QString rate_percent(double rate) {
  if (!std::isfinite(rate)) return QStringLiteral("0");
  const double tenths = std::round(rate * 1000.0);  // std::round takes halves away from zero
  // A rate of -0.0001 rounds to tenths = -0.0, and adding 0.0 makes that a plain zero, so the text
  // is "0" and not "-0".
  if (std::fmod(tenths, 10.0) == 0.0) return QString::number(tenths / 10.0 + 0.0, 'f', 0);
  return QString::number(tenths / 10.0, 'f', 1);
}

}  // namespace velto::ui
