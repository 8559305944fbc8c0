// charge_context: what a charge (checkout::create_order_from_cart) takes of the core, read once
// when the charge begins: the store, the cart lock, the session, the display locale, the time with
// the server's clock skew, this terminal's LAN device id, the clock offset every queued command
// carries, and the outbox drain the charge starts once its sale is committed.
#pragma once

#include "core/checkout/create_order.h"

namespace velto {

class Core;

checkout::ChargeContext charge_context(Core& core);

// The charge's steps on the areas built so far: the cart read (lines with their kitchen notes, their
// price rows, note, applied deals and the bill discount as the cart holds it), the held order's
// completion and the cart's reset (inside the sale's transaction), the discount's decision and its
// approval spent on "discount:" + the cart's context, the sale's customer reconciled with its
// loyalty member, and the cart's owner when that is another user. Read before the charge takes any
// lock (the floor actor). Not yet here: the loyalty check of redemptions (a sale with rewards is
// refused), the branch's payment method narrowing, the staff drinks' re-pricing and the LAN notice.
checkout::ChargeSeams charge_seams(Core& core);

}  // namespace velto
