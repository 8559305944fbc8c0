#include "core/text/unicode.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace velto::text {

std::string folded_key(std::string_view text) {
  icu::UnicodeString s =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string upper_first_character(std::string_view text) {
  std::int32_t end = 0;
  UChar32 c = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  if (length == 0) return std::string();
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), end, length, c);
  if (c < 0) return std::string(text);
  icu::UnicodeString first(c);
  first.toUpper(icu::Locale::getRoot());
  std::string out;
  first.toUTF8String(out);
  out.append(text.substr(static_cast<std::size_t>(end)));
  return out;
}

}  // namespace velto::text
