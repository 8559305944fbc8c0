// Crediting a sale to a loyalty member after it was charged: the service is asked to award it
// (POST /loyalty/award) and its answer shown; without a connection the award is queued and goes
// when the outbox drains. The terminal computes no points.
//
// award_window_is_open: both times read as RFC 3339 (else closed); open when 0 <= now - sale <=
// 86,400 s, to the nanosecond (86,400 s and 1 ns is closed, a sale in the future too).
//
// award_loyalty_points checks, in this order, each refusal a validation error:
// | check                                         | field     | detail                                          |
// |-----------------------------------------------|-----------|-------------------------------------------------|
// | the session's branch                          |           | (its own error)                                 |
// | the window at the skewed now                  | "order"   | "points can only be added within 24 hours of a sale" |
// | the branch id is a UUID                       | "branch_id" | "session branch is not a uuid"                |
// | an order id or a local order id that is a UUID| "order"   | "no order to add points to"                     |
// | a token, a phone (trimmed) or a customer UUID | "token"   | "scan a card or type a phone number"            |
// Then, online, the request goes on the calling thread (bounded as loyalty_lookup.h says): an
// answer gives award_outcome_for; an offline or transient failure queues the award instead; any
// other failure (a refusal, an unreadable answer) is returned and nothing is queued. Offline it is
// queued at once: one item "award_loyalty_points", id and key "loyalty_award:<uuid4>", payload
// {"request": the AwardRequest}, event time the request time, depending on the open item of the
// local order id as given (the queued sale), stamped with the teller. The caller starts the
// outbox drain when the outcome says `queued`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/time/datetime.h"
#include "core/loyalty/loyalty_lookup.h"
#include "core/loyalty/loyalty_views.h"
#include "core/session/op_stamp.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::loyalty {

inline constexpr std::int64_t kAwardWindowSeconds = 86'400;

struct LoyaltyAwardOutcome {
  std::optional<LoyaltyMemberView> member;
  bool queued = false;
  bool already_awarded = false;
  std::int64_t points_awarded = 0;
  std::string headline;
  std::string detail;

  bool operator==(const LoyaltyAwardOutcome&) const = default;
};

struct AwardArgs {
  std::optional<std::string> order_id;        // the server's id of the sale
  std::optional<std::string> local_order_id;  // the terminal's own id of the sale
  std::string sale_time;                      // RFC 3339
  std::optional<std::string> token;
  std::optional<std::string> phone;
  std::optional<std::string> customer_id;
};

bool award_window_is_open(std::string_view sale_time, std::string_view now);

Result<LoyaltyAwardOutcome> award_loyalty_points(const LoyaltyCallContext& context, store::Store& store,
                                                 const session::OpStamp& stamp, const DateTime& now,
                                                 const AwardArgs& args);

LoyaltyAwardOutcome award_outcome_for(const api::AwardResult& result, std::string_view locale);
LoyaltyAwardOutcome queued_award_outcome(std::string_view locale);

}  // namespace velto::loyalty
