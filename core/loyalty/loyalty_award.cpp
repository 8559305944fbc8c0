/*
 * Turns a request to credit a charged sale into either a worded answer or an outbox entry.
 * award_loyalty_points checks its arguments, builds one AwardRequest and, with an online session,
 * sends it; award_outcome_for words the answer. An offline session, or an offline or transient
 * failure, passes that same request to queue_award. The request holds the caller's time on both
 * paths, so a queued award keeps the moment it was asked for.
 */
#include "core/loyalty/loyalty_award.h"

#include <utility>

#include "base/json/json.h"
#include "base/uuid.h"
#include "core/store/names.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/text/catalog.h"
#include "rules/text.h"

namespace velto::loyalty {

namespace {

// Absent and unparsable text both give nullopt, so a malformed id is treated as missing: it is
// left out of the request when another id will do.
std::optional<Uuid> uuid_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto id = Uuid::parse(*text);
  if (!id) return std::nullopt;
  return *id;
}

Result<LoyaltyAwardOutcome> queue_award(const LoyaltyCallContext& context, store::Store& store,
                                        const session::OpStamp& stamp, const api::AwardRequest& request,
                                        const std::string& event_at, const std::optional<std::string>& local_order_id) {
  // Stays empty without a local order id. A failed look-up returns before anything is enqueued.
  std::optional<std::int64_t> depends;
  if (local_order_id) {
    auto seq = store::outbox_open_seq_of(store, *local_order_id);
    if (!seq) return fail(std::move(seq.error()));
    depends = *seq;
  }
  // One string is both entry id and idempotency key, so resending this entry repeats its key,
  // while a second call for the same sale gets a new one.
  const std::string id = "loyalty_award:" + Uuid::v4().to_string();
  store::NewOutboxEntry entry{.id = id,
                              .op_type = std::string(store::op::award_loyalty_points),
                              .idempotency_key = id,
                              .payload = R"({"request":)" + json::to_json(request) + "}",
                              .event_at = event_at,
                              .depends_on_seq = depends};
  session::stamp_entry(entry, stamp);
  if (auto q = store::outbox_enqueue(store, entry); !q) return fail(std::move(q.error()));
  return queued_award_outcome(context.locale);
}

}  // namespace

bool award_window_is_open(std::string_view sale_time, std::string_view now) {
  auto sale = DateTime::parse_rfc3339(sale_time);
  auto at = DateTime::parse_rfc3339(now);
  if (!sale || !at) return false;
  // Widened before the arithmetic because nanoseconds in 64 bits overflow after about 292 years.
  // The nanosecond part may be negative: from 10:00:00.9 to 10:00:01.1 is 1,000,000,000 -
  // 800,000,000 = 200,000,000 ns.
  const __int128 d = (static_cast<__int128>(at->unix_seconds) - sale->unix_seconds) * 1'000'000'000 +
                     (static_cast<__int128>(at->nanos) - sale->nanos);
  return d >= 0 && d <= static_cast<__int128>(kAwardWindowSeconds) * 1'000'000'000;
}

Result<LoyaltyAwardOutcome> award_loyalty_points(const LoyaltyCallContext& context, store::Store& store,
                                                 const session::OpStamp& stamp, const DateTime& now,
                                                 const AwardArgs& args) {
  auto branch = context.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  const std::string requested_at = now.to_rfc3339();
  if (!award_window_is_open(args.sale_time, requested_at)) {
    return fail(VeltoError::validation(
        "order", "points can only be added within " + std::to_string(kAwardWindowSeconds / 3600) + " hours of a sale"));
  }
  auto branch_id = Uuid::parse(*branch);
  if (!branch_id) return fail(VeltoError::validation("branch_id", "session branch is not a uuid"));
  const auto order_id = uuid_of(args.order_id);
  const auto order_key = uuid_of(args.local_order_id);
  // Blank text becomes nullopt here, so a token of spaces counts as no token in the check below.
  const auto token = rules::opt_text_owned(rules::view_of(args.token));
  const auto phone = rules::opt_text_owned(rules::view_of(args.phone));
  const auto customer_id = uuid_of(args.customer_id);
  if (!order_id && !order_key) return fail(VeltoError::validation("order", "no order to add points to"));
  if (!token && !customer_id && !phone) {
    return fail(VeltoError::validation("token", "scan a card or type a phone number"));
  }

  api::AwardRequest request{.branch_id = *branch_id, .requested_at = now};
  if (customer_id) request.customer_id = *customer_id;
  if (order_id) request.order_id = *order_id;
  if (order_key) request.order_key = *order_key;
  if (phone) request.phone = *phone;
  if (token) request.token = *token;

  auto snapshot = context.session.snapshot();
  // A snapshot that is missing by now counts as offline, and the award is queued.
  if (snapshot && snapshot->online) {
    auto reply = net::bounded_server_call(
        context.sleeper, [&](std::stop_token stop) { return context.cloud.loyalty_award(request, std::move(stop)); },
        context.limit);
    if (reply) return award_outcome_for(*reply, context.locale);
    // Only these two kinds fall through to the queue. A call that ran out of time is offline too,
    // so the service may already have received the request that is then queued.
    if (reply.error().kind != ErrorKind::offline && reply.error().kind != ErrorKind::transient) {
      return fail(std::move(reply.error()));
    }
  }
  // The local order id goes on as given, not as the parsed UUID, because the outbox is searched by
  // that text.
  return queue_award(context, store, stamp, request, requested_at, args.local_order_id);
}

LoyaltyAwardOutcome award_outcome_for(const api::AwardResult& result, std::string_view locale) {
  LoyaltyAwardOutcome outcome{.member = loyalty_member_view_for(result.member, locale),
                              .already_awarded = result.already_awarded,
                              .points_awarded = result.points_awarded};
  // The already_awarded flag is tested first, since such an answer can still carry points: true
  // with 3 points reads as already collected.
  const char* headline = result.already_awarded       ? "loyalty.already_collected"
                         : result.points_awarded != 0 ? "loyalty.points_added"
                                                      : "loyalty.no_points";
  outcome.headline = text::catalog_lookup(locale, headline);
  // The member was set in the initializer above, so this dereference holds.
  const LoyaltyMemberView& m = *outcome.member;
  outcome.detail = m.name + " \u2014 " + std::to_string(m.balance) + " " + m.unit_label + " \u00b7 " + m.progress_label;
  return outcome;
}

LoyaltyAwardOutcome queued_award_outcome(std::string_view locale) {
  return {.queued = true,
          .headline = text::catalog_lookup(locale, "loyalty.points_queued"),
          .detail = text::catalog_lookup(locale, "loyalty.queued_hint")};
}

}  // namespace velto::loyalty
