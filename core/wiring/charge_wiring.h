// charge_wiring: the core's side of a charge (checkout::create_order_from_cart), read once when the
// charge begins: the cart's view of the core (cart_env), the session, the display locale, the time
// with the server's clock skew and that clock for the staff pool's business date, this terminal's
// LAN device id, the clock offset every queued command carries, who acts on the floor (the held
// order's completion), and the loyalty check's cloud and sleeper.
//
// charge: the bridge's charge, create_order_from_cart with this context; once the sale is
// committed each staff-drink row it recorded is broadcast to the LAN peers through the core's LAN
// slot when the LAN runs, and the core's event publisher drains and announces the sale while it
// is still queued.
#pragma once

#include "core/checkout/create_order.h"
#include "core/menu/payment_methods.h"

namespace velto {

class Core;

// The references and callables live as long as `core`.
checkout::ChargeContext charge_context(Core& core);

Result<api::ReceiptView> charge(Core& core, const checkout::TableId& table_id, checkout::CheckoutInput input);

// The scopes the payment availability is read for: the signed-in session's branch and user (empty
// when signed out) and this terminal's LAN device id (checkout::payment_scope_ids).
menu::PaymentScopeIds payment_scope_ids(Core& core);

}  // namespace velto
