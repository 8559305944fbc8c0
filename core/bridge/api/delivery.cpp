// Bodies of the delivery calls.
#include "core/bridge/gen/api.h"
#include "core/core.h"
#include "core/feeds/delivery_feed.h"
#include "core/wiring/delivery_wiring.h"

namespace velto::bridge::api {

Result<delivery::DeliveryOrderView> delivery_advance(Core& core, std::string order_id, std::string current_status) {
  return advance_delivery_status(core, order_id, current_status);
}

Result<delivery::DeliveryFinalizeView> delivery_finalize(Core& core, std::string order_id, std::string payment_method_id) {
  return post_delivery_finalize(core, order_id, payment_method_id);
}

Result<delivery::DeliveryOrderView> delivery_set_status(Core& core, std::string order_id, std::string status) {
  return post_delivery_status(core, order_id, status);
}

Result<std::vector<delivery::DeliveryOrderView>> list_delivery_orders(Core& core, std::optional<std::string> statuses) {
  return feeds::read_delivery_orders(core.store(), core.session(), statuses, core.current_locale());
}

}  // namespace velto::bridge::api
