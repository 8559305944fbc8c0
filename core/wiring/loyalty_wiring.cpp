/*
 * Binds the loyalty and customer operations to one core: a call collects what it needs from the
 * core, passes it to the loyalty or customers area and returns that area's result or error
 * unchanged. The programme settings have a single reader here, loyalty_program, which serves both
 * the settings view and the redemption check, so the two judge by the same source. The commands
 * that write locally also wake the scheduler after success, so that what they stored goes out
 * soon; a failed command returns its error without waking it.
 */
#include "core/wiring/loyalty_wiring.h"

#include <utility>

#include "core/core.h"
#include "core/customers/attach_customer.h"
#include "core/loyalty/reward_board.h"
#include "core/net/net_state.h"
#include "core/wiring/settings_wiring.h"
#include "core/sync/scheduler.h"
#include "core/text/catalog.h"
#include "core/wiring/settings_wiring.h"

namespace velto {

// Built anew for each call from the configuration held at that time; callers keep it no longer
// than the call.
api::RestCheckoutCloud checkout_cloud(const Core& core) {
  return api::RestCheckoutCloud(core.net().api_configuration());
}

session::OpStamp op_stamp(const Core& core) {
  return session::op_stamp(core.session(), core.clock_skew()->load());
}

Result<customers::LoyaltyProgramSettings> loyalty_program(Core& core) {
  auto read = read_setting_with_refresh(core, session::kLoyaltySettings);
  if (!read) return fail(std::move(read.error()));
  // A setting with no value is passed on as null, not as an error. The pointer looks into the
  // local read, which lives until the conversion returns.
  return customers::loyalty_program_settings(read->value ? &*read->value : nullptr);
}

Result<loyalty::LoyaltyProgrammeView> loyalty_settings(Core& core) {
  auto program = loyalty_program(core);
  if (!program) return fail(std::move(program.error()));
  return loyalty::loyalty_programme_view_for(*program, core.current_locale());
}

Result<void> check_sale_redemptions(Core& core, const std::optional<std::string>& member_id,
                                    std::span<const cart::RewardLineInput> lines,
                                    std::span<const loyalty::CheckoutRedemption> redemptions) {
  const api::RestCheckoutCloud cloud = checkout_cloud(core);
  const loyalty::LoyaltyCallContext context{core.session(), cloud, core.sleeper(), core.current_locale()};
  // The lambda holds the core by reference, so it must not be run after this call returns.
  return loyalty::check_loyalty_redemptions(
      context, [&core] { return loyalty_program(core); }, member_id, lines, redemptions);
}

Result<loyalty::LoyaltyAwardOutcome> loyalty_award(Core& core, const loyalty::AwardArgs& args) {
  const api::RestCheckoutCloud cloud = checkout_cloud(core);
  const loyalty::LoyaltyCallContext context{core.session(), cloud, core.sleeper(), core.current_locale()};
  auto outcome = loyalty::award_loyalty_points(context, core.store(), op_stamp(core), core.now_with_clock_skew(), args);
  // An award can succeed with nothing queued, and then no sync is asked for. The outcome is tested
  // first because a failed one has no queued flag to read.
  if (outcome && outcome->queued) core.scheduler().request_sync_soon();
  return outcome;
}

Result<customers::CustomerView> create_customer(Core& core, std::string_view name,
                                                const std::optional<std::string>& phone) {
  auto made = customers::create_customer(core.store(), core.session(), op_stamp(core), core.clock(),
                                         core.current_locale(), name, phone);
  if (made) core.scheduler().request_sync_soon();
  return made;
}

Result<bool> attach_customer(Core& core, std::string_view order_id, const std::optional<std::string>& customer_id) {
  auto queued = customers::attach_customer(core.store(), core.session(), op_stamp(core), core.now_with_clock_skew(),
                                           order_id, customer_id);
  if (queued) core.scheduler().request_sync_soon();
  return queued;
}

Result<std::vector<customers::CustomerAddressView>> customer_addresses(Core& core, std::string_view customer_id) {
  return customers::customer_addresses(core.session(), checkout_cloud(core), core.sleeper(), core.current_locale(),
                                       customer_id);
}

}  // namespace velto
