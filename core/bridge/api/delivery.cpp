// Bodies of the delivery calls.
#include "core/bridge/gen/api.h"
#include "core/core.h"
#include "core/wiring/synced_lists_wiring.h"
#include "core/feeds/delivery_feed.h"
#include "core/wiring/delivery_wiring.h"

namespace velto::bridge::api {

// Forwards the bridge's delivery calls to the core and returns its Result untouched, so a failure
// reaches the caller as the core worded it. Changes to an order answer with an order view,
// finalizing with a view of its own, and the settings calls with the settings. No state is kept
// here; what lasts lives behind the Core passed in.
Result<delivery::DeliveryOrderView> delivery_advance(Core& core, std::string order_id, std::string current_status) {
  // The current status is the one the caller names; it is not looked up here.
  return advance_delivery_status(core, order_id, current_status);
}

Result<delivery::DeliveryOrderView> delivery_cancel(Core& core, std::string order_id, std::optional<std::string> reason,
                                                    bool restore_inventory) {
  return cancel_delivery_order(core, order_id, reason, restore_inventory);
}

Result<delivery::DeliveryFinalizeView> delivery_finalize(Core& core, std::string order_id, std::string payment_method_id) {
  return post_delivery_finalize(core, order_id, payment_method_id);
}

Result<delivery::DeliveryOrderView> delivery_order_detail(Core& core, std::string order_id) {
  // The velto:: qualifier matters: a bare name would also find this function itself.
  return velto::delivery_order_detail(core, order_id);
}

Result<delivery::DeliverySettingsView> delivery_set_accepting(Core& core, std::string channel, std::string mode) {
  return set_delivery_accepting(core, channel, mode);
}

Result<delivery::DeliveryOrderView> delivery_set_prep_time(Core& core, std::string order_id, std::uint32_t minutes) {
  return set_delivery_prep_time(core, order_id, minutes);
}

Result<delivery::DeliveryOrderView> delivery_set_status(Core& core, std::string order_id, std::string status) {
  return post_delivery_status(core, order_id, status);
}

Result<delivery::DeliverySettingsView> delivery_settings(Core& core) { return velto::delivery_settings(core); }

Result<std::vector<delivery::DeliveryOrderView>> list_delivery_orders(Core& core, std::optional<std::string> statuses) {
  // Reads the feed straight from the store for the session, in the locale in force now; an absent
  // status filter is passed on as absent.
  return feeds::read_delivery_orders(core.store(), core.session(), statuses, core.current_locale());
}

Result<SyncedDeliveryOrders> list_delivery_orders_synced(Core& core, std::optional<std::string> statuses) {
  return velto::list_delivery_orders_synced(core, statuses);
}

}  // namespace velto::bridge::api
