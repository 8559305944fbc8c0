/*
 * Turns time text into a key and orders keys by whole seconds, then nanoseconds.
 */
#include "base/time/stamp_key.h"

namespace velto {

StampKey StampKey::of(std::string_view text) {
  auto parsed = DateTime::parse_rfc3339(text);
  if (!parsed) return StampKey{};
  return StampKey{*parsed};
}

std::weak_ordering StampKey::operator<=>(const StampKey& other) const {
  // Since false < true, an empty key sorts first and two empty ones tie.
  if (!at || !other.at) return bool(at) <=> bool(other.at);
  if (at->unix_seconds != other.at->unix_seconds) return at->unix_seconds <=> other.at->unix_seconds;
  return at->nanos <=> other.at->nanos;
}

}  // namespace velto
