// The kitchen chits of the cart: the whole cart in one chit, one line's chit routed to its
// station (its recipe form with the dish's recipe lines and steps), and the flat chits of one line.
//
// Each chit carries the time it is printed (the sources' `now` in the branch's zone, "%I:%M %p" in
// the sources' language) and the signed-in person's name when it is not blank. The cart is read
// under the store lock for each read alone; the menu is loaded only for a line's chit (recipes and
// routing; none when it cannot be read), and the rest lays out and encodes holding no lock. The
// paper is the terminal's (DeviceConfig printer_paper). Only the cart reads can fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/time/datetime.h"
#include "core/cart/cart_line_view.h"
#include "core/menu/menu_slot.h"
#include "core/menu/shared_menu.h"
#include "core/print/kitchen_chit.h"
#include "core/print/printer_encoding.h"
#include "core/session/session.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::checkout {

// What the chits are built from.
struct ChitSources {
  store::Store& store;
  std::string language;                             // the display language
  DateTime now;                                     // the clock plus the server skew
  std::optional<session::SessionSnapshot> session;  // who prints (the name), the branch routed for
  menu::MenuSlot& menu;                             // the shared menu, loaded in `language`
  menu::MenuSources menu_sources;
};

// The printable lines of a cart line ("combo.in_combo" in `language` above each pick).
std::vector<print::KitchenSlipItem> printable_lines(const cart::CartLineView& line, std::string_view language);

// One chit record to bytes at the terminal's paper.
std::string chit_bytes(store::Store& store, const print::KitchenSlip& chit, const print::ChitTexts& texts,
                       print::PrinterBrand brand);

// The whole cart in one chit (walk-in for an absent or empty table id).
Result<print::CartKitchenChit> cart_kitchen_chit(const ChitSources& sources, const std::optional<std::string>& table_id,
                                                 const std::optional<std::string>& table_label,
                                                 const std::optional<std::string>& ticket_ref, bool dine_in,
                                                 std::uint32_t columns, print::PrinterBrand brand);

// The chit of the first cart line whose key is `line_key` (validation "line_key" "cart line not
// found" without one), routed to its station (feeds::route_chit_target) and printed in its
// printer's bytes; the recipe form (`recipe`) carries the dish's recipe lines and steps under the
// recipe heading.
Result<print::CartLineChit> cart_line_chit(const ChitSources& sources, const std::optional<std::string>& table_id,
                                           std::string_view line_key, const std::optional<std::string>& table_label,
                                           const std::optional<std::string>& ticket_ref, bool dine_in,
                                           std::uint32_t columns, print::PrinterBrand brand, bool recipe);

// One flat chit per printable line of `line`; "dine_in" when a table label or ticket reference is
// given (an empty one counts), else no service mode.
std::vector<print::KitchenChit> kitchen_chits_for_line(const ChitSources& sources, const cart::CartLineView& line,
                                                       const std::optional<std::string>& table_label,
                                                       const std::optional<std::string>& ticket_ref);

}  // namespace velto::checkout
