// CapabilityRequest: one guarded act to be decided or approved, named by its capability key
// ("orders.void", "orders.discount.manual_percent") with the figures the permission policy weighs
// against a person's limits. Each act fills what it knows: a discount its amount or percentage,
// a waste entry its value, an act on a sale or a held order the sale's age in minutes and whether
// it is the acting user's own; a figure the act does not have stays none. Amounts and values are
// minor units, percentages basis points (10000 = 100 %).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velto::rules {

struct CapabilityRequest {
  std::string capability;
  std::optional<std::int64_t> amount_minor;
  std::optional<std::int64_t> percent_bps;
  std::optional<std::int64_t> value_minor;
  std::optional<std::int64_t> age_minutes;
  std::optional<bool> own;  // none: not known

  bool operator==(const CapabilityRequest&) const = default;
};

}  // namespace velto::rules
