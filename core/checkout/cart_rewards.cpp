/*
 * Prices a cart with loyalty redemptions applied, reads one tax flag off the session and clears
 * staff marks before billing. The totals come from a read through the store, while the clearing
 * goes through change_cart, which also takes the cart lock. Errors leave the totals as a failed
 * Result, but the clearing turns them into an empty list.
 */
#include "core/checkout/cart_rewards.h"

#include <algorithm>
#include <map>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_discount.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/reward_line_input.h"
#include "core/cart/staff_drinks.h"

namespace velto::checkout {

Result<cart::CartTotals> cart_totals_with_rewards(const cart::CartEnv& env, std::string_view table_id,
                                                  std::span<const loyalty::CheckoutRedemption> redemptions) {
  // Taken before the read, so the tax terms used below all come from one moment even if the
  // session changes meanwhile.
  const auto session = env.session.snapshot();
  return cart::read_cart(env.store, [&](const cart::CartConn& db) -> Result<cart::CartTotals> {
    auto lines = cart::cart_lines_with_notes(db, table_id);
    if (!lines) return fail(std::move(lines.error()));
    const std::vector<cart::RewardLineInput> candidates = cart::reward_candidate_lines(*lines);
    std::map<std::size_t, std::int64_t> rewards;
    for (const loyalty::CheckoutRedemption& r : redemptions) {
      // An index counts positions in candidates, not ids; this check also keeps the access below
      // in range.
      if (r.item_index >= candidates.size()) continue;
      const std::int32_t most = candidates[r.item_index].quantity;
      // With quantity 2, units 5 become 2 and units -2 become 0. The floor is applied last, so the
      // result cannot be negative.
      rewards[r.item_index] = std::max<std::int64_t>(0, std::min<std::int64_t>(r.units, most));
    }
    auto discount = cart::effective_cart_discount(db, table_id);
    if (!discount) return fail(std::move(discount.error()));
    return cart::compute_cart_totals(db, table_id, cart::session_bill_terms(session, std::move(*discount)), rewards);
  });
}

bool session_service_charge_taxable(const session::SessionSlot& session) {
  const auto snapshot = session.snapshot();
  return snapshot ? snapshot->service_charge_taxable : true;
}

std::vector<std::string> clear_staff_marks_for_bill(const cart::CartEnv& env, std::string_view table_id) {
  const std::string locale = env.locale;
  auto notices = cart::change_cart(env.lock, env.store, [&](const cart::CartConn& db) -> Result<std::vector<std::string>> {
    auto dropped = cart::strip_staff_marks(db, table_id);
    if (!dropped) return fail(std::move(dropped.error()));
    return cart::note_dropped_staff_marks(db, *dropped, locale);
  });
  return notices ? std::move(*notices) : std::vector<std::string>();
}

}  // namespace velto::checkout
