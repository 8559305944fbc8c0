// The catalog's channel flags: on which channels (till, QR, online, delivery) the catalog's combos
// and deals sell. The `sell` of the first element of the cached deal list ("catalog:deals") that is
// an object with a readable `sell` (null and other unreadable values are passed over); else the
// `sell` of the first combo definition that has one; else every channel on. A missing or
// unreadable deal list counts as no deal. Pure; never fails.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/menu/combo_definitions.h"
#include "rules/combo.h"

namespace velto::menu {

// The flags from the deal list's text (none: no entry) and the combo definitions.
rules::Sell channel_flags(std::optional<std::string_view> deals_text, std::span<const ComboDef> combos);

}  // namespace velto::menu
