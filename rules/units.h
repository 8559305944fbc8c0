// Units of measure of ingredients: "g", "kg" (mass), "ml", "l" (volume) and "pcs" (count).
//
// A unit text names a unit when, trimmed of Unicode white space and with ASCII letters lowered,
// it equals one of the five names. Conversions run in doubles in a fixed order (quantity times
// the source factor, divided by the target factor, times 1000, rounded half away from zero,
// divided by 1000), so every terminal and the cloud service get the same three decimals.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::rules {

struct UnitInfo {
  std::string_view kind;  // "mass", "volume" or "count"
  double factor = 1;      // to the kind's base unit ("g", "ml", "pcs")
};

enum class UnitErrorKind : std::uint8_t { unknown_unit, kind_mismatch };

struct UnitError {
  UnitErrorKind kind = UnitErrorKind::unknown_unit;
  // unknown_unit: the text that names no unit (as given). kind_mismatch: the source text.
  std::string unit;
  // kind_mismatch only: the target text (as given) and the two kind names.
  std::string target_unit;
  std::string source_kind;
  std::string target_kind;

  bool operator==(const UnitError&) const = default;
};

std::optional<UnitInfo> unit_kind(std::string_view unit);

// The source unit is looked up first, so two unknown units report the source.
std::expected<double, UnitError> convert_unit_quantity(double quantity, std::string_view from_unit,
                                                       std::string_view to_unit);

// The units a quantity given in `unit` may be recorded in: "g", "kg" / "ml", "l" / "pcs"; a text
// that names no unit gives itself, unchanged.
std::vector<std::string> units_of_same_kind(std::string_view unit);

}  // namespace velto::rules
