// The Unicode case mapping the core needs, through ICU: full lower-casing for case-insensitive
// sort keys, and the full upper case of a text's first character for labels made from codes. (Trimming Unicode white space is rules/text.h.) Pure and
// thread-safe. Input is UTF-8; an ill-formed sequence counts as U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace velto::text {

// The text in full Unicode lower case, locale-independent and context-aware (a capital sigma that
// ends a word becomes the final sigma), as UTF-8. Folded keys compare byte for byte.
std::string folded_key(std::string_view text);

// The text with its first character in full Unicode upper case (one character may become
// several: "ß" gives "SS"), locale-independent; the rest is copied byte for byte. An empty text,
// or one whose first byte starts no well-formed sequence, comes back unchanged.
std::string upper_first_character(std::string_view text);

}  // namespace velto::text
