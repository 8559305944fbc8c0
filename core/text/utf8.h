// UTF-8 well-formedness (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF).
#pragma once

#include <string>
#include <string_view>

namespace velto::text {

bool is_valid_utf8(std::string_view text);
// Every byte below 0x80 (and so valid UTF-8); eight bytes at a time.
bool is_ascii(std::string_view text);

// `text` with every maximal ill-formed subsequence replaced by U+FFFD (the Unicode standard's
// "substitution of maximal subparts"); well-formed text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

}  // namespace velto::text
