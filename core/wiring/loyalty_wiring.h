// The loyalty and customer calls of the bridge bound to the core: the signed-in session, the
// store, the skewed clock and the teller's stamp, the core's locale, the REST configuration of the
// moment and the core's sleeper for the bounded waits; the calls themselves are the loyalty and
// customers areas'. Cloud calls run on the calling thread and hold no lock while they wait. After
// a command was queued the outbox drain is asked for (Scheduler::request_sync_soon).
//
// check_sale_redemptions is the check a charge and a settle make of their redemptions
// (loyalty::check_loyalty_redemptions with the programme read as loyalty_program reads it and the
// member refreshed from the service on the calling thread, bounded on the core's sleeper). The
// programme's read is handed to the check as a callable: it may start the settings fetch on a core
// task, which only the root can do.
//
// loyalty_program reads the branch's "loyalty" settings (the synced field, else
// "cache:loyalty_settings", which starts the one fetch of the programme for the life of the core;
// see settings_refresh.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/checkout_cloud.h"
#include "base/error.h"
#include "core/cart/reward_line_input.h"
#include "core/customers/customer_directory.h"
#include "core/customers/loyalty_program.h"
#include "core/loyalty/checkout_redemption.h"
#include "core/loyalty/loyalty_award.h"
#include "core/loyalty/loyalty_views.h"
#include "core/session/op_stamp.h"

namespace velto {

class Core;

api::RestCheckoutCloud checkout_cloud(const Core& core);
session::OpStamp op_stamp(const Core& core);

Result<customers::LoyaltyProgramSettings> loyalty_program(Core& core);
Result<loyalty::LoyaltyProgrammeView> loyalty_settings(Core& core);
Result<void> check_sale_redemptions(Core& core, const std::optional<std::string>& member_id,
                                    std::span<const cart::RewardLineInput> lines,
                                    std::span<const loyalty::CheckoutRedemption> redemptions);
Result<loyalty::LoyaltyAwardOutcome> loyalty_award(Core& core, const loyalty::AwardArgs& args);

Result<customers::CustomerView> create_customer(Core& core, std::string_view name,
                                                const std::optional<std::string>& phone);
Result<bool> attach_customer(Core& core, std::string_view order_id, const std::optional<std::string>& customer_id);
// customers::customer_addresses over the core's REST configuration and sleeper.
Result<std::vector<customers::CustomerAddressView>> customer_addresses(Core& core, std::string_view customer_id);

}  // namespace velto
