// Size labels of menu items.
//
// is_one_size: true when the label, trimmed of white space at both ends, is "one_size" in any
// ASCII letter case (the label an item without sizes carries). Lines, receipts, combos and the
// kitchen drop such a label wherever they show sizes.
#pragma once

#include <string_view>

namespace velto::menu {

bool is_one_size(std::string_view size_label);

}  // namespace velto::menu
