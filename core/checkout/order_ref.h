// The order reference of a sale, "{branch}-{yymmdd}-{DEV}-0007": the branch code, the sale's date in
// the branch's zone, this terminal's device code and the day's number, counted per terminal.
//
// new_order_ref runs on the connection the sale's transaction holds, so the day's counter is read
// and written back inside the same transaction as the sale that takes the number: two sales never
// share a number, and a sale that rolls back gives its number back.
//
// 1. kv "branch_code" missing or empty: no reference (the sale simply has none).
// 2. kv "branch_tz" missing or not a known IANA zone: no reference (there is no fallback zone).
// 3. `created_at` not RFC 3339: no reference. Its date in the zone, "%y%m%d", is the date code.
// 4. kv "ref_seq:" + date code: when it holds a decimal integer (optional sign, digits, no overflow)
//    the number is that plus 1, else 1; the number is written back as decimal text.
// 5. The reference: format_order_ref(branch code, date code, device code, number).
// A failed read or write is returned: the caller rolls the sale back rather than reuse a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/sqlite/connection.h"

namespace velto::checkout {

struct OrderRef {
  std::int64_t number = 0;
  std::string ref;

  bool operator==(const OrderRef&) const = default;
};

// `stamp` is the kv update time of the counter (store::utc_stamp).
Result<std::optional<OrderRef>> new_order_ref(sqlite::Connection& conn, std::string_view created_at,
                                              std::string_view device_code, std::string_view stamp);

}  // namespace velto::checkout
