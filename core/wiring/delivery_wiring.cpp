#include "core/wiring/delivery_wiring.h"

#include "core/core.h"

namespace velto {

delivery::DeliveryCallContext delivery_call_context(Core& core, std::chrono::milliseconds limit) {
  auto branch = core.session_branch_id();
  return delivery::DeliveryCallContext{core.store(),
                                       core.net(),
                                       branch ? std::optional<std::string>(std::move(*branch)) : std::nullopt,
                                       core.current_locale(),
                                       core.sleeper(),
                                       limit};
}

Result<delivery::DeliveryOrderView> post_delivery_status(Core& core, std::string_view order_id,
                                                         std::string_view status) {
  return delivery::post_delivery_status(delivery_call_context(core), order_id, status);
}

Result<delivery::DeliveryOrderView> advance_delivery_status(Core& core, std::string_view order_id,
                                                            std::string_view current_status) {
  return delivery::advance_delivery_status(delivery_call_context(core), order_id, current_status);
}

Result<delivery::DeliveryFinalizeView> post_delivery_finalize(Core& core, std::string_view order_id,
                                                              std::string_view payment_method_id) {
  return delivery::post_delivery_finalize(delivery_call_context(core), order_id, payment_method_id);
}

}  // namespace velto
