// DevCloud::Impl, the inside of the stand-in (devcloud/dev_cloud.h says what it answers): its seed,
// its state and its routes, declared for the files that define them: dev_cloud.cpp (the start and
// end) and dev_cloud_<part>.cpp (each opens with its part). One file of all of them took well over
// a gigabyte to compile. Included by those files only.
#pragma once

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
#include "core/session/capability_catalogue.h"
#include "core/store/names.h"
#include "core/sync/pull_apply.h"
#include "core/tables/floor_plan.h"
#include "core/tables/open_tickets.h"
#include "core/tables/table_swap.h"
#include "rules/deal.h"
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

inline std::string read_text(const std::string& path, std::string* error) {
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

inline std::string base64url(std::string_view bytes) {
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

inline std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

inline std::string now_text() { return DateTime::from_unix_millis(now_seconds() * 1000).to_rfc3339(); }

inline Reply json_reply(std::string body, int status = 200) { return Reply{.status = status, .body = std::move(body)}; }

inline Reply error_reply(int status, std::string_view code, std::string_view message) {
  json::Value body{json::Object{}};
  body.set("code", json::Value(std::string(code)));
  body.set("error", json::Value(std::string(message)));
  return json_reply(json::to_json(body), status);
}

// The value of `name` in a query ("a=1&b=2"), as sent (no decoding: the ids are plain).
inline std::string query_value(std::string_view query, std::string_view name) {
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
inline std::string percent_decoded(std::string_view text) {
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
inline std::uint8_t role_bit(api::UserRole role) {
  const auto bit = session::parse_role(json::enum_word(role));
  return bit ? static_cast<std::uint8_t>(1u << *bit) : 0;
}

inline bool refund_capability(const session::CapabilityMeta& row) {
  return row.key.starts_with("refunds.") && row.key != "refunds.read";
}

// One version of a row the pull hands out.
struct FeedRow {
  std::string type;
  std::string id;
  std::string data;
};

// The key a replayed command is applied once by: the test support's (replay_key), except that a
// line's void is keyed by its ticket and its line (the terminal sends no key of its own for it, and
// two lines of one bill are two voids).
inline std::string command_key(const json::Value& body) {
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
inline bool sets_state(std::string_view op) {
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

inline std::int32_t held_i32(std::int64_t v) {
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

  void log(const Request& r, int status) const;

  const SeedPerson* person(std::string_view id) const;

  // The bearer's user, when the token is one this stand-in gave.
  const SeedPerson* bearer(const Request& r);

  std::string token_for(const SeedPerson& p);

  api::UserPublic user_of(const SeedPerson& p) const;

  // The capabilities of `p`: the defaults of its role, a teller's refunds left to a manager.
  api::CapabilitySet caps_of(const SeedPerson& p, api::CapabilitySet* ask_manager = nullptr) const;

  // The seed's limits of `p` as the signed snapshot carries them, by capability number (keys were
  // checked when the seed was read).
  static std::map<std::uint16_t, api::Limits> limits_of(const SeedPerson& p);

  std::string login_reply(const SeedPerson& p);

  bool till_open();

  // The changefeed: every row the pull hands out, each version under its own sequence; a row of
  // no type only takes a sequence (an applied command the feed has no row for). Under `mu`.
  std::optional<std::string> latest_row(const std::string& type, const std::string& id);
  Result<std::int64_t> publish(const std::optional<std::string>& type, const std::string& id, const std::string& data);

  api::TillRecord till_record(const SeedTill& t) const;

  // The seed's rows in the feed, once: a row already there keeps its later versions (a till
  // closed since stays closed).
  Result<void> publish_seed();

  Reply login(const Request& r);

  std::string snapshot(std::string_view device_id) const;

  Reply authz_snapshot(const Request& r);

  Reply activate(const Request& r);

  Reply register_device(const Request& r);

  Reply current_till();

  // ---- the bills: a ticket opened with its first round, further rounds, voids, the settle, and
  // the kitchen tickets of its rounds. Under `mu`. ----

  std::optional<api::OpenTicketView> ticket_row(const std::string& id);

  // The lines of a round as the bill and the kitchen show them: each with an id of its own, named
  // from the menu, priced as the terminal prices a requested line, with the round's number and time.
  std::vector<api::OpenTicketItemView> round_lines(const std::vector<api::OrderItemInput>& items, std::int32_t round,
                                                   const DateTime& at) const;

  // A sale as the service records it: the request's figures under the sale's own id, its lines
  // named from the menu and priced as the terminal prices a requested line, its legs as paid.
  api::OrderFull order_record(const api::CreateOrderRequest& req, const Uuid& id, const SeedPerson* teller,
                              const DateTime& now) const;

  // The sale a settled bill becomes, as the service records it: under the sale's own id, naming
  // the bill it came from (the terminal keeps it under the bill's key), the bill's standing lines
  // as the rounds named and priced them, figures priced at the branch's rates with the settle's
  // discount and waiver, the total the terminal charged and its legs as paid.
  api::OrderFull settled_order_record(const api::OpenTicketView& t, const api::SettleOpenTicketRequest& req, const Uuid& id,
                                      const SeedPerson* teller, const DateTime& at) const;

  // Whether money taken by `method` is cash: the branch's method of that id or name, else the
  // word "cash" itself; none for a method the branch does not have.
  json::Maybe<bool> cash_flag(const std::string& method) const;

  // A refund as the service records it: the request's figures under the refund's own id, its cash
  // flag from the method, its issuer and times.
  json::Value refund_record(json::Value record, const std::string& id, const SeedPerson* issuer) const;

  // A cash movement as the service records it: the request's under the movement's own id, with its
  // till, its time and who moved it.
  json::Value cash_movement_record(json::Value record, const std::string& id, const std::string& till_id,
                                   const SeedPerson* mover) const;

  // The subtotal of the lines still standing and the bill priced from it at the branch's rates,
  // with the ticket's discount, as the terminal prices a bill it queued.
  void price(api::OpenTicketView& t) const;

  // The kitchen ticket of one round of `t`: its lines, unbumped, under the table's label.
  api::KitchenTicketView kitchen_round(const api::OpenTicketView& t, std::int32_t round, const DateTime& at);

  // The reference the service gives a new bill: its table's label (or "B" without a table), a
  // dash and the bill's number in the branch, four digits ("T1-0001").
  std::string bill_ref(const api::OpenTicketView& t);

  // The sale `refund` names, as the service records it after the refund (and the ones before it):
  // "partially_refunded", or "refunded" once its whole total is given back; none for a sale the
  // stand-in did not record.
  std::optional<FeedRow> refunded_sale(const json::Value& refund);

  // The latest version of every kitchen ticket.
  std::vector<api::KitchenTicketView> kitchen_rows();

  // ---- the replay: one handler per operation the terminal sends, keyed by the core's own names.
  // Each takes the command and fills in its answer, the entity it names and the feed rows it
  // changes; it answers a refusal when there is one: a request that does not read (422), an
  // unknown ticket, table, line, sale or transfer (404), a bill no longer open or a swap of two
  // empty tables (409). Under `mu`. ----

  using Apply = std::optional<Reply> (Impl::*)(Command&);

  static const std::map<std::string_view, Apply>& operations();

  void put_ticket(Command& c, const api::OpenTicketView& t);
  void put_kitchen(Command& c, const api::KitchenTicketView& k);

  // A till opened: under the id the terminal gave it.
  std::optional<Reply> apply_open_till(Command& c);

  // A till closed: it keeps the count and the close time the terminal sent.
  std::optional<Reply> apply_close_till(Command& c);

  // The till's latest version, under its id and the branch's names.
  api::TillRecord till_version(const std::string& id);

  // A sale: answered with the sale as recorded, lines and all (the terminal keeps it as the
  // sale's detail), and fed back so, under the number its terminal gave it (else one of its own).
  std::optional<Reply> apply_create_order(Command& c);

  // The rewards a sale (or a settled bill) took off its member's balance: the programme's cost of
  // any item per unit.
  std::optional<Reply> redeem(const json::Maybe<Uuid>& member,
                              const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions,
                              const std::string& order_id);

  // A sale voided: fed back "voided" with the void's time, reason, note and who voided it, so a
  // pull never turns it back to "completed".
  std::optional<Reply> apply_void_order(Command& c);

  std::optional<Reply> apply_refund(Command& c);

  std::optional<Reply> apply_cash_movement(Command& c);

  // A command the service records and the terminal pulls nothing of (a spot view, a waste, a
  // staff drink, a loyalty award): kept by its key, answered with an id of its own.
  std::optional<Reply> apply_recorded(Command& c);

  // A loyalty award queued while the terminal was offline: applied as the online one is.
  std::optional<Reply> apply_award(Command& c);

  // A customer: under the id the terminal gave it, fed back as sent.
  std::optional<Reply> apply_create_customer(Command& c);

  // A customer put on a sale: the sale comes back naming them.
  std::optional<Reply> apply_attach_customer(Command& c);

  // A transfer of a table's party between waiters: recorded; its cancel or fulfilment names one
  // recorded before.
  std::optional<Reply> apply_transfer(Command& c);

  // The stand-in keeps no bookings: a booking's seat or no-show names one it does not know.
  std::optional<Reply> apply_booking(Command& c);

  // A table's latest version, or none for a table the branch does not have.
  std::optional<tables::TableWire> table_version(const std::string& id);

  // A table seated, released (bussed: "dirty") or cleared.
  std::optional<Reply> apply_table(Command& c);

  // A bill left its table, settled ("dirty": it waits to be bussed) or voided ("free"): the table
  // follows once no other open bill sits on it, as the terminal's own cache already shows it.
  void table_after_bill(Command& c, const api::OpenTicketView& bill, std::string_view status);

  // The open bills on a table.
  std::vector<api::OpenTicketView> open_tickets_on(const std::string& table_id);

  // Two tables trade their parties, or a party moves to a free table: each occupant takes its
  // seated time and party size along, an empty side leaves a free table; the open bills of each
  // table move to the other, and their kitchen tickets still at work name the new table.
  std::optional<Reply> apply_swap(Command& c);

  // A kitchen line bumped or unbumped: it sets a state, so it is applied every time, and answered
  // with an empty body.
  std::optional<Reply> apply_bump(Command& c);

  // A bill opened with its first round (under an id of the stand-in's own), and the round's
  // kitchen ticket.
  std::optional<Reply> apply_fire(Command& c);

  // A command of an open bill: a further round, a line voided, the bill voided or settled, its
  // customer set.
  std::optional<Reply> apply_ticket(Command& c);

  // One queued command, applied once by its key: the first answer is kept and sent again. A
  // command that names no operation, or one the service does not know, is refused and nothing
  // is recorded of it.
  Reply replay(const Request& r);

  // One page of the changefeed, the whole of it: without "since" every row's latest version as a
  // full snapshot, else the versions after it.
  Reply pull(const Request& r);

  // Any sale: one replayed, a settled bill's or a finalised online order's, as it stands now (a
  // void or a refund included).
  Reply order_by_id(const std::string& id);

  // A table's history: one sitting for each bill opened on it in the window (newest first), and the
  // window's figures. The window is ?from= to ?to= (RFC 3339, or as the terminal's client writes
  // them: "2025-01-31 10:00:00 +02:00"), else the 30 days up to now (as the history sheet says); a
  // bill still open is listed whenever it was opened. A sitting starts when its party was seated (the table's seated
  // time at or before the bill's opening, else the opening), ends when its bill was settled or
  // voided, and carries the settled sale's number and total. Figures: covers are the sittings'
  // guests; takings, the average bill and the turns a day count the settled sittings; the average
  // length, the closed ones. An unknown table is a 404.
  Reply table_history(const Request& r, const std::string& table_id);

  // The latest version of every sale and every refund the stand-in recorded, in feed order.
  std::vector<json::Value> latest_rows(std::string_view type);

  static std::string text_member(const json::Value& v, std::string_view key);
  static std::int64_t number_member(const json::Value& v, std::string_view key);

  // A page of the branch's sales, newest first, filtered as asked: its till, status, teller,
  // payment method and a window of creation times (RFC 3339, from included, to excluded); the
  // summary's figures over every sale matched.
  Reply orders_list(const Request& r);

  // The branch's sales figures over a window of days in its time zone, counted as the terminal
  // counts its own: a voided sale counts as voided, a refunded one as refunded, every other one
  // with its refunds taken off; tenders by the sale's legs, items by its lines, hours in branch
  // time.
  Reply pos_metrics(const Request& r);

  // ---- online orders: the branch's delivery orders and settings. A person adds one with POST
  // /delivery-orders (what a customer's order would bring); the staff accept it, move it through
  // its steps, cancel it or finalise it into a sale, each change fed back as the order's
  // "delivery" row (the sale as an "order" row). ----

  std::optional<api::DeliveryOrder> delivery_version(const std::string& id);

  static std::string delivery_text(const api::DeliveryOrder& o);

  // The rows in one transaction; the sequence of the last.
  Result<std::int64_t> publish_all(const std::vector<FeedRow>& rows);

  static bool channel_known(std::string_view channel);

  // A new online order: {"customer_name", "customer_phone", "channel" (in_mall, outside, pickup or
  // umbrella; outside when left out), "items": [{"menu_item_id", "quantity"}], and optionally
  // "address_line" and "delivery_notes"}; priced from the menu, the channel's fee on top.
  Reply new_delivery_order(const Request& r);

  // The steps an order takes, in order; a rejection only before it is made.
  static constexpr std::array<std::string_view, 6> kDeliverySteps = {"received", "confirmed", "preparing",
                                                                   "ready",    "out_for_delivery", "delivered"};
  static bool delivery_closed(const api::DeliveryOrder& o);

  Reply delivery_route(const Request& r, const std::string& rest, const SeedPerson& who);

  // The switch of a channel's intake: its override word ("auto", "open" or "closed").
  Reply delivery_accepting(const Request& r);

  // ---- The attendance link: the branch's people and the till's PIN punch. ----

  Reply branch_people() const;

  // A punch at a till: the till is known by its device token or a staff token of this stand-in;
  // the person by their PIN at the branch. In when they are out, out when they are in.
  Reply till_punch(const Request& r);

  static Reply forbidden(std::string_view resource, std::string_view message);

  // ---- Loyalty: the programme's members, their look-up, a sale's award and a redemption. ----

  // The member a look-up or an award names: by id, else by the card's token, else by the phone.
  const SeedMember* find_member(const json::Maybe<Uuid>& id, const json::Maybe<std::string>& token,
                                const json::Maybe<std::string>& phone) const;

  bool counts_visits() const;

  // The member as the service shows them, their balance read from the ledger (under `mu`).
  api::MemberView member_view(const SeedMember& m);

  std::optional<Reply> loyalty_refusal(const Uuid& branch) const;

  Reply loyalty_lookup(const Request& r);

  // A sale's points to its member, once (under `mu`): the sale named by its id or by the
  // terminal's key for it, earned on its total (less its tax when the programme earns without).
  std::expected<api::AwardResult, Reply> award(const api::AwardRequest& ask);

  Reply loyalty_award_reply(const Request& r, const SeedPerson&);

  Reply route(const Request& r);

  static Reply not_found(const Request& r);

  // A path of the routes below the sign-in (a token asked for), method aside.
  bool staff_path(const std::string& p) const;

  Reply handle(const Request& r);
};

}  // namespace velto::devcloud
