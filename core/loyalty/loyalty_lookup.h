// The member look-ups that ask the cloud service: the loyalty sheet's look-up by card token or
// phone, and the refresh of a member by id (the charge sheet, the check at sale). Nothing of a
// member is stored on the terminal.
//
// | call           | refused before asking                                                              |
// |----------------|------------------------------------------------------------------------------------|
// | loyalty_lookup | the session's branch error; no session or offline: offline "a points balance can   |
// |                | only be looked up online"; branch not a UUID: validation "branch_id" "session     |
// |                | branch is not a uuid"; token and phone both blank: validation "token" "scan a card |
// |                | or type a phone number"                                                            |
// | loyalty_refresh| the session's branch error; no session or offline: validation "" "a reward can    |
// |                | only be redeemed online"; branch or customer id not a UUID: validation "branch_id"|
// |                | / "customer_id" "not a uuid"                                                       |
//
// The request goes on the calling thread, bounded by the context's limit counted on its sleeper
// (a late answer is offline "the server did not answer in time"); its failures come back as
// net::api_error_to_core maps them. No lock is held while waiting.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "api/checkout_cloud.h"
#include "base/error.h"
#include "base/time/clock.h"
#include "core/loyalty/loyalty_views.h"
#include "core/net/bounded_call.h"
#include "core/session/session.h"

namespace velto::loyalty {

// What a loyalty call that reaches the cloud works with; each must outlive the call.
struct LoyaltyCallContext {
  const session::SessionSlot& session;
  const api::CheckoutCloud& cloud;
  Sleeper& sleeper;
  std::string locale;
  std::chrono::nanoseconds limit = net::kServerCallLimit;
};

Result<LoyaltyScanView> loyalty_lookup(const LoyaltyCallContext& context, const std::optional<std::string>& token,
                                       const std::optional<std::string>& phone);
Result<LoyaltyScanView> loyalty_refresh(const LoyaltyCallContext& context, std::string_view customer_id);

}  // namespace velto::loyalty
