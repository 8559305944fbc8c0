// Byte-parallel constants the reader and the writer share to scan eight bytes of a string at once.
#pragma once

#include <cstdint>

namespace velto::json::swar {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ull;

}  // namespace velto::json::swar
