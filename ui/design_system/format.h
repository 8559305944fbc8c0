// Local formatting of money, ages and rates for the screen; pure functions, no core call.
//
// Money is a signed 64-bit count of minor units, always read as hundredths and always shown with two
// decimals, whatever the currency. Negative amounts carry U+2212, "+" only when asked. In Arabic the
// signed number sits in a left-to-right isolate (U+2066 ... U+2069) followed by the currency symbol:
//
//   money(-500, u"EGP", u"en")                 -> "−EGP 5.00"
//   money(500, u"EGP", u"ar", /*signed_=*/true) -> "\u2066+5.00\u2069 ج.م"
//
// A money text is finished: its sign is inside it and, in Arabic, it carries its own isolate, so a
// line takes it as it is. A text that opens with an isolate (money, `quantity`, a counted text) has
// placed itself, and `ltr` hands it back unchanged: wrapped again, an Arabic amount would become one
// left-to-right run and its currency would change sides. `isolate` keeps it in its own direction.
//
// Every function is thread-safe and allocation is its only side effect.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace velto::ui {

// True when the language part (before the first '-' or '_') is exactly "ar", as the core reads a
// tag: "ar-EG" and "ar_EG" are Arabic, "AR" and "arabic" are not.
bool is_arabic(QStringView language);

// U+2066 text U+2069 (left-to-right isolate) and U+2068 text U+2069 (first-strong isolate). `ltr`
// hands back a text that already opens with U+2066, U+2067 or U+2068 unchanged; `isolate` one that
// is wholly one isolate, so that "⁦3⁩ أجهزة" is still isolated as a whole and reads from its noun.
QString ltr(QStringView text);
QString isolate(QStringView text);

// A line's count with its multiplication sign, "2×", as one left-to-right run in either language,
// as the paper prints it: "2× Tea"; in an Arabic line "إسبريسو 2×" as it stands on the screen.
QString quantity(std::int64_t qty);

// Pieces of one line joined by " · ", the empty ones (nothing but isolates and spaces) left out.
// Pieces of data should come isolated; in Arabic the line opens with U+200F so that it reads from
// the right even when every piece in it is isolated or Latin.
QString line_of(const QStringList& parts, QStringView language);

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
