// `json_quantity`: an ingredient quantity as the catalog stores it (any JSON value) made a number.
//
// A JSON number gives its value (integers to the nearest double); a JSON string gives the decimal
// number it spells: no blanks around it, an optional sign ("+" too), a fraction and an exponent
// allowed, nothing else after it. Any other value, a string that spells no number, and a string
// that spells an infinity or not-a-number give none: a recipe sum must never turn NaN. Pure.
#pragma once

#include <optional>

#include "base/json/value.h"

namespace velto::menu {

std::optional<double> json_quantity(const json::Value& value);

}  // namespace velto::menu
