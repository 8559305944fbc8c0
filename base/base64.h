// Base64 without padding, in the standard alphabet (A-Z a-z 0-9 + /, as PHC hashes use it) or the
// URL alphabet (- and _ in place of + and /, as token claims use it). Bits left over past the last
// whole byte must be zero, so every value has exactly one text form; any other character (padding
// included: callers drop it first) gives none.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velto {

enum class Base64Alphabet : std::uint8_t { standard, url };

std::optional<std::vector<std::uint8_t>> decode_base64_unpadded(std::string_view text,
                                                                Base64Alphabet alphabet = Base64Alphabet::standard);

}  // namespace velto
