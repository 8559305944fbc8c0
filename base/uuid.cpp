/*
 * Makes 16-byte identifiers, at random or from a hash, and converts them to and from text. Parsing
 * picks the form by length alone, cuts off any wrapper and hands the remaining 32 or 36 characters
 * to one shared digit reader. Both text writers go through one formatter over a stack buffer, so
 * their output cannot differ. No state is kept between calls.
 */
#include "base/uuid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/crypto.h"

namespace velto {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool iequals_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Reads 32 hex digits, skipping hyphens at the 8-4-4-4-12 positions when `hyphens`.
std::expected<Uuid, std::string> parse_digits(std::string_view s, bool hyphens) {
  // The bytes must start at zero because digits are ORed in below. `s` must hold exactly 32
  // characters, or 36 with hyphens: the array has room for 32 digits and nothing here checks the
  // bound.
  Uuid u;
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (hyphens && (i == 8 || i == 13 || i == 18 || i == 23)) {
      if (c != '-') {
        return std::unexpected("invalid group separator at position " + std::to_string(i + 1) + ": expected '-'");
      }
      continue;
    }
    int v = hex_value(c);
    if (v < 0) {
      return std::unexpected("invalid character at position " + std::to_string(i + 1) +
                             ": expected a hexadecimal digit");
    }
    // An even digit fills the high half of its byte and the next one the low half: "a1" gives
    // 0xa0, then 0xa1.
    u.bytes[nibble / 2] = static_cast<std::uint8_t>(u.bytes[nibble / 2] | (nibble % 2 == 0 ? v << 4 : v));
    ++nibble;
  }
  return u;
}

}  // namespace

Uuid Uuid::v4() {
  Uuid u;
  crypto::random_bytes(u.bytes);
  // Keeps the low four bits and puts the version in the high four, where version() reads it: 0xb7
  // becomes 0x47.
  u.bytes[6] = static_cast<std::uint8_t>((u.bytes[6] & 0x0f) | 0x40);
  // Forces the top two bits to 10, the variant: 0xff becomes 0xbf.
  u.bytes[8] = static_cast<std::uint8_t>((u.bytes[8] & 0x3f) | 0x80);
  return u;
}

Uuid Uuid::v5(const Uuid& name_space, std::string_view name) {
  std::string input;
  input.reserve(16 + name.size());
  // The namespace goes in as its 16 raw bytes, not its text, and before the name; either change
  // would alter every derived id.
  input.append(reinterpret_cast<const char*>(name_space.bytes.data()), name_space.bytes.size());
  input.append(name);
  const crypto::Sha1Digest digest = crypto::sha1(input);
  Uuid u;
  // SHA-1 yields 20 bytes; the last four are dropped.
  std::memcpy(u.bytes.data(), digest.data(), 16);
  u.bytes[6] = static_cast<std::uint8_t>((u.bytes[6] & 0x0f) | 0x50);
  u.bytes[8] = static_cast<std::uint8_t>((u.bytes[8] & 0x3f) | 0x80);
  return u;
}

std::expected<Uuid, std::string> Uuid::parse(std::string_view text) {
  switch (text.size()) {
    case 32:
      return parse_digits(text, false);
    case 36:
      return parse_digits(text, true);
    case 38:
      if (text.front() != '{' || text.back() != '}') {
        return std::unexpected(std::string("invalid braced form: expected '{' and '}' around the hyphenated form"));
      }
      return parse_digits(text.substr(1, 36), true);
    case 45:
      if (!iequals_ascii(text.substr(0, 9), "urn:uuid:")) {
        return std::unexpected(std::string("invalid URN form: expected the prefix \"urn:uuid:\""));
      }
      // 9 characters of prefix plus 36 make the 45.
      return parse_digits(text.substr(9), true);
    default:
      return std::unexpected("invalid length: expected 32, 36, 38 or 45 characters, found " +
                             std::to_string(text.size()));
  }
}

namespace {

// The 36 characters of the hyphenated lower-case form, written into `text` in one pass.
void hyphenated(const std::array<std::uint8_t, 16>& bytes, char (&text)[36]) {
  static constexpr char digits[] = "0123456789abcdef";
  std::size_t at = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens before these bytes land at text offsets 8, 13, 18 and 23, the ones parse_digits
    // expects.
    if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
    text[at++] = digits[bytes[i] >> 4];
    text[at++] = digits[bytes[i] & 15];
  }
}

}  // namespace

void Uuid::append_to(std::string& out) const {
  char text[36];
  hyphenated(bytes, text);
  // The buffer has no terminating zero, so the length must be passed.
  out.append(text, sizeof text);
}

std::string Uuid::to_string() const {
  char text[36];
  hyphenated(bytes, text);
  return std::string(text, sizeof text);
}

bool Uuid::is_nil() const {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace velto
