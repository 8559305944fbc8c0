/*
 * Looks up a loyalty member in the cloud, by card token or phone or by customer id. Both entry
 * points check the session and their input first, then share ask(), which makes the time-limited
 * call and turns the reply into a view in the context's locale. A failed call goes back to the
 * caller; nothing is queued or retried here.
 */
#include "core/loyalty/loyalty_lookup.h"

#include <utility>

#include "base/uuid.h"
#include "rules/text.h"

namespace velto::loyalty {

namespace {

Result<LoyaltyScanView> ask(const LoyaltyCallContext& context, const api::LoyaltyLookupRequest& request) {
  auto reply = net::bounded_server_call(
      context.sleeper, [&](std::stop_token stop) { return context.cloud.loyalty_lookup(request, std::move(stop)); },
      context.limit);
  if (!reply) return fail(std::move(reply.error()));
  return loyalty_scan_view(*reply, context.locale);
}

// No snapshot, meaning no session, counts as offline.
bool online(const session::SessionSlot& session) {
  auto snapshot = session.snapshot();
  return snapshot && snapshot->online;
}

}  // namespace

Result<LoyaltyScanView> loyalty_lookup(const LoyaltyCallContext& context, const std::optional<std::string>& token,
                                       const std::optional<std::string>& phone) {
  auto branch = context.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  // Follows the branch check so that a missing branch reports its own error instead of offline.
  if (!online(context.session)) return fail(VeltoError::offline("a points balance can only be looked up online"));
  auto branch_id = Uuid::parse(*branch);
  if (!branch_id) return fail(VeltoError::validation("branch_id", "session branch is not a uuid"));
  api::LoyaltyLookupRequest request{.branch_id = *branch_id};
  if (auto t = rules::opt_text_owned(rules::view_of(token))) request.token = std::move(*t);
  if (auto p = rules::opt_text_owned(rules::view_of(phone))) request.phone = std::move(*p);
  // Tests the request rather than the arguments, because blank text has been dropped by now.
  if (!request.token.has_value() && !request.phone.has_value()) {
    return fail(VeltoError::validation("token", "scan a card or type a phone number"));
  }
  return ask(context, request);
}

Result<LoyaltyScanView> loyalty_refresh(const LoyaltyCallContext& context, std::string_view customer_id) {
  auto branch = context.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  // Uses the validation kind, so callers cannot recognise this case by ErrorKind::offline.
  if (!online(context.session)) return fail(VeltoError::validation("", "a reward can only be redeemed online"));
  auto branch_id = Uuid::parse(*branch);
  if (!branch_id) return fail(VeltoError::validation("branch_id", "not a uuid"));
  auto customer = Uuid::parse(customer_id);
  if (!customer) return fail(VeltoError::validation("customer_id", "not a uuid"));
  return ask(context, api::LoyaltyLookupRequest{.branch_id = *branch_id, .customer_id = *customer});
}

}  // namespace velto::loyalty
