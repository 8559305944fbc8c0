// Kitchen chits: the chit records, their text preview and their raster layout.
//
// A chit is one KitchenSlip (who and where it is for, when it was printed, the order's notes and one
// KitchenSlipItem per dish) printed with its ChitTexts (seven texts
// and their direction). `group_chit_lines` writes the record
// out as preview lines; `layout_kitchen_chit` draws the same content on a canvas as wide as the
// paper. The two differ on purpose: the raster has no service line, writes "×" after the
// quantity, indents by 16 dots rather than blanks, draws its rules and does not trim the dish
// name before the size.
//
// "Trimmed" is Unicode white space off both ends; "blank" is empty once trimmed. Pure; nothing
// here fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/print/print_canvas.h"

namespace velto::print {

// One printable dish line (also what a receipt line of an order expands to).
struct KitchenSlipItem {
  std::string name;
  std::int64_t qty = 0;
  std::optional<std::string> size_label;
  std::vector<std::string> modifiers;
  std::optional<std::string> note;
  std::optional<std::string> combo_label;
  std::vector<std::string> recipe;
  std::vector<std::string> steps;

  bool operator==(const KitchenSlipItem&) const = default;
};

struct KitchenSlip {
  std::optional<std::string> table_label;
  std::optional<std::string> ticket_ref;
  std::string printed_at;
  std::optional<std::string> staff_name;
  std::vector<std::string> notes;
  std::vector<KitchenSlipItem> items;
  std::optional<std::string> service_mode;  // "dine_in", "takeaway"; anything else prints nothing

  bool operator==(const KitchenSlip&) const = default;
};

struct ChitLineView {
  std::string text;
  bool center = false;
  bool bold = false;
  bool large = false;

  bool operator==(const ChitLineView&) const = default;
};

struct ChitTexts {
  std::string heading;  // kitchen.chit_heading (kitchen.recipe_heading on a recipe chit)
  std::string table;    // kitchen.chit_table
  std::string note;     // kitchen.chit_note
  std::string recipe;   // kitchen.recipe
  std::string steps;    // kitchen.steps
  std::string pickup;   // charge.pickup
  std::string dine_in;  // charge.dine_in
  bool right_to_left = false;  // the texts read right to left: the chit is drawn as the mirror

  bool operator==(const ChitTexts&) const = default;
};

// One printable line with its chit's context, flat.
struct KitchenChit {
  std::string name;
  std::int64_t qty = 0;
  std::optional<std::string> size_label;
  std::vector<std::string> modifiers;
  std::optional<std::string> note;
  std::optional<std::string> table_label;
  std::optional<std::string> ticket_ref;
  std::string printed_at;
  std::optional<std::string> staff_name;
  std::optional<std::string> combo_label;
  std::optional<std::string> service_mode;

  bool operator==(const KitchenChit&) const = default;
};

// The kitchen printer of a chit: every field present (a station with a printer) or none.
struct ChitPrinterTarget {
  std::optional<std::string> station_id;
  std::optional<std::string> station_name;
  std::optional<std::string> printer_host;  // trimmed
  std::optional<std::uint16_t> printer_port;  // 1..65535, else 9100
  std::optional<std::string> printer_brand;   // "epson", "star"; absent when the station names none

  bool operator==(const ChitPrinterTarget&) const = default;
};

// A chit of one cart line: its record, preview, bytes and printer.
struct CartLineChit {
  KitchenSlip kitchen_slip;
  std::vector<ChitLineView> lines;
  std::string bytes;
  ChitPrinterTarget target;

  bool operator==(const CartLineChit&) const = default;
};

// The chit of a whole cart.
struct CartKitchenChit {
  KitchenSlip kitchen_slip;
  std::optional<std::string> kitchen_note;  // as stored, untrimmed
  std::string bytes;
  std::vector<ChitLineView> lines;

  bool operator==(const CartKitchenChit&) const = default;
};

// The chit's texts in `language` from the text catalog (the heading "kitchen.chit_heading"), read
// right to left in Arabic.
ChitTexts chit_texts(std::string_view language);
// The order notes of a chit: each present note trimmed, kept when not empty, first then second.
std::vector<std::string> chit_notes(const std::optional<std::string>& first, const std::optional<std::string>& second);
// The bounds of a preview's width: a wider or narrower request counts as the bound, so no width
// the caller passes can make a rule longer than a wide paper's line.
inline constexpr std::uint32_t kMinChitColumns = 16;
inline constexpr std::uint32_t kMaxChitColumns = 96;
// The preview; `columns` only sets the rule length, that many dashes held to 16..96.
std::vector<ChitLineView> group_chit_lines(const KitchenSlip& chit, const ChitTexts& texts, std::uint32_t columns);
// A one-dish record of a flat chit, no order notes.
KitchenSlip record_of_chit(const KitchenChit& chit);
MonoRaster layout_kitchen_chit(const KitchenSlip& chit, const ChitTexts& texts, std::uint32_t width);

}  // namespace velto::print
