/*
 * Turns discount words and figures into amounts taken from a bill and into permission requests.
 * Kind texts go through discount_kind_from_word first: discount_amount_minor treats an unknown
 * word like a preset, while parse_discount_kind refuses it. discount_act_of_order works back from
 * a recorded sale to the kind, figures and capability it implies. No state is shared, so calls may
 * come in any order.
 */
#include "rules/discount.h"

#include <algorithm>

#include "rules/money.h"

namespace velto::rules {
namespace {

// base x bps / 10000, half away from zero. Exact in 128 bits, as it is in the decimal type.
std::int64_t amount_of_bps(std::int64_t base_minor, std::int64_t bps) {
  // Division truncates toward zero, so the remainder keeps the sign of the product and each sign
  // needs its own rounding step. 999 at 1250 gives 124 remainder 8750, so 125; -999 at 5000 gives
  // -499 remainder -5000, so -500.
  const __int128 num = static_cast<__int128>(base_minor) * bps;
  __int128 q = num / 10000;
  const __int128 r = num % 10000;
  if (r >= 5000) ++q;
  if (r <= -5000) --q;
  return static_cast<std::int64_t>(q);  // |bps| <= 10000, so |q| <= |base|
}

std::int64_t clamp_to_base(std::int64_t v, std::int64_t base_minor) {
  // std::clamp needs its upper bound not below its lower one, so a negative base is raised to 0
  // first: 50 against -100 gives 0.
  return std::clamp<std::int64_t>(v, 0, std::max<std::int64_t>(base_minor, 0));
}

bool is_word(const std::optional<std::string>& text, std::string_view word) { return text && *text == word; }

}  // namespace

std::string_view discount_kind_word(DiscountKind kind) {
  switch (kind) {
    case DiscountKind::preset:
      return "preset";
    case DiscountKind::manual_amount:
      return "manual_amount";
    case DiscountKind::manual_percent:
      return "manual_percent";
  }
  return "preset";
}

std::optional<DiscountKind> discount_kind_from_word(std::string_view word) {
  // Compares against discount_kind_word so both directions share one spelling. A new kind must
  // join this list as well, or its word is never recognised.
  for (DiscountKind k : {DiscountKind::preset, DiscountKind::manual_amount, DiscountKind::manual_percent}) {
    if (word == discount_kind_word(k)) return k;
  }
  return std::nullopt;
}

std::string_view discount_capability(DiscountKind kind) {
  switch (kind) {
    case DiscountKind::preset:
      return "orders.discount.preset";
    case DiscountKind::manual_amount:
      return "orders.discount.manual_amount";
    case DiscountKind::manual_percent:
      return "orders.discount.manual_percent";
  }
  return "orders.discount.preset";
}

std::optional<DiscountAmount> discount_amount_minor(std::string_view kind, const std::optional<PresetValue>& preset,
                                                    std::optional<std::int64_t> amount_minor,
                                                    std::optional<std::int64_t> percent_bps, std::int64_t base_minor) {
  const std::optional<DiscountKind> k = discount_kind_from_word(kind);
  // An empty k equals no kind, so an unknown word passes both manual branches and reaches the
  // preset.
  if (k == DiscountKind::manual_percent) {
    const std::int64_t bps = std::clamp<std::int64_t>(percent_bps.value_or(0), 0, 10000);
    return DiscountAmount{amount_of_bps(base_minor, bps), bps};
  }
  if (k == DiscountKind::manual_amount) {
    return DiscountAmount{clamp_to_base(amount_minor.value_or(0), base_minor), std::nullopt};
  }
  if (!preset) return std::nullopt;
  if (is_word(preset->dtype, "percentage")) {
    // A percentage preset above 1 is a percent, wherever it is applied.
    const std::int64_t bps = fraction_to_bps(preset->value);
    return DiscountAmount{amount_of_bps(base_minor, bps), bps};
  }
  // Rounding comes before clamping, so the result is a whole number within the base.
  return DiscountAmount{clamp_to_base(decimal_round_to_i64(preset->value), base_minor), std::nullopt};
}

std::optional<CapabilityRequest> parse_discount_kind(std::string_view kind, std::optional<std::int64_t> amount_minor,
                                                     std::optional<std::int64_t> percent_bps) {
  const std::optional<DiscountKind> k = discount_kind_from_word(kind);
  if (!k) return std::nullopt;
  CapabilityRequest req;
  req.capability = discount_capability(*k);
  req.amount_minor = amount_minor;
  req.percent_bps = percent_bps;
  // A manual kind states its own figure even when none was typed, as 0. Figures are passed on
  // unclamped, so 20000 basis points stay 20000 here.
  if (*k == DiscountKind::manual_amount) req.amount_minor = amount_minor.value_or(0);
  if (*k == DiscountKind::manual_percent) {
    req.amount_minor = std::nullopt;
    req.percent_bps = percent_bps.value_or(0);
  }
  return req;
}

std::optional<DiscountRequest> discount_act_of_order(const RecordedDiscount& recorded,
                                                     const std::optional<PresetValue>& override_preset) {
  // An override without a dtype hides the recorded one too, so the value then counts as neither
  // percentage nor fixed.
  const std::optional<std::string>& dtype = override_preset ? override_preset->dtype : recorded.dtype;
  const Decimal value = override_preset ? override_preset->value : recorded.value.value_or(Decimal());
  const bool is_percentage = is_word(dtype, "percentage");
  const bool is_fixed = is_word(dtype, "fixed");
  const bool gave_amount = recorded.amount && *recorded.amount > 0;
  const std::optional<std::int64_t> given_amount =
      gave_amount ? std::optional<std::int64_t>(*recorded.amount) : std::nullopt;

  // A kind word or a recorded percent alone is not enough to make an act; it takes a positive
  // amount, a named preset, or a positive value of a known dtype.
  if (!gave_amount && !recorded.has_preset && !((is_percentage || is_fixed) && value > Decimal())) {
    return std::nullopt;
  }

  std::optional<std::int64_t> percent;
  if (recorded.percent_bps) {
    percent = *recorded.percent_bps;
  } else if (is_percentage) {
    percent = fraction_to_bps(value);
  }

  // An unrecognised word becomes the same as no word, leaving the preset flag and dtype to decide.
  const std::optional<DiscountKind> kind = recorded.kind ? discount_kind_from_word(*recorded.kind) : std::nullopt;
  DiscountRequest act;
  if (kind == DiscountKind::preset || (recorded.has_preset && !kind)) {
    act.kind = DiscountKind::preset;
    if (is_percentage) {
      act.amount_minor = given_amount;
      act.percent_bps = percent;
    } else if (given_amount) {
      act.amount_minor = given_amount;
    } else if (is_fixed) {
      const std::int64_t fixed = decimal_round_to_i64(value);
      // A preset worth 0 or less leaves the amount empty, unlike the manual branch below, which
      // reports 0.
      if (fixed > 0) act.amount_minor = fixed;
    }
  } else if (kind == DiscountKind::manual_percent || (!kind && is_percentage)) {
    act.kind = DiscountKind::manual_percent;
    act.percent_bps = percent.value_or(0);
  } else {
    act.kind = DiscountKind::manual_amount;
    if (given_amount) {
      act.amount_minor = given_amount;
    } else if (is_fixed) {
      act.amount_minor = std::max<std::int64_t>(decimal_round_to_i64(value), 0);
    } else {
      // Reached, for example, by a manual_amount record with a percentage value of 15 and no
      // amount: the value is no count of minor units, so it isn't used.
      act.amount_minor = 0;
    }
  }
  act.capability = std::string(discount_capability(act.kind));
  return act;
}

}  // namespace velto::rules
