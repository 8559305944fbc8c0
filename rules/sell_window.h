// Sell windows: when and at which branch a deal or a combo is on sale.
//
// The moment of a sale comes as the branch-local date ("%Y-%m-%d") and time of day
// ("%H:%M:%S") that the caller formats from its clock and the branch's time zone; nothing
// here reads a clock or knows a zone. A text that does not parse never fails: a moment that
// does not parse closes every window, a window field that does not parse closes that window.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "base/json/json.h"
#include "rules/json_fields.h"

namespace velto::rules {

// One sell window of a deal's or combo's `windows` list. Times and dates stay text and are read
// only when the window is tested.
struct Window {
  std::optional<std::string> branch_id;  // none: every branch
  std::uint8_t weekdays = 127;           // bit n is weekday n, 0 Sunday .. 6 Saturday; bit 7 unused
  std::optional<std::string> starts_at;  // "HH:MM" or "HH:MM:SS", opening time
  std::optional<std::string> ends_at;    // closing time, itself outside the window
  std::optional<std::string> valid_from;  // first date, inclusive
  std::optional<std::string> valid_to;    // last date, inclusive

  bool operator==(const Window&) const = default;
  // Every key may be left out; texts take a string or null; `weekdays` an integer 0..255.
  static constexpr std::string_view json_name = "Window";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Window;
    return std::make_tuple(
        detail::optional_field<&R::branch_id>("branch_id"), detail::defaulted_field<&R::weekdays>("weekdays"),
        detail::optional_field<&R::starts_at>("starts_at"), detail::optional_field<&R::ends_at>("ends_at"),
        detail::optional_field<&R::valid_from>("valid_from"), detail::optional_field<&R::valid_to>("valid_to"));
  }
};

// True when the list allows a sale at `date` and `time` for the branch. An empty list, or one
// none of whose windows applies to the branch (windows of other branches; without a branch id
// only windows without `branch_id` apply), allows it; otherwise an applying window must be open.
bool in_sell_window(std::span<const Window> windows, std::optional<std::string_view> branch_id,
                    std::string_view date, std::string_view time);

// Whether one window is open at the moment. The part after midnight of a window that crosses
// midnight counts as the day before (its weekday and its dates).
bool window_is_open(const Window& window, std::string_view date, std::string_view time);

// Days from 1970-01-01 (negative before) of "Y-M-D": decimal digits, each piece optionally led
// by one "+", real month lengths. Years whose day number would leave +-2^62 are out of range.
std::optional<std::int64_t> parse_day_number(std::string_view text);

// Seconds after midnight of "H:M" or "H:M:S" (hours < 24, minutes and seconds < 60).
std::optional<std::int32_t> parse_time_of_day(std::string_view text);

}  // namespace velto::rules
