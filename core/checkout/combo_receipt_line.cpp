/*
 * Turns an order line into kitchen print lines. A plain line maps straight to one; a combo line is
 * expanded into its picks, which share its heading, note and quantity. Both paths use the same
 * modifier and trimming helpers, so a pick and a plain line read alike on paper.
 */
#include "core/checkout/combo_receipt_line.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/wide_int.h"
#include "core/combos/combo_texts.h"
#include "rules/text.h"

namespace velto::checkout {

namespace {

constexpr std::string_view kNoteJoiner = " \u2014 ";

std::vector<std::string> modifier_texts(const std::vector<cart::StoredAddon>& addons,
                                        const std::vector<cart::StoredOptional>& optionals) {
  std::vector<std::string> out;
  out.reserve(addons.size() + optionals.size());
  // A quantity below 2, zero included, prints the bare name; 3 prints as "Syrup x3".
  for (const auto& a : addons) out.push_back(a.qty < 2 ? a.name : a.name + " x" + std::to_string(a.qty));
  for (const auto& o : optionals) out.push_back(o.name);
  return out;
}

// Returns a view into the given text, so that text must outlive the result. Absent and blank text
// both come back empty, which lets callers test for emptiness alone.
std::string_view trimmed(const std::optional<std::string>& text) {
  return text ? rules::trim_white_space(*text) : std::string_view{};
}

}  // namespace

PrintLine order_print_line(const PrintableOrderLine& line) {
  PrintLine out;
  out.name = line.name;
  out.modifiers = modifier_texts(line.addons, line.optionals);
  out.size_label = line.size_label;
  const std::string_view first = trimmed(line.notes);
  const std::string_view second = trimmed(line.extra_notes);
  if (!first.empty() && !second.empty()) {
    out.note = std::string(first) + std::string(kNoteJoiner) + std::string(second);
  } else if (!first.empty() || !second.empty()) {
    out.note = std::string(first.empty() ? second : first);
  }
  out.qty = line.quantity;
  return out;
}

std::vector<PrintLine> combo_receipt_line(const PrintableOrderLine& line, std::string_view locale) {
  // Any kind other than "combo" is printed as a plain line, and its picks are ignored.
  if (line.kind != "combo") return {order_print_line(line)};
  const std::array<std::pair<std::string_view, std::string>, 1> values{
      {{"{combo}", std::string(rules::trim_white_space(line.name))}}};
  const std::string heading = combos::combo_text(locale, "combo.in_combo", values);
  // Built through the plain path so that both note texts are joined by the same rule; only the
  // note is kept.
  const std::optional<std::string> line_note = order_print_line(line).note;
  const std::int64_t combo_qty = std::max<std::int64_t>(line.quantity, 1);
  std::vector<PrintLine> out;
  out.reserve(line.picks.size());
  for (const cart::StoredPick& pick : line.picks) {
    PrintLine p;
    p.name = pick.name;
    p.modifiers = modifier_texts(pick.addons, pick.optionals);
    p.size_label = pick.size_label;
    const std::string_view own = trimmed(pick.notes);
    if (!line_note) {
      if (!own.empty()) p.note = std::string(own);
    } else {
      p.note = own.empty() ? *line_note : std::string(own) + std::string(kNoteJoiner) + *line_note;
    }
    p.combo_label = heading;
    // Widened to 128 bits before multiplying, so the product cannot overflow before it is
    // saturated. Pick 2 in combo 3 gives 6; pick 0 counts as 1 and gives 3.
    p.qty = saturate_i64(i128{std::max<std::int64_t>(pick.qty, 1)} * combo_qty);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace velto::checkout
