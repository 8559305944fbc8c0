// Member ids, phone numbers and order numbers: the text rules for people and orders.
//
// Pure functions of their arguments; none fails. Input that does not fit gives none
// (`normalize_phone`), false (`is_member_id`) or the plain decimal number (the display
// operations); the caller decides what that means. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto::rules {

// The ASCII digits of the text, in order; Arabic-Indic (U+0660..U+0669) and Extended
// Arabic-Indic (U+06F0..U+06F9) digits fold to "0".."9"; everything else is dropped.
std::string normalize_digits(std::string_view text);

// The canonical international form (10 to 15 digits, no "+", no "00" prefix) of a phone
// number as typed; national numbers take the country code 20. None for more than 32
// characters of input, or when the digits do not make a valid number.
std::optional<std::string> normalize_phone(std::string_view text);

// "M" followed by exactly 22 characters of the URL-safe Base64 alphabet (A-Z a-z 0-9 - _).
bool is_member_id(std::string_view text);

// branch-date-device-sequence, the sequence zero-padded to at least 4 digits
// ("BR1-250114-K7Q-0007"). The three codes are written unchanged.
std::string format_order_ref(std::string_view branch_code, std::string_view date_code,
                             std::string_view device_code, std::int64_t sequence);

// "K7Q-7" for device code "K7Q" and number 7; "7" when the device code is empty.
std::string display_order_number(std::string_view device_code, std::int64_t order_number);

// The display number an order reference stands for: its device code, "-" and the plain
// number, then "~" and the reference's suffix when it has one. The plain number alone when
// there is no reference, or it is not four fields whose last reads as this order number.
std::string display_number_from_order_ref(std::optional<std::string_view> order_ref, std::int64_t order_number);

// The display number an order list or detail shows: the given display number trimmed, when not
// blank; else, whenever a reference is given (even an empty one), display_number_from_order_ref;
// else the trimmed device code, "-" and the number when the code is not blank; else the number.
std::string resolve_display_number(std::optional<std::string_view> display_number,
                                   std::optional<std::string_view> order_ref,
                                   std::optional<std::string_view> device_code, std::int64_t order_number);

}  // namespace velto::rules
