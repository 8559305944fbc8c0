/*
 * Binds the staff-drink code to a running core and, after a successful record, asks the scheduler
 * for a sync. A refused drink goes back to the caller with no request made.
 */
#include "core/wiring/staff_wiring.h"

#include <memory>

#include "base/json/writer.h"
#include "core/core.h"
#include "core/lan/lan_send.h"
#include "core/sync/scheduler.h"
#include "core/wiring/cart_wiring.h"

namespace velto {

staff::StaffEnv staff_env(Core& core) {
  // now reads the core's clock at each call, while skew_secs is a number loaded once, when the
  // view is built.
  return staff::StaffEnv{
      .cart = cart_env(core),
      .now = [&core] { return core.now_with_clock_skew(); },
      .skew_secs = core.clock_skew()->load(),
      .lan_notice =
          [&core](std::string_view topic, std::string_view event, const json::Value& data, const json::Value& op) {
            const auto service = core.lan().get();
            if (!service) return;
            // op_text must stay a named local: the optional string_view passed to broadcast points
            // into it. A null op is sent as nullopt, not as the text "null".
            const std::string op_text = json::to_string(op);
            service->broadcast(topic, event, json::to_string(data),
                               op.is_null() ? std::nullopt : std::optional<std::string_view>(op_text));
          },
  };
}

Result<staff::StaffDrinkRecordedView> record_staff_drink(Core& core, const staff::StaffDrinkInput& input,
                                                         const std::optional<api::ApprovalView>& approval) {
  auto recorded = staff::record_staff_drink(staff_env(core), input, approval);
  if (recorded) core.scheduler().request_sync_soon();
  return recorded;
}

}  // namespace velto
