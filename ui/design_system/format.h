// Local formatting of money, ages and rates for the screen; pure functions, no core call.
//
// Money is a signed 64-bit count of minor units, always read as hundredths and always shown with two
// decimals, whatever the currency. Negative amounts carry U+2212, "+" only when asked. In Arabic the
// signed number sits in a left-to-right isolate (U+2066 ... U+2069) followed by the currency symbol:
//
//   money(-500, u"EGP", u"en")                 -> "−EGP 5.00"
//   money(500, u"EGP", u"ar", /*signed_=*/true) -> "\u2066+5.00\u2069 ج.م"
//
// Every function is thread-safe and allocation is its only side effect.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace velto::ui {

// True when the language part (before the first '-' or '_') is exactly "ar", as the core reads a
// tag: "ar-EG" and "ar_EG" are Arabic, "AR" and "arabic" are not.
bool is_arabic(QStringView language);

// U+2066 text U+2069 (left-to-right isolate) and U+2068 text U+2069 (first-strong isolate).
QString ltr(QStringView text);
QString isolate(QStringView text);

// A line's count with its multiplication sign, "2×", as one run in the language's reading order:
// left to right in English, right to left in Arabic, so that the count is read first and the sign
// stands between it and the name that follows ("2× Tea"; in Arabic the 2 at the right, then ×).
QString quantity(std::int64_t qty, QStringView language);

// The trimmed, upper-cased code; in Arabic the symbol of the eight Gulf and Levant currencies it knows.
QString currency_label(QStringView code, QStringView language);

// |amount| with "," every three whole digits and two decimals: 123456 -> "1,234.56". Defined for
// every int64 value, INT64_MIN included.
QString group_amount(std::int64_t amount);

// The full money text (sign, label, grouped amount) in the order the language reads it.
QString money(std::int64_t amount, QStringView currency, QStringView language, bool signed_ = false);

// A compact age: "0m", "1h 01m", "1d 02h" (Arabic: "0 د", "1 س 01 د", "1 ي 02 س"). Negative counts as 0.
QString elapsed(std::int64_t seconds, QStringView language);

// A rate as a percentage without the sign: 0.14 -> "14", 0.125 -> "12.5" (one decimal at most,
// halves away from zero).
QString rate_percent(double rate);

}  // namespace velto::ui
