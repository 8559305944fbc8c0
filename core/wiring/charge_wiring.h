// charge_wiring: the core's side of a charge (checkout::create_order_from_cart), read once when the
// charge begins: the cart's view of the core (cart_env), the session, the display locale, the time
// with the server's clock skew and that clock for the staff pool's business date, this terminal's
// LAN device id, the clock offset every queued command carries, who acts on the floor (the held
// order's completion), the loyalty check's cloud, sleeper and programme read, and the outbox drain
// the charge starts once its sale is committed. The LAN notice stays empty: the LAN peers are
// another subsystem, which binds it.
#pragma once

#include "core/checkout/create_order.h"
#include "core/menu/payment_methods.h"

namespace velto {

class Core;

// The references and callables live as long as `core`.
checkout::ChargeContext charge_context(Core& core);

// The scopes the payment availability is read for: the signed-in session's branch and user (empty
// when signed out) and this terminal's LAN device id (checkout::payment_scope_ids).
menu::PaymentScopeIds payment_scope_ids(Core& core);

}  // namespace velto
