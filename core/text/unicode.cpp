#include "core/text/unicode.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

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

}  // namespace velto::text
