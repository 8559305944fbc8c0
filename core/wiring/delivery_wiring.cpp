/*
 * Binds the delivery calls to a running core. The calls that change an order each take a fresh
 * context from delivery_call_context, so branch, language and limit are those of the moment of the
 * call; order ids, statuses and amounts pass through unchecked to core/delivery. The two reads
 * work differently: an order's detail is looked up in the store before the network is used, and
 * the settings come through the shared refreshing read.
 */
#include "core/wiring/delivery_wiring.h"

#include "core/core.h"
#include "core/feeds/delivery_feed.h"
#include "core/session/settings_refresh.h"
#include "core/wiring/settings_wiring.h"

namespace velto {

delivery::DeliveryCallContext delivery_call_context(Core& core, std::chrono::milliseconds limit) {
  // A missing session is no error here: the failed branch read becomes an empty optional, so
  // building a context cannot fail and each call decides what it needs a branch for.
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

Result<delivery::DeliveryOrderView> cancel_delivery_order(Core& core, std::string_view order_id,
                                                          const std::optional<std::string>& reason,
                                                          bool restore_inventory) {
  return delivery::cancel_delivery_order(delivery_call_context(core), order_id, reason, restore_inventory);
}

Result<delivery::DeliveryOrderView> set_delivery_prep_time(Core& core, std::string_view order_id,
                                                           std::uint32_t extra_minutes) {
  return delivery::set_delivery_prep_time(delivery_call_context(core), order_id, extra_minutes);
}

Result<delivery::DeliveryOrderView> delivery_order_detail(Core& core, std::string_view order_id) {
  const std::string locale = core.current_locale();
  auto stored = feeds::find_delivery_order(core.store(), core.session(), order_id, locale);
  // Only a failed lookup ends here. A lookup that worked but found no row goes on to the service
  // below.
  if (!stored) return fail(std::move(stored.error()));
  // Two layers are opened: the first star is the Result, the second the optional row inside it.
  if (*stored) return std::move(**stored);
  return delivery::fetch_delivery_order(delivery_call_context(core), order_id);
}

Result<delivery::DeliverySettingsView> delivery_settings(Core& core) {
  auto read = read_setting_with_refresh(core, session::kDeliverySettings);
  if (!read) return fail(std::move(read.error()));
  return delivery::delivery_settings_answer(core.store(), read->value);
}

Result<delivery::DeliverySettingsView> set_delivery_accepting(Core& core, std::string_view channel,
                                                              std::string_view mode) {
  // The branch is its own argument here, so unlike in the order calls its absence ends the call
  // with the session's error before a context is built.
  auto branch = core.session_branch_id();
  if (!branch) return fail(std::move(branch.error()));
  return delivery::set_delivery_accepting(delivery_call_context(core), *branch, channel, mode, core.session());
}

}  // namespace velto
