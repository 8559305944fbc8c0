// Display formats for the UI: money text, currency symbols and compact durations.
//
// Money is always shown with two decimals from minor units, "," between groups of three, the
// minus sign U+2212 for negative amounts and "+" on request; an Arabic locale isolates the
// number (U+2066 ... U+2069) and puts the symbol after it. Arabic symbols exist for EGP, SAR, AED,
// KWD, QAR, BHD, OMR and JOD; any other code is shown trimmed and upper-cased. Durations show at
// most two units. Pure functions; nothing fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velto::print {

std::string currency_symbol(std::string_view code, std::string_view language);
// The unsigned amount text of minor units: "1,234.56".
std::string format_amount_grouped(std::int64_t amount_minor);
std::string format_money_minor(std::int64_t amount_minor, std::string_view currency_code, std::string_view locale,
                               bool plus_sign);
// Seconds as "45m", "2h 05m" or "3d 04h" (Arabic letters in an Arabic locale); below 0 counts as 0.
std::string format_duration_compact(std::int64_t seconds, std::string_view language);

}  // namespace velto::print
