// The cart's totals with loyalty rewards redeemed on its lines, and two small cart bodies of the
// bridge around the bill.
//
// cart_totals_with_rewards: the session copied once (none: no tax, service charge taxable); the
// context's lines with their notes, their reward candidates, its discount and totals read under
// one hold of the store lock. The reward map: per redemption in order, skipped when its index is
// not below the number of candidates, else its units held to 0..the candidate's quantity under
// that index (a later one for the same index replaces the earlier). A failed read is returned.
//
// session_service_charge_taxable: the signed-in session's flag; true when nobody is signed in.
//
// clear_staff_marks_for_bill: every staff-drink mark of the context's cart removed (reason
// `table`) and its notice appended to kv "cart:staff_notices", in one transaction under the cart
// lock; the new notices answered. Nothing marked: nothing written, no notices. A failure is taken
// as no notices (the bill goes on without them).
//
// The redemptions' matching to candidates is loyalty::redemption_line_pairs.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/cart/cart_env.h"
#include "core/cart/cart_totals.h"
#include "core/loyalty/checkout_redemption.h"
#include "core/session/session.h"

namespace velto::checkout {

Result<cart::CartTotals> cart_totals_with_rewards(const cart::CartEnv& env, std::string_view table_id,
                                                  std::span<const loyalty::CheckoutRedemption> redemptions);

bool session_service_charge_taxable(const session::SessionSlot& session);

std::vector<std::string> clear_staff_marks_for_bill(const cart::CartEnv& env, std::string_view table_id);

}  // namespace velto::checkout
