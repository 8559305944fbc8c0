// PrinterBrand: the command set of a receipt or kitchen printer, as the cloud service names it in
// a branch's printer and a kitchen station's printer: "star" or "epson" (in that order, which is
// the order an unknown word's failure lists them in).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/json/record.h"

namespace velto::api {

enum class PrinterBrand : std::uint8_t { star, epson };

}  // namespace velto::api

template <>
struct velto::json::EnumWords<velto::api::PrinterBrand> {
  static constexpr std::array<std::string_view, 2> words{"star", "epson"};
};
