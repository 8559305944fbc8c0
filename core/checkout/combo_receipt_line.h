// The printed lines of an order line: one for a plain line, one per pick for a combo line (the
// combo line itself prints none), each pick under the heading "combo.in_combo" ({combo} = the
// combo line's trimmed name).
//
// Modifier texts: each add-on's name, followed by " x" and its quantity when that is 2 or more,
// then each optional field's name. A line's note joins its two note texts, each trimmed of
// Unicode white space, with " — " when both are non-empty (none when neither is). A pick's note:
// its own trimmed `notes`, " — " and the line's note when both exist; else whichever exists
// (trimmed; a blank pick note is none). A
// pick prints pick quantity (at least 1) times combo quantity (at least 1), held at the signed
// 64-bit maximum. Pure apart from the text catalog's look-up; nothing fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cart/stored_line.h"
#include "core/print/kitchen_chit.h"

namespace velto::checkout {

// An order line as the printing code holds it.
struct PrintableOrderLine {
  std::string name;
  std::vector<cart::StoredAddon> addons;
  std::vector<cart::StoredOptional> optionals;
  std::optional<std::string> notes;
  std::optional<std::string> extra_notes;  // joined after `notes`
  std::optional<std::string> size_label;
  std::int64_t quantity = 0;
  std::string kind;                     // "combo" for a combo line
  std::vector<cart::StoredPick> picks;  // of a combo line
};

// One printed line is the kitchen chit's dish line (core/print/kitchen_chit.h).
using PrintLine = print::KitchenSlipItem;

PrintLine order_print_line(const PrintableOrderLine& line);
std::vector<PrintLine> combo_receipt_line(const PrintableOrderLine& line, std::string_view locale);

}  // namespace velto::checkout
