/*
 * Builds a sale's reference from two kv settings, the sale's time and a counter kept per date, all
 * on the connection the caller passes in. The settings, the zone and the time are checked before
 * the counter is read, so a sale that gets no reference uses up no number. An empty optional is a
 * success without a reference, while an error means a kv read or write failed.
 */
#include "core/checkout/order_ref.h"

#include <charconv>
#include <limits>

#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "core/store/kv.h"
#include "rules/business_date.h"
#include "rules/member.h"

namespace velto::checkout {
namespace {

// "+12", "-3", "7": the value; anything else (blanks, fractions, overflow) none.
std::optional<std::int64_t> decimal_integer(std::string_view text) {
  // std::from_chars accepts a minus sign but no plus, so the plus is taken off here. The second
  // check keeps "+-6" from being read as -6.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Parsing must end at the last character: "7a" stops early and gives none, and " 6" fails at
  // once because from_chars skips no blanks.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

Result<std::optional<OrderRef>> new_order_ref(sqlite::Connection& conn, std::string_view created_at,
                                              std::string_view device_code, std::string_view stamp) {
  auto branch_code = store::kv_value_on(conn, "branch_code");
  if (!branch_code) return fail(std::move(branch_code.error()));
  if (!*branch_code || (*branch_code)->empty()) return std::optional<OrderRef>{};
  auto zone_name = store::kv_value_on(conn, "branch_tz");
  if (!zone_name) return fail(std::move(zone_name.error()));
  if (!*zone_name) return std::optional<OrderRef>{};
  const std::optional<TimeZone> zone = TimeZone::locate(**zone_name);
  if (!zone) return std::optional<OrderRef>{};
  const auto instant = DateTime::parse_rfc3339(created_at);
  if (!instant) return std::optional<OrderRef>{};
  const std::string date_code = rules::date_code_yymmdd(*zone, *instant);

  // The date is part of the key, so a new day finds no counter and starts at 1 without any reset.
  const std::string key = "ref_seq:" + date_code;
  auto stored = store::kv_value_on(conn, key);
  if (!stored) return fail(std::move(stored.error()));
  std::int64_t number = 1;
  if (*stored) {
    const std::optional<std::int64_t> last = decimal_integer(**stored);
    // The test against the maximum keeps the addition from overflowing; at that value, as with
    // unreadable text, the number stays 1.
    if (last && *last < std::numeric_limits<std::int64_t>::max()) number = *last + 1;
  }
  if (auto w = store::kv_set_on(conn, key, std::to_string(number), stamp); !w) return fail(std::move(w.error()));
  return OrderRef{number, rules::format_order_ref(**branch_code, date_code, device_code, number)};
}

}  // namespace velto::checkout
