#include "devcloud/dev_cloud.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <expected>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/models/authz_snapshot.h"
#include "api/models/branches.h"
#include "api/models/delivery.h"
#include "api/models/devices.h"
#include "api/models/discounts.h"
#include "api/models/kitchen.h"
#include "api/models/kitchen_tickets.h"
#include "api/models/loyalty.h"
#include "api/models/menu.h"
#include "api/models/metrics.h"
#include "api/models/order_requests.h"
#include "api/models/orders.h"
#include "api/models/payment_methods.h"
#include "api/models/staff.h"
#include "api/models/sync.h"
#include "api/models/tables.h"
#include "api/models/ticket_requests.h"
#include "api/models/tickets.h"
#include "api/models/tills.h"
#include "base/json/json.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "base/time/civil.h"
#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "base/uuid.h"
#include "core/auth/login_exchange.h"
#include "core/auth/session_fetches.h"
#include "core/ledger/overlay.h"
#include "core/ledger/ticket_views.h"
#include "core/menu/combo_definitions.h"
#include "core/menu/full_addon.h"
#include "core/menu/full_item.h"
#include "core/menu/unified_catalog.h"
#include "core/print/kitchen_ids.h"
#include "core/session/capability_catalogue.h"
#include "core/store/names.h"
#include "core/sync/pull_apply.h"
#include "core/tables/floor_plan.h"
#include "core/tables/open_tickets.h"
#include "core/tables/table_swap.h"
#include "rules/deal.h"
#include "rules/kitchen.h"
#include "rules/member.h"
#include "rules/text.h"
#include "testing/argon2_phc.h"
#include "testing/ed25519_signer.h"
#include "testing/fake_cloud.h"
#include "testing/replay_standin.h"

namespace velto::devcloud {
// The stand-in's own records and helpers (a named namespace: the Impl below holds its records).
namespace standin {

using testing::Reply;
using testing::Request;

// The organisation as the seed names it (org.json).
struct SeedOrg {
  Uuid org_id;
  std::string org_name;
  std::string activation_code;
  std::string currency_code;
  api::TaxPolicyPublic tax_policy;
  api::Branch branch;
  // The organisation's modules switched on ("wenra": the attendance link, punch in and out at the till).
  std::vector<std::string> modules;

  static constexpr std::string_view json_name = "SeedOrg";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedOrg;
    return std::make_tuple(VELTO_FIELD(org_id), VELTO_FIELD(org_name), VELTO_FIELD(activation_code),
                           VELTO_FIELD(currency_code), VELTO_FIELD(tax_policy), VELTO_FIELD(branch),
                           VELTO_FIELD(modules, json::Presence::defaulted));
  }
};

// A member of the loyalty programme (loyalty_members.json): found by the card's token, the phone or
// the id; the points they start with (what the stand-in awards and redeems is kept beside them).
struct SeedMember {
  Uuid id;
  std::string name;
  std::string phone;
  std::string token;
  std::int32_t points = 0;
  DateTime enrolled_at;

  static constexpr std::string_view json_name = "SeedMember";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedMember;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(phone), VELTO_FIELD(token),
                           VELTO_FIELD(points), VELTO_FIELD(enrolled_at));
  }
};

// One member of staff (staff.json): the PIN and password in the clear, as a person reads them
// in the seed's README; only hashes leave the stand-in.
struct SeedPerson {
  Uuid id;
  std::string name;
  api::UserRole role = api::UserRole::teller;
  std::string pin;
  std::optional<std::string> email;
  std::optional<std::string> password;
  bool refund_alone = true;  // false: refunds need a manager's approval
  // Bounds on capabilities of the role, keyed by capability key, as /authz/me sends them
  // ({"orders.discount.manual_percent": {"max_percent": 500}}: up to 5 % alone, more asks a
  // manager).
  std::map<std::string, api::LimitsView> limits;

  static constexpr std::string_view json_name = "SeedPerson";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedPerson;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(role), VELTO_FIELD(pin),
                           VELTO_FIELD(email, Presence::defaulted), VELTO_FIELD(password, Presence::defaulted),
                           VELTO_FIELD(refund_alone, Presence::defaulted), VELTO_FIELD(limits, Presence::defaulted));
  }
};

// The teller's till open at the service (till.json).
struct SeedTill {
  Uuid id;
  Uuid teller;
  DateTime opened_at;
  std::int32_t opening_cash = 0;

  static constexpr std::string_view json_name = "SeedTill";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedTill;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(teller), VELTO_FIELD(opened_at), VELTO_FIELD(opening_cash));
  }
};

// The activation answer the terminal reads: the branch and the device's own token.
struct ActivationReply {
  std::string branch_id;
  std::string branch_name;
  std::string device_token;

  static constexpr std::string_view json_name = "ActivationReply";
  template <class = void>
  static constexpr auto json_fields() {
    using R = ActivationReply;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(branch_name), VELTO_FIELD(device_token));
  }
};

// The branch's floor plan (floor.json) in the terminal's own floor records.
struct SeedFloor {
  std::vector<tables::SectionWire> sections;
  std::vector<tables::TableWire> tables;

  static constexpr std::string_view json_name = "SeedFloor";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeedFloor;
    return std::make_tuple(VELTO_FIELD(sections), VELTO_FIELD(tables));
  }
};

struct AuthzKey {
  std::string kid;
  std::string public_key;

  static constexpr std::string_view json_name = "AuthzKey";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AuthzKey;
    return std::make_tuple(VELTO_FIELD(kid), VELTO_FIELD(public_key));
  }
};

struct LoginBody {
  std::optional<std::string> branch_id;
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> org_id;
  std::optional<std::string> password;
  std::optional<std::string> pin;

  static constexpr std::string_view json_name = "LoginBody";
  template <class = void>
  static constexpr auto json_fields() {
    using R = LoginBody;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(branch_id, Presence::defaulted), VELTO_FIELD(email, Presence::defaulted),
                           VELTO_FIELD(name, Presence::defaulted), VELTO_FIELD(org_id, Presence::defaulted),
                           VELTO_FIELD(password, Presence::defaulted), VELTO_FIELD(pin, Presence::defaulted));
  }
};

std::string read_text(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A seed file read with `T`'s field table.
template <class T>
Result<T> read_seed(const std::string& dir, const std::string& name) {
  std::string error;
  const std::string text = read_text(dir + "/" + name, &error);
  if (!error.empty()) return fail(VeltoError::validation("seed", error));
  auto value = json::from_json<T>(text);
  if (!value) return fail(VeltoError::validation("seed", name + ": " + value.error().display()));
  return std::move(*value);
}

// A list the terminal keeps as the text it received: every element checked with the core's
// reader of one element, the list then served as the seed wrote it (compact).
template <class Read>
Result<std::string> read_checked_list(const std::string& dir, const std::string& name, Read read_one) {
  auto list = read_seed<json::Value>(dir, name);
  if (!list) return fail(list.error());
  const json::Array* items = list->as_array();
  if (items == nullptr) return fail(VeltoError::validation("seed", name + ": not a list"));
  for (std::size_t i = 0; i < items->size(); ++i) {
    auto one = read_one((*items)[i]);
    if (!one) return fail(VeltoError::validation("seed", name + " [" + std::to_string(i) + "]: " + one.error().display()));
  }
  return json::to_json(*list);
}

std::string base64url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char c : bytes) {
    acc = (acc << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 63]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 63]);
  return out;
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string now_text() { return DateTime::from_unix_millis(now_seconds() * 1000).to_rfc3339(); }

Reply json_reply(std::string body, int status = 200) { return Reply{.status = status, .body = std::move(body)}; }

Reply error_reply(int status, std::string_view code, std::string_view message) {
  json::Value body{json::Object{}};
  body.set("code", json::Value(std::string(code)));
  body.set("error", json::Value(std::string(message)));
  return json_reply(json::to_json(body), status);
}

// The value of `name` in a query ("a=1&b=2"), as sent (no decoding: the ids are plain).
std::string query_value(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

// A query value with its percent-escapes (and '+' for a space) decoded.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The role's bit in the capability catalogue's default roles.
std::uint8_t role_bit(api::UserRole role) {
  const auto bit = session::parse_role(json::enum_word(role));
  return bit ? static_cast<std::uint8_t>(1u << *bit) : 0;
}

bool refund_capability(const session::CapabilityMeta& row) { return row.key.starts_with("refunds.") && row.key != "refunds.read"; }

// One version of a row the pull hands out.
struct FeedRow {
  std::string type;
  std::string id;
  std::string data;
};

// The key a replayed command is applied once by: the test support's (replay_key), except that a
// line's void is keyed by its ticket and its line (the terminal sends no key of its own for it, and
// two lines of one bill are two voids).
std::string command_key(const json::Value& body) {
  std::string key = testing::replay_key(body);
  const json::Value* op = body.find("op");
  const json::Value* item = body.find("item_id");
  if (op != nullptr && op->as_string() != nullptr && *op->as_string() == store::op::void_ticket_line &&
      item != nullptr && item->as_string() != nullptr) {
    key += ":" + *item->as_string();
  }
  return key;
}

// A kitchen line's bump and unbump set a state: each is applied as it comes, never answered as
// a replay (a line bumped, unbumped and bumped again names the same line each time).
bool sets_state(std::string_view op) {
  return op == store::op::bump_kitchen_item || op == store::op::unbump_kitchen_item;
}

// A request's three-state field as a record's optional one (null and absent both none).
template <class T>
std::optional<T> opt_of(const json::Maybe<T>& v) {
  return v.has_value() ? std::optional<T>(v.value()) : std::nullopt;
}

// Where the branch works its kitchen tickets: at the till (the queue then shows the kitchen board).
constexpr std::string_view kRoutingMode = "till";

constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

std::int32_t held_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// One replayed command while it is applied: what it asks, and what applying it gives (the
// answer's members, the entity it names, the feed rows it changes).
struct Command {
  const json::Value& body;
  const json::Value* request = nullptr;  // the body's "request", when it is an object
  std::string op;
  std::string key;                       // the key it is applied once by
  const SeedPerson* caller = nullptr;    // the bearer
  json::Value out;                       // the answer: the request's members, then the record's
  DateTime now;
  std::string entity;
  std::vector<FeedRow> rows;
  bool empty_answer = false;             // answered with an empty body

  // The request, or an empty object.
  const json::Value& req() const {
    static const json::Value none{json::Object{}};
    return request != nullptr ? *request : none;
  }
  // A text member of the body, else of its request; empty when neither has one.
  std::string text(std::string_view name) const {
    const json::Value* v = body.find(name);
    if ((v == nullptr || !v->as_string()) && request != nullptr) v = request->find(name);
    return v && v->as_string() ? *v->as_string() : "";
  }
};

}  // namespace standin

using namespace standin;

struct DevCloud::Impl {
  DevCloudOptions options;
  SeedOrg org;
  std::vector<SeedPerson> staff;
  std::map<std::string, std::string> pin_hashes;  // user id -> Argon2id PHC
  std::optional<SeedTill> till;
  std::string categories, menu_items, addon_items, catalog, payment_methods, discounts;
  std::string floor_sections, floor_tables;
  std::vector<api::OrgPaymentMethod> payment_rows;
  std::vector<api::Discount> discount_rows;
  std::vector<menu::FullAddon> addon_rows;
  SeedFloor floor_rows;
  std::vector<rules::DealView> deal_rows;
  std::vector<json::Value> ingredient_rows;  // as the terminal reads them: id, name, unit, cost_per_unit
  std::map<std::string, std::string> item_names, addon_names;  // by id: a bill's lines are named from them
  std::map<std::string, json::Value> item_translations, addon_translations;  // by id: the names' other languages
  std::map<std::string, json::Value> deal_translations;  // by id: the deals' names in other languages
  std::map<std::string, std::int32_t> item_prices;       // by id: an online order's lines are priced from them
  std::vector<api::DeliveryOrder> delivery_seed;         // the seed's online orders, fed once
  api::BranchDeliverySettings delivery_settings;         // under `mu`: the seed's, as the intake switch left them
  std::string loyalty_settings;                          // the seed's programme
  api::LoyaltySettings loyalty;                          // the same, read
  std::vector<SeedMember> members;                       // the programme's members
  testing::Ed25519Signer signer;
  std::string kid = "dev-" + Uuid::v4().to_string().substr(0, 8);

  mutable std::mutex mu;  // the state connection and the tokens
  std::optional<sqlite::Connection> state;
  std::unique_ptr<testing::FakeCloud> server;

  void log(const Request& r, int status) const {
    std::string key = "-";
    if (auto header = r.header("Idempotency-Key")) key = *header;
    if (r.path == "/sync/replay") {
      if (auto body = json::from_json<json::Value>(r.body)) key = command_key(*body);
    }
    const std::string line = r.method + " " + r.path + " " + std::to_string(status) + " " + key;
    if (options.log) {
      options.log(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }

  const SeedPerson* person(std::string_view id) const {
    for (const SeedPerson& p : staff) {
      if (p.id.to_string() == id) return &p;
    }
    return nullptr;
  }

  // The bearer's user, when the token is one this stand-in gave.
  const SeedPerson* bearer(const Request& r) {
    auto header = r.header("Authorization");
    if (!header || !header->starts_with("Bearer ")) return nullptr;
    std::lock_guard lock(mu);
    auto found = state->query_optional<std::string>("SELECT user_id FROM tokens WHERE token = ?", header->substr(7));
    return found && *found ? person(**found) : nullptr;
  }

  std::string token_for(const SeedPerson& p) {
    const std::string claims = R"({"sub":")" + p.id.to_string() + R"(","exp":)" + std::to_string(now_seconds() + 12 * 3600) +
                               R"(,"jti":")" + Uuid::v4().to_string() + "\"}";
    std::string token = "eyJhbGciOiJFZERTQSJ9." + base64url(claims) + ".ZGV2Y2xvdWQ";
    std::lock_guard lock(mu);
    // Kept in the state, so a terminal's session outlives a restart of the stand-in.
    (void)state->execute("INSERT OR REPLACE INTO tokens (token, user_id) VALUES (?, ?)", token, p.id.to_string());
    return token;
  }

  api::UserPublic user_of(const SeedPerson& p) const {
    api::UserPublic u;
    u.branch_id = org.branch.id;
    if (p.email) u.email = *p.email;
    u.id = p.id;
    u.is_active = true;
    u.name = p.name;
    u.org_id = org.org_id;
    u.role = p.role;
    return u;
  }

  // The capabilities of `p`: the defaults of its role, a teller's refunds left to a manager.
  api::CapabilitySet caps_of(const SeedPerson& p, api::CapabilitySet* ask_manager = nullptr) const {
    api::CapabilitySet caps;
    for (const session::CapabilityMeta& row : session::capability_rows()) {
      if ((row.default_roles & role_bit(p.role)) == 0) continue;
      if (!p.refund_alone && refund_capability(row)) {
        if (ask_manager != nullptr && row.approvable) ask_manager->add(row.number);
        continue;
      }
      caps.add(row.number);
    }
    return caps;
  }

  // The seed's limits of `p` as the signed snapshot carries them, by capability number (keys were
  // checked when the seed was read).
  static std::map<std::uint16_t, api::Limits> limits_of(const SeedPerson& p) {
    const auto bound = [](const json::Maybe<std::int64_t>& v) {
      return v.has_value() ? std::optional<std::int64_t>(v.value()) : std::nullopt;
    };
    std::map<std::uint16_t, api::Limits> out;
    for (const auto& [key, l] : p.limits) {
      const session::CapabilityMeta* row = session::find_capability(key);
      if (row == nullptr) continue;
      out[row->number] = api::Limits{bound(l.max_amount), bound(l.max_percent), bound(l.max_value),
                                     bound(l.max_age_minutes), l.own.has_value() && l.own.value()};
    }
    return out;
  }

  std::string login_reply(const SeedPerson& p) {
    auth::LoginReply reply;
    reply.token = token_for(p);
    reply.user = user_of(p);
    reply.currency_code = org.currency_code;
    reply.tax_rate = org.tax_policy.tax_rate;
    reply.tax_policy = org.tax_policy;
    reply.require_table_for_orders = false;
    if (till && till->teller == p.id && till_open()) {
      api::TillBrief brief;
      brief.branch_id = org.branch.id;
      brief.id = till->id;
      brief.opened_at = till->opened_at;
      brief.teller_id = p.id;
      brief.teller_name = p.name;
      reply.open_till = brief;
    }
    return json::to_json(reply);
  }

  bool till_open() {
    if (!till) return false;
    std::lock_guard lock(mu);
    auto row = latest_row("till", till->id.to_string());
    if (!row) return false;
    auto record = json::from_json<api::TillRecord>(*row);
    return record && record->status == "open";
  }

  // The changefeed: every row the pull hands out, each version under its own sequence; a row of
  // no type only takes a sequence (an applied command the feed has no row for). Under `mu`.
  std::optional<std::string> latest_row(const std::string& type, const std::string& id) {
    auto row = state->query_optional<std::string>(
        "SELECT data FROM feed WHERE type = ? AND id = ? ORDER BY seq DESC LIMIT 1", type, id);
    return row && *row ? std::optional<std::string>(**row) : std::nullopt;
  }
  Result<std::int64_t> publish(const std::optional<std::string>& type, const std::string& id, const std::string& data) {
    if (type) {
      if (auto last = latest_row(*type, id); last && *last == data) {
        auto seq = state->query_one<std::int64_t>("SELECT MAX(seq) FROM feed WHERE type = ? AND id = ?", *type, id);
        if (!seq) return fail(VeltoError::internal("state: " + seq.error().message));
        return *seq;
      }
      auto put = state->execute("INSERT INTO feed (type, id, data) VALUES (?, ?, ?)", *type, id, data);
      if (!put) return fail(VeltoError::internal("state: " + put.error().message));
    } else {
      auto put = state->execute("INSERT INTO feed (type, id, data) VALUES (NULL, NULL, NULL)");
      if (!put) return fail(VeltoError::internal("state: " + put.error().message));
    }
    return state->last_insert_rowid();
  }

  api::TillRecord till_record(const SeedTill& t) const {
    api::TillRecord r;
    r.id = t.id.to_string();
    r.branch_id = org.branch.id.to_string();
    r.branch_name = org.branch.name;
    r.teller_id = t.teller.to_string();
    const SeedPerson* teller = person(r.teller_id);
    r.teller_name = teller ? teller->name : "";
    r.status = "open";
    r.opening_cash = t.opening_cash;
    r.opened_at = t.opened_at.to_rfc3339();
    r.timezone = org.branch.timezone;
    r.verification = "server";
    return r;
  }

  // The seed's rows in the feed, once: a row already there keeps its later versions (a till
  // closed since stays closed).
  Result<void> publish_seed() {
    std::lock_guard lock(mu);
    auto once = [&](const std::string& type, const std::string& id, const std::string& data) -> Result<void> {
      if (latest_row(type, id)) return {};
      auto seq = publish(type, id, data);
      if (!seq) return fail(seq.error());
      return {};
    };
    for (const api::OrgPaymentMethod& m : payment_rows) {
      if (auto r = once("payment_method", m.id.to_string(), json::to_json(m)); !r) return r;
    }
    for (const api::Discount& d : discount_rows) {
      if (auto r = once("discount", d.id.to_string(), json::to_json(d)); !r) return r;
    }
    for (const menu::FullAddon& a : addon_rows) {
      if (auto r = once("addon_item", a.id.to_string(), json::to_json(a)); !r) return r;
    }
    for (const tables::SectionWire& f : floor_rows.sections) {
      if (auto r = once("floor_section", f.id, json::to_json(f)); !r) return r;
    }
    for (const tables::TableWire& t : floor_rows.tables) {
      if (auto r = once("floor_table", t.id, json::to_json(t)); !r) return r;
    }
    for (const rules::DealView& d : deal_rows) {
      json::Value row = json::to_value(d);
      if (auto t = deal_translations.find(d.id); t != deal_translations.end()) row.set("name_translations", t->second);
      if (auto r = once("deal_rule", d.id, json::to_json(row)); !r) return r;
    }
    for (const json::Value& i : ingredient_rows) {
      if (auto r = once("ingredient", *i.find("id")->as_string(), json::to_json(i)); !r) return r;
    }
    if (till) {
      if (auto r = once("till", till->id.to_string(), json::to_json(till_record(*till))); !r) return r;
    }
    for (const SeedMember& m : members) {
      if (auto r = publish_member(m); !r) return fail(r.error());
    }
    // The seed's online orders came in over the quarter hour before the stand-in first started:
    // their times move by one offset, so their order and the gaps between their steps stay.
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    for (const api::DeliveryOrder& o : delivery_seed) earliest = std::min(earliest, o.created_at.unix_millis());
    const std::int64_t shift = now_seconds() * 1000 - 15 * 60 * 1000 - earliest;
    const auto moved = [&](const DateTime& t) { return DateTime::from_unix_millis(t.unix_millis() + shift); };
    const auto moved_maybe = [&](json::Maybe<DateTime>& t) {
      if (t.has_value()) t = moved(t.value());
    };
    for (api::DeliveryOrder o : delivery_seed) {
      o.created_at = moved(o.created_at);
      o.updated_at = moved(o.updated_at);
      for (json::Maybe<DateTime>* t : {&o.confirmed_at, &o.preparing_at, &o.ready_at, &o.out_for_delivery_at}) moved_maybe(*t);
      if (auto r = once("delivery", o.id.to_string(), delivery_text(o)); !r) return r;
    }
    // The branch's settings: its name and the business's, its tax policy and where it works its kitchen tickets (at
    // the till: the one machine shows the kitchen board).
    json::Value settings{json::Object{}};
    settings.set("id", json::Value(org.branch.id.to_string()));
    settings.set("name", json::Value(org.branch.name));
    settings.set("org_name", json::Value(org.org_name));
    settings.set("kitchen_routing_effective", json::Value(std::string(kRoutingMode)));
    settings.set("tax_policy", json::to_value(org.tax_policy));
    settings.set("loyalty", json::to_value(loyalty));
    if (auto r = once("branch_settings", org.branch.id.to_string(), json::to_json(settings)); !r) return r;
    return {};
  }

  Reply login(const Request& r) {
    auto body = json::from_json<LoginBody>(r.body);
    if (!body) return error_reply(422, "VALIDATION", "login body: " + body.error().display());
    if (body->email) {
      for (const SeedPerson& p : staff) {
        if (p.email && *p.email == *body->email && p.password && body->password && *p.password == *body->password) {
          return json_reply(login_reply(p));
        }
      }
      return error_reply(401, "INVALID_CREDENTIALS", "e-mail or password not recognised");
    }
    if (!body->pin) return error_reply(422, "VALIDATION", "pin is required");
    if (body->branch_id && *body->branch_id != org.branch.id.to_string()) {
      return error_reply(403, "PIN_WRONG_BRANCH", "You can't sign in at a till in this branch");
    }
    for (const SeedPerson& p : staff) {
      if (p.pin != *body->pin) continue;
      if (body->name && !body->name->empty() && *body->name != p.name) continue;
      return json_reply(login_reply(p));
    }
    return error_reply(401, "INVALID_PIN", "PIN not recognized.");
  }

  std::string snapshot(std::string_view device_id) const {
    api::SnapshotBody body;
    body.v = 1;
    body.spec_version = 1;
    body.org_id = org.org_id.to_string();
    body.branch_id = org.branch.id.to_string();
    body.device_id = std::string(device_id);
    body.org_epoch = 1;
    body.issued_at = now_seconds();
    body.expires_at = body.issued_at + 7 * 24 * 3600;
    for (const SeedPerson& p : staff) {
      api::SnapshotUser user;
      user.user_id = p.id.to_string();
      user.name = p.name;
      user.legacy_role = std::string(json::enum_word(p.role));
      user.active = true;
      user.eff.caps = caps_of(p, &user.eff.ask_manager);
      user.eff.limits = limits_of(p);
      user.eff.kinds = role_bit(p.role);
      body.users.push_back(std::move(user));
    }
    const std::string payload = api::build_authz_snapshot_payload(body);
    return R"({"kid":")" + kid + R"(","body":)" + payload.substr(api::kSnapshotSigningTag.size()) + R"(,"sig":")" +
           signer.sign_hex(payload) + "\"}";
  }

  Reply authz_snapshot(const Request& r) {
    auto device = r.header("X-Velto-Device");
    auto token = r.header("X-Velto-Device-Token");
    if (!device || !token) return error_reply(401, "DEVICE_UNKNOWN", "device credential required");
    std::lock_guard lock(mu);
    auto known = state->query_optional<std::string>("SELECT device_id FROM devices WHERE token = ?", *token);
    if (!known || !*known) return error_reply(401, "DEVICE_UNKNOWN", "device credential not recognised");
    return json_reply(snapshot(**known));
  }

  Reply activate(const Request& r) {
    auto body = json::from_json<api::ActivateDeviceRequest>(r.body);
    if (!body) return error_reply(422, "VALIDATION", "activation body: " + body.error().display());
    if (body->code != org.activation_code) return error_reply(404, "NOT_FOUND", "activation code not valid");
    const std::string token = "devtok-" + Uuid::v4().to_string();
    {
      std::lock_guard lock(mu);
      auto put = state->execute("INSERT OR REPLACE INTO devices (device_id, token, code) VALUES (?, ?, ?)", body->device_id,
                                token, body->device_code);
      if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
    }
    return json_reply(json::to_json(ActivationReply{org.branch.id.to_string(), org.branch.name, token}));
  }

  Reply register_device(const Request& r) {
    auto body = json::from_json<api::RegisterDeviceRequest>(r.body);
    if (!body) return error_reply(422, "VALIDATION", "register body: " + body.error().display());
    api::Device device;
    device.app_version = body->app_version;
    device.branch_id = body->branch_id;
    device.code = body->code;
    device.id = body->id;
    device.kind = body->kind;
    device.org_id = org.org_id;
    device.platform = body->platform;
    device.first_seen_at = device.last_seen_at = DateTime::from_unix_millis(now_seconds() * 1000);
    return json_reply(json::to_json(device));
  }

  Reply current_till() {
    api::TillPreFill fill;
    fill.suggested_opening_cash = static_cast<std::int32_t>(org.branch.standard_float.has_value() ? org.branch.standard_float.value() : 0);
    if (till && till_open()) {
      const SeedPerson* teller = person(till->teller.to_string());
      api::TillBrief brief;
      brief.branch_id = org.branch.id;
      brief.id = till->id;
      brief.opened_at = till->opened_at;
      brief.teller_id = till->teller;
      brief.teller_name = teller ? teller->name : "";
      fill.open_at_branch = std::vector<api::TillBrief>{brief};
    }
    return json_reply(json::to_json(fill));
  }

  // ---- the bills: a ticket opened with its first round, further rounds, voids, the settle, and
  // the kitchen tickets of its rounds. Under `mu`. ----

  std::optional<api::OpenTicketView> ticket_row(const std::string& id) {
    auto row = latest_row(std::string(store::row::open_ticket), id);
    if (!row) return std::nullopt;
    auto read = json::from_json<api::OpenTicketView>(*row);
    return read ? std::optional<api::OpenTicketView>(std::move(*read)) : std::nullopt;
  }

  // The lines of a round as the bill and the kitchen show them: each with an id of its own, named
  // from the menu, priced as the terminal prices a requested line, with the round's number and time.
  std::vector<api::OpenTicketItemView> round_lines(const std::vector<api::OrderItemInput>& items, std::int32_t round,
                                                   const DateTime& at) const {
    std::vector<api::OpenTicketItemView> out;
    for (const api::OrderItemInput& in : items) {
      api::OpenTicketItemView item;
      item.id = Uuid::v4();
      json::Value line{json::Object{}};
      const auto named = in.menu_item_id.has_value() ? item_names.find(in.menu_item_id.value().to_string()) : item_names.end();
      line.set("name", json::Value(named != item_names.end() ? named->second : std::string("Item")));
      // The item's other names ride on the line as on the catalog's record, so a bill reads in Arabic.
      if (in.menu_item_id.has_value()) {
        if (auto t = item_translations.find(in.menu_item_id.value().to_string()); t != item_translations.end()) {
          line.set("name_translations", t->second);
        }
      }
      line.set("qty", json::Value(static_cast<std::int64_t>(in.quantity)));
      if (in.size_label.has_value()) line.set("size_label", json::Value(in.size_label.value()));
      json::Array modifiers;
      for (const api::AddonInput& a : in.addons.value_or(std::vector<api::AddonInput>{})) {
        if (auto found = addon_names.find(a.addon_item_id.to_string()); found != addon_names.end()) {
          modifiers.push_back(json::Value(found->second));
        }
      }
      line.set("modifiers", json::Value(std::move(modifiers)));
      if (in.combo.has_value()) line.set("line_kind", json::Value("combo"));
      item.line = std::move(line);
      item.line_total = held_i32(tables::order_item_input_total(in));
      item.menu_item_id = in.menu_item_id;
      item.round_fired_at = at;
      item.round_number = round;
      out.push_back(std::move(item));
    }
    return out;
  }

  // A sale as the service records it: the request's figures under the sale's own id, its lines
  // named from the menu and priced as the terminal prices a requested line, its legs as paid.
  api::OrderFull order_record(const api::CreateOrderRequest& req, const Uuid& id, const SeedPerson* teller,
                              const DateTime& now) const {
    auto names = [](const std::map<std::string, json::Value>& by_id, const std::string& key) {
      auto found = by_id.find(key);
      return found != by_id.end() && !found->second.is_null() ? found->second : json::Value{json::Object{}};
    };
    api::OrderFull o;
    o.amount_tendered = opt_of(req.amount_tendered);
    o.branch_id = req.branch_id;
    o.change_given = opt_of(req.change_given);
    o.created_at = req.created_at.has_value() ? req.created_at.value() : now;
    o.customer_id = opt_of(req.customer_id);
    o.customer_name = opt_of(req.customer_name);
    o.device_code = opt_of(req.device_code);
    o.device_id = opt_of(req.device_id);
    o.discount_amount = req.discount_amount.has_value() ? req.discount_amount.value() : 0;
    o.discount_id = opt_of(req.discount_id);
    o.discount_kind = opt_of(req.discount_kind);
    o.discount_type = opt_of(req.discount_type);
    o.id = id;
    o.idempotency_key = opt_of(req.idempotency_key);
    o.notes = opt_of(req.notes);
    o.order_number = req.order_number.has_value() ? req.order_number.value() : 0;
    o.order_ref = opt_of(req.order_ref);
    o.order_type = "takeaway";
    o.payment_method = req.payment_method;
    o.shift_id = req.till_id;
    o.status = "completed";
    o.tax_amount = req.tax_amount.has_value() ? req.tax_amount.value() : 0;
    if (teller != nullptr) {
      o.teller_id = teller->id;
      o.teller_name = teller->name;
    }
    o.till_id = req.till_id;
    o.timezone = org.branch.timezone;
    o.tip_amount = opt_of(req.tip_amount);
    o.tip_payment_method = opt_of(req.tip_payment_method);
    o.verification = "server";
    // A line named from the menu; the add-ons of `times` units of it.
    auto named_line = [&](const std::optional<Uuid>& item) {
      api::OrderItemFull line;
      line.id = Uuid::v4();
      line.order_id = id;
      const std::string item_key = item.has_value() ? item->to_string() : "";
      const auto named = item_names.find(item_key);
      line.item_name = named != item_names.end() ? named->second : std::string("Item");
      line.name_translations = names(item_translations, item_key);
      line.menu_item_id = item;
      line.cost_missing = true;
      return line;
    };
    auto add_ons = [&](api::OrderItemFull& line, const std::optional<std::vector<api::AddonInput>>& addons,
                       std::int64_t times) {
      std::int64_t total = 0;
      for (const api::AddonInput& a : addons.value_or(std::vector<api::AddonInput>{})) {
        api::OrderItemAddon addon;
        addon.addon_item_id = a.addon_item_id;
        const auto addon_named = addon_names.find(a.addon_item_id.to_string());
        addon.addon_name = addon_named != addon_names.end() ? addon_named->second : std::string("Add-on");
        addon.name_translations = names(addon_translations, a.addon_item_id.to_string());
        addon.id = Uuid::v4();
        addon.order_item_id = line.id;
        addon.quantity = a.quantity.value_or(1);
        addon.unit_price = a.unit_price.has_value() ? a.unit_price.value() : 0;
        const std::int64_t value = std::int64_t{addon.unit_price} * addon.quantity * std::max<std::int64_t>(times, 1);
        addon.line_total = held_i32(value);
        total += value;
        line.addons.push_back(std::move(addon));
      }
      return total;
    };
    std::int64_t sum = 0;
    std::vector<Uuid> line_ids;  // by the request's line index: the line a deal names
    for (const api::OrderItemInput& in : req.items) {
      api::OrderItemFull line = named_line(in.menu_item_id.has_value() ? std::optional<Uuid>(in.menu_item_id.value()) : std::nullopt);
      if (in.notes.has_value()) line.notes = in.notes.value();
      if (in.size_label.has_value()) line.size_label = in.size_label.value();
      line.quantity = in.quantity;
      line_ids.push_back(line.id);
      if (!in.combo.has_value()) {
        // The line's total holds its add-ons, as a receipt's line and a refund of it count them.
        const std::int64_t value = tables::order_item_input_total(in) + add_ons(line, in.addons, in.quantity);
        line.line_total = held_i32(value);
        line.unit_price = in.unit_price.has_value() ? in.unit_price.value()
                                                    : (in.quantity > 0 ? line.line_total / in.quantity : line.line_total);
        sum += value;
        o.items.push_back(std::move(line));
        continue;
      }
      // A combo: its head line at 0 and a part line for each pick, holding the pick's share of the
      // price, its surcharge and its add-ons (what a refund of the combo gives back).
      line.line_kind = "combo";
      line.line_total = 0;
      line.unit_price = in.unit_price.has_value() ? in.unit_price.value() : 0;
      const Uuid head = line.id;
      o.items.push_back(std::move(line));
      for (const api::ComboPickInput& pick : in.combo.value().picks) {
        api::OrderItemFull part = named_line(pick.menu_item_id);
        part.line_kind = "combo_part";
        part.combo_line_id = head;
        part.combo_slot_id = pick.slot_id;
        if (pick.share.has_value()) part.combo_share = pick.share.value();
        if (pick.surcharge.has_value()) part.combo_surcharge = pick.surcharge.value();
        if (pick.size_label.has_value()) part.size_label = pick.size_label.value();
        if (pick.notes.has_value()) part.notes = pick.notes.value();
        const std::int64_t pick_qty = std::max(pick.quantity.value_or(1), 1);
        const std::int64_t units = pick_qty * std::max(in.quantity, 1);
        part.quantity = held_i32(units);
        const std::int64_t share = pick.share.has_value() ? pick.share.value() : 0;
        const std::int64_t surcharge = pick.surcharge.has_value() ? pick.surcharge.value() : 0;
        const std::int64_t own = std::int64_t{in.quantity} * (share + pick_qty * surcharge);
        part.line_total = held_i32(own);
        part.unit_price = held_i32(units > 0 ? own / units : own);
        sum += own + add_ons(part, pick.addons, units);
        o.items.push_back(std::move(part));
      }
    }
    // The deals the sale took, by the lines they took units of.
    for (const api::DealApplicationInput& in : req.deals.value_or(std::vector<api::DealApplicationInput>{})) {
      api::OrderDeal deal;
      deal.deal_rule_id = in.deal_rule_id;
      deal.discount = in.discount.has_value() ? in.discount.value() : 0;
      deal.id = Uuid::v4();
      for (const rules::DealView& d : deal_rows) {
        if (d.id == in.deal_rule_id.to_string()) deal.name = d.name;
      }
      deal.times = in.times;
      for (const api::DealLineInput& l : in.lines) {
        if (l.line_index < 0 || static_cast<std::size_t>(l.line_index) >= line_ids.size()) continue;
        deal.lines.push_back(api::OrderDealLine{0, line_ids[static_cast<std::size_t>(l.line_index)], l.units});
      }
      if (!o.deals.has_value()) o.deals.emplace();
      o.deals->push_back(std::move(deal));
    }
    o.subtotal = req.subtotal.has_value() ? req.subtotal.value() : held_i32(sum);
    o.total_amount = req.total_amount.has_value() ? req.total_amount.value() : o.subtotal;
    if (req.payment_splits.has_value()) {
      for (const api::PaymentSplitInput& split : req.payment_splits.value()) {
        o.payment_legs.push_back(api::PaymentLeg{split.amount, cash_flag(split.method), split.method});
      }
    } else {
      o.payment_legs.push_back(api::PaymentLeg{o.total_amount, cash_flag(o.payment_method), o.payment_method});
    }
    return o;
  }

  // The sale a settled bill becomes, as the service records it: under the sale's own id, naming
  // the bill it came from (the terminal keeps it under the bill's key), the bill's standing lines
  // as the rounds named and priced them, figures priced at the branch's rates with the settle's
  // discount and waiver, the total the terminal charged and its legs as paid.
  api::OrderFull settled_order_record(const api::OpenTicketView& t, const api::SettleOpenTicketRequest& req, const Uuid& id,
                                      const SeedPerson* teller, const DateTime& at) const {
    api::OrderFull o;
    o.amount_tendered = opt_of(req.amount_tendered);
    o.branch_id = t.branch_id;
    o.change_given = opt_of(req.change_given);
    o.created_at = at;
    o.customer_id = req.customer_id.has_value() ? opt_of(req.customer_id) : opt_of(t.customer_id);
    o.customer_name = opt_of(t.customer_name);
    o.discount_id = req.discount_id.has_value() ? opt_of(req.discount_id) : opt_of(t.discount_id);
    o.discount_kind = opt_of(req.discount_kind);
    o.discount_type = req.discount_type.has_value() ? opt_of(req.discount_type) : opt_of(t.discount_type);
    o.id = id;
    o.notes = opt_of(t.notes);
    o.open_ticket_id = t.id;
    o.order_ref = opt_of(t.ticket_ref);
    o.order_type = "dine_in";
    o.payment_method = req.payment_method;
    o.shift_id = req.till_id;
    o.status = "completed";
    if (teller != nullptr) {
      o.teller_id = teller->id;
      o.teller_name = teller->name;
    }
    o.till_id = req.till_id;
    o.timezone = org.branch.timezone;
    o.tip_amount = opt_of(req.tip_amount);
    o.tip_payment_method = opt_of(req.tip_payment_method);
    o.verification = "server";
    for (const api::OpenTicketItemView& item : t.items) {
      if (item.voided) continue;
      api::OrderItemFull line;
      line.id = Uuid::v4();
      line.order_id = id;
      const json::Value* name = item.line.find("name");
      line.item_name = name != nullptr && name->as_string() ? *name->as_string() : std::string("Item");
      const json::Value* names = item.line.find("name_translations");
      line.name_translations = names != nullptr && names->is_object() ? *names : json::Value{json::Object{}};
      if (const json::Value* kind = item.line.find("line_kind"); kind != nullptr && kind->as_string()) {
        line.line_kind = *kind->as_string();
      }
      if (const json::Value* size = item.line.find("size_label"); size != nullptr && size->as_string()) {
        line.size_label = *size->as_string();
      }
      const json::Value* qty = item.line.find("qty");
      line.quantity = qty != nullptr && qty->as_i64() ? held_i32(*qty->as_i64()) : 1;
      line.line_total = item.line_total;
      line.unit_price = line.quantity > 0 ? item.line_total / line.quantity : item.line_total;
      line.menu_item_id = opt_of(item.menu_item_id);
      line.cost_missing = true;
      o.items.push_back(std::move(line));
    }
    std::optional<ledger::TicketDiscount> discount;
    if (o.discount_type.has_value()) {
      const json::Maybe<double>& value = req.discount_type.has_value() ? req.discount_value : t.discount_value;
      discount = ledger::TicketDiscount{o.discount_type.value(),
                                        value.has_value() ? std::optional<double>(value.value()) : std::nullopt};
    }
    std::int64_t subtotal = 0;
    for (const api::OrderItemFull& line : o.items) subtotal += line.line_total;
    const ledger::TicketRates rates{org.tax_policy.tax_rate, org.tax_policy.service_charge_rate, org.tax_policy.tax_inclusive,
                                    org.tax_policy.service_charge_taxable};
    const ledger::TicketBillView bill =
        ledger::ticket_bill_for_subtotal(subtotal, rates, discount, req.waive_service_charge.value_or(false));
    o.subtotal = held_i32(bill.subtotal);
    o.discount_amount = req.discount_amount.has_value() ? req.discount_amount.value() : held_i32(bill.discount);
    o.service_charge_amount = held_i32(bill.service_charge);
    o.service_charge_rate_applied = bill.service_charge_rate;
    o.service_charge_taxable_applied = bill.service_charge_taxable;
    o.service_charge_waived_amount = held_i32(bill.service_charge_waived_amount);
    o.tax_amount = held_i32(bill.tax);
    o.tax_inclusive = bill.tax_inclusive;
    o.tax_rate_applied = bill.tax_rate;
    o.total_amount = req.total_amount.has_value() ? req.total_amount.value() : held_i32(bill.total);
    if (req.payment_splits.has_value()) {
      for (const api::PaymentSplitInput& split : req.payment_splits.value()) {
        o.payment_legs.push_back(api::PaymentLeg{split.amount, cash_flag(split.method), split.method});
      }
    } else {
      o.payment_legs.push_back(api::PaymentLeg{o.total_amount, cash_flag(o.payment_method), o.payment_method});
    }
    return o;
  }

  // Whether money taken by `method` is cash: the branch's method of that id or name, else the
  // word "cash" itself; none for a method the branch does not have.
  json::Maybe<bool> cash_flag(const std::string& method) const {
    const auto lower = [](std::string text) {
      std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
      return text;
    };
    for (const api::OrgPaymentMethod& m : payment_rows) {
      if (m.id.to_string() == method || lower(m.name) == lower(method)) return m.is_cash;
    }
    if (lower(method) == "cash") return true;
    return json::Maybe<bool>::absent();
  }

  // A refund as the service records it: the request's figures under the refund's own id, its cash
  // flag from the method, its issuer and times.
  json::Value refund_record(json::Value record, const std::string& id, const SeedPerson* issuer) const {
    record.set("id", json::Value(id));
    record.set("branch_id", json::Value(org.branch.id.to_string()));
    const json::Value* method = record.find("method");
    const json::Maybe<bool> cash = cash_flag(method && method->as_string() ? *method->as_string() : "");
    record.set("is_cash", json::Value(cash.has_value() && cash.value()));
    const json::Value* till = record.find("till_id");
    if (till == nullptr || !till->is_string()) till = record.find("shift_id");
    if (till != nullptr && till->is_string()) {
      const json::Value till_id = *till;
      record.set("till_id", till_id);
      record.set("shift_id", till_id);
    }
    const json::Value* issued = record.find("issued_at");
    const json::Value issued_at = issued && issued->is_string() ? *issued : json::Value(now_text());
    record.set("issued_at", issued_at);
    record.set("created_at", issued_at);
    if (issuer != nullptr) {
      record.set("issued_by", json::Value(issuer->id.to_string()));
      record.set("issued_by_name", json::Value(issuer->name));
    }
    return record;
  }

  // A cash movement as the service records it: the request's under the movement's own id, with its
  // till, its time and who moved it.
  json::Value cash_movement_record(json::Value record, const std::string& id, const std::string& till_id,
                                   const SeedPerson* mover) const {
    record.set("id", json::Value(id));
    record.set("till_id", json::Value(till_id));
    const json::Value* created = record.find("created_at");
    if (created == nullptr || !created->is_string()) record.set("created_at", json::Value(now_text()));
    if (const json::Value* kind = record.find("kind"); kind == nullptr || !kind->is_string()) {
      const json::Value* amount = record.find("amount");
      const bool out = amount != nullptr && amount->as_i64() && *amount->as_i64() < 0;
      record.set("kind", json::Value(out ? "pay_out" : "pay_in"));
    }
    if (mover != nullptr) {
      record.set("moved_by", json::Value(mover->id.to_string()));
      record.set("moved_by_name", json::Value(mover->name));
    }
    return record;
  }

  // The subtotal of the lines still standing and the bill priced from it at the branch's rates,
  // with the ticket's discount, as the terminal prices a bill it queued.
  void price(api::OpenTicketView& t) const {
    std::int64_t sum = 0;
    for (const api::OpenTicketItemView& item : t.items) {
      if (!item.voided) sum += item.line_total;
    }
    t.subtotal = held_i32(sum);
    const ledger::TicketRates rates{org.tax_policy.tax_rate, org.tax_policy.service_charge_rate, org.tax_policy.tax_inclusive,
                                    org.tax_policy.service_charge_taxable};
    std::optional<ledger::TicketDiscount> discount;
    if (t.discount_type.has_value()) {
      discount = ledger::TicketDiscount{t.discount_type.value(), t.discount_value.has_value()
                                                                     ? std::optional<double>(t.discount_value.value())
                                                                     : std::nullopt};
    }
    const ledger::TicketBillView bill = ledger::ticket_bill_for_subtotal(t.subtotal, rates, discount, false);
    api::TicketBill b;
    b.discount_amount = held_i32(bill.discount);
    b.service_charge_amount = held_i32(bill.service_charge);
    b.service_charge_rate = bill.service_charge_rate;
    b.service_charge_taxable = bill.service_charge_taxable;
    b.subtotal = held_i32(bill.subtotal);
    b.tax_amount = held_i32(bill.tax);
    b.tax_inclusive = bill.tax_inclusive;
    b.tax_rate = bill.tax_rate;
    b.total = held_i32(bill.total);
    t.bill = b;
  }

  // The kitchen ticket of one round of `t`: its lines, unbumped, under the table's label. Its id
  // is the one every terminal gives the round's ticket (the kitchen id of the command's key), so a
  // peer's copy of the ticket announced over the LAN gives way to this one; each line names the
  // bill's line it cooks ("line_id"), which a terminal's queued void of that line finds.
  api::KitchenTicketView kitchen_round(const api::OpenTicketView& t, std::int32_t round, const DateTime& at,
                                       const json::Maybe<Uuid>& key) {
    api::KitchenTicketView k;
    k.branch_id = t.branch_id;
    k.created_at = at;
    k.id = Uuid::v4();
    if (key.has_value()) {
      if (auto id = print::kitchen_uuid(key.value().to_string())) {
        if (auto parsed = Uuid::parse(*id)) k.id = *parsed;
      }
    }
    k.round_number = round;
    k.source_id = t.id;
    k.source_type = store::row::open_ticket;
    k.status = "firing";
    for (const api::OpenTicketItemView& item : t.items) {
      if (item.round_number != round) continue;
      api::KitchenTicketItemView line;
      line.id = item.id;
      line.line = item.line;
      line.line.set("line_id", json::Value(item.id.to_string()));
      const json::Value* qty = item.line.find("qty");
      line.qty = qty && qty->as_i64() ? held_i32(*qty->as_i64()) : 1;
      k.items.push_back(std::move(line));
    }
    if (t.table_id.has_value()) {
      if (auto row = latest_row("floor_table", t.table_id.value().to_string())) {
        if (auto table = json::from_json<tables::TableWire>(*row)) k.table_label = table->label;
      }
    }
    return k;
  }

  // The reference the service gives a new bill: its table's label (or "B" without a table), a
  // dash and the bill's number in the branch, four digits ("T1-0001").
  std::string bill_ref(const api::OpenTicketView& t) {
    std::string prefix = "B";
    if (t.table_id.has_value()) {
      if (auto row = latest_row("floor_table", t.table_id.value().to_string())) {
        if (auto table = json::from_json<tables::TableWire>(*row); table && !table->label.empty()) prefix = table->label;
      }
    }
    auto bills = state->query_one<std::int64_t>("SELECT COUNT(DISTINCT id) FROM feed WHERE type = ?",
                                                std::string(store::row::open_ticket));
    char number[16];
    std::snprintf(number, sizeof number, "%04lld", static_cast<long long>((bills ? *bills : 0) + 1));
    return prefix + "-" + number;
  }

  // The sale `refund` names, as the service records it after the refund (and the ones before it):
  // "partially_refunded", or "refunded" once its whole total is given back; none for a sale the
  // stand-in did not record.
  std::optional<FeedRow> refunded_sale(const json::Value& refund) {
    const json::Value* order_id = refund.find("order_id");
    if (order_id == nullptr || !order_id->is_string()) return std::nullopt;
    const std::string id = *order_id->as_string();
    auto last = latest_row("order", id);
    if (!last) return std::nullopt;
    auto sale = json::from_json<json::Value>(*last);
    if (!sale || !sale->is_object()) return std::nullopt;
    auto before = state->query_one<std::int64_t>(
        "SELECT COALESCE(SUM(json_extract(data, '$.amount')), 0) FROM feed WHERE type = 'refund' AND "
        "json_extract(data, '$.order_id') = ?",
        id);
    const json::Value* amount = refund.find("amount");
    const std::int64_t refunded = (before ? *before : 0) + (amount && amount->as_i64() ? *amount->as_i64() : 0);
    const json::Value* total = sale->find("total_amount");
    const bool whole = total != nullptr && total->as_i64() && refunded >= *total->as_i64();
    sale->set("status", json::Value(whole ? "refunded" : "partially_refunded"));
    return FeedRow{"order", id, json::to_json(*sale)};
  }

  // The latest version of every kitchen ticket.
  std::vector<api::KitchenTicketView> kitchen_rows() {
    std::vector<api::KitchenTicketView> out;
    auto rows = state->query_all<std::string>(
        "SELECT data FROM feed f WHERE type = 'kitchen_ticket' AND seq = "
        "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq");
    if (!rows) return out;
    for (const std::string& data : *rows) {
      if (auto k = json::from_json<api::KitchenTicketView>(data)) out.push_back(std::move(*k));
    }
    return out;
  }

  // A kitchen ticket's state from its lines, as the board words it (a line the bill voided is
  // marked "voided" on its order line).
  static std::string kitchen_status(const api::KitchenTicketView& k) {
    std::vector<rules::KitchenLineState> lines;
    for (const api::KitchenTicketItemView& line : k.items) {
      const json::Value* voided = line.line.find("voided");
      lines.push_back({line.bumped, voided != nullptr && voided->as_bool().value_or(false)});
    }
    return std::string(rules::kitchen_ticket_status(lines));
  }

  // ---- the replay: one handler per operation the terminal sends, keyed by the core's own names.
  // Each takes the command and fills in its answer, the entity it names and the feed rows it
  // changes; it answers a refusal when there is one: a request that does not read (422), an
  // unknown ticket, table, line, sale or transfer (404), a bill no longer open or a swap of two
  // empty tables (409). Under `mu`. ----

  using Apply = std::optional<Reply> (Impl::*)(Command&);

  static const std::map<std::string_view, Apply>& operations() {
    namespace op = store::op;
    static const std::map<std::string_view, Apply> table = {
        {op::open_till, &Impl::apply_open_till},
        {op::close_till, &Impl::apply_close_till},
        {op::create_order, &Impl::apply_create_order},
        {op::void_order, &Impl::apply_void_order},
        {op::refund_order, &Impl::apply_refund},
        {op::cash_movement, &Impl::apply_cash_movement},
        {op::spot_report_view, &Impl::apply_recorded},
        {op::record_waste, &Impl::apply_recorded},
        {op::record_staff_drink, &Impl::apply_recorded},
        {op::award_loyalty_points, &Impl::apply_award},
        {op::create_customer, &Impl::apply_create_customer},
        {op::attach_customer, &Impl::apply_attach_customer},
        {op::set_ticket_customer, &Impl::apply_ticket},
        {op::fire_open_ticket, &Impl::apply_fire},
        {op::add_ticket_round, &Impl::apply_ticket},
        {op::void_ticket_line, &Impl::apply_ticket},
        {op::void_open_ticket, &Impl::apply_ticket},
        {op::settle_open_ticket, &Impl::apply_ticket},
        {op::bump_kitchen_item, &Impl::apply_bump},
        {op::unbump_kitchen_item, &Impl::apply_bump},
        {op::hold_table, &Impl::apply_table},
        {op::release_table, &Impl::apply_table},
        {op::clear_table, &Impl::apply_table},
        {op::swap_tables, &Impl::apply_swap},
        {op::create_table_transfer, &Impl::apply_transfer},
        {op::cancel_table_transfer, &Impl::apply_transfer},
        {op::fulfill_table_transfer, &Impl::apply_transfer},
        {op::seat_booking, &Impl::apply_booking},
        {op::no_show_booking, &Impl::apply_booking},
    };
    return table;
  }

  void put_ticket(Command& c, const api::OpenTicketView& t) {
    c.rows.push_back({std::string(store::row::open_ticket), t.id.to_string(), json::to_json(t)});
  }
  void put_kitchen(Command& c, const api::KitchenTicketView& k) {
    c.rows.push_back({"kitchen_ticket", k.id.to_string(), json::to_json(k)});
  }

  // A till opened: under the id the terminal gave it.
  std::optional<Reply> apply_open_till(Command& c) {
    c.entity = c.text("id").empty() ? c.key : c.text("id");
    c.out.set("id", json::Value(c.entity));
    c.out.set("status", json::Value("open"));
    api::TillRecord record = till_version(c.entity);
    const SeedPerson* who = person(c.text("teller_id"));
    record.teller_id = c.text("teller_id");
    record.teller_name = who ? who->name : "";
    record.status = "open";
    const json::Value* cash = c.req().find("opening_cash");
    if (cash && cash->as_i64()) record.opening_cash = *cash->as_i64();
    record.opened_at = c.text("opened_at").empty() ? now_text() : c.text("opened_at");
    if (!c.text("device_id").empty()) record.device_id = c.text("device_id");
    record.timezone = org.branch.timezone;
    record.verification = "server";
    c.rows.push_back({"till", c.entity, json::to_json(record)});
    return std::nullopt;
  }

  // A till closed: it keeps the count and the close time the terminal sent.
  std::optional<Reply> apply_close_till(Command& c) {
    c.entity = c.text("till_id");
    c.out.set("id", json::Value(c.entity));
    c.out.set("till_id", json::Value(c.entity));
    c.out.set("status", json::Value("closed"));
    api::TillRecord record = till_version(c.entity);
    record.status = "closed";
    record.closed_at = c.text("closed_at").empty() ? now_text() : c.text("closed_at");
    const json::Value* counted = c.req().find("closing_cash_declared");
    if (counted && counted->as_i64()) record.closing_cash_declared = static_cast<std::int32_t>(*counted->as_i64());
    c.rows.push_back({"till", c.entity, json::to_json(record)});
    return std::nullopt;
  }

  // The till's latest version, under its id and the branch's names.
  api::TillRecord till_version(const std::string& id) {
    api::TillRecord record;
    if (auto last = latest_row("till", id)) {
      if (auto read = json::from_json<api::TillRecord>(*last)) record = std::move(*read);
    }
    record.id = id;
    record.branch_id = org.branch.id.to_string();
    record.branch_name = org.branch.name;
    return record;
  }

  // A sale: answered with the sale as recorded, lines and all (the terminal keeps it as the
  // sale's detail), and fed back so, under the number its terminal gave it (else one of its own).
  std::optional<Reply> apply_create_order(Command& c) {
    c.entity = Uuid::v4().to_string();
    auto sale = api::create_order_request_from_value(c.req());
    if (!sale) return error_reply(422, "VALIDATION", "order: " + sale.error().display());
    c.out = json::to_value(order_record(*sale, *Uuid::parse(c.entity), c.caller, c.now));
    // Under the terminal's key for it, which the command carries when its request does not.
    if (const std::string sale_key = c.text("idempotency_key"); Uuid::parse(sale_key)) {
      c.out.set("idempotency_key", json::Value(sale_key));
    }
    c.rows.push_back({"order", c.entity, json::to_json(c.out)});
    return redeem(sale->loyalty_customer_id, sale->loyalty_redemptions, c.entity);
  }

  // The rewards a sale (or a settled bill) took off its member's balance: the programme's cost of
  // any item per unit.
  std::optional<Reply> redeem(const json::Maybe<Uuid>& member,
                              const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions,
                              const std::string& order_id) {
    if (!member.has_value() || !redemptions || redemptions->empty()) return std::nullopt;
    std::int64_t units = 0;
    for (const api::LoyaltyRedemptionInput& r : *redemptions) {
      units += r.units.has_value() ? std::max<std::int32_t>(r.units.value(), 0) : 1;
    }
    const SeedMember* m = find_member(member, json::Maybe<std::string>{}, json::Maybe<std::string>{});
    if (m == nullptr || units == 0) return std::nullopt;
    auto put = state->execute(
        "INSERT INTO loyalty_ledger (id, member_id, order_id, points, kind, created_at) VALUES (?, ?, ?, ?, 'redeem', "
        "?)",
        Uuid::v4().to_string(), m->id.to_string(), order_id, -units * loyalty.default_reward_cost, now_text());
    if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
    if (auto row = publish_member(*m); !row) return error_reply(500, "STATE", row.error().display());
    return std::nullopt;
  }

  // A sale voided: fed back "voided" with the void's time, reason, note and who voided it, so a
  // pull never turns it back to "completed".
  std::optional<Reply> apply_void_order(Command& c) {
    c.entity = c.text("order_id");
    c.out.set("id", json::Value(c.entity));
    auto last = latest_row("order", c.entity);
    if (!last) return error_reply(404, "NOT_FOUND", "no order " + c.entity);
    auto sale = json::from_json<json::Value>(*last);
    if (!sale || !sale->is_object()) return error_reply(500, "STATE", "state: the sale's row");
    const json::Value* status = sale->find("status");
    if (status != nullptr && status->as_string() != nullptr && *status->as_string() != "completed") {
      return error_reply(409, "CONFLICT", "the order is " + *status->as_string());
    }
    const ledger::VoidChange change = ledger::void_change_of(c.req(), now_text());
    ledger::apply_void_to_order(*sale, change.voided_at, change.reason, change.note);
    if (c.caller != nullptr) sale->set("voided_by", json::Value(c.caller->id.to_string()));
    c.rows.push_back({"order", c.entity, json::to_json(*sale)});
    return std::nullopt;
  }

  std::optional<Reply> apply_refund(Command& c) {
    c.entity = Uuid::v4().to_string();
    c.out = refund_record(std::move(c.out), c.entity, c.caller);
    c.rows.push_back({"refund", c.entity, json::to_json(c.out)});
    // The refunded sale comes back too, with its status after the refund.
    if (auto sale = refunded_sale(c.out)) c.rows.push_back(std::move(*sale));
    return std::nullopt;
  }

  std::optional<Reply> apply_cash_movement(Command& c) {
    c.entity = Uuid::v4().to_string();
    const std::string till_id = c.text("till_id").empty() ? c.text("shift_id") : c.text("till_id");
    c.out = cash_movement_record(std::move(c.out), c.entity, till_id, c.caller);
    c.rows.push_back({std::string(store::row::cash_movement), c.entity, json::to_json(c.out)});
    return std::nullopt;
  }

  // A command the service records and the terminal pulls nothing of (a spot view, a waste, a
  // staff drink, a loyalty award): kept by its key, answered with an id of its own.
  std::optional<Reply> apply_recorded(Command& c) {
    c.entity = Uuid::v4().to_string();
    c.out.set("id", json::Value(c.entity));
    return std::nullopt;
  }

  // A loyalty award queued while the terminal was offline: applied as the online one is.
  std::optional<Reply> apply_award(Command& c) {
    auto ask = json::from_value<api::AwardRequest>(c.req());
    if (!ask) return error_reply(422, "VALIDATION", "award: " + ask.error().display());
    auto done = award(*ask);
    if (!done) return done.error();
    c.entity = done->order_id.to_string();
    c.out = json::to_value(*done);
    return std::nullopt;
  }

  // A customer: under the id the terminal gave it, fed back as sent.
  std::optional<Reply> apply_create_customer(Command& c) {
    c.entity = c.text("id").empty() ? Uuid::v4().to_string() : c.text("id");
    c.out.set("id", json::Value(c.entity));
    if (Uuid::parse(c.entity)) c.rows.push_back({"customer", c.entity, json::to_json(c.out)});
    return std::nullopt;
  }

  // A customer put on a sale: the sale comes back naming them.
  std::optional<Reply> apply_attach_customer(Command& c) {
    c.entity = c.text("order_id");
    c.out.set("id", json::Value(c.entity));
    auto last = latest_row("order", c.entity);
    if (!last) return error_reply(404, "NOT_FOUND", "no order " + c.entity);
    auto sale = json::from_json<json::Value>(*last);
    if (!sale || !sale->is_object()) return error_reply(500, "STATE", "state: the sale's row");
    const json::Value* customer = c.body.find("customer_id");
    sale->set("customer_id", customer != nullptr ? *customer : json::Value());
    c.rows.push_back({"order", c.entity, json::to_json(*sale)});
    return std::nullopt;
  }

  // A transfer of a table's party between waiters: recorded; its cancel or fulfilment names one
  // recorded before.
  std::optional<Reply> apply_transfer(Command& c) {
    if (c.op == store::op::create_table_transfer) {
      c.entity = c.text("id").empty() ? Uuid::v4().to_string() : c.text("id");
      c.out.set("id", json::Value(c.entity));
      c.out.set("status", json::Value("pending"));
      return std::nullopt;
    }
    c.entity = c.text("transfer_id");
    c.out.set("id", json::Value(c.entity));
    auto known = state->query_optional<std::string>("SELECT answer FROM applied WHERE op = ? AND entity = ?",
                                                    std::string(store::op::create_table_transfer), c.entity);
    if (!known) return error_reply(500, "STATE", "state: " + known.error().message);
    if (!*known) return error_reply(404, "NOT_FOUND", "no table transfer " + c.entity);
    c.out.set("status", json::Value(c.op == store::op::cancel_table_transfer ? "cancelled" : "fulfilled"));
    return std::nullopt;
  }

  // The stand-in keeps no bookings: a booking's seat or no-show names one it does not know.
  std::optional<Reply> apply_booking(Command& c) {
    c.entity = c.text("booking_id");
    return error_reply(404, "NOT_FOUND", "no booking " + c.entity);
  }

  // A table's latest version, or none for a table the branch does not have.
  std::optional<tables::TableWire> table_version(const std::string& id) {
    if (auto last = latest_row("floor_table", id)) {
      if (auto read = json::from_json<tables::TableWire>(*last)) return std::move(*read);
    }
    return std::nullopt;
  }

  // A table seated, released (bussed: "dirty") or cleared.
  std::optional<Reply> apply_table(Command& c) {
    c.entity = Uuid::v4().to_string();
    c.out.set("id", json::Value(c.entity));
    const std::string table_id = c.text("table_id");
    std::optional<tables::TableWire> table = table_version(table_id);
    if (!table) return error_reply(404, "NOT_FOUND", "no table " + table_id);
    if (c.op == store::op::hold_table) {
      table->status = "seated";
      const std::string seated_at = c.text("seated_at");
      table->seated_at = seated_at.empty() ? now_text() : seated_at;
      const json::Value* party = c.req().find("party_size");
      if (party && party->as_i64()) table->party_size = static_cast<std::int32_t>(*party->as_i64());
    } else {
      const json::Value* bus = c.req().find("bus");
      const bool bussed = bus && bus->as_bool() == std::optional<bool>(true);
      table->status = c.op == store::op::release_table && bussed ? "dirty" : "free";
      table->seated_at.reset();
      table->party_size.reset();
    }
    c.rows.push_back({"floor_table", table_id, json::to_json(*table)});
    return std::nullopt;
  }

  // A bill left its table, settled ("dirty": it waits to be bussed) or voided ("free"): the table
  // follows once no other open bill sits on it, as the terminal's own cache already shows it.
  void table_after_bill(Command& c, const api::OpenTicketView& bill, std::string_view status) {
    if (!bill.table_id.has_value()) return;
    const std::string table_id = bill.table_id.value().to_string();
    for (const api::OpenTicketView& other : open_tickets_on(table_id)) {
      if (other.id != bill.id) return;
    }
    std::optional<tables::TableWire> table = table_version(table_id);
    if (!table || table->status == status) return;
    table->status = std::string(status);
    table->seated_at.reset();
    table->party_size.reset();
    c.rows.push_back({"floor_table", table_id, json::to_json(*table)});
  }

  // The open bills on a table.
  std::vector<api::OpenTicketView> open_tickets_on(const std::string& table_id) {
    std::vector<api::OpenTicketView> out;
    auto rows = state->query_all<std::string>(
        "SELECT data FROM feed f WHERE type = ? AND seq = "
        "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq",
        std::string(store::row::open_ticket));
    if (!rows) return out;
    for (const std::string& data : *rows) {
      auto t = json::from_json<api::OpenTicketView>(data);
      if (t && t->status == "open" && t->table_id.has_value() && t->table_id.value().to_string() == table_id) {
        out.push_back(std::move(*t));
      }
    }
    return out;
  }

  // Two tables trade their parties, or a party moves to a free table: each occupant takes its
  // seated time and party size along, an empty side leaves a free table; the open bills of each
  // table move to the other, and their kitchen tickets still at work name the new table.
  std::optional<Reply> apply_swap(Command& c) {
    c.entity = c.key;
    const std::string a_id = c.text("table_a");
    const std::string b_id = c.text("table_b");
    if (a_id.empty() || b_id.empty()) return error_reply(422, "VALIDATION", "table_a and table_b are required");
    if (a_id == b_id) return error_reply(422, "VALIDATION", "pick two different tables");
    std::optional<tables::TableWire> a = table_version(a_id);
    std::optional<tables::TableWire> b = table_version(b_id);
    if (!a) return error_reply(404, "NOT_FOUND", "no table " + a_id);
    if (!b) return error_reply(404, "NOT_FOUND", "no table " + b_id);
    const std::vector<api::OpenTicketView> on_a = open_tickets_on(a_id);
    const std::vector<api::OpenTicketView> on_b = open_tickets_on(b_id);
    const bool a_taken = a->status == "seated" || !on_a.empty();
    const bool b_taken = b->status == "seated" || !on_b.empty();
    if (!a_taken && !b_taken) return error_reply(409, "CONFLICT", "both tables are empty");
    const std::string now = now_text();
    const auto carried = [&](const tables::TableWire& t, bool taken) {
      return tables::carried_table_state(t, taken, now);
    };
    const tables::CarriedTableState from_a = carried(*a, a_taken);
    const tables::CarriedTableState from_b = carried(*b, b_taken);
    const auto take = [](tables::TableWire& t, const tables::CarriedTableState& s) {
      t.status = s.status;
      t.seated_at = s.seated_at;
      t.party_size = s.party_size;
    };
    take(*a, from_b);
    take(*b, from_a);
    c.rows.push_back({"floor_table", a_id, json::to_json(*a)});
    c.rows.push_back({"floor_table", b_id, json::to_json(*b)});
    const auto move = [&](const std::vector<api::OpenTicketView>& bills, const tables::TableWire& to) {
      for (api::OpenTicketView t : bills) {
        t.table_id = *Uuid::parse(to.id);
        put_ticket(c, t);
        for (api::KitchenTicketView& k : kitchen_rows()) {
          if (k.source_id != t.id || k.status == "voided") continue;
          k.table_label = to.label;
          put_kitchen(c, k);
        }
      }
    };
    move(on_a, *b);
    move(on_b, *a);
    c.out.set("id", json::Value(c.entity));
    return std::nullopt;
  }

  // A kitchen line bumped or unbumped: it sets a state, so it is applied every time, and answered
  // with an empty body.
  std::optional<Reply> apply_bump(Command& c) {
    const std::string item_id = c.text("item_id");
    for (api::KitchenTicketView& k : kitchen_rows()) {
      bool found = false;
      for (api::KitchenTicketItemView& line : k.items) {
        if (line.id.to_string() == item_id) {
          line.bumped = c.op == store::op::bump_kitchen_item;
          found = true;
        }
      }
      if (!found) continue;
      if (k.status != "voided") k.status = kitchen_status(k);
      c.entity = k.id.to_string();
      put_kitchen(c, k);
      c.empty_answer = true;
      return std::nullopt;
    }
    return error_reply(404, "NOT_FOUND", "no kitchen line " + item_id);
  }

  // A bill opened with its first round (under an id of the stand-in's own), and the round's
  // kitchen ticket.
  std::optional<Reply> apply_fire(Command& c) {
    auto opened = json::from_value<api::CreateOpenTicketRequest>(c.req());
    if (!opened) return error_reply(422, "VALIDATION", "open ticket: " + opened.error().display());
    const SeedPerson* who = person(c.text("teller_id"));
    if (who == nullptr) return error_reply(422, "VALIDATION", "teller_id is not a member of the branch's staff");
    if (opened->table_id.has_value() && !latest_row("floor_table", opened->table_id.value().to_string())) {
      return error_reply(404, "NOT_FOUND", "no table " + opened->table_id.value().to_string());
    }
    api::OpenTicketView t;
    t.booking_id = opened->booking_id;
    t.branch_id = org.branch.id;
    t.customer_id = opened->customer_id;
    t.customer_name = opened->customer_name;
    t.discount_id = opened->discount_id;
    t.discount_type = opened->discount_type;
    t.discount_value = opened->discount_value;
    t.guest_count = opened->guest_count;
    t.id = Uuid::v4();
    t.items = round_lines(opened->items, 1, c.now);
    t.notes = opened->notes;
    t.opened_at = c.now;
    t.opened_by = who->id;
    t.opened_by_name = who->name;
    t.status = "open";
    t.table_id = opened->table_id;
    t.ticket_ref = bill_ref(t);
    t.timezone = org.branch.timezone;
    price(t);
    c.entity = t.id.to_string();
    c.out.set("id", json::Value(c.entity));
    c.out.set("status", json::Value("open"));
    put_ticket(c, t);
    put_kitchen(c, kitchen_round(t, 1, c.now, opened->idempotency_key));
    return std::nullopt;
  }

  // A command of an open bill: a further round, a line voided, the bill voided or settled, its
  // customer set.
  std::optional<Reply> apply_ticket(Command& c) {
    const std::string ticket_id = c.text("ticket_id");
    std::optional<api::OpenTicketView> found = ticket_row(ticket_id);
    if (!found) return error_reply(404, "NOT_FOUND", "no open ticket " + ticket_id);
    api::OpenTicketView& t = *found;
    c.entity = t.id.to_string();
    c.out.set("id", json::Value(c.entity));
    if (t.status != "open") return error_reply(409, "CONFLICT", "the ticket is " + t.status);

    if (c.op == store::op::set_ticket_customer) {
      const json::Value* customer = c.body.find("customer_id");
      const std::string* text = customer != nullptr ? customer->as_string() : nullptr;
      if (text == nullptr) {
        t.customer_id = json::Maybe<Uuid>::null();
      } else if (auto id = Uuid::parse(*text)) {
        t.customer_id = *id;
      } else {
        return error_reply(422, "VALIDATION", "customer_id is not an id");
      }
      put_ticket(c, t);
      return std::nullopt;
    }
    if (c.op == store::op::add_ticket_round) {
      auto round = json::from_value<api::AddRoundRequest>(c.req());
      if (!round) return error_reply(422, "VALIDATION", "round: " + round.error().display());
      std::int32_t number = 0;
      for (const api::OpenTicketItemView& item : t.items) number = std::max(number, item.round_number);
      ++number;
      for (api::OpenTicketItemView& item : round_lines(round->items, number, c.now)) t.items.push_back(std::move(item));
      price(t);
      put_ticket(c, t);
      put_kitchen(c, kitchen_round(t, number, c.now, round->idempotency_key));
      return std::nullopt;
    }
    if (c.op == store::op::void_ticket_line) {
      const std::string item_id = c.text("item_id");
      auto line = std::find_if(t.items.begin(), t.items.end(), [&](const auto& i) { return i.id.to_string() == item_id; });
      if (line == t.items.end()) return error_reply(404, "NOT_FOUND", "no line " + item_id + " on the ticket");
      line->voided = true;
      price(t);
      put_ticket(c, t);
      // The kitchen is told: the line stays on its ticket, voided; a ticket left with nothing
      // to cook is voided, one whose other lines are done is ready.
      for (api::KitchenTicketView& k : kitchen_rows()) {
        if (k.source_id != t.id || k.status == "voided" || k.closed_at.has_value()) continue;
        bool found = false;
        for (api::KitchenTicketItemView& cooked : k.items) {
          const json::Value* named = cooked.line.find("line_id");
          if (named == nullptr || named->as_string() == nullptr || *named->as_string() != item_id) continue;
          cooked.line.set("voided", json::Value(true));
          found = true;
        }
        if (!found) continue;
        k.status = kitchen_status(k);
        put_kitchen(c, k);
      }
      return std::nullopt;
    }
    if (c.op == store::op::void_open_ticket) {
      auto voided = json::from_value<api::VoidOpenTicketRequest>(c.req());
      if (!voided) return error_reply(422, "VALIDATION", "void: " + voided.error().display());
      t.status = "voided";
      t.voided_at = c.now;
      t.void_note = voided->note;
      if (voided->reason.has_value()) t.void_reason = std::string(json::enum_word(voided->reason.value()));
      put_ticket(c, t);
      table_after_bill(c, t, "free");
      // The kitchen stops on its rounds.
      for (api::KitchenTicketView& k : kitchen_rows()) {
        if (k.source_id != t.id || k.status == "voided") continue;
        k.status = "voided";
        put_kitchen(c, k);
      }
      return std::nullopt;
    }
    // The settle: the bill becomes a sale of its own id.
    auto settled = json::from_value<api::SettleOpenTicketRequest>(c.req());
    if (!settled) return error_reply(422, "VALIDATION", "settle: " + settled.error().display());
    const Uuid order = Uuid::v4();
    t.status = "settled";
    t.settled_at = settled->settled_at.has_value() ? settled->settled_at.value() : c.now;
    t.order_id = order;
    put_ticket(c, t);
    table_after_bill(c, t, "dirty");
    // The kitchen is done with the bill: its tickets close and leave the board.
    for (api::KitchenTicketView& k : kitchen_rows()) {
      if (k.source_id != t.id || k.closed_at.has_value()) continue;
      k.closed_at = t.settled_at.value();
      k.close_reason = std::string("settled");
      put_kitchen(c, k);
    }
    // The feed hands the sale back as recorded, after the bill (the number it takes is set below).
    c.rows.push_back({"order", order.to_string(),
                      json::to_json(settled_order_record(t, *settled, order, person(c.text("teller_id")), t.settled_at.value()))});
    c.entity = order.to_string();
    c.out.set("id", json::Value(c.entity));
    c.out.set("ticket_id", json::Value(t.id.to_string()));
    return redeem(settled->loyalty_customer_id, settled->loyalty_redemptions, c.entity);
  }

  // One queued command, applied once by its key: the first answer is kept and sent again. A
  // command that names no operation, or one the service does not know, is refused and nothing
  // is recorded of it.
  Reply replay(const Request& r) {
    auto body = json::from_json<json::Value>(r.body);
    if (!body || !body->is_object()) return error_reply(422, "VALIDATION", "replay body is not an object");
    const json::Value* op_value = body->find("op");
    if (op_value == nullptr || op_value->as_string() == nullptr || op_value->as_string()->empty()) {
      return error_reply(422, "VALIDATION", "op is required");
    }
    const std::string op = *op_value->as_string();
    const auto handler = operations().find(op);
    if (handler == operations().end()) return error_reply(422, "UNKNOWN_OP", "unknown op " + op);
    const std::string key = command_key(*body);
    const SeedPerson* caller = bearer(r);
    // A bill's void, or its line's, is the voider's own right ("tickets.void", which waiters hold),
    // alone or with a manager's word; anyone else is refused and nothing is recorded.
    if (op == store::op::void_open_ticket || op == store::op::void_ticket_line) {
      api::CapabilitySet ask;
      const api::CapabilitySet caps = caller != nullptr ? caps_of(*caller, &ask) : api::CapabilitySet{};
      const std::uint16_t right = session::parse_capability("tickets.void");
      if (!caps.has(right) && !ask.has(right)) return forbidden("open_tickets", "voiding a bill is not among your rights");
    }
    std::lock_guard lock(mu);
    auto known = state->query_optional<std::string, std::int64_t>("SELECT answer, seq FROM applied WHERE key = ?", key);
    if (!known) return error_reply(500, "STATE", "state: " + known.error().message);
    if (*known && !sets_state(op)) {
      return Reply{.headers = {{"x-velto-sync-seq", std::to_string(std::get<1>(**known))}},
                   .body = std::get<0>(**known)};
    }
    const json::Value* request = body->find("request");
    Command c{.body = *body,
              .request = request != nullptr && request->is_object() ? request : nullptr,
              .op = op,
              .key = key,
              .caller = caller,
              .out = request != nullptr && request->is_object() ? *request : json::Value{json::Object{}},
              .now = DateTime::from_unix_millis(now_seconds() * 1000)};
    // What the command writes, its feed rows and the applied command in one transaction: a command
    // refused or whose record failed left nothing, so its retry applies once.
    auto tx = sqlite::Transaction::begin(*state);
    if (!tx) return error_reply(500, "STATE", "state: " + tx.error().message);
    if (auto refused = (this->*(handler->second))(c)) return *refused;
    // The answer names the sequence of the command's last row (a bare one when it has none).
    auto before = state->query_one<std::int64_t>("SELECT COALESCE(MAX(seq), 0) FROM feed");
    if (!before) return error_reply(500, "STATE", "state: " + before.error().message);
    Result<std::int64_t> seq = std::int64_t{0};
    for (const FeedRow& row : c.rows) {
      seq = publish(row.type, row.id, row.data);
      if (!seq) return error_reply(500, "STATE", seq.error().display());
    }
    // A row that came out as it stood keeps its sequence; the command still takes one of its own.
    if (c.rows.empty() || *seq <= *before) seq = publish(std::nullopt, c.entity, "");
    if (!seq) return error_reply(500, "STATE", seq.error().display());
    // A sale keeps the number its terminal gave it, stamped with that terminal's device code (its
    // receipt, its row and its till's range name it by that number); a sale sent without one, and
    // a settled bill's sale, take the sequence of the command's row.
    const bool numbered_here = op == store::op::create_order && c.request != nullptr &&
                               c.request->find("order_number") != nullptr && c.request->find("order_number")->is_i64();
    if ((op == store::op::create_order && !numbered_here) || op == store::op::settle_open_ticket) {
      c.out.set("order_number", json::Value(*seq));
    }
    if (op == store::op::create_order && !numbered_here) {
      // The sale's row in the feed carries the number as well.
      auto numbered = state->execute("UPDATE feed SET data = ? WHERE seq = ? AND type = 'order'", json::to_json(c.out), *seq);
      if (!numbered) return error_reply(500, "STATE", "state: " + numbered.error().message);
    }
    if (op == store::op::settle_open_ticket) {
      // So does the settled bill's sale, the command's last row.
      std::optional<json::Value> sale;
      if (auto recorded = latest_row("order", c.entity)) {
        if (auto read = json::from_json<json::Value>(*recorded); read && read->is_object()) sale = std::move(*read);
      }
      if (!sale) return error_reply(500, "STATE", "state: the settled sale's row");
      sale->set("order_number", json::Value(*seq));
      auto numbered = state->execute("UPDATE feed SET data = ? WHERE seq = ? AND type = 'order'", json::to_json(*sale), *seq);
      if (!numbered) return error_reply(500, "STATE", "state: " + numbered.error().message);
    }
    // A kitchen line's bump is answered with an empty body (the terminal reads any other as not sent).
    const std::string answer = c.empty_answer ? std::string() : json::to_json(c.out);
    auto put = state->execute("INSERT OR REPLACE INTO applied (key, op, entity, seq, request, answer) VALUES (?, ?, ?, ?, ?, ?)",
                              key, op, c.entity, *seq, r.body, answer);
    if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
    if (auto done = tx->commit(); !done) return error_reply(500, "STATE", "state: " + done.error().message);
    return Reply{.headers = {{"x-velto-sync-seq", std::to_string(*seq)}}, .body = answer};
  }

  // One page of the changefeed, the whole of it: without "since" every row's latest version as a
  // full snapshot, else the versions after it.
  Reply pull(const Request& r) {
    const std::string since_text = query_value(r.query, "since");
    const bool full = since_text.empty();
    const std::int64_t since = full ? 0 : std::atoll(since_text.c_str());
    api::PullResponse page;
    page.full = full;
    page.server_time = now_text();
    std::vector<api::PullChange> changes;
    json::Value snapshot{json::Object{}};
    std::int64_t last = since;
    {
      std::lock_guard lock(mu);
      auto max = state->query_one<std::int64_t>("SELECT COALESCE(MAX(seq), 0) FROM feed");
      if (!max) return error_reply(500, "STATE", "state: " + max.error().message);
      last = std::max(last, *max);
      auto rows = full ? state->query_all<std::int64_t, std::string, std::string, std::string>(
                             "SELECT seq, type, id, data FROM feed f WHERE type IS NOT NULL AND seq = "
                             "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq")
                       : state->query_all<std::int64_t, std::string, std::string, std::string>(
                             "SELECT seq, type, id, data FROM feed WHERE type IS NOT NULL AND seq > ? ORDER BY seq", since);
      if (!rows) return error_reply(500, "STATE", "state: " + rows.error().message);
      for (auto& [seq, type, id, data] : *rows) {
        auto uuid = Uuid::parse(id);
        if (!uuid) continue;
        if (full) {
          // A snapshot carries its rows by type in "data", each with its own sequence.
          auto row = json::from_json<json::Value>(data);
          if (!row || !row->is_object()) continue;
          row->set("seq", json::Value(seq));
          const json::Value* list = snapshot.find(type);
          json::Array rows_of_type = list != nullptr && list->is_array() ? *list->as_array() : json::Array{};
          rows_of_type.push_back(std::move(*row));
          snapshot.set(type, json::Value(std::move(rows_of_type)));
          continue;
        }
        api::PullChange change;
        change.data.text = std::move(data);
        change.id = *uuid;
        change.op = "upsert";
        change.seq = seq;
        change.type = std::move(type);
        changes.push_back(std::move(change));
      }
    }
    page.changes = std::move(changes);
    page.next = last;
    // A snapshot is complete when it names every type the terminal keeps (sync/pull_apply.h); of
    // them the stand-in has rows of the payment methods, discounts, add-ons, deals, the floor and
    // the tills (the menu's items and categories the terminal still fetches by their REST calls),
    // and the branch's customers.
    if (full) {
      std::vector<std::string> types(std::begin(sync::kCompleteSnapshotTypes), std::end(sync::kCompleteSnapshotTypes));
      types.insert(types.end(), {"addon_item", "deal_rule", "customer"});
      page.types = std::move(types);
    }
    std::string body = json::to_json(page);
    if (full) {
      // The page record leaves "data" to the page reader (api/models/sync.h): it goes in beside.
      body.pop_back();
      body += R"(,"data":)" + json::to_json(snapshot) + "}";
    }
    return json_reply(std::move(body));
  }

  // Any sale: one replayed, a settled bill's or a finalised online order's, as it stands now (a
  // void or a refund included).
  Reply order_by_id(const std::string& id) {
    std::lock_guard lock(mu);
    auto row = latest_row("order", id);
    if (!row) return error_reply(404, "NOT_FOUND", "no order " + id);
    return json_reply(*row);
  }

  // A table's history: one sitting for each bill opened on it in the window (newest first), and the
  // window's figures. The window is ?from= to ?to= (RFC 3339, or as the terminal's client writes
  // them: "2025-01-31 10:00:00 +02:00"), else the 30 days up to now (as the history sheet says); a
  // bill still open is listed whenever it was opened. A sitting starts when its party was seated (the table's seated
  // time at or before the bill's opening, else the opening), ends when its bill was settled or
  // voided, and carries the settled sale's number and total. Figures: covers are the sittings'
  // guests; takings, the average bill and the turns a day count the settled sittings; the average
  // length, the closed ones. An unknown table is a 404.
  Reply table_history(const Request& r, const std::string& table_id) {
    std::optional<DateTime> window[2];
    const char* const names[2] = {"from", "to"};
    for (int i = 0; i < 2; ++i) {
      std::string text = percent_decoded(query_value(r.query, names[i]));
      if (text.empty()) continue;
      auto parsed = DateTime::parse_rfc3339(text);
      if (!parsed) {
        // The client's own form: a blank for the "T" and a blank before the offset.
        if (const std::size_t blank = text.rfind(' '); blank != std::string::npos && blank > 10) text.erase(blank, 1);
        if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
        parsed = DateTime::parse_rfc3339(text);
      }
      if (!parsed) return error_reply(422, "VALIDATION", std::string(names[i]) + " is not a date and time");
      window[i] = *parsed;
    }
    const DateTime now = DateTime::from_unix_millis(now_seconds() * 1000);
    const DateTime to = window[1].value_or(now);
    const DateTime from = window[0].value_or(DateTime::from_unix_millis(to.unix_millis() - 30 * kDayMs));
    if (to.unix_millis() < from.unix_millis()) return error_reply(422, "VALIDATION", "from is after to");

    std::lock_guard lock(mu);
    const std::optional<tables::TableWire> table = Uuid::parse(table_id) ? table_version(table_id) : std::nullopt;
    if (!table) return error_reply(404, "NOT_FOUND", "no table " + table_id);
    // Every seated time the table has had.
    std::vector<DateTime> seated_times;
    if (auto versions = state->query_all<std::string>("SELECT data FROM feed WHERE type = 'floor_table' AND id = ? ORDER BY seq",
                                                      table_id)) {
      for (const std::string& data : *versions) {
        auto t = json::from_json<tables::TableWire>(data);
        if (!t || !t->seated_at) continue;
        if (auto at = DateTime::parse_rfc3339(*t->seated_at)) seated_times.push_back(*at);
      }
    }
    std::map<std::string, json::Value> sales;
    for (json::Value& o : latest_rows("order")) {
      std::string id = text_member(o, "id");
      sales.emplace(std::move(id), std::move(o));
    }

    api::TableHistory h;
    h.table_id = *Uuid::parse(table_id);
    h.label = table->label;
    h.from = from;
    h.to = to;
    // The table's bills, earliest first: a party's seated time falls after the bill before it closed.
    std::vector<api::OpenTicketView> bills;
    for (const json::Value& row : latest_rows(store::row::open_ticket)) {
      auto t = json::from_value<api::OpenTicketView>(row);
      if (t && t->table_id.has_value() && t->table_id.value() == h.table_id) bills.push_back(std::move(*t));
    }
    std::stable_sort(bills.begin(), bills.end(), [](const api::OpenTicketView& a, const api::OpenTicketView& b) {
      return a.opened_at.unix_millis() < b.opened_at.unix_millis();
    });
    std::int64_t closed_count = 0, closed_minutes = 0;
    std::int64_t last_close = std::numeric_limits<std::int64_t>::min();
    for (const api::OpenTicketView& bill : bills) {
      const api::OpenTicketView* t = &bill;
      const std::int64_t opened = t->opened_at.unix_millis();
      const bool open = t->status == "open";
      api::TableSitting s;
      s.open_ticket_id = t->id;
      s.opened_at = t->opened_at;
      s.seated_at = t->opened_at;
      for (const DateTime& at : seated_times) {
        const std::int64_t ms = at.unix_millis();
        if (ms <= opened && ms >= last_close && (s.seated_at.unix_millis() == opened || ms > s.seated_at.unix_millis())) {
          s.seated_at = at;
        }
      }
      const std::int64_t seated = s.seated_at.unix_millis();
      if (!open) {
        const json::Maybe<DateTime>& end = t->status == "settled" ? t->settled_at : t->voided_at;
        if (end.has_value()) s.closed_at = end.value();
      }
      if (s.closed_at.has_value()) last_close = std::max(last_close, s.closed_at.value().unix_millis());
      if (!open && (opened < from.unix_millis() || opened > to.unix_millis())) continue;
      const std::int64_t end_ms = s.closed_at.has_value() ? s.closed_at.value().unix_millis() : now.unix_millis();
      s.minutes = std::max<std::int64_t>(0, (end_ms - seated) / 60000);
      s.status = t->status;
      s.customer_id = t->customer_id;
      s.customer_name = t->customer_name;
      s.guest_count = t->guest_count;
      s.ticket_ref = t->ticket_ref;
      s.order_id = t->order_id;
      if (t->status == "settled" && t->order_id.has_value()) {
        if (auto sale = sales.find(t->order_id.value().to_string()); sale != sales.end()) {
          if (const json::Value* n = sale->second.find("order_number"); n && n->as_i64()) s.order_number = held_i32(*n->as_i64());
          s.total_amount = held_i32(number_member(sale->second, "total_amount"));
          h.total_minor += s.total_amount.value();
        }
        ++h.settled_count;
      }
      if (s.closed_at.has_value()) {
        ++closed_count;
        closed_minutes += s.minutes;
      }
      if (s.guest_count.has_value()) h.covers += std::max<std::int32_t>(0, s.guest_count.value());
      h.sittings.push_back(std::move(s));
    }
    // Newest first (of two opened in one second, the later one).
    std::reverse(h.sittings.begin(), h.sittings.end());
    if (h.settled_count > 0) h.average_bill_minor = h.total_minor / h.settled_count;
    if (closed_count > 0) h.average_minutes = closed_minutes / closed_count;
    // Turns a day over the window's days (a part of a day counts as a day).
    const std::int64_t days = std::max<std::int64_t>(1, (to.unix_millis() - from.unix_millis() + kDayMs - 1) / kDayMs);
    h.turns_per_day_x100 = h.settled_count * 100 / days;
    return json_reply(json::to_json(h));
  }

  // The latest version of every sale and every refund the stand-in recorded, in feed order.
  std::vector<json::Value> latest_rows(std::string_view type) {
    std::vector<json::Value> out;
    auto rows = state->query_all<std::string>(
        "SELECT data FROM feed f WHERE type = ? AND seq = "
        "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq",
        std::string(type));
    if (!rows) return out;
    for (const std::string& data : *rows) {
      if (auto v = json::from_json<json::Value>(data); v && v->is_object()) out.push_back(std::move(*v));
    }
    return out;
  }

  static std::string text_member(const json::Value& v, std::string_view key) {
    const json::Value* m = v.find(key);
    return m != nullptr && m->as_string() != nullptr ? *m->as_string() : std::string();
  }
  static std::int64_t number_member(const json::Value& v, std::string_view key) {
    const json::Value* m = v.find(key);
    return m != nullptr && m->as_i64() ? *m->as_i64() : 0;
  }

  // A page of the branch's sales, newest first, filtered as asked: its till, status, teller,
  // payment method and a window of creation times (RFC 3339, from included, to excluded); the
  // summary's figures over every sale matched.
  Reply orders_list(const Request& r) {
    const auto q = [&](std::string_view name) { return query_value(r.query, name); };
    if (!q("branch_id").empty() && q("branch_id") != org.branch.id.to_string()) {
      return error_reply(403, "FORBIDDEN", "not a branch of this organisation");
    }
    std::optional<DateTime> from, to;
    for (auto [name, slot] : {std::pair{"from", &from}, std::pair{"to", &to}}) {
      const std::string text = percent_decoded(q(name));
      if (text.empty()) continue;
      auto parsed = DateTime::parse_rfc3339(text);
      if (!parsed) return error_reply(422, "VALIDATION", std::string(name) + " is not an RFC 3339 time");
      *slot = *parsed;
    }
    const std::int64_t page = std::max<std::int64_t>(1, std::atoll(q("page").c_str()));
    const std::int64_t asked = std::atoll(q("per_page").c_str());
    const std::int64_t per_page = asked <= 0 ? 50 : std::min<std::int64_t>(asked, 200);
    std::vector<json::Value> matched;
    {
      std::lock_guard lock(mu);
      matched = latest_rows("order");
    }
    std::erase_if(matched, [&](const json::Value& o) {
      if (!q("till_id").empty() && text_member(o, "till_id") != q("till_id")) return true;
      if (!q("status").empty() && text_member(o, "status") != q("status")) return true;
      if (!q("teller_name").empty() && text_member(o, "teller_name") != percent_decoded(q("teller_name"))) return true;
      if (!q("payment_method").empty() && text_member(o, "payment_method") != percent_decoded(q("payment_method")))
        return true;
      auto created = DateTime::parse_rfc3339(text_member(o, "created_at"));
      if ((from || to) && !created) return true;
      if (from && created->unix_millis() < from->unix_millis()) return true;
      if (to && created->unix_millis() >= to->unix_millis()) return true;
      return false;
    });
    std::reverse(matched.begin(), matched.end());
    api::PaginatedOrders out;
    out.page = page;
    out.per_page = per_page;
    out.total = static_cast<std::int64_t>(matched.size());
    out.total_pages = (out.total + per_page - 1) / per_page;
    for (const json::Value& o : matched) {
      const std::string status = text_member(o, "status");
      if (status == "voided") {
        ++out.summary.voided;
        continue;
      }
      ++out.summary.completed;
      out.summary.revenue += number_member(o, "total_amount");
      out.summary.discounts += number_member(o, "discount_amount");
      out.summary.tips += number_member(o, "tip_amount");
    }
    const std::size_t first = static_cast<std::size_t>(std::min<std::int64_t>(out.total, (page - 1) * per_page));
    const std::size_t last = static_cast<std::size_t>(std::min<std::int64_t>(out.total, page * per_page));
    for (std::size_t i = first; i < last; ++i) {
      auto order = json::from_value<api::Order>(matched[i]);
      if (!order) return error_reply(500, "STATE", "state: a sale's row: " + order.error().display());
      out.data.push_back(std::move(*order));
    }
    return json_reply(json::to_json(out));
  }

  // The branch's sales figures over a window of days in its time zone, counted as the terminal
  // counts its own: a voided sale counts as voided, a refunded one as refunded, every other one
  // with its refunds taken off; tenders by the sale's legs, items by its lines, hours in branch
  // time.
  Reply pos_metrics(const Request& r) {
    auto from = api::CalendarDay::parse(query_value(r.query, "from"));
    auto to = api::CalendarDay::parse(query_value(r.query, "to"));
    if (!from || !to) return error_reply(422, "VALIDATION", "from and to are days (YYYY-MM-DD)");
    if (*to < *from) return error_reply(422, "VALIDATION", "to is before from");
    auto zone = TimeZone::locate(org.branch.timezone);
    if (!zone) return error_reply(500, "STATE", "the branch's time zone " + org.branch.timezone + " is unknown");
    const auto midnight = [&](const api::CalendarDay& day, int add_days) {
      const civil::Date d = civil::civil_from_days(civil::days_from_civil(day.year, day.month, day.day) + add_days);
      for (std::uint32_t hour = 0; hour < 24; ++hour) {
        auto at = zone->instants_of(LocalDateTime{static_cast<std::int32_t>(d.year), d.month, d.day, hour, 0, 0, 0});
        if (!at.empty()) return at.front();
      }
      return DateTime::from_unix_millis(0);
    };
    const DateTime window_from = midnight(*from, 0);
    const DateTime window_to = midnight(*to, 1);
    const auto in_window = [&](const std::string& text) {
      auto t = DateTime::parse_rfc3339(text);
      return t && t->unix_millis() >= window_from.unix_millis() && t->unix_millis() < window_to.unix_millis();
    };
    std::vector<json::Value> sales, refunds;
    {
      std::lock_guard lock(mu);
      sales = latest_rows("order");
      refunds = latest_rows("refund");
    }
    api::PosMetricsReport m;
    m.branch_id = org.branch.id;
    m.from = *from;
    m.to = *to;
    m.timezone = org.branch.timezone;
    m.window_from = zone->at(window_from);
    m.window_to = zone->at(window_to);
    std::map<std::string, std::int64_t> refunded_of;
    for (const json::Value& refund : refunds) {
      const std::int64_t amount = number_member(refund, "amount");
      refunded_of[text_member(refund, "order_id")] += amount;
      if (in_window(text_member(refund, "issued_at"))) {
        ++m.refunds_issued_count;
        m.refunds_issued_amount += amount;
      }
    }
    std::vector<api::PosMetricsHour> hours(24);
    for (std::int32_t h = 0; h < 24; ++h) hours[static_cast<std::size_t>(h)].hour = h;
    std::map<std::string, api::PosMetricsTender> tenders;
    std::map<std::pair<std::string, std::string>, api::PosMetricsItem> items;
    for (const json::Value& sale : sales) {
      const std::string created = text_member(sale, "created_at");
      if (!in_window(created)) continue;
      const std::string status = text_member(sale, "status");
      const std::int64_t total = number_member(sale, "total_amount");
      if (status == "refunded") {
        ++m.refunded_orders_count;
        continue;
      }
      if (status == "voided") {
        ++m.voided_count;
        m.voided_amount += total;
        continue;
      }
      const auto refunded = refunded_of.find(text_member(sale, "id"));
      const std::int64_t back = refunded != refunded_of.end() ? refunded->second : 0;
      ++m.order_count;
      m.refunded_amount += back;
      m.gross_sales += total;
      m.net_sales += total - back;
      const LocalDateTime local = zone->local_of(*DateTime::parse_rfc3339(created));
      api::PosMetricsHour& hour = hours[local.hour];
      ++hour.order_count;
      hour.net_sales += total - back;
      std::set<std::string> methods;
      if (const json::Value* legs = sale.find("payment_legs"); legs != nullptr && legs->as_array() != nullptr) {
        for (const json::Value& leg : *legs->as_array()) {
          const std::string method = text_member(leg, "method");
          api::PosMetricsTender& tender = tenders[method];
          tender.method = method;
          tender.amount += number_member(leg, "amount");
          if (methods.insert(method).second) ++tender.order_count;
        }
      }
      if (const json::Value* lines = sale.find("items"); lines != nullptr && lines->as_array() != nullptr) {
        for (const json::Value& line : *lines->as_array()) {
          if (text_member(line, "line_kind") == "combo_part") continue;
          const std::string id = text_member(line, "menu_item_id");
          const std::string name = text_member(line, "item_name");
          api::PosMetricsItem& item = items[{id, name}];
          if (auto uuid = Uuid::parse(id)) item.item_id = *uuid;
          item.item_name = name;
          item.quantity += number_member(line, "quantity");
          item.revenue += number_member(line, "line_total");
        }
      }
    }
    m.average_ticket = m.order_count <= 0 ? 0 : (2 * m.net_sales + m.order_count) / (2 * m.order_count);
    for (auto& [method, tender] : tenders) m.tenders.push_back(tender);
    std::stable_sort(m.tenders.begin(), m.tenders.end(), [](const auto& a, const auto& b) { return a.amount > b.amount; });
    for (auto& [key, item] : items) m.top_items.push_back(item);
    std::sort(m.top_items.begin(), m.top_items.end(), [](const auto& a, const auto& b) {
      return std::tie(b.quantity, b.revenue, a.item_name) < std::tie(a.quantity, a.revenue, b.item_name);
    });
    if (m.top_items.size() > 10) m.top_items.resize(10);
    for (const api::PosMetricsHour& h : hours) {
      if (h.order_count > 0) m.hourly.push_back(h);
    }
    return json_reply(json::to_json(m));
  }

  // ---- online orders: the branch's delivery orders and settings. A person adds one with POST
  // /delivery-orders (what a customer's order would bring); the staff accept it, move it through
  // its steps, cancel it or finalise it into a sale, each change fed back as the order's
  // "delivery" row (the sale as an "order" row). ----

  std::optional<api::DeliveryOrder> delivery_version(const std::string& id) {
    auto row = latest_row("delivery", id);
    if (!row) return std::nullopt;
    auto value = json::from_json<json::Value>(*row);
    if (!value) return std::nullopt;
    auto order = api::delivery_order_from_value(*value);
    return order ? std::optional<api::DeliveryOrder>(std::move(*order)) : std::nullopt;
  }

  static std::string delivery_text(const api::DeliveryOrder& o) { return json::to_json(api::write_delivery_order_json(o)); }

  // The rows in one transaction; the sequence of the last.
  Result<std::int64_t> publish_all(const std::vector<FeedRow>& rows) {
    auto tx = sqlite::Transaction::begin(*state);
    if (!tx) return fail(VeltoError::internal("state: " + tx.error().message));
    Result<std::int64_t> seq = std::int64_t{0};
    for (const FeedRow& row : rows) {
      seq = publish(row.type, row.id, row.data);
      if (!seq) return seq;
    }
    if (auto done = tx->commit(); !done) return fail(VeltoError::internal("state: " + done.error().message));
    return seq;
  }

  static bool channel_known(std::string_view channel) {
    return channel == "in_mall" || channel == "outside" || channel == "pickup" || channel == "umbrella";
  }

  // A new online order: {"customer_name", "customer_phone", "channel" (in_mall, outside, pickup or
  // umbrella; outside when left out), "items": [{"menu_item_id", "quantity"}], and optionally
  // "address_line" and "delivery_notes"}; priced from the menu, the channel's fee on top.
  Reply new_delivery_order(const Request& r) {
    auto body = json::from_json<json::Value>(r.body);
    if (!body || !body->is_object()) return error_reply(422, "VALIDATION", "the order is not a JSON object");
    const auto text = [&](std::string_view key) { return text_member(*body, key); };
    if (text("customer_name").empty()) return error_reply(422, "VALIDATION", "customer_name is required");
    if (text("customer_phone").empty()) return error_reply(422, "VALIDATION", "customer_phone is required");
    const std::string channel = text("channel").empty() ? std::string("outside") : text("channel");
    if (!channel_known(channel)) return error_reply(422, "VALIDATION", "channel is in_mall, outside, pickup or umbrella");
    const json::Value* items = body->find("items");
    if (items == nullptr || items->as_array() == nullptr || items->as_array()->empty()) {
      return error_reply(422, "VALIDATION", "items: at least one {menu_item_id, quantity}");
    }
    json::Array lines;
    std::int64_t subtotal = 0;
    for (const json::Value& item : *items->as_array()) {
      const std::string id = text_member(item, "menu_item_id");
      const auto price = item_prices.find(id);
      if (price == item_prices.end()) return error_reply(422, "VALIDATION", "no menu item " + id);
      const json::Value* qty = item.find("quantity");
      const std::int64_t quantity = qty == nullptr ? 1 : qty->as_i64().value_or(0);
      if (quantity < 1 || quantity > 99) return error_reply(422, "VALIDATION", "quantity is 1 to 99");
      json::Value line{json::Object{}};
      line.set("item_name", json::Value(item_names.at(id)));
      line.set("line_total", json::Value(quantity * price->second));
      line.set("menu_item_id", json::Value(id));
      line.set("quantity", json::Value(quantity));
      line.set("unit_price", json::Value(std::int64_t{price->second}));
      subtotal += quantity * price->second;
      lines.push_back(std::move(line));
    }
    const DateTime now = DateTime::from_unix_millis(now_seconds() * 1000);
    std::lock_guard lock(mu);
    api::DeliveryOrder o;
    o.branch_id = org.branch.id;
    json::Value cart{json::Object{}};
    cart.set("lines", json::Value(std::move(lines)));
    o.cart = std::move(cart);
    o.channel = channel;
    o.created_at = o.updated_at = now;
    o.customer_name = text("customer_name");
    o.customer_phone = text("customer_phone");
    o.delivery_fee = channel == "in_mall"    ? delivery_settings.in_mall_fee
                     : channel == "pickup"   ? delivery_settings.pickup_fee
                     : channel == "umbrella" ? delivery_settings.umbrella_fee
                                             : 0;
    if (!text("address_line").empty()) o.address_line = text("address_line");
    if (!text("delivery_notes").empty()) o.delivery_notes = text("delivery_notes");
    auto count = state->query_one<std::int64_t>("SELECT COUNT(DISTINCT id) FROM feed WHERE type = 'delivery'");
    o.delivery_ref = "D-" + std::to_string(1001 + (count ? *count : 0));
    o.id = Uuid::v4();
    o.org_id = org.org_id;
    o.payment_method_hint = std::string("Cash");
    o.status = "received";
    o.subtotal = held_i32(subtotal);
    o.total = held_i32(subtotal + o.delivery_fee);
    if (auto seq = publish_all({{"delivery", o.id.to_string(), delivery_text(o)}}); !seq) {
      return error_reply(500, "STATE", seq.error().display());
    }
    return json_reply(delivery_text(o), 201);
  }

  // The steps an order takes, in order; a rejection only before it is made.
  static constexpr std::array<std::string_view, 6> kDeliverySteps = {"received", "confirmed", "preparing",
                                                                   "ready",    "out_for_delivery", "delivered"};
  static bool delivery_closed(const api::DeliveryOrder& o) {
    return o.status == "rejected" || o.status == "delivered" || o.status == "cancelled";
  }

  Reply delivery_route(const Request& r, const std::string& rest, const SeedPerson& who) {
    const std::size_t slash = rest.find('/');
    const std::string id = rest.substr(0, slash);
    const std::string action = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    if (!Uuid::parse(id)) return not_found(r);
    std::lock_guard lock(mu);
    std::optional<api::DeliveryOrder> found = delivery_version(id);
    if (!found) return error_reply(404, "NOT_FOUND", "no delivery order " + id);
    api::DeliveryOrder& o = *found;
    if (r.method == "GET" && action.empty()) return json_reply(delivery_text(o));
    if (r.method != "POST") return not_found(r);
    auto body = json::from_json<json::Value>(r.body.empty() ? std::string("{}") : r.body);
    if (!body || !body->is_object()) return error_reply(422, "VALIDATION", "the body is not a JSON object");
    const DateTime now = DateTime::from_unix_millis(now_seconds() * 1000);
    std::vector<FeedRow> rows;
    if (action == "status") {
      const std::string status = text_member(*body, "status");
      const auto at = std::find(kDeliverySteps.begin(), kDeliverySteps.end(), status);
      const auto from = std::find(kDeliverySteps.begin(), kDeliverySteps.end(), o.status);
      if (status != "rejected" && at == kDeliverySteps.end()) return error_reply(422, "VALIDATION", "no status " + status);
      if (delivery_closed(o)) return error_reply(409, "CONFLICT", "the order is " + o.status);
      if (status == "rejected") {
        if (o.status != "received" && o.status != "confirmed") return error_reply(409, "CONFLICT", "the order is " + o.status);
        o.rejected_at = now;
      } else {
        if (at <= from) return error_reply(409, "CONFLICT", "the order is " + o.status);
        if (status == "confirmed") o.confirmed_at = now;
        if (status == "preparing") o.preparing_at = now;
        if (status == "ready") o.ready_at = now;
        if (status == "out_for_delivery") o.out_for_delivery_at = now;
        if (status == "delivered") o.delivered_at = now;
      }
      o.status = status;
    } else if (action == "prep-time") {
      const json::Value* minutes = body->find("extra_prep_minutes");
      if (minutes == nullptr || !minutes->as_i64() || *minutes->as_i64() < 0 || *minutes->as_i64() > 24 * 60) {
        return error_reply(422, "VALIDATION", "extra_prep_minutes is 0 to 1440");
      }
      if (delivery_closed(o)) return error_reply(409, "CONFLICT", "the order is " + o.status);
      o.extra_prep_minutes = static_cast<std::int32_t>(*minutes->as_i64());
    } else if (action == "cancel") {
      if (delivery_closed(o) || o.order_id.has_value()) return error_reply(409, "CONFLICT", "the order is " + o.status);
      o.status = "cancelled";
      o.cancelled_at = now;
      const json::Value* reason = body->find("reason");
      o.cancel_reason = reason != nullptr && reason->as_string() ? json::Maybe<std::string>(*reason->as_string())
                                                                  : json::Maybe<std::string>::null();
      const json::Value* restock = body->find("restore_inventory");
      o.cancel_restocked = restock != nullptr && restock->as_bool() == std::optional<bool>(true);
    } else if (action == "finalize") {
      if (o.order_id.has_value()) return error_reply(409, "CONFLICT", "the order is already a sale");
      if (delivery_closed(o) || o.status == "received") return error_reply(409, "CONFLICT", "the order is " + o.status);
      const std::string method = text_member(*body, "payment_method");
      if (!cash_flag(method).has_value()) return error_reply(422, "VALIDATION", "no payment method " + method);
      auto till_id = Uuid::parse(text_member(*body, "till_id"));
      if (!till_id) return error_reply(422, "VALIDATION", "till_id is not an id");
      const Uuid sale_id = Uuid::v4();
      api::OrderFull sale;
      sale.branch_id = org.branch.id;
      sale.created_at = now;
      sale.customer_name = o.customer_name;
      sale.delivery_channel = o.channel;
      sale.delivery_fee = o.delivery_fee;
      sale.id = sale_id;
      sale.order_ref = o.delivery_ref.has_value() ? std::optional<std::string>(o.delivery_ref.value()) : std::nullopt;
      sale.order_type = "delivery";
      sale.payment_method = method;
      sale.shift_id = *till_id;
      sale.till_id = *till_id;
      sale.status = "completed";
      sale.subtotal = o.subtotal;
      sale.total_amount = o.total;
      sale.teller_id = who.id;
      sale.teller_name = who.name;
      sale.timezone = org.branch.timezone;
      sale.verification = "server";
      if (const json::Value* lines = o.cart.find("lines"); lines != nullptr && lines->as_array() != nullptr) {
        for (const json::Value& in : *lines->as_array()) {
          api::OrderItemFull line;
          line.id = Uuid::v4();
          line.order_id = sale_id;
          line.item_name = text_member(in, "item_name");
          if (auto item = Uuid::parse(text_member(in, "menu_item_id"))) line.menu_item_id = *item;
          line.quantity = held_i32(number_member(in, "quantity"));
          line.unit_price = held_i32(number_member(in, "unit_price"));
          line.line_total = held_i32(number_member(in, "line_total"));
          line.name_translations = json::Value{json::Object{}};
          if (auto t = item_translations.find(text_member(in, "menu_item_id")); t != item_translations.end()) {
            line.name_translations = t->second;
          }
          line.cost_missing = true;
          sale.items.push_back(std::move(line));
        }
      }
      sale.payment_legs.push_back(api::PaymentLeg{sale.total_amount, cash_flag(method), method});
      o.order_id = sale_id;
      o.payment_method = method;
      if (o.status != "delivered") {
        o.status = "delivered";
        o.delivered_at = now;
      }
      o.updated_at = now;
      // The sale, made here and not on a terminal, takes the number of its own row's sequence.
      auto next = state->query_one<std::int64_t>("SELECT COALESCE(MAX(seq), 0) + 2 FROM feed");
      if (!next) return error_reply(500, "STATE", "state: " + next.error().message);
      sale.order_number = *next;
      rows.push_back({"delivery", o.id.to_string(), delivery_text(o)});
      rows.push_back({"order", sale_id.to_string(), json::to_json(sale)});
      if (auto seq = publish_all(rows); !seq) return error_reply(500, "STATE", seq.error().display());
      api::FinalizeResponse answer;
      answer.delivery_order = o;
      answer.order_id = sale_id;
      answer.order_ref = sale.order_ref;
      return json_reply(json::to_json(answer));
    } else {
      return not_found(r);
    }
    o.updated_at = now;
    if (auto seq = publish_all({{"delivery", o.id.to_string(), delivery_text(o)}}); !seq) {
      return error_reply(500, "STATE", seq.error().display());
    }
    return json_reply(delivery_text(o));
  }

  // The switch of a channel's intake: its override word ("auto", "open" or "closed").
  Reply delivery_accepting(const Request& r) {
    auto body = json::from_json<json::Value>(r.body);
    if (!body || !body->is_object()) return error_reply(422, "VALIDATION", "the body is not a JSON object");
    if (text_member(*body, "branch_id") != org.branch.id.to_string()) return error_reply(404, "NOT_FOUND", "no such branch");
    const std::string channel = text_member(*body, "channel");
    const std::string mode = text_member(*body, "mode");
    if (!channel_known(channel)) return error_reply(422, "VALIDATION", "channel is in_mall, outside, pickup or umbrella");
    if (mode != "auto" && mode != "open" && mode != "closed") return error_reply(422, "VALIDATION", "mode is auto, open or closed");
    std::lock_guard lock(mu);
    api::BranchDeliverySettings& s = delivery_settings;
    (channel == "in_mall" ? s.in_mall_override : channel == "outside" ? s.outside_override
                                             : channel == "pickup"    ? s.pickup_override
                                                                      : s.umbrella_override) = mode;
    return json_reply(json::to_json(s));
  }

  // ---- The attendance link: the branch's people and the till's PIN punch. ----

  Reply branch_people() const {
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

  // A punch at a till: the till is known by its device token or a staff token of this stand-in;
  // the person by their PIN at the branch. In when they are out, out when they are in.
  Reply till_punch(const Request& r) {
    bool till_known = bearer(r) != nullptr;
    if (auto device = r.header("X-Velto-Device-Token"); !till_known && device && !device->empty()) {
      std::lock_guard lock(mu);
      auto known = state->query_optional<std::string>("SELECT device_id FROM devices WHERE token = ?", *device);
      till_known = known && known->has_value();
    }
    if (!till_known) return forbidden("TILL_ONLY", "punches are taken at a till of the branch");
    if (std::find(org.modules.begin(), org.modules.end(), "wenra") == org.modules.end()) {
      return error_reply(409, "MODULE_OFF", "the attendance module is off");
    }
    auto body = json::from_json<json::Value>(r.body);
    const std::string branch = body && body->is_object() ? text_member(*body, "branch_id") : "";
    const std::string pin = body && body->is_object() ? text_member(*body, "pin") : "";
    if (branch != org.branch.id.to_string()) return error_reply(403, "NOT_YOUR_BRANCH", "not this branch");
    const SeedPerson* who = nullptr;
    for (const SeedPerson& s : staff) {
      if (!pin.empty() && s.pin == pin && s.role != api::UserRole::kitchen) who = &s;
    }
    if (who == nullptr) return error_reply(401, "INVALID_PIN", "PIN not recognized.");
    const std::string now = now_text();
    std::lock_guard lock(mu);
    auto in =
        state->query_optional<std::string>("SELECT check_in_at FROM punches WHERE user_id = ?", who->id.to_string());
    if (!in) return error_reply(500, "STATE", "state: " + in.error().message);
    json::Value record{json::Object{}};
    record.set("user_id", json::Value(who->id.to_string()));
    json::Value answer{json::Object{}};
    answer.set("name", json::Value(who->name));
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

  static Reply forbidden(std::string_view resource, std::string_view message) {
    json::Value body{json::Object{}};
    body.set("code", json::Value("FORBIDDEN"));
    body.set("resource", json::Value(std::string(resource)));
    body.set("error", json::Value(std::string(message)));
    return json_reply(json::to_json(body), 403);
  }

  // ---- Loyalty: the programme's members, their look-up, a sale's award and a redemption. ----

  // The member a look-up or an award names: by id, else by the card's token, else by the phone.
  const SeedMember* find_member(const json::Maybe<Uuid>& id, const json::Maybe<std::string>& token,
                                const json::Maybe<std::string>& phone) const {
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
        if (wanted && rules::normalize_phone(m.phone) == wanted) return &m;
      }
    }
    return nullptr;
  }

  bool counts_visits() const { return loyalty.mode == "visits"; }

  // The member as the service shows them, their balance read from the ledger (under `mu`).
  api::MemberView member_view(const SeedMember& m) {
    auto sums = state->query_one<std::int64_t, std::int64_t, std::int64_t>(
        "SELECT COALESCE(SUM(points), 0), COALESCE(SUM(CASE WHEN points > 0 THEN points ELSE 0 END), 0),"
        " COUNT(CASE WHEN kind = 'earn' THEN 1 END) FROM loyalty_ledger WHERE member_id = ?",
        m.id.to_string());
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
    const std::int32_t cost = std::max(0, loyalty.default_reward_cost);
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
  Result<std::int64_t> publish_member(const SeedMember& m) {
    const api::MemberView v = member_view(m);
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
    return publish("customer", m.id.to_string(), json::to_json(row));
  }

  std::optional<Reply> loyalty_refusal(const Uuid& branch) const {
    if (!loyalty.enabled) return error_reply(409, "LOYALTY_DISABLED", "the loyalty programme is off");
    if (branch != org.branch.id) return error_reply(403, "NOT_YOUR_BRANCH", "not this branch");
    return std::nullopt;
  }

  Reply loyalty_lookup(const Request& r) {
    auto ask = json::from_json<api::LoyaltyLookupRequest>(r.body);
    if (!ask) return error_reply(422, "VALIDATION", "lookup body: " + ask.error().display());
    if (auto refused = loyalty_refusal(ask->branch_id)) return *refused;
    const SeedMember* m = find_member(ask->customer_id, ask->token, ask->phone);
    if (m == nullptr) return error_reply(404, "MEMBER_NOT_FOUND", "no member with that card or phone");
    api::ScanResult scan;
    scan.any_item = loyalty.reward_any_item.value_or(false);
    scan.any_item_cost = loyalty.default_reward_cost;
    if (loyalty.max_rewards_per_order.has_value()) scan.max_rewards_per_order = loyalty.max_rewards_per_order.value();
    std::lock_guard lock(mu);
    scan.member = member_view(*m);
    auto recent = state->query_all<std::string, std::optional<std::string>, std::int64_t, std::string, std::string>(
        "SELECT id, order_id, points, kind, created_at FROM loyalty_ledger WHERE member_id = ?"
        " ORDER BY created_at DESC, rowid DESC LIMIT 5",
        m->id.to_string());
    if (!recent) return error_reply(500, "STATE", "state: " + recent.error().message);
    for (const auto& [id, order, points, kind, at] : *recent) {
      api::LedgerEntry e;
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

  // A sale's points to its member, once (under `mu`): the sale named by its id or by the
  // terminal's key for it, earned on its total (less its tax when the programme earns without).
  std::expected<api::AwardResult, Reply> award(const api::AwardRequest& ask) {
    if (auto refused = loyalty_refusal(ask.branch_id)) return std::unexpected(*refused);
    const SeedMember* m = find_member(ask.customer_id, ask.token, ask.phone);
    if (m == nullptr) return std::unexpected(error_reply(404, "MEMBER_NOT_FOUND", "no member with that card or phone"));
    std::optional<json::Value> sale;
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
    auto earlier = state->query_optional<std::int64_t>(
        "SELECT points FROM loyalty_ledger WHERE order_id = ? AND kind = 'earn'", result.order_id.to_string());
    if (!earlier) return std::unexpected(error_reply(500, "STATE", "state: " + earlier.error().message));
    if (earlier->has_value()) {
      result.already_awarded = true;
      result.points_awarded = held_i32(**earlier);
    } else {
      std::int64_t basis = number_member(*sale, "total_amount");
      if (!loyalty.earn_include_tax) basis -= number_member(*sale, "tax_amount");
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
      if (auto row = publish_member(*m); !row) return std::unexpected(error_reply(500, "STATE", row.error().display()));
    }
    result.member = member_view(*m);
    return result;
  }

  Reply loyalty_award_reply(const Request& r, const SeedPerson&) {
    auto ask = json::from_json<api::AwardRequest>(r.body);
    if (!ask) return error_reply(422, "VALIDATION", "award body: " + ask.error().display());
    std::lock_guard lock(mu);
    auto done = award(*ask);
    return done ? json_reply(json::to_json(*done)) : done.error();
  }

  Reply route(const Request& r) {
    const std::string& m = r.method;
    const std::string& p = r.path;
    const std::string org_id = org.org_id.to_string();
    const std::string branch_id = org.branch.id.to_string();
    if (m == "GET" && p == "/health") return json_reply(R"({"status":"ok"})");
    if (m == "POST" && p == "/auth/activate-device") return activate(r);
    if (m == "POST" && p == "/auth/login") return login(r);
    if (m == "GET" && p == "/auth/authz-keys") {
      return json_reply(json::to_json(std::vector<AuthzKey>{{kid, signer.public_key_hex()}}));
    }
    if (m == "GET" && p == "/devices/me/authz-snapshot") return authz_snapshot(r);
    if (m == "GET" && p == "/branches") {
      if (query_value(r.query, "org_id") != org_id) return json_reply("[]");
      return json_reply(json::to_json(std::vector<api::Branch>{org.branch}));
    }
    if (m == "GET" && p == "/branches/" + branch_id) return json_reply(json::to_json(org.branch));
    // A customer's online order, as a person adds one by hand (no staff token: it is not the staff's).
    if (m == "POST" && p == "/delivery-orders") return new_delivery_order(r);
    if (m == "GET" && p == "/realtime/stream") {
      // Held open until the terminal goes or the stand-in stops; nothing is ever sent on it.
      return Reply{.headers = {{"Content-Type", "text/event-stream"}}, .stream = std::make_shared<testing::ReplyStream>()};
    }
    if (m == "POST" && p == "/staff/attendance/till-punch") return till_punch(r);
    // Everything below is the staff's: a token this stand-in gave.
    if (!staff_path(r.path)) return not_found(r);
    const SeedPerson* who = bearer(r);
    if (who == nullptr) return error_reply(401, "UNAUTHENTICATED", "sign in first");
    if (m == "POST" && p == "/auth/staff/refresh") {
      return json_reply(R"({"token":")" + token_for(*who) + "\"}");
    }
    if (m == "GET" && p == "/auth/me") {
      auth::MeReply me;
      me.user = user_of(*who);
      me.tax_policy = org.tax_policy;
      me.require_table_for_orders = false;
      return json_reply(json::to_json(me));
    }
    if (m == "GET" && p == "/auth/permissions") {
      api::AuthPermissionsResponse permissions;
      const api::CapabilitySet caps = caps_of(*who);
      for (const session::CapabilityMeta& row : session::capability_rows()) {
        if (row.resource.empty() || !caps.has(row.number)) continue;
        permissions.permissions.push_back({std::string(row.action), true, std::string(row.resource)});
      }
      return json_reply(json::to_json(permissions));
    }
    if (m == "GET" && p == "/authz/me") {
      api::MyAuthz me;
      api::CapabilitySet ask;
      me.capabilities = session::caps_to_keys(caps_of(*who, &ask));
      me.ask_manager = session::caps_to_keys(ask);
      me.limits = who->limits;
      me.branch_id = org.branch.id;
      me.epoch = 1;
      me.role_kinds = {std::string(json::enum_word(who->role))};
      me.spec_version = 1;
      me.user_id = who->id;
      return json_reply(json::to_json(me));
    }
    if (m == "GET" && p == "/orgs/" + org_id + "/offline-auth-bundle") {
      api::OfflineAuthBundle bundle;
      bundle.generated_at = DateTime::from_unix_millis(now_seconds() * 1000);
      if (options.lan) bundle.lan_secret = "lan-" + kid;
      bundle.org_id = org.org_id;
      for (const SeedPerson& s : staff) {
        bundle.tellers.push_back({true, s.name, pin_hashes.at(s.id.to_string()), std::string(json::enum_word(s.role)), s.id});
      }
      return json_reply(json::to_json(bundle));
    }
    if (m == "GET" && p == "/orgs/" + org_id + "/modules") {
      json::Value modules{json::Object{}};
      modules.set("modules", json::to_value(org.modules));
      return json_reply(json::to_json(modules));
    }
    if (m == "GET" && p == "/staff/branches/" + branch_id + "/people") return branch_people();
    if (m == "POST" && p == "/loyalty/lookup") return loyalty_lookup(r);
    if (m == "POST" && p == "/loyalty/award") return loyalty_award_reply(r, *who);
    if (m == "POST" && p == "/devices/register") return register_device(r);
    if (m == "GET" && p == "/categories") return json_reply(categories);
    if (m == "GET" && p == "/menu-items") return json_reply(menu_items);
    if (m == "GET" && p == "/addon-items") return json_reply(addon_items);
    if (m == "GET" && p == "/payment-methods") return json_reply(payment_methods);
    if (m == "GET" && p == "/discounts") return json_reply(discounts);
    if (m == "GET" && p == "/catalog/sync") return json_reply(catalog);
    if (m == "GET" && p == "/tills/branches/" + branch_id + "/current") return current_till();
    if (m == "GET" && p == "/orders") return orders_list(r);
    if (m == "GET" && p.starts_with("/orders/")) return order_by_id(p.substr(8));
    if (m == "GET" && p == "/reports/branches/" + branch_id + "/pos-metrics") return pos_metrics(r);
    // The stand-in raises no review flags: the manager's list is empty, a review of none reviews none.
    if (m == "GET" && p == "/authz/flags") return json_reply("[]");
    if (m == "GET" && p == "/loyalty/settings") return json_reply(loyalty_settings);
    if (m == "GET" && p.starts_with("/open-tickets/")) {
      std::lock_guard lock(mu);
      auto row = latest_row(std::string(store::row::open_ticket), p.substr(14));
      return row ? json_reply(*row) : error_reply(404, "NOT_FOUND", "no open ticket " + p.substr(14));
    }
    // The stand-in keeps no customer's addresses.
    if (m == "GET" && p.starts_with("/customers/") && p.ends_with("/addresses")) return json_reply("[]");
    if (m == "GET" && p == "/delivery/settings") {
      std::lock_guard lock(mu);
      return json_reply(json::to_json(delivery_settings));
    }
    if (m == "POST" && p == "/delivery/accepting") return delivery_accepting(r);
    if (p.starts_with("/delivery-orders/")) return delivery_route(r, p.substr(17), *who);
    if (m == "POST" && p == "/authz/flags/bulk-review") return json_reply(R"({"reviewed":0})");
    if (m == "GET" && p == "/kitchen/routing-mode") {
      return json_reply(R"({"effective":")" + std::string(kRoutingMode) + R"(","mode":")" + std::string(kRoutingMode) + "\"}");
    }
    if (m == "GET" && p == "/kitchen/stations") return json_reply("[]");
    if (m == "GET" && p == "/floor/sections") return json_reply(floor_sections);
    if (m == "GET" && p == "/floor/tables") return json_reply(floor_tables);
    if (m == "GET" && p.starts_with("/floor/tables/") && p.ends_with("/history")) {
      return table_history(r, percent_decoded(p.substr(14, p.size() - 14 - 8)));
    }
    if (m == "POST" && p == "/sync/replay") return replay(r);
    if (m == "POST" && p == "/sync/pull") return pull(r);
    return not_found(r);
  }

  static Reply not_found(const Request& r) {
    return error_reply(404, "NOT_FOUND", "the stand-in does not know " + r.method + " " + r.path);
  }

  // A path of the routes below the sign-in (a token asked for), method aside.
  bool staff_path(const std::string& p) const {
    static const std::vector<std::string> kPaths = {"/auth/staff/refresh", "/auth/me",
                                                    "/auth/permissions",   "/authz/me",
                                                    "/devices/register",   "/categories",
                                                    "/menu-items",         "/addon-items",
                                                    "/payment-methods",    "/discounts",
                                                    "/catalog/sync",       "/kitchen/routing-mode",
                                                    "/kitchen/stations",   "/floor/sections",
                                                    "/floor/tables",       "/sync/replay",
                                                    "/sync/pull",          "/orders",
                                                    "/authz/flags",        "/authz/flags/bulk-review",
                                                    "/delivery/settings",  "/delivery/accepting",
                                                    "/loyalty/settings",   "/loyalty/lookup",
                                                    "/loyalty/award"};
    const std::string org_prefix = "/orgs/" + org.org_id.to_string() + "/";
    return std::find(kPaths.begin(), kPaths.end(), p) != kPaths.end() || p == org_prefix + "offline-auth-bundle" ||
           p == org_prefix + "modules" || p == "/tills/branches/" + org.branch.id.to_string() + "/current" ||
           p == "/staff/branches/" + org.branch.id.to_string() + "/people" ||
           p == "/reports/branches/" + org.branch.id.to_string() + "/pos-metrics" ||
           p.starts_with("/delivery-orders/") || (p.starts_with("/floor/tables/") && p.ends_with("/history")) ||
           (p.starts_with("/open-tickets/") && Uuid::parse(p.substr(14)).has_value()) ||
           (p.starts_with("/customers/") && p.ends_with("/addresses") &&
            Uuid::parse(p.substr(11, p.size() - 11 - 10)).has_value()) ||
           (p.starts_with("/orders/") && Uuid::parse(p.substr(8)).has_value());
  }

  Reply handle(const Request& r) {
    Reply reply = route(r);
    log(r, reply.status);
    return reply;
  }
};

Result<std::unique_ptr<DevCloud>> DevCloud::start(DevCloudOptions options) {
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  const std::string& dir = impl->options.seed_dir;

  auto org = read_seed<SeedOrg>(dir, "org.json");
  if (!org) return fail(org.error());
  impl->org = std::move(*org);
  auto staff = read_seed<std::vector<SeedPerson>>(dir, "staff.json");
  if (!staff) return fail(staff.error());
  impl->staff = std::move(*staff);
  for (const SeedPerson& p : impl->staff) {
    for (const auto& [key, limits] : p.limits) {
      if (session::find_capability(key) == nullptr) {
        return fail(VeltoError::validation("seed", "staff.json: " + p.name + ": unknown capability \"" + key + "\" in limits"));
      }
    }
  }
  for (const SeedPerson& p : impl->staff) impl->pin_hashes[p.id.to_string()] = testing::argon2id_phc(p.pin);
  if (impl->options.open_till) {
    auto till = read_seed<SeedTill>(dir, "till.json");
    if (!till) return fail(till.error());
    impl->till = std::move(*till);
  }
  auto categories = read_seed<std::vector<api::Category>>(dir, "categories.json");
  if (!categories) return fail(categories.error());
  impl->categories = json::to_json(*categories);
  auto payment = read_seed<std::vector<api::OrgPaymentMethod>>(dir, "payment_methods.json");
  if (!payment) return fail(payment.error());
  impl->payment_methods = json::to_json(*payment);
  impl->payment_rows = std::move(*payment);
  auto discounts = read_seed<std::vector<api::Discount>>(dir, "discounts.json");
  if (!discounts) return fail(discounts.error());
  impl->discounts = json::to_json(*discounts);
  impl->discount_rows = std::move(*discounts);
  auto items = read_checked_list(dir, "menu_items.json", [](const json::Value& v) { return menu::read_full_item(v); });
  if (!items) return fail(items.error());
  // The combo rows' reader leaves out a combo it cannot read: every row of kind "combo" must read.
  if (auto rows = json::from_json<json::Value>(*items); rows && rows->as_array() != nullptr) {
    std::size_t combos = 0;
    for (const json::Value& row : *rows->as_array()) {
      const json::Value* kind = row.find("kind");
      if (kind != nullptr && kind->as_string() != nullptr && *kind->as_string() == "combo") ++combos;
    }
    const auto read = menu::combo_definitions_from_rows(menu::read_combo_rows(*rows->as_array()), "en");
    if (read.size() != combos) {
      return fail(VeltoError::validation("seed", "menu_items.json: " + std::to_string(combos - read.size()) +
                                                     " combo row(s) the terminal cannot read"));
    }
  }
  impl->menu_items = std::move(*items);
  if (auto rows = json::from_json<json::Value>(impl->menu_items); rows && rows->as_array() != nullptr) {
    for (const json::Value& row : *rows->as_array()) {
      if (auto item = menu::read_full_item(row)) {
        impl->item_names[item->id.to_string()] = item->name;
        impl->item_prices[item->id.to_string()] = item->base_price;
        if (!item->name_translations.is_null()) impl->item_translations[item->id.to_string()] = item->name_translations;
      }
    }
  }
  auto addons = read_checked_list(dir, "addon_items.json",
                                  [](const json::Value& v) { return json::from_value<menu::FullAddon>(v); });
  if (!addons) return fail(addons.error());
  impl->addon_items = std::move(*addons);
  {
    auto rows = read_seed<std::vector<menu::FullAddon>>(dir, "addon_items.json");
    if (!rows) return fail(rows.error());
    impl->addon_rows = std::move(*rows);
    for (const menu::FullAddon& a : impl->addon_rows) {
      impl->addon_names[a.id.to_string()] = a.name;
      impl->addon_translations[a.id.to_string()] = a.name_translations;
    }
  }
  auto catalog = read_seed<menu::UnifiedDoc>(dir, "catalog.json");
  if (!catalog) return fail(catalog.error());
  impl->catalog = json::to_json(*catalog);
  auto floor = read_seed<SeedFloor>(dir, "floor.json");
  if (!floor) return fail(floor.error());
  impl->floor_sections = json::to_json(floor->sections);
  impl->floor_tables = tables::encode_floor_tables(floor->tables);
  impl->floor_rows = std::move(*floor);
  auto deals = read_seed<std::vector<rules::DealView>>(dir, "deals.json");
  if (!deals) return fail(deals.error());
  impl->deal_rows = std::move(*deals);
  // A deal's other names ride on its row as on the seed's record, so a deal reads in Arabic.
  if (auto raw = read_checked_list(dir, "deals.json", [](const json::Value& v) { return json::from_value<rules::DealView>(v); })) {
    if (auto rows = json::from_json<json::Value>(*raw); rows && rows->as_array() != nullptr) {
      for (const json::Value& row : *rows->as_array()) {
        const json::Value* id = row.find("id");
        const json::Value* names = row.find("name_translations");
        if (id != nullptr && id->as_string() != nullptr && names != nullptr && names->is_object())
          impl->deal_translations[*id->as_string()] = *names;
      }
    }
  }
  // The ingredients the recipes name: each with a text id and name, a unit and a cost per unit.
  auto ingredients = read_checked_list(dir, "ingredients.json", [](const json::Value& v) -> Result<void> {
    if (!v.is_object()) return fail(VeltoError::validation("seed", "not an object"));
    for (const char* key : {"id", "name", "unit"}) {
      const json::Value* text = v.find(key);
      if (text == nullptr || text->as_string() == nullptr || text->as_string()->empty()) {
        return fail(VeltoError::validation(key, std::string("no ") + key));
      }
    }
    const json::Value* cost = v.find("cost_per_unit");
    if (cost == nullptr || !cost->is_number()) return fail(VeltoError::validation("cost_per_unit", "not a number"));
    return {};
  });
  if (!ingredients) return fail(ingredients.error());
  impl->ingredient_rows = *json::from_json<json::Value>(*ingredients)->as_array();
  auto loyalty = read_seed<api::LoyaltySettings>(dir, "loyalty.json");
  if (!loyalty) return fail(loyalty.error());
  impl->loyalty_settings = json::to_json(*loyalty);
  impl->loyalty = std::move(*loyalty);
  auto members = read_seed<std::vector<SeedMember>>(dir, "loyalty_members.json");
  if (!members) return fail(members.error());
  impl->members = std::move(*members);
  // The online orders and the branch's delivery settings, read as the terminal reads them.
  auto delivery = read_seed<json::Value>(dir, "delivery.json");
  if (!delivery) return fail(delivery.error());
  {
    const json::Value* orders = delivery->find("orders");
    const json::Value* settings = delivery->find("settings");
    if (orders == nullptr || orders->as_array() == nullptr || settings == nullptr) {
      return fail(VeltoError::validation("seed", "delivery.json: an object with \"orders\" (a list) and \"settings\""));
    }
    for (std::size_t i = 0; i < orders->as_array()->size(); ++i) {
      auto order = api::delivery_order_from_value((*orders->as_array())[i]);
      if (!order) {
        return fail(VeltoError::validation("seed", "delivery.json orders [" + std::to_string(i) + "]: " + order.error().display()));
      }
      impl->delivery_seed.push_back(std::move(*order));
    }
    auto read = json::from_value<api::BranchDeliverySettings>(*settings);
    if (!read) return fail(VeltoError::validation("seed", "delivery.json settings: " + read.error().display()));
    impl->delivery_settings = std::move(*read);
  }

  auto db = sqlite::Connection::open(impl->options.state_file, sqlite::OpenMode::read_write_create);
  if (!db) return fail(VeltoError::internal("state: " + db.error().message));
  impl->state.emplace(std::move(*db));
  auto schema = impl->state->exec(
      "PRAGMA journal_mode = WAL;"
      "CREATE TABLE IF NOT EXISTS devices (device_id TEXT PRIMARY KEY, token TEXT NOT NULL UNIQUE, code TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS applied (key TEXT PRIMARY KEY, op TEXT NOT NULL, entity TEXT NOT NULL,"
      " seq INTEGER NOT NULL UNIQUE, request TEXT NOT NULL, answer TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS feed (seq INTEGER PRIMARY KEY AUTOINCREMENT, type TEXT, id TEXT, data TEXT);"
      "CREATE INDEX IF NOT EXISTS feed_by_row ON feed (type, id, seq);"
      "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, user_id TEXT NOT NULL);"
      // Who is clocked in at the branch, since when (a punch out removes the row).
      "CREATE TABLE IF NOT EXISTS punches (user_id TEXT PRIMARY KEY, check_in_at TEXT NOT NULL);"
      // The points a member gained or spent: a sale is awarded once.
      "CREATE TABLE IF NOT EXISTS loyalty_ledger (id TEXT PRIMARY KEY, member_id TEXT NOT NULL, order_id TEXT,"
      " points INTEGER NOT NULL, kind TEXT NOT NULL, created_at TEXT NOT NULL);"
      "CREATE UNIQUE INDEX IF NOT EXISTS loyalty_earned_once ON loyalty_ledger (order_id) WHERE kind = 'earn';");
  if (!schema) return fail(VeltoError::internal("state: " + schema.error().message));
  if (auto seeded = impl->publish_seed(); !seeded) return fail(seeded.error());

  const int port = impl->options.port;
  Impl* self = impl.get();
  // A body over the server's limit never reaches the routes; its refusal still writes its line.
  impl->server = std::make_unique<testing::FakeCloud>(testing::FakeCloudOptions{
      .port = port, .refused = [self](const Request& r, int status) { self->log(r, status); }});
  if (impl->server->port() == 0) return fail(VeltoError::transient("port " + std::to_string(port) + " is taken"));
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
    impl->server->script(method, "/*", [self](const Request& r) { return self->handle(r); });
  }
  return std::unique_ptr<DevCloud>(new DevCloud(std::move(impl)));
}

DevCloud::DevCloud(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

DevCloud::~DevCloud() {
  // The server's threads call into the state: they stop first.
  impl_->server.reset();
}

std::string DevCloud::base_url() const { return impl_->server->base_url(); }
int DevCloud::port() const { return impl_->server->port(); }

std::int64_t DevCloud::applied_commands() const {
  std::lock_guard lock(impl_->mu);
  auto n = impl_->state->query_one<std::int64_t>("SELECT COUNT(*) FROM applied");
  return n ? *n : -1;
}

std::vector<std::string> DevCloud::operations() {
  std::vector<std::string> out;
  for (const auto& [op, apply] : Impl::operations()) out.emplace_back(op);
  return out;
}

}  // namespace velto::devcloud
