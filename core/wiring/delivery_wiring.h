// The core's delivery calls: the status steps and the finalise of a delivery order with the
// core's store, network state, signed-in branch (signed out, the reply is not written back),
// language and sleeper (core/delivery/delivery_calls.h has the rules); the detail of one order
// (the stored row, else the service's copy, not stored) and the branch's delivery settings (the
// synced section, else the cached copy, whose read may start the one background fetch).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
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

Result<delivery::DeliveryOrderView> cancel_delivery_order(Core& core, std::string_view order_id,
                                                          const std::optional<std::string>& reason,
                                                          bool restore_inventory);
Result<delivery::DeliveryOrderView> set_delivery_prep_time(Core& core, std::string_view order_id,
                                                           std::uint32_t extra_minutes);
// Without a signed-in branch: unauthenticated "not signed in", nothing sent.
Result<delivery::DeliveryOrderView> delivery_order_detail(Core& core, std::string_view order_id);
Result<delivery::DeliverySettingsView> delivery_settings(Core& core);
// The answer is kept for the branch (sync::patch_branch_settings_row: the synced row's section,
// else the cache entry) before its view is returned.
Result<delivery::DeliverySettingsView> set_delivery_accepting(Core& core, std::string_view channel,
                                                              std::string_view mode);

}  // namespace velto
