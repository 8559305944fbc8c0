// sale_display_number: the number a sale goes by wherever it is shown (the orders list, the sale's
// panel, the receipt's "Ref:" line), the one its receipt prints.
//
// | the sale has                                              | its number                          |
// |-----------------------------------------------------------|-------------------------------------|
// | a display number that is not blank                        | that number, trimmed                |
// | a reference that is not blank and not a terminal's        | the reference, trimmed ("T1-0001",  |
// | (not four fields joined by "-" before any "~")            | a bill's; "D-1003", an online one's)|
// | anything else                                             | rules::resolve_display_number       |
//
// A terminal's reference ("ZAM-261229-495-0001") stands for the terminal's code and its count of
// the day ("495-1"); any other reference is the sale's own number, and its number at the service
// (an order number of the service's sequence) is never shown in its place. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto::orders {

std::string sale_display_number(std::optional<std::string_view> display_number, std::optional<std::string_view> order_ref,
                                std::optional<std::string_view> device_code, std::int64_t order_number);

// Whether `order_ref` is a terminal's reference: four fields joined by "-", before any "~".
bool is_terminal_reference(std::string_view order_ref);

}  // namespace velto::orders
