// Text helpers of the shared rules: walking UTF-8 by Unicode scalar values and trimming
// Unicode white space.
//
// White space is the Unicode White_Space set: tab, line feed, vertical tab, form feed,
// carriage return, space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000. Texts are UTF-8; a byte that does not start a well-formed sequence counts
// as one character of its own (U+FFFD), so every input is walked to its end without failing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velto::rules {

// Decodes the scalar value that starts at `pos` and moves `pos` past it; `pos` must be below
// text.size(). Ill-formed input gives U+FFFD and advances one byte.
char32_t next_scalar(std::string_view text, std::size_t& pos);

bool is_white_space(char32_t c);

// The text without white space at either end (a view into `text`).
std::string_view trim_white_space(std::string_view text);

// None when the text is absent or blank after trimming; otherwise a copy of the trimmed text.
std::optional<std::string> opt_text_owned(std::optional<std::string_view> text);

// An optional text as an optional view of it (the view lives as long as the text).
inline std::optional<std::string_view> view_of(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

}  // namespace velto::rules
