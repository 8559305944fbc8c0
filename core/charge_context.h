// charge_context: what a charge (checkout::create_order_from_cart) takes of the core, read once
// when the charge begins: the store, the cart lock, the session, the display locale, the time with
// the server's clock skew, this terminal's LAN device id, the clock offset every queued command
// carries, and the outbox drain the charge starts once its sale is committed.
#pragma once

#include "core/checkout/create_order.h"

namespace velto {

class Core;

checkout::ChargeContext charge_context(Core& core);

}  // namespace velto
