// A manager's sign-off of the review list (review.h): one PIN for a chosen set of acts.
//
// authorize_manager_actions, in order:
// 1. a signed-in, online session, else offline with the text of "review.needs_connection"
//    (nothing else happens);
// 2. the PIN (trimmed) names the manager through the offline bundle, checked once for the whole
//    sign-off (offline_verify_pin; its errors come back unchanged, so a mistyped PIN counts once);
//    every approval below is asked of that person (approval_from_holder);
// 3. an approval for "approvals.review" if the manager holds it (a refusal is no error); with it,
//    the flags are refreshed first (outcome ignored);
// 4. the list (pending_manager_actions), cut to the chosen ids when any are given;
// 5. per action in order: an unknown capability is left ("review.unknown_capability"); the
//    manager's approval of the act's capability and amount for its author; a forbidden refusal
//    leaves the act with the refusal's action text; any other failure stops the walk and is
//    returned (what was revived stays revived, and the caller still broadcasts "outbox" and starts
//    the publisher, since commands may be pending again); a refused command is revived with its
//    approval in its payload; a flag is kept for the bulk review;
// 6. flags: POST /authz/flags/bulk-review {"approval"?, "flag_ids", "note"} once more only after a
//    connection failure; resolved ids are cleared and dropped from the cache, the rest left with the
//    service's pending reason (else "review.server_left_it"); a failed POST leaves them all with the
//    error's text and does not fail the call;
// 7. "outbox" broadcast; cleared, left and "<cleared> of <cleared + left>".
//
// revive_refused_op: in one transaction, the item `seq` while it is still a refused command
// (dead, refused capability set) gets "approval" (api::live_approval_to_value) set in its payload
// object and goes back to pending (no attempts, ready now, no error, no refused capability). An
// item no longer refused (revived by a sign-off racing this one, sent, discarded): validation
// "action" "no longer refused"; a payload that is no JSON: internal "decode: " + the reader's text;
// JSON that is no object: validation "payload" "unexpected shape".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "core/till_ops/review.h"

namespace velto::till_ops {

struct BatchAuthorizeView {
  std::vector<std::string> cleared;
  std::vector<ManagerActionView> left;
  std::string summary;

  bool operator==(const BatchAuthorizeView&) const = default;
};

// The sign-off's result, and whether it got far enough that commands may be pending again (the
// caller then starts the event publisher, also after a failure).
struct SignOffOutcome {
  Result<BatchAuthorizeView> result;
  bool started = false;
};

Result<void> revive_refused_op(store::Store& store, std::int64_t seq, const api::ApprovalView& approval);

// The reason of flag `flag_id` in the bulk review answer's "pending" list, if it gives one.
std::optional<std::string> pending_reason(const json::Value& answer, std::int64_t flag_id);

SignOffOutcome authorize_manager_actions(const ReviewEnv& env, std::string_view pin,
                                         const std::vector<std::string>& chosen_ids);

}  // namespace velto::till_ops
