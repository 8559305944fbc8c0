// The Unicode text operations the core's lists and receipts need, through ICU: full lower-casing
// for case-insensitive sort keys, and trimming of Unicode white space. Pure and thread-safe.
//
// Input is UTF-8; an ill-formed sequence counts as U+FFFD (so it is never white space and folds to
// itself in replacement form).
#pragma once

#include <string>
#include <string_view>

namespace velto::text {

// The text in full Unicode lower case, locale-independent and context-aware (a capital sigma that
// ends a word becomes the final sigma), as UTF-8. Folded keys compare byte for byte.
std::string folded_key(std::string_view text);

// The text without the Unicode White_Space characters at both ends.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace velto::text
