/*
 * Turns a kitchen slip into two outputs built separately: styled text lines for a preview and a
 * monochrome raster for the printer. Both walk the slip in the same order (heading, table, order
 * notes, dishes, then ticket, time and staff) and share the helpers that drop blank fields and
 * format the count, so a change to the order has to be made in both functions. The texts are
 * looked up beforehand by chit_texts and passed in, together with their direction. No state is
 * kept between calls.
 */
#include "core/print/kitchen_chit.h"

#include <algorithm>

#include "core/print/text_draw.h"
#include "core/text/catalog.h"
#include "core/text/locale.h"
#include "rules/text.h"

namespace velto::print {

ChitTexts chit_texts(std::string_view language) {
  auto t = [language](std::string_view key) { return text::catalog_lookup(language, key); };
  return ChitTexts{.heading = t("kitchen.chit_heading"),
                   .table = t("kitchen.chit_table"),
                   .note = t("kitchen.chit_note"),
                   .recipe = t("kitchen.recipe"),
                   .steps = t("kitchen.steps"),
                   .pickup = t("charge.pickup"),
                   .dine_in = t("charge.dine_in"),
                   .right_to_left = text::is_arabic_locale(language)};
}

namespace {

using rules::trim_white_space;

bool blank(std::string_view text) { return trim_white_space(text).empty(); }
// An unset field and one holding only white space count alike, so callers need not tidy optional
// fields before printing.
bool present(const std::optional<std::string>& text) { return text && !blank(*text); }
std::string trimmed(std::string_view text) { return std::string(trim_white_space(text)); }

// The size label names a size: present, not blank and not "one_size" (trimmed, ASCII case ignored).
bool names_size(const std::optional<std::string>& size) {
  if (!present(size)) return false;
  std::string lower = trimmed(*size);
  // " One_Size " arrives here as "One_Size" and leaves as "one_size", so no size is printed. Bytes
  // outside A to Z, such as those of Arabic UTF-8 text, pass through unchanged.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower != "one_size";
}

// Zero and negative quantities print as 1; from 2 up the number is printed as it is.
std::int64_t printed_qty(std::int64_t qty) { return qty < 2 ? 1 : qty; }

}  // namespace

std::vector<std::string> chit_notes(const std::optional<std::string>& first, const std::optional<std::string>& second) {
  std::vector<std::string> out;
  // The list holds pointers because a list of the optionals themselves would copy both strings.
  for (const auto* note : {&first, &second})
    if (*note && !blank(**note)) out.push_back(trimmed(**note));
  return out;
}

std::vector<ChitLineView> group_chit_lines(const KitchenSlip& chit, const ChitTexts& texts, std::uint32_t columns) {
  // A request for 10 columns gives 16 dashes, and 200 gives 96. The parentheses matter: braces
  // would select the constructor that takes a list of characters.
  const std::string rule(std::clamp<std::uint32_t>(columns, kMinChitColumns, kMaxChitColumns), '-');
  std::vector<ChitLineView> out;
  auto add = [&out](std::string text, bool center, bool bold, bool large) {
    out.push_back({std::move(text), center, bold, large});
  };
  add(texts.heading, true, true, false);
  if (present(chit.table_label)) add(texts.table + " " + trimmed(*chit.table_label), true, true, true);
  // The match is exact, so "Takeaway" or "dine_in " adds no line, and neither does an unset mode.
  if (chit.service_mode == "takeaway") add(texts.pickup, true, true, false);
  if (chit.service_mode == "dine_in") add(texts.dine_in, true, true, false);
  add(rule, false, false, false);
  // Set only when a note is really written. A list holding nothing but blank notes must not add a
  // second rule right below the first.
  bool any_note = false;
  for (const std::string& note : chit.notes) {
    if (blank(note)) continue;
    add(texts.note + " " + trimmed(note), false, true, false);
    any_note = true;
  }
  if (any_note) add(rule, false, false, false);
  for (std::size_t i = 0; i < chit.items.size(); ++i) {
    const KitchenSlipItem& item = chit.items[i];
    // The empty line goes before each dish but the first, so none is left between the last dish
    // and the closing rule.
    if (i > 0) add("", false, false, false);
    std::string label = trimmed(item.name);
    if (names_size(item.size_label)) label += " (" + trimmed(*item.size_label) + ")";
    add(std::to_string(printed_qty(item.qty)) + "x " + label, false, true, true);
    if (present(item.combo_label)) add("  \u00bb " + trimmed(*item.combo_label), false, true, false);
    for (const std::string& mod : item.modifiers)
      if (!blank(mod)) add("  - " + trimmed(mod), false, false, false);
    if (present(item.note)) add(texts.note + " " + trimmed(*item.note), false, false, false);
    // Only an empty list hides the section. Unlike modifiers, blank entries are kept: a blank
    // recipe entry leaves its bullet, and the steps "Boil", " ", "Pour" keep the numbers 1, 2 and
    // 3.
    if (!item.recipe.empty()) {
      add(texts.recipe, false, true, false);
      for (const std::string& entry : item.recipe) add("  \u2022 " + trimmed(entry), false, false, false);
    }
    if (!item.steps.empty()) {
      add(texts.steps, false, true, false);
      for (std::size_t n = 0; n < item.steps.size(); ++n)
        add("  " + std::to_string(n + 1) + ". " + trimmed(item.steps[n]), false, false, false);
    }
  }
  add(rule, false, false, false);
  // The time is written untrimmed, and its line is added even when it is empty, so the line count
  // does not depend on it.
  add(present(chit.ticket_ref) ? trimmed(*chit.ticket_ref) + "  " + chit.printed_at : chit.printed_at, false, false,
      false);
  if (present(chit.staff_name)) add(trimmed(*chit.staff_name), false, false, false);
  return out;
}

// The flat chit's note goes to the dish, so it prints below the dish and not among the order
// notes. Recipe and steps stay empty, since a flat chit has no fields for them.
KitchenSlip record_of_chit(const KitchenChit& chit) {
  KitchenSlip out;
  out.table_label = chit.table_label;
  out.ticket_ref = chit.ticket_ref;
  out.printed_at = chit.printed_at;
  out.staff_name = chit.staff_name;
  out.service_mode = chit.service_mode;
  out.items.push_back(KitchenSlipItem{.name = chit.name,
                                      .qty = chit.qty,
                                      .size_label = chit.size_label,
                                      .modifiers = chit.modifiers,
                                      .note = chit.note,
                                      .combo_label = chit.combo_label});
  return out;
}

// canvas.y is the cursor: gaps add to it and rules are drawn at it, so the order of the calls here
// is the order on paper.
MonoRaster layout_kitchen_chit(const KitchenSlip& chit, const ChitTexts& texts, std::uint32_t width) {
  PrintCanvas canvas = new_print_canvas(width);
  canvas.right_to_left = texts.right_to_left;
  auto gap = [&canvas](float n) { canvas.y += canvas.scaled(n); };
  // The rule is drawn at canvas.y without moving it, so the gap of 8 is counted from the rule's
  // top row and includes the rule's own thickness.
  auto separator = [&] {
    gap(4);
    fill_black(canvas.ink, canvas.margin, canvas.width - canvas.margin, canvas.y, 2);
    gap(8);
  };
  draw_centered(canvas, "Cairo", texts.heading, 29, 700);
  if (present(chit.table_label)) draw_centered(canvas, "Cairo", texts.table + " " + trimmed(*chit.table_label), 38, 700);
  separator();
  bool any_note = false;
  for (const std::string& note : chit.notes) {
    if (blank(note)) continue;
    draw_text(canvas, texts.note + " " + trimmed(note), 29, 400, 0);
    any_note = true;
  }
  if (any_note) separator();
  for (std::size_t i = 0; i < chit.items.size(); ++i) {
    const KitchenSlipItem& item = chit.items[i];
    if (i > 0) gap(8);
    // The count and its sign read left to right in either language, as on the receipt.
    draw_row(canvas,
             ltr_isolated(std::to_string(printed_qty(item.qty)) + "\u00d7") + " " +
                 name_with_size(item.name, item.size_label),
             "", 38, 700);
    if (present(item.combo_label)) draw_text(canvas, "\u00bb " + trimmed(*item.combo_label), 26, 700, 16);
    for (const std::string& mod : item.modifiers)
      if (!blank(mod)) draw_text(canvas, "- " + trimmed(mod), 26, 400, 16);
    if (present(item.note)) draw_text(canvas, texts.note + " " + trimmed(*item.note), 26, 400, 0);
    if (!item.recipe.empty()) {
      gap(4);
      draw_text(canvas, texts.recipe, 29, 700, 0);
      for (const std::string& entry : item.recipe) draw_text(canvas, "\u2022 " + trimmed(entry), 26, 400, 16);
    }
    if (!item.steps.empty()) {
      gap(4);
      draw_text(canvas, texts.steps, 29, 700, 0);
      for (std::size_t n = 0; n < item.steps.size(); ++n)
        draw_text(canvas, std::to_string(n + 1) + ". " + trimmed(item.steps[n]), 26, 400, 16);
    }
  }
  separator();
  // The ticket's code left to right, the time in its own direction ("11:40 AM" stays so on an
  // Arabic chit, "11:40 ص" reads right to left).
  const std::string time = chit.printed_at.empty() ? std::string() : first_strong_isolated(chit.printed_at);
  // Code and time are isolated separately, so the direction of one cannot reorder the other. With
  // a blank reference the two joining blanks go as well, which keeps the time centred.
  draw_centered(canvas, "Cairo", present(chit.ticket_ref) ? ltr_isolated(trimmed(*chit.ticket_ref)) + "  " + time : time,
                26, 400);
  if (present(chit.staff_name)) draw_centered(canvas, "Cairo", trimmed(*chit.staff_name), 26, 400);
  canvas.y += canvas.end_gap;
  // The ink is moved out, so nothing may be drawn on the canvas after this.
  return to_mono_raster(std::move(canvas.ink));
}

}  // namespace velto::print
