// Loyalty and customers: the programme and its members (found by the card's token, the phone or
// the id), a sale's points awarded once, the rewards a sale redeems, and the customers the
// terminals create and put on their sales.
#include <algorithm>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "api/models/loyalty.h"
#include "api/models/order_requests.h"
#include "api/models/orders.h"
#include "base/json/json.h"
#include "base/uuid.h"
#include "core/store/names.h"
#include "devcloud/standin.h"
#include "rules/member.h"
#include "rules/text.h"

namespace velto::devcloud::standin {
namespace loyalty_area {

// The member a look-up or an award names: by id, else by the card's token, else by the phone.
const SeedMember* find_member(const Standin& s, const json::Maybe<Uuid>& id, const json::Maybe<std::string>& token,
                              const json::Maybe<std::string>& phone) {
  for (const SeedMember& m : s.members) {
    if (id.has_value() && m.id == id.value()) return &m;
  }
  if (token.has_value() && !token.value().empty()) {
    for (const SeedMember& m : s.members) {
      if (m.token == rules::trim_white_space(token.value())) return &m;
    }
  }
  if (phone.has_value()) {
    const auto wanted = rules::normalize_phone(phone.value());
    for (const SeedMember& m : s.members) {
      if (wanted && rules::normalize_phone(m.phone) == wanted) return &m;
    }
  }
  return nullptr;
}

bool counts_visits(const Standin& s) { return s.loyalty.mode == "visits"; }

// The member as the service shows them, their balance read from the ledger (under `mu`).
api::MemberView member_view(Standin& s, const SeedMember& m) {
  auto sums = s.state->query_one<std::int64_t, std::int64_t, std::int64_t>(
      "SELECT COALESCE(SUM(points), 0), COALESCE(SUM(CASE WHEN points > 0 THEN points ELSE 0 END), 0),"
      " COUNT(CASE WHEN kind = 'earn' THEN 1 END) FROM loyalty_ledger WHERE member_id = ?",
      m.id.to_string());
  const auto [net, gained, visits] = sums ? *sums : std::tuple<std::int64_t, std::int64_t, std::int64_t>{0, 0, 0};
  api::MemberView v;
  v.id = m.id;
  v.name = m.name;
  v.phone = m.phone;
  v.org_id = s.org.org_id;
  v.mode = s.loyalty.mode;
  v.locale = "en";
  v.enrolled_at = m.enrolled_at;
  v.balance = held_i32(m.points + net);
  v.points_balance = counts_visits(s) ? 0 : v.balance;
  v.visits_balance = counts_visits(s) ? v.balance : 0;
  v.lifetime_points = held_i32(m.points + gained);
  v.lifetime_visits = held_i32(visits);
  const std::int32_t cost = std::max(0, s.loyalty.default_reward_cost);
  v.next_reward_cost = cost;
  v.rewards_ready = cost > 0 ? v.balance / cost : 0;
  v.can_redeem = v.rewards_ready > 0;
  v.points_to_next_reward = cost > 0 && v.balance < cost ? cost - std::max(0, v.balance) : 0;
  v.progress_to_next = cost > 0 ? std::clamp(v.balance * 100 / cost, 0, 100) : 0;
  return v;
}

// A member as the branch's customer row, fed to the pull (a terminal searches its customers by
// name or phone in its own store), with the balance the ledger gives now (under `mu`); a row
// that came out as it stood keeps its place in the feed.
Result<std::int64_t> publish_member(Standin& s, const SeedMember& m) {
  const api::MemberView v = member_view(s, m);
  json::Value row{json::Object{}};
  row.set("id", json::Value(m.id.to_string()));
  row.set("name", json::Value(m.name));
  row.set("phone", json::Value(m.phone));
  const std::optional<std::string> key = rules::normalize_phone(m.phone);
  row.set("phone_key", key ? json::Value(*key) : json::Value());
  row.set("is_member", json::Value(true));
  row.set("points_balance", json::Value(std::int64_t{v.points_balance}));
  row.set("visits_balance", json::Value(std::int64_t{v.visits_balance}));
  row.set("source", json::Value("loyalty"));
  row.set("updated_at", json::Value(m.enrolled_at.to_rfc3339()));
  return s.publish("customer", m.id.to_string(), json::to_json(row));
}

// The members, fed once as the branch's customers.
Result<void> feed_seed(Standin& s) {
  for (const SeedMember& m : s.members) {
    if (auto r = publish_member(s, m); !r) return std::unexpected(r.error());
  }
  return {};
}

// The refusals a teller meets at the award and the scan, in words the terminal knows and shows in
// its own language.
constexpr std::string_view kNoSuchMember = "No member has that card or phone number.";
constexpr std::string_view kSaleEarnsNothing = "This sale has a refund or was voided, so it can't earn points.";

std::optional<Reply> loyalty_refusal(const Standin& s, const Uuid& branch) {
  if (!s.loyalty.enabled) return error_reply(409, "LOYALTY_DISABLED", "The loyalty programme is off.");
  if (branch != s.org.branch.id) {
    return error_reply(403, "NOT_YOUR_BRANCH", "The loyalty programme is another branch's.");
  }
  return std::nullopt;
}

Reply settings(Standin& s, const Call&) { return json_reply(s.loyalty_settings); }

Reply lookup(Standin& s, const Call& call) {
  auto ask = json::from_json<api::LoyaltyLookupRequest>(call.request.body);
  if (!ask) return error_reply(422, "VALIDATION", "lookup body: " + ask.error().display());
  if (auto refused = loyalty_refusal(s, ask->branch_id)) return *refused;
  const SeedMember* m = find_member(s, ask->customer_id, ask->token, ask->phone);
  if (m == nullptr) return error_reply(404, "MEMBER_NOT_FOUND", kNoSuchMember);
  api::ScanResult scan;
  scan.any_item = s.loyalty.reward_any_item.value_or(false);
  scan.any_item_cost = s.loyalty.default_reward_cost;
  if (s.loyalty.max_rewards_per_order.has_value()) scan.max_rewards_per_order = s.loyalty.max_rewards_per_order.value();
  std::lock_guard lock(s.mu);
  scan.member = member_view(s, *m);
  auto recent = s.state->query_all<std::string, std::optional<std::string>, std::int64_t, std::string, std::string>(
      "SELECT id, order_id, points, kind, created_at FROM loyalty_ledger WHERE member_id = ?"
      " ORDER BY created_at DESC, rowid DESC LIMIT 5",
      m->id.to_string());
  if (!recent) return error_reply(500, "STATE", "state: " + recent.error().message);
  for (const auto& [id, order, points, kind, at] : *recent) {
    api::LedgerEntry e;
    e.id = Uuid::parse(id).value_or(Uuid{});
    e.branch_id = s.org.branch.id;
    e.branch_name = s.org.branch.name;
    e.created_at = DateTime::parse_rfc3339(at).value_or(DateTime{});
    e.currency = s.loyalty.mode;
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

// What an award names (under `mu`): the programme's member, and the sale by its id or by the
// terminal's key for it, both held.
struct AwardTarget {
  const SeedMember* member = nullptr;
  json::Value sale;
};

std::expected<AwardTarget, Reply> award_target(Standin& s, const api::AwardRequest& ask) {
  if (auto refused = loyalty_refusal(s, ask.branch_id)) return std::unexpected(*refused);
  const SeedMember* m = find_member(s, ask.customer_id, ask.token, ask.phone);
  if (m == nullptr) return std::unexpected(error_reply(404, "MEMBER_NOT_FOUND", kNoSuchMember));
  std::optional<json::Value> sale;
  for (json::Value& o : s.latest_rows(store::row::order)) {
    const std::string id = text_member(o, "id");
    if ((ask.order_id.has_value() && id == ask.order_id.value().to_string()) ||
        (ask.order_key.has_value() && text_member(o, "idempotency_key") == ask.order_key.value().to_string())) {
      sale = std::move(o);
      break;
    }
  }
  if (!sale) return std::unexpected(error_reply(404, "ORDER_NOT_FOUND", "The service doesn't have this sale yet."));
  return AwardTarget{m, std::move(*sale)};
}

// A sale's points to its member, once (under `mu`): earned on its total (less its tax when the
// programme earns without).
std::expected<api::AwardResult, Reply> award(Standin& s, const api::AwardRequest& ask) {
  auto target = award_target(s, ask);
  if (!target) return std::unexpected(target.error());
  const SeedMember* m = target->member;
  const json::Value& sale = target->sale;
  // A sale voided, refunded or partly refunded earns nothing (the terminal words the refusal in its
  // own language).
  if (text_member(sale, "status") != "completed") {
    return std::unexpected(error_reply(409, "CONFLICT", kSaleEarnsNothing));
  }
  api::AwardResult result;
  result.order_id = *Uuid::parse(text_member(sale, "id"));
  auto earlier = s.state->query_optional<std::int64_t>("SELECT points FROM loyalty_ledger WHERE order_id = ? AND kind = 'earn'",
                                                       result.order_id.to_string());
  if (!earlier) return std::unexpected(error_reply(500, "STATE", "state: " + earlier.error().message));
  if (earlier->has_value()) {
    result.already_awarded = true;
    result.points_awarded = held_i32(**earlier);
  } else {
    std::int64_t basis = number_member(sale, "total_amount");
    if (!s.loyalty.earn_include_tax) basis -= number_member(sale, "tax_amount");
    const std::int64_t points =
        counts_visits(s) ? 1
                         : (s.loyalty.earn_piastres_per_point > 0 ? std::max<std::int64_t>(0, basis) / s.loyalty.earn_piastres_per_point : 0);
    auto put = s.state->execute(
        "INSERT INTO loyalty_ledger (id, member_id, order_id, points, kind, created_at) VALUES (?, ?, ?, ?, 'earn', ?)",
        Uuid::v4().to_string(), m->id.to_string(), result.order_id.to_string(), points, now_text());
    if (!put) return std::unexpected(error_reply(500, "STATE", "state: " + put.error().message));
    result.points_awarded = held_i32(points);
    if (auto row = publish_member(s, *m); !row) return std::unexpected(error_reply(500, "STATE", row.error().display()));
  }
  result.member = member_view(s, *m);
  return result;
}

Reply award_reply(Standin& s, const Call& call) {
  auto ask = json::from_json<api::AwardRequest>(call.request.body);
  if (!ask) return error_reply(422, "VALIDATION", "award body: " + ask.error().display());
  std::lock_guard lock(s.mu);
  auto done = award(s, *ask);
  return done ? json_reply(json::to_json(*done)) : done.error();
}

// The stand-in keeps no customer's addresses.
Reply addresses(Standin&, const Call& call) {
  if (!Uuid::parse(call.param("customer"))) return record_not_found("no customer " + call.param("customer"));
  return json_reply("[]");
}

// ---- the replayed commands, read whole before anything is weighed or stored (Read) ----

// A customer a terminal made: {"branch_id", "id", "name", "phone"} (the phone null when none
// was given), of the branch, named.
struct NewCustomerRequest {
  Uuid branch_id;
  Uuid id;
  std::string name;
  json::Maybe<std::string> phone;

  static constexpr std::string_view json_name = "NewCustomerRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = NewCustomerRequest;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(phone));
  }
};

// A customer put on a sale: the body's "order_id", and its "customer_id", an id or null (none).
struct AttachCustomerMembers {
  std::string order_id;
  std::optional<Uuid> customer_id;

  static constexpr std::string_view json_name = "AttachCustomerMembers";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AttachCustomerMembers;
    return std::make_tuple(VELTO_FIELD(order_id), VELTO_FIELD(customer_id, json::Presence::required_nullable));
  }
};

// An award as read: its request, its member and its sale held (award_target).
std::optional<Reply> read_award(Standin& s, Command& c) {
  api::AwardRequest ask;
  if (auto bad = read_request(c, "award", ask)) return bad;
  auto target = award_target(s, ask);
  if (!target) return target.error();
  c.subject = text_member(target->sale, "id");
  return std::nullopt;
}

std::optional<Reply> read_create_customer(Standin& s, Command& c) {
  NewCustomerRequest request;
  if (auto bad = read_request(c, "customer", request)) return bad;
  if (rules::trim_white_space(request.name).empty()) return error_reply(422, "VALIDATION", "customer: a customer has a name");
  if (!s.own_branch(request.branch_id.to_string())) return record_not_found("no such branch");
  c.subject = request.id.to_string();
  return std::nullopt;
}

std::optional<Reply> read_attach_customer(Standin& s, Command& c) {
  AttachCustomerMembers members;
  if (auto bad = read_members(c, "attach customer", members)) return bad;
  read_no_request(c);
  c.subject = members.order_id;
  if (!s.latest_row("order", c.subject)) return record_not_found("no order " + c.subject);
  c.read.set("customer_id", members.customer_id ? json::Value(members.customer_id->to_string()) : json::Value());
  return std::nullopt;
}

// A loyalty award queued while the terminal was offline: applied as the online one is.
std::optional<Reply> apply_award(Standin& s, Command& c) {
  auto ask = json::from_value<api::AwardRequest>(c.req());
  if (!ask) return error_reply(422, "VALIDATION", "award: " + ask.error().display());
  auto done = award(s, *ask);
  if (!done) return done.error();
  c.entity = done->order_id.to_string();
  c.out = json::to_value(*done);
  return std::nullopt;
}

// A customer: under the id the terminal gave it, fed back as read.
std::optional<Reply> apply_create_customer(Standin&, Command& c) {
  c.entity = c.subject;
  c.out.set("id", json::Value(c.entity));
  c.rows.push_back({"customer", c.entity, json::to_json(c.out)});
  return std::nullopt;
}

// A customer put on a sale: the sale comes back naming them.
std::optional<Reply> apply_attach_customer(Standin& s, Command& c) {
  c.entity = c.subject;
  c.out.set("id", json::Value(c.entity));
  auto last = s.latest_row("order", c.entity);
  if (!last) return error_reply(404, "NOT_FOUND", "no order " + c.entity);
  auto sale = json::from_json<json::Value>(*last);
  if (!sale || !sale->is_object()) return error_reply(500, "STATE", "state: the sale's row");
  sale->set("customer_id", *c.read.find("customer_id"));
  c.rows.push_back({"order", c.entity, json::to_json(*sale)});
  return std::nullopt;
}

constexpr Access kStaff = Access::staff;

constexpr Route kRoutes[] = {
    {"GET", "/loyalty/settings", kStaff, &settings},
    {"POST", "/loyalty/lookup", kStaff, &lookup},
    {"POST", "/loyalty/award", kStaff, &award_reply},
    {"GET", "/customers/{customer}/addresses", kStaff, &addresses},
};

constexpr Operation kOperations[] = {
    {store::op::award_loyalty_points, &apply_award, &read_award},
    {store::op::create_customer, &apply_create_customer, &read_create_customer},
    {store::op::attach_customer, &apply_attach_customer, &read_attach_customer},
};

}  // namespace loyalty_area

namespace {

// The units one redemption takes: as it says (none below 0), one when it says none.
std::int32_t redeemed_units(const api::LoyaltyRedemptionInput& r) {
  return r.units.has_value() ? std::max<std::int32_t>(r.units.value(), 0) : 1;
}

}  // namespace

std::optional<Reply> redeem(Standin& s, const json::Maybe<Uuid>& member,
                            const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions,
                            const std::string& order_id, std::optional<std::string>& refused) {
  if (!member.has_value() || !redemptions || redemptions->empty()) return std::nullopt;
  std::int64_t units = 0;
  for (const api::LoyaltyRedemptionInput& r : *redemptions) units += redeemed_units(r);
  if (units == 0) return std::nullopt;
  const SeedMember* m = loyalty_area::find_member(s, member, json::Maybe<std::string>{}, json::Maybe<std::string>{});
  if (m == nullptr) {
    refused = "The programme has no member " + member.value().to_string() + ".";
    return std::nullopt;
  }
  const std::int64_t cost = units * std::max(0, s.loyalty.default_reward_cost);
  const std::int64_t balance = loyalty_area::member_view(s, *m).balance;
  if (cost > balance) {
    const std::string unit = loyalty_area::counts_visits(s) ? " visits" : " points";
    refused = m->name + " has " + std::to_string(balance) + unit + ", and these rewards take " + std::to_string(cost) + ".";
    return std::nullopt;
  }
  auto put = s.state->execute(
      "INSERT INTO loyalty_ledger (id, member_id, order_id, points, kind, created_at) VALUES (?, ?, ?, ?, 'redeem', ?)",
      Uuid::v4().to_string(), m->id.to_string(), order_id, -cost, now_text());
  if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
  if (auto row = loyalty_area::publish_member(s, *m); !row) return error_reply(500, "STATE", row.error().display());
  return std::nullopt;
}

void mark_reward_lines(api::OrderFull& sale, const json::Maybe<Uuid>& member,
                       const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions,
                       const std::function<std::optional<Uuid>(const api::LoyaltyRedemptionInput&)>& line_of) {
  if (!member.has_value() || !redemptions) return;
  for (const api::LoyaltyRedemptionInput& r : *redemptions) {
    const std::int32_t units = redeemed_units(r);
    const std::optional<Uuid> id = line_of(r);
    if (units == 0 || !id) continue;
    for (api::OrderItemFull& line : sale.items) {
      if (line.id != *id) continue;
      const std::int32_t covered = std::min(line.reward_units.value_or(0) + units, std::max(line.quantity, 0));
      line.is_reward = true;
      line.reward_units = covered;
      line.reward_covered = static_cast<std::int32_t>(
          std::min<std::int64_t>(std::int64_t{covered} * line.unit_price, std::max(line.line_total, 0)));
    }
  }
}

const Family& loyalty_customers() {
  static const Family family{.name = "loyalty and customers", .routes = loyalty_area::kRoutes, .operations = loyalty_area::kOperations, .feed_seed = &loyalty_area::feed_seed};
  return family;
}

}  // namespace velto::devcloud::standin
