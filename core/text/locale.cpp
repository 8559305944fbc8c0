#include "core/text/locale.h"

namespace velto::text {

std::string_view language_part(std::string_view locale) {
  const auto cut = locale.find_first_of("_-");
  return cut == std::string_view::npos ? locale : locale.substr(0, cut);
}

bool is_arabic_locale(std::string_view locale) { return language_part(locale) == "ar"; }

bool is_rtl_locale(std::string_view locale) {
  const auto lang = language_part(locale);
  return lang == "ar" || lang == "fa" || lang == "he" || lang == "ur";
}

}  // namespace velto::text
