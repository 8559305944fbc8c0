/*
 * Looks unit texts up in one fixed table and answers from the row found. Conversion and listing
 * both go through unit_kind, so trimming and case folding happen in one place and a text is known
 * to both or to neither. Failures come back as values holding copies of the caller's texts.
 */
#include "rules/units.h"

#include <array>
#include <cmath>

#include "rules/text.h"

namespace velto::rules {

namespace {

struct KnownUnit {
  std::string_view name;
  UnitInfo info;
};

// Names must be lower case, since only the caller's text is lowered before comparing. Row order is
// the order units_of_same_kind lists.
constexpr std::array<KnownUnit, 5> kUnits{{
    {"g", {"mass", 1}},
    {"kg", {"mass", 1000}},
    {"ml", {"volume", 1}},
    {"l", {"volume", 1000}},
    {"pcs", {"count", 1}},
}};

bool equals_ascii_lowered(std::string_view text, std::string_view lower_name) {
  // Sizes are compared in bytes, so a non-ASCII look-alike such as U+212A (three bytes) already
  // fails here.
  if (text.size() != lower_name.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_name[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<UnitInfo> unit_kind(std::string_view unit) {
  const std::string_view t = trim_white_space(unit);
  for (const KnownUnit& u : kUnits) {
    if (equals_ascii_lowered(t, u.name)) return u.info;
  }
  return std::nullopt;
}

std::expected<double, UnitError> convert_unit_quantity(double quantity, std::string_view from_unit,
                                                       std::string_view to_unit) {
  const auto from = unit_kind(from_unit);
  if (!from) return std::unexpected(UnitError{UnitErrorKind::unknown_unit, std::string(from_unit), {}, {}, {}});
  const auto to = unit_kind(to_unit);
  if (!to) return std::unexpected(UnitError{UnitErrorKind::unknown_unit, std::string(to_unit), {}, {}, {}});
  if (from->kind != to->kind) {
    return std::unexpected(UnitError{UnitErrorKind::kind_mismatch, std::string(from_unit), std::string(to_unit),
                                     std::string(from->kind), std::string(to->kind)});
  }
  // 2.5 g to kg: 2.5 * 1 / 1000 * 1000 is 2.5, rounded to 3, giving 0.003.
  return std::round(quantity * from->factor / to->factor * 1000.0) / 1000.0;
}

std::vector<std::string> units_of_same_kind(std::string_view unit) {
  const auto info = unit_kind(unit);
  if (!info) return {std::string(unit)};
  std::vector<std::string> out;
  for (const KnownUnit& u : kUnits) {
    if (u.info.kind == info->kind) out.emplace_back(u.name);
  }
  return out;
}

}  // namespace velto::rules
