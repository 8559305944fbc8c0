// charge_context: what a charge (checkout::create_order_from_cart) takes of the core, read once
// when the charge begins: the store, the cart lock, the session, the display locale, the time with
// the server's clock skew, this terminal's LAN device id, the clock offset every queued command
// carries, and the outbox drain the charge starts once its sale is committed.
#pragma once

#include "core/checkout/create_order.h"
#include "core/menu/payment_methods.h"

namespace velto {

class Core;

checkout::ChargeContext charge_context(Core& core);

// The charge's steps on the areas built so far: the cart read (lines with their kitchen notes, their
// price rows, note, applied deals and the bill discount as the cart holds it), the held order's
// completion (tables::complete_charged_held_order: a cart naming a completed or discarded held
// order is refused) and the cart's reset (inside the sale's transaction), the discount's decision and its
// approval spent on the cart's current sale (cart::discount_act_key), the sale's customer reconciled with its
// loyalty member, the cart's owner when that is another user, the loyalty check of redemptions
// (check_sale_redemptions over the cart's reward lines, read without the cart lock: the charge
// takes it after this network wait) and the payment methods the terminal offers
// (menu::offered_payment_method_ids with payment_scope_ids). Read before the charge takes any lock
// (the floor actor). The staff drinks' re-pricing and the staff pool (settings and the branch's
// business date) are bound too. The LAN notice stays an empty seam:
// the LAN peers are another subsystem, which binds it.
checkout::ChargeSeams charge_seams(Core& core);

// The scopes the payment availability is read for: the signed-in session's branch and user (empty
// when signed out) and this terminal's LAN device id.
menu::PaymentScopeIds payment_scope_ids(Core& core);

}  // namespace velto
