// StampKey: the sort key of a stored time text. The text is read as RFC 3339 (any offset); keys
// compare by instant, and a text that does not read (or an absent time) comes before every
// readable one. Equal keys compare equal; callers break ties (or keep the order with a stable sort).
#pragma once

#include <compare>
#include <optional>
#include <string_view>

#include "base/time/datetime.h"

namespace velto {

struct StampKey {
  std::optional<DateTime> at;

  static StampKey of(std::string_view text);
  std::weak_ordering operator<=>(const StampKey& other) const;
  bool operator==(const StampKey& other) const { return (*this <=> other) == 0; }
};

}  // namespace velto
