/*
 * Picks a sale's shown number, using the shape of its reference to decide whether the shared rules
 * are needed.
 */
#include "core/orders/sale_number.h"

#include <algorithm>

#include "rules/member.h"
#include "rules/text.h"

namespace velto::orders {

bool is_terminal_reference(std::string_view order_ref) {
  // Without a "~", find returns npos and the whole text is kept. Dashes after a "~" are not
  // counted.
  const std::string_view base = order_ref.substr(0, order_ref.find('~'));
  return std::count(base.begin(), base.end(), '-') == 3;
}

std::string sale_display_number(std::optional<std::string_view> display_number, std::optional<std::string_view> order_ref,
                                std::optional<std::string_view> device_code, std::int64_t order_number) {
  const bool given = display_number && !rules::trim_white_space(*display_number).empty();
  if (!given && order_ref) {
    const std::string_view ref = rules::trim_white_space(*order_ref);
    if (!ref.empty() && !is_terminal_reference(ref)) return std::string(ref);
  }
  // Receives the original arguments, not the trimmed copies made above.
  return rules::resolve_display_number(display_number, order_ref, device_code, order_number);
}

}  // namespace velto::orders
