// Whole numbers written in decimal, as headers and stored entries carry them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velto::text {

// An optional "+" or "-", then one or more ASCII digits and nothing else, within int64 (leading
// zeros allowed). None for anything else: a sign alone, blanks, "42a", a value past the range.
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

}  // namespace velto::text
