/*
 * Gathers what a charge reads from the core into one context, runs the checkout with it and
 * announces the sale that results. The context is built anew for each charge, so a change of
 * session or locale shows in the next charge and not in one already begun. Announcing comes after
 * the checkout has returned a sale: first the LAN broadcast, then the event publisher.
 */
#include "core/wiring/charge_wiring.h"

#include <memory>

#include "api/checkout_cloud.h"
#include "core/wiring/cart_wiring.h"
#include "core/core.h"
#include "core/wiring/held_order_wiring.h"
#include "core/wiring/loyalty_wiring.h"
#include "core/session/op_stamp.h"
#include "core/session/session.h"
#include "base/json/writer.h"
#include "core/lan/lan_send.h"
#include "core/wiring/outbox_wiring.h"
#include "core/store/store.h"

namespace velto {

checkout::ChargeContext charge_context(Core& core) {
  // One instant for the whole charge: the sale, the staff pool's day and every stamp it writes.
  const DateTime now = core.now_with_clock_skew();
  tables::FloorActor floor = floor_actor(core);
  floor.now = now.to_rfc3339();
  // The cart's two callables answer what was read here, as every other field does.
  cart::CartEnv cart = cart_env(core);
  // Both callables own copies of the strings, because `floor` is moved into the context below and
  // the callables outlive this function.
  cart.now = [at = floor.now] { return at; };
  cart.device_id = [id = floor.device_id] { return id; };
  std::string lan_device_id = floor.device_id;  // the same store read
  return checkout::ChargeContext{
      .cart = std::move(cart),
      .session = core.session_snapshot(),
      .locale = core.current_locale(),
      .now = now,
      .lan_device_id = std::move(lan_device_id),
      .clock_offset_ms = session::skew_ms(core.clock_skew()->load()),
      .floor = std::move(floor),
      .loyalty =
          checkout::ChargeLoyalty{
              .cloud = std::make_shared<const api::RestCheckoutCloud>(checkout_cloud(core)),
              .sleeper = core.sleeper(),
          },
  };
}

Result<api::ReceiptView> charge(Core& core, const checkout::TableId& table_id, checkout::CheckoutInput input) {
  auto sale = checkout::create_order_from_cart(charge_context(core), table_id, std::move(input));
  // A refused charge leaves here, so neither the peers nor the publisher hear of it.
  if (!sale) return fail(std::move(sale.error()));
  if (const auto service = core.lan().get()) {
    for (const json::Value& row : sale->staff_drink_rows) {
      service->broadcast("orders", "staff_drink.recorded", json::to_string(row), {});
    }
  }
  // The order id is copied out of the receipt before the next line moves the receipt away.
  publish_events(core, {sale->receipt.local_order_id});
  return std::move(sale->receipt);
}

menu::PaymentScopeIds payment_scope_ids(Core& core) {
  return checkout::payment_scope_ids(core.session_snapshot(), core.lan_device_id());
}

}  // namespace velto
