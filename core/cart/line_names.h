// A cart's lines as the screens show them: each line, combo pick, add-on and optional field named by
// its menu entry in the menu's language (an add-on the add-on list lacks by the catalog-document
// option its item's rule inputs offer, an optional field by its item's field; the cart keeps the
// name it was added with, which its chits, sales and held orders carry on). Size labels stay as
// stored: the catalog has one label per size, in no language of its own. An id the menu lacks or no
// longer offers (an option marked unavailable) keeps the stored name.
#pragma once

#include <vector>

#include "core/cart/cart_line_view.h"
#include "core/menu/shared_menu.h"

namespace velto::cart {

void name_lines_from_menu(std::vector<CartLineView>& lines, const menu::SharedMenu& menu);

}  // namespace velto::cart
