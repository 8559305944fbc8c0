// The branch's people as the stand-in serves them: their punches, and loyalty
// (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

// Answers with a bare JSON array in seed order. Each entry carries the id and the name alone, so
// PINs and roles stay out of the reply; with no staff to show it is an empty array.
auto DevCloud::Impl::branch_people() const -> Reply {
  json::Array people;
  for (const SeedPerson& s : staff) {
    if (s.role == api::UserRole::kitchen) continue;  // the kitchen's screen account is no one's
    json::Value person{json::Object{}};
    person.set("user_id", json::Value(s.id.to_string()));
    person.set("name", json::Value(s.name));
    people.push_back(std::move(person));
  }
  return json_reply(json::to_json(json::Value(std::move(people))));
}

auto DevCloud::Impl::till_punch(const Request& r) -> Reply {
  bool till_known = bearer(r) != nullptr;
  // The device token is looked up only when the bearer did not settle it. The lock lives inside
  // this block and is released at its end, because the same mutex is taken again further down for
  // the punch itself.
  if (auto device = r.header("X-Velto-Device-Token"); !till_known && device && !device->empty()) {
    std::lock_guard lock(mu);
    auto known = state->query_optional<std::string>("SELECT device_id FROM devices WHERE token = ?", *device);
    // A failed query and an unknown token both leave this false, so either one ends in the refusal
    // below and not in a 500.
    till_known = known && known->has_value();
  }
  if (!till_known) return forbidden("TILL_ONLY", "punches are taken at a till of the branch");
  if (std::find(org.modules.begin(), org.modules.end(), "wenra") == org.modules.end()) {
    return error_reply(409, "MODULE_OFF", "the attendance module is off");
  }
  auto body = json::from_json<json::Value>(r.body);
  // A body that does not parse, or is not an object, leaves both texts empty. It is then turned
  // away by the branch check with a 403, not with a message about its form.
  const std::string branch = body && body->is_object() ? text_member(*body, "branch_id") : "";
  const std::string pin = body && body->is_object() ? text_member(*body, "pin") : "";
  if (branch != org.branch.id.to_string()) return error_reply(403, "NOT_YOUR_BRANCH", "not this branch");
  const SeedPerson* who = nullptr;
  // There is no break, so if two people share a PIN the later one in the seed is taken. An empty
  // PIN matches nobody, not even a person seeded without one.
  for (const SeedPerson& s : staff) {
    if (!pin.empty() && s.pin == pin && s.role != api::UserRole::kitchen) who = &s;
  }
  if (who == nullptr) return error_reply(401, "INVALID_PIN", "PIN not recognized.");
  const std::string now = now_text();
  std::lock_guard lock(mu);
  // A row in punches means the person is checked in now. The outer result tells whether the query
  // ran, the inner optional whether there is a row.
  auto in =
      state->query_optional<std::string>("SELECT check_in_at FROM punches WHERE user_id = ?", who->id.to_string());
  if (!in) return error_reply(500, "STATE", "state: " + in.error().message);
  json::Value record{json::Object{}};
  record.set("user_id", json::Value(who->id.to_string()));
  json::Value answer{json::Object{}};
  answer.set("name", json::Value(who->name));
  // Each punch flips the state. A first punch at 09:00 inserts the row and answers "in"; the next
  // at 17:00 deletes it and answers "out" with both times; a third starts afresh. The lock is held
  // from the read to the write, so two punches at once cannot both find no row.
  if (in->has_value()) {
    auto out = state->execute("DELETE FROM punches WHERE user_id = ?", who->id.to_string());
    if (!out) return error_reply(500, "STATE", "state: " + out.error().message);
    record.set("check_in_at", json::Value(**in));
    record.set("check_out_at", json::Value(now));
    answer.set("punched", json::Value("out"));
  } else {
    auto put = state->execute("INSERT INTO punches (user_id, check_in_at) VALUES (?, ?)", who->id.to_string(), now);
    if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
    record.set("check_in_at", json::Value(now));
    answer.set("punched", json::Value("in"));
  }
  answer.set("record", std::move(record));
  return json_reply(json::to_json(answer));
}

// Tries the id, then the card token, then the phone. An id that matches nobody does not end the
// search: it falls through to the other two. The pointer returned points into `members`, so it
// holds only while that list is unchanged; null means no match.
auto DevCloud::Impl::find_member(const json::Maybe<Uuid>& id, const json::Maybe<std::string>& token, const json::Maybe<std::string>& phone) const -> const SeedMember* {
  for (const SeedMember& m : members) {
    if (id.has_value() && m.id == id.value()) return &m;
  }
  if (token.has_value() && !token.value().empty()) {
    for (const SeedMember& m : members) {
      if (m.token == rules::trim_white_space(token.value())) return &m;
    }
  }
  if (phone.has_value()) {
    const auto wanted = rules::normalize_phone(phone.value());
    for (const SeedMember& m : members) {
      // Both numbers are normalized, so two spellings of one phone can meet. The test on `wanted`
      // matters: without it a phone that fails to normalize would equal a member's phone that
      // fails too.
      if (wanted && rules::normalize_phone(m.phone) == wanted) return &m;
    }
  }
  return nullptr;
}

// Any mode other than exactly "visits" is counted as points.
auto DevCloud::Impl::counts_visits() const -> bool { return loyalty.mode == "visits"; }

// Adds the ledger to what the member was seeded with. Takes no lock itself; both callers here hold
// `mu`. With 40 seeded points and rows of +10, +5 and -20, net is -5 and gained is 15, so the
// balance is 35 and the lifetime points are 55.
auto DevCloud::Impl::member_view(const SeedMember& m) -> api::MemberView {
  auto sums = state->query_one<std::int64_t, std::int64_t, std::int64_t>(
      "SELECT COALESCE(SUM(points), 0), COALESCE(SUM(CASE WHEN points > 0 THEN points ELSE 0 END), 0),"
      " COUNT(CASE WHEN kind = 'earn' THEN 1 END) FROM loyalty_ledger WHERE member_id = ?",
      m.id.to_string());
  // If the sums cannot be read they count as zero, and the view shows the seeded figures instead
  // of an error.
  const auto [net, gained, visits] = sums ? *sums : std::tuple<std::int64_t, std::int64_t, std::int64_t>{0, 0, 0};
  api::MemberView v;
  v.id = m.id;
  v.name = m.name;
  v.phone = m.phone;
  v.org_id = org.org_id;
  v.mode = loyalty.mode;
  v.locale = "en";
  v.enrolled_at = m.enrolled_at;
  v.balance = held_i32(m.points + net);
  v.points_balance = counts_visits() ? 0 : v.balance;
  v.visits_balance = counts_visits() ? v.balance : 0;
  v.lifetime_points = held_i32(m.points + gained);
  v.lifetime_visits = held_i32(visits);
  // A cost of 0, or a negative one brought up to 0, means there is no reward to reach. Every
  // division below is guarded by cost > 0.
  const std::int32_t cost = std::max(0, loyalty.default_reward_cost);
  v.next_reward_cost = cost;
  v.rewards_ready = cost > 0 ? v.balance / cost : 0;
  v.can_redeem = v.rewards_ready > 0;
  // With a cost of 50, a balance of 35 gives 15 to go and 70 percent. A balance of 120 gives two
  // rewards ready, 0 to go and a progress held at 100: the view does not start counting towards a
  // third.
  v.points_to_next_reward = cost > 0 && v.balance < cost ? cost - std::max(0, v.balance) : 0;
  v.progress_to_next = cost > 0 ? std::clamp(v.balance * 100 / cost, 0, 100) : 0;
  return v;
}

// An empty result means carry on. The programme's switch is tested first, so a request for another
// branch gets the 409 while loyalty is off.
auto DevCloud::Impl::loyalty_refusal(const Uuid& branch) const -> std::optional<Reply> {
  if (!loyalty.enabled) return error_reply(409, "LOYALTY_DISABLED", "the loyalty programme is off");
  if (branch != org.branch.id) return error_reply(403, "NOT_YOUR_BRANCH", "not this branch");
  return std::nullopt;
}

auto DevCloud::Impl::loyalty_lookup(const Request& r) -> Reply {
  auto ask = json::from_json<api::LoyaltyLookupRequest>(r.body);
  if (!ask) return error_reply(422, "VALIDATION", "lookup body: " + ask.error().display());
  if (auto refused = loyalty_refusal(ask->branch_id)) return *refused;
  const SeedMember* m = find_member(ask->customer_id, ask->token, ask->phone);
  if (m == nullptr) return error_reply(404, "MEMBER_NOT_FOUND", "no member with that card or phone");
  api::ScanResult scan;
  scan.any_item = loyalty.reward_any_item.value_or(false);
  scan.any_item_cost = loyalty.default_reward_cost;
  if (loyalty.max_rewards_per_order.has_value()) scan.max_rewards_per_order = loyalty.max_rewards_per_order.value();
  // One lock covers the balance and the recent entries, so no award can land between the two and
  // make them disagree.
  std::lock_guard lock(mu);
  scan.member = member_view(*m);
  // The rowid settles entries with the same created_at, so the one inserted later comes first.
  auto recent = state->query_all<std::string, std::optional<std::string>, std::int64_t, std::string, std::string>(
      "SELECT id, order_id, points, kind, created_at FROM loyalty_ledger WHERE member_id = ?"
      " ORDER BY created_at DESC, rowid DESC LIMIT 5",
      m->id.to_string());
  if (!recent) return error_reply(500, "STATE", "state: " + recent.error().message);
  for (const auto& [id, order, points, kind, at] : *recent) {
    api::LedgerEntry e;
    // A stored id or time that cannot be parsed becomes a default value; the entry still appears
    // in the list.
    e.id = Uuid::parse(id).value_or(Uuid{});
    e.branch_id = org.branch.id;
    e.branch_name = org.branch.name;
    e.created_at = DateTime::parse_rfc3339(at).value_or(DateTime{});
    e.currency = loyalty.mode;
    e.kind = kind;
    e.points = held_i32(points);
    e.source = "pos";
    if (order) {
      if (auto o = Uuid::parse(*order)) e.order_id = *o;
    }
    scan.recent.push_back(std::move(e));
  }
  return json_reply(json::to_json(scan));
}

// The caller must hold `mu`, as loyalty_award_reply does. The check for an earlier award and the
// insert have to happen under one lock, or two requests for one sale could both earn.
auto DevCloud::Impl::award(const api::AwardRequest& ask) -> std::expected<api::AwardResult, Reply> {
  if (auto refused = loyalty_refusal(ask.branch_id)) return std::unexpected(*refused);
  const SeedMember* m = find_member(ask.customer_id, ask.token, ask.phone);
  if (m == nullptr) return std::unexpected(error_reply(404, "MEMBER_NOT_FOUND", "no member with that card or phone"));
  std::optional<json::Value> sale;
  // Either the sale's id or its idempotency key is enough to find it, and the first row that fits
  // either is taken.
  for (json::Value& o : latest_rows(store::row::order)) {
    const std::string id = text_member(o, "id");
    if ((ask.order_id.has_value() && id == ask.order_id.value().to_string()) ||
        (ask.order_key.has_value() && text_member(o, "idempotency_key") == ask.order_key.value().to_string())) {
      sale = std::move(o);
      break;
    }
  }
  if (!sale) return std::unexpected(error_reply(404, "ORDER_NOT_FOUND", "the service has no such sale yet"));
  if (text_member(*sale, "status") != "completed") {
    return std::unexpected(error_reply(409, "CONFLICT", "the sale is " + text_member(*sale, "status")));
  }
  api::AwardResult result;
  result.order_id = *Uuid::parse(text_member(*sale, "id"));
  // A sale earns once. The search is by order and not by member, so a repeated request adds no row
  // and reports the points given the first time.
  auto earlier = state->query_optional<std::int64_t>(
      "SELECT points FROM loyalty_ledger WHERE order_id = ? AND kind = 'earn'", result.order_id.to_string());
  if (!earlier) return std::unexpected(error_reply(500, "STATE", "state: " + earlier.error().message));
  if (earlier->has_value()) {
    result.already_awarded = true;
    result.points_awarded = held_i32(**earlier);
  } else {
    std::int64_t basis = number_member(*sale, "total_amount");
    if (!loyalty.earn_include_tax) basis -= number_member(*sale, "tax_amount");
    // A visit earns 1 whatever the amount. For points, a total of 1250 with 150 tax left out gives
    // a basis of 1100, and at 100 per point earns 11; the remainder is dropped. A rate of 0 earns
    // nothing and avoids the division. Even 0 points are written as an 'earn' row, which marks the
    // sale as awarded.
    const std::int64_t points = counts_visits()
                                    ? 1
                                    : (loyalty.earn_piastres_per_point > 0
                                           ? std::max<std::int64_t>(0, basis) / loyalty.earn_piastres_per_point
                                           : 0);
    auto put = state->execute(
        "INSERT INTO loyalty_ledger (id, member_id, order_id, points, kind, created_at) VALUES (?, ?, ?, ?, 'earn', "
        "?)",
        Uuid::v4().to_string(), m->id.to_string(), result.order_id.to_string(), points, now_text());
    if (!put) return std::unexpected(error_reply(500, "STATE", "state: " + put.error().message));
    result.points_awarded = held_i32(points);
  }
  // Read after the insert, so the balance returned already holds this award.
  result.member = member_view(*m);
  return result;
}

auto DevCloud::Impl::loyalty_award_reply(const Request& r, const SeedPerson&) -> Reply {
  auto ask = json::from_json<api::AwardRequest>(r.body);
  if (!ask) return error_reply(422, "VALIDATION", "award body: " + ask.error().display());
  std::lock_guard lock(mu);
  auto done = award(*ask);
  return done ? json_reply(json::to_json(*done)) : done.error();
}

}  // namespace velto::devcloud
