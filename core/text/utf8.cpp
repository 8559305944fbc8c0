#include "core/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace velto::text {

namespace {

struct Sequence {
  bool valid = false;
  std::size_t length = 1;  // of the well-formed sequence, or of the maximal ill-formed subpart
};

// The sequence that starts at p (p < end).
Sequence sequence_at(const std::uint8_t* p, const std::uint8_t* end) {
  const std::uint8_t c = *p;
  if (c < 0x80) return {true, 1};
  std::size_t n = 0;
  std::uint8_t lo = 0x80, hi = 0xbf;  // bounds of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    n = 1;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 2;
    if (c == 0xe0) lo = 0xa0;
    if (c == 0xed) hi = 0x9f;  // no surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 3;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;
  } else {
    return {false, 1};
  }
  std::size_t i = 1;
  for (; i <= n; ++i) {
    if (p + i >= end) return {false, i};
    const std::uint8_t b = p[i];
    const bool ok = i == 1 ? (b >= lo && b <= hi) : (b & 0xc0) == 0x80;
    if (!ok) return {false, i};
  }
  return {true, n + 1};
}

// Skips whole 8-byte words of ASCII from p.
const std::uint8_t* skip_ascii(const std::uint8_t* p, const std::uint8_t* end) {
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & 0x8080808080808080ull) != 0) break;
    p += 8;
  }
  return p;
}

}  // namespace

bool is_ascii(std::string_view text) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* end = p + text.size();
  p = skip_ascii(p, end);
  for (; p < end; ++p) {
    if (*p >= 0x80) return false;
  }
  return true;
}

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    p = skip_ascii(p, end);
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const Sequence s = sequence_at(p, end);
    if (!s.valid) return false;
    p += s.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto* p = begin;
  const auto* end = p + text.size();
  // Most text is valid: copy it whole.
  const auto* run = p;
  std::string out;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const Sequence s = sequence_at(p, end);
    if (s.valid) {
      p += s.length;
      continue;
    }
    if (out.empty()) out.reserve(text.size() + 2);
    out.append(text.substr(static_cast<std::size_t>(run - begin), static_cast<std::size_t>(p - run)));
    out += "\xEF\xBF\xBD";
    p += s.length;
    run = p;
  }
  if (run == begin) return std::string(text);
  out.append(text.substr(static_cast<std::size_t>(run - begin)));
  return out;
}

}  // namespace velto::text
