// Uuid: 16 bytes with the text forms the system reads and writes.
//
// Reads four text forms, hex digits in either case: 32 hex digits, the hyphenated
// 8-4-4-4-12 form, that form in braces, and the URN form "urn:uuid:...".
// Always writes 36 characters of lower-case hyphenated hex.
// v4 draws from the operating system's random source; v5 hashes a namespace and
// a name with SHA-1.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace velto {

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  static Uuid v4();
  static Uuid v5(const Uuid& name_space, std::string_view name);
  // On failure the error is the reason, without any prefix (for example
  // "invalid length: expected 32 or 36 characters, found 5").
  static std::expected<Uuid, std::string> parse(std::string_view text);

  std::string to_string() const;
  // Appends the 36-character lower-case form to `out`.
  void append_to(std::string& out) const;

  int version() const { return bytes[6] >> 4; }
  bool is_nil() const;

  auto operator<=>(const Uuid&) const = default;
};

}  // namespace velto
