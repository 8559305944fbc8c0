// The core's delivery calls: the status steps and the finalise of a delivery order with the
// core's store, network state, signed-in branch (signed out, the reply is not written back),
// language and sleeper (core/delivery/delivery_calls.h has the rules).
#pragma once

#include <chrono>
#include <string_view>

#include "base/error.h"
#include "core/delivery/delivery_calls.h"

namespace velto {

class Core;

delivery::DeliveryCallContext delivery_call_context(Core& core,
                                                    std::chrono::milliseconds limit = net::kServerCallLimit);

Result<delivery::DeliveryOrderView> post_delivery_status(Core& core, std::string_view order_id,
                                                         std::string_view status);
Result<delivery::DeliveryOrderView> advance_delivery_status(Core& core, std::string_view order_id,
                                                            std::string_view current_status);
Result<delivery::DeliveryFinalizeView> post_delivery_finalize(Core& core, std::string_view order_id,
                                                              std::string_view payment_method_id);

}  // namespace velto
