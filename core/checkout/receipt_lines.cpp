/*
 * Converts cart lines into receipt lines, in cart order, with add-on, optional and part amounts
 * worked out through shared saturating arithmetic. Rewards and staff drinks are then matched to a
 * line by its position in the cart, so the caller must pass positions that refer to this same list
 * of lines. A reward lowers the line total, while a staff drink is only reported beside it.
 */
#include "core/checkout/receipt_lines.h"

#include <optional>
#include <utility>

#include "base/wide_int.h"
#include "core/text/catalog.h"
#include "rules/money.h"
#include "rules/text.h"

namespace velto::checkout {
namespace {

// Zero and negative quantities count as one, so such an entry still shows its price.
std::int64_t counted(std::int64_t qty) { return qty < 2 ? 1 : qty; }

// The product of two 64-bit values fits in 128 bits; the result is then clamped to the 64-bit
// range instead of wrapping.
std::int64_t times(std::int64_t a, std::int64_t b) { return saturate_i64(i128{a} * b); }

// "<label> ×<count>".
std::string with_count(std::string_view label, std::int64_t count) {
  std::string out(label);
  out += " \u00d7";
  out += std::to_string(count);
  return out;
}

std::optional<std::string> non_empty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// Each add-on's amount is its counted quantity × `multiplier` × its unit price.
std::vector<api::ReceiptModifierView> addon_modifiers(std::span<const cart::CartAddonView> addons,
                                                      std::int64_t multiplier) {
  std::vector<api::ReceiptModifierView> out;
  out.reserve(addons.size());
  for (const cart::CartAddonView& a : addons) {
    // The label shows the add-on's own quantity without the multiplier, while the amount includes
    // both: quantity 2, multiplier 6 and price 50 give "×2" and 600.
    out.push_back({a.qty <= 1 ? a.name : with_count(a.name, a.qty),
                   times(times(counted(a.qty), multiplier), a.price_modifier_minor)});
  }
  return out;
}

std::vector<api::ReceiptModifierView> optional_modifiers(std::span<const cart::CartOptionalView> optionals,
                                                         std::int64_t multiplier) {
  std::vector<api::ReceiptModifierView> out;
  out.reserve(optionals.size());
  for (const cart::CartOptionalView& o : optionals) out.push_back({o.name, times(o.price_minor, multiplier)});
  return out;
}

api::ReceiptPartView part_view(const cart::CartPartView& part, std::int64_t line_units) {
  // Part quantity 2 on a line of 3 gives 6 units, so a surcharge of 50 becomes 300. The same 6
  // multiplies the part's add-ons and optionals.
  const std::int64_t units = times(counted(part.qty), line_units);
  api::ReceiptPartView v;
  v.name = part.name;
  v.qty = units;
  v.size_label = non_empty(part.size_label);
  if (!part.slot_name.empty()) v.slot_name = part.slot_name;
  v.surcharge_minor = times(units, part.surcharge_minor);
  v.addons = addon_modifiers(part.addons, units);
  v.optionals = optional_modifiers(part.optionals, units);
  v.note = rules::opt_text_owned(part.notes);
  return v;
}

}  // namespace

std::vector<api::ReceiptLineView> build_receipt_lines(std::span<const cart::CartLineView> lines,
                                                      const std::map<std::uint32_t, std::int64_t>& reward_units,
                                                      std::span<const cart::StaffDrinkLine> staff_drinks,
                                                      std::string_view locale) {
  std::vector<api::ReceiptLineView> out;
  out.reserve(lines.size());
  std::optional<std::string> reward_text;  // looked up once, when a line needs it
  std::optional<std::string> staff_text;
  for (std::size_t p = 0; p < lines.size(); ++p) {
    const cart::CartLineView& line = lines[p];
    api::ReceiptLineView v;
    v.name = line.name;
    v.qty = line.qty;
    v.size_label = non_empty(line.size_label);
    v.line_total_minor = line.line_total_minor;
    // Multiplier 1 keeps the line's own add-on and optional amounts per single unit of the line;
    // the parts below are multiplied by the line's quantity.
    v.addons = addon_modifiers(line.addons, 1);
    v.optionals = optional_modifiers(line.optionals, 1);
    v.kind = line.kind;
    v.unit_price_minor = line.unit_price_minor;
    const std::int64_t line_units = counted(line.qty);
    v.parts.reserve(line.parts.size());
    for (const cart::CartPartView& part : line.parts) v.parts.push_back(part_view(part, line_units));
    v.deal_minor = line.deal_cut_minor;
    v.note = rules::opt_text_owned(line.notes);

    // A position beyond 32 bits is treated as having no reward, since the cast would wrap it onto
    // an earlier line's key.
    const auto reward = std::in_range<std::uint32_t>(p) ? reward_units.find(static_cast<std::uint32_t>(p))
                                                         : reward_units.end();
    if (reward != reward_units.end() && reward->second >= 1) {
      const std::int64_t units = reward->second;
      // The quantity check also guards the division. The unit value is truncated, so a total of
      // 1000 for 3 units gives 333. With a quantity below 1 nothing is taken off, though the
      // reward label is still set.
      const std::int64_t cover =
          line.qty >= 1 ? rules::capped_units_value(units, line.line_total_minor, line.line_total_minor / line.qty) : 0;
      v.line_total_minor = line.line_total_minor - cover;  // 0 <= cover <= max(total, 0): no overflow
      if (!reward_text) reward_text = text::catalog_lookup(locale, "loyalty.reward");
      v.reward_label = units == 1 ? *reward_text : with_count(*reward_text, units);
    }

    // The first entry for this position wins and later ones are ignored. Its free amount goes into
    // a field of its own and leaves the line total as it is.
    for (const cart::StaffDrinkLine& s : staff_drinks) {
      if (s.position != p) continue;
      if (!staff_text) staff_text = text::catalog_lookup(locale, "staff_pool.badge");
      v.staff_label = *staff_text;
      v.staff_comp_minor = s.free_minor;
      break;
    }
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace velto::checkout
