// Discount rules of a bill: the three kinds of discount a cashier can give, what each takes
// from a base, and which guarded act (capability) each is, with the amount and percentage the
// permission policy weighs. Pure; nothing fails.
//
// Kinds are exact texts: "preset" (a catalog preset), "manual_amount" (minor units typed by
// the cashier), "manual_percent" (basis points typed by the cashier).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/decimal.h"
#include "rules/capability_request.h"

namespace velto::rules {

enum class DiscountKind : std::uint8_t { preset, manual_amount, manual_percent };

// "preset", "manual_amount", "manual_percent".
std::string_view discount_kind_word(DiscountKind kind);
// Exact match, case and length included; none for any other text.
std::optional<DiscountKind> discount_kind_from_word(std::string_view word);
// "orders.discount.preset", "orders.discount.manual_amount", "orders.discount.manual_percent".
std::string_view discount_capability(DiscountKind kind);

// A catalog preset as these rules read it. "percentage": value is a fraction or a percent (0.1
// and 10 both mean 10 %); anything else: a count of minor units.
struct PresetValue {
  std::optional<std::string> dtype;
  Decimal value;
};

struct DiscountAmount {
  std::optional<std::int64_t> amount_minor;
  std::optional<std::int64_t> percent_bps;  // 0..10000

  bool operator==(const DiscountAmount&) const = default;
};

// The discount fields of a recorded sale.
struct RecordedDiscount {
  std::optional<std::int32_t> amount;
  std::optional<std::int32_t> percent_bps;
  std::optional<std::string> dtype;
  std::optional<std::string> kind;
  std::optional<Decimal> value;
  bool has_preset = false;  // the sale named a preset
};

struct DiscountRequest {
  DiscountKind kind = DiscountKind::manual_amount;
  std::string capability;
  std::optional<std::int64_t> amount_minor;
  std::optional<std::int64_t> percent_bps;

  bool operator==(const DiscountRequest&) const = default;
};

// What a discount takes from base_minor. Manual kinds use the typed amount (clamped to
// 0..max(base, 0)) or percent (clamped to 0..10000; amount = base x bps / 10000, half away from
// zero, not clamped to the base). Any other kind uses the preset: a percentage is read as a
// percent above 1 and turned into basis points half to even; a fixed value is rounded half to
// even and clamped to the base. None for any other kind without a preset.
std::optional<DiscountAmount> discount_amount_minor(std::string_view kind, const std::optional<PresetValue>& preset,
                                                    std::optional<std::int64_t> amount_minor,
                                                    std::optional<std::int64_t> percent_bps, std::int64_t base_minor);

// The capability a discount kind asks for, with the figures the policy weighs (value, age and
// own stay empty: a discount has none); none when the text is not a discount kind.
std::optional<CapabilityRequest> parse_discount_kind(std::string_view kind, std::optional<std::int64_t> amount_minor,
                                                     std::optional<std::int64_t> percent_bps);

// The discount act that a recorded sale called for, or none when it gave no discount.
// `override_preset` replaces the record's dtype and value together.
std::optional<DiscountRequest> discount_act_of_order(const RecordedDiscount& recorded,
                                                     const std::optional<PresetValue>& override_preset = std::nullopt);

}  // namespace velto::rules
