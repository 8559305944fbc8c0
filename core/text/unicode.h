// The Unicode case mapping the core's lists need, through ICU: full lower-casing for
// case-insensitive sort keys. (Trimming Unicode white space is rules/text.h.) Pure and
// thread-safe. Input is UTF-8; an ill-formed sequence counts as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace velto::text {

// The text in full Unicode lower case, locale-independent and context-aware (a capital sigma that
// ends a word becomes the final sigma), as UTF-8. Folded keys compare byte for byte.
std::string folded_key(std::string_view text);

}  // namespace velto::text
