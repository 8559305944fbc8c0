// Locale words: the language part of a locale tag and the questions the core asks of it.
//
// The language part is the text before the first "_" or "-" (the whole text when there is
// neither), compared case-sensitively: "ar_EG" and "ar-EG" are Arabic, "AR" and "arabic" are not.
// Minimal version of the text catalog's locale helpers: the English and Arabic tables, plurals
// and catalog look-ups arrive with the text catalog itself.
#pragma once

#include <string_view>

namespace velto::text {

std::string_view language_part(std::string_view locale);
// The language part is exactly "ar".
bool is_arabic_locale(std::string_view locale);
// The language part is one of "ar", "fa", "he", "ur".
bool is_rtl_locale(std::string_view locale);

}  // namespace velto::text
