// The stand-in's state and what its route families share. What it serves is in
// devcloud/dev_cloud.h; each area of the service is one file, holding its routes and the replayed
// operations it applies, each handler beside its table row:
//
// | family            | file                  | what                                                  |
// |-------------------|-----------------------|-------------------------------------------------------|
// | auth and devices  | auth_devices.cpp      | activation, sign-in, tokens, permissions, the branch, |
// |                   |                       | push tokens, the attendance link, the review flags    |
// | menu and catalog  | menu_catalog.cpp      | the menu, payment methods, discounts, assets          |
// | orders and replay | orders_replay.cpp     | the replay and the pull, sales, voids, refunds        |
// | rights            | replay_rights.cpp     | each replayed command decided by its caller's rights  |
// |                   |                       | and the manager's approval that travels with it       |
// | tills and reports | tills_reports.cpp     | tills, cash movements, the till report, the metrics   |
// | floor and tickets | floor_tickets.cpp     | tables, bills, the kitchen, transfers, bookings       |
// | delivery          | delivery.cpp          | the online orders and their settings                  |
// | loyalty, customers| loyalty_customers.cpp | the programme, its members, customers                 |
// | realtime          | realtime.cpp          | the held-open event stream                            |
//
// dev_cloud.cpp is the server's frame: it reads the seed (seed.h), opens the state, feeds each
// family's seed rows once, and routes every request by the families' tables (a path none of them
// has is a 404), writing its log line. printing.h writes what the printer took (the program's).
//
// Locking: `mu` guards the state connection and what the handlers change in memory; a route handler
// takes it itself, an operation runs under the replay's hold of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/models/authz_snapshot.h"
#include "api/models/order_requests.h"
#include "api/models/orders.h"
#include "api/models/staff.h"
#include "base/error.h"
#include "base/json/json.h"
#include "base/sqlite/connection.h"
#include "base/time/datetime.h"
#include "core/session/capability_decision.h"
#include "core/session/policy_context.h"
#include "devcloud/dev_cloud.h"
#include "devcloud/seed.h"
#include "rules/capability_request.h"
#include "testing/ed25519_signer.h"
#include "testing/fake_cloud.h"

namespace velto::devcloud::standin {

using testing::Reply;
using testing::Request;

struct Standin;

// ---- routes ----

// The {name} segments of a matched path, percent-decoded.
using PathParams = std::map<std::string, std::string, std::less<>>;

// One request as its route's handler gets it.
struct Call {
  const Request& request;
  PathParams params;
  const SeedPerson* who = nullptr;  // the bearer; always set on a staff route

  // The path's {name} segment (empty when the route has none of that name).
  const std::string& param(std::string_view name) const;
};
using Handler = Reply (*)(Standin&, const Call&);

enum class Access : std::uint8_t {
  anyone,  // no token asked (the handler checks what it needs: a device's credential, a PIN)
  staff,   // a staff token this stand-in gave; else 401
};

struct Route {
  std::string_view method;
  std::string_view pattern;  // "/tills/{till}/report": a {name} segment takes any one segment
  Access access;
  Handler handler;
};

// Whether `path` is one of `pattern`'s, its {name} segments put in `params` (when given).
bool route_matches(std::string_view pattern, std::string_view path, PathParams* params = nullptr);

// ---- the replay ----

// One version of a row the pull hands out.
struct FeedRow {
  std::string type;
  std::string id;
  std::string data;
};

// One replayed command while it is applied: what it asks, and what applying it gives (the
// answer's members, the entity it names, the feed rows it changes).
struct Command {
  const json::Value& body;
  const json::Value* request = nullptr;  // the body's "request", when it is an object; once read,
                                         // `read` (the request as its record wrote it back)
  std::string op;
  std::string key;                       // the key it is applied once by
  const SeedPerson* caller = nullptr;    // the bearer
  std::string device;                    // the request's X-Velto-Device (empty when none)
  json::Value out;                       // the answer: the request's members, then the record's
  DateTime now;
  std::string entity;
  std::vector<FeedRow> rows;
  bool empty_answer = false;             // answered with an empty body
  json::Value read;                      // the request as read (its operation's reader)
  std::string subject;                   // the id of the record it names (a sale, a till), read

  // The request, or an empty object.
  const json::Value& req() const;
  // A text member of the body, else of its request; empty when neither has one.
  std::string text(std::string_view name) const;
};

// The key a replayed command is applied once by (orders_replay.cpp): the test support's
// (testing::replay_key), except that a line's void is keyed by its ticket and its line.
std::string command_key(const json::Value& body);

// Applies the command (under `mu`, in the replay's transaction): fills in its answer, entity and
// rows, or answers a refusal, which leaves nothing recorded.
using Apply = std::optional<Reply> (*)(Standin&, Command&);
// Reads the command whole before anything is weighed or stored (under `mu`): its request into its
// record type, written back into `read` (then `request` and `out`: what is weighed and stored is
// what was read), and the record it names into `subject`. Refuses as the service does: 422 for a
// command that does not read (a member missing or of the wrong type, a figure out of its range),
// 404 for a record the stand-in does not hold. What a later state decides (what is left to refund,
// a sale no longer completed) is the operation's own, after the command's key.
using Read = std::optional<Reply> (*)(Standin&, Command&);

struct Operation {
  std::string_view op;  // the core's name (core/store/names.h)
  Apply apply;
  Read read = nullptr;  // none: the operation reads its request itself when it applies it
};

// ---- the families ----

// One area of the service: its routes, the replayed operations it applies and the rows of the
// seed it feeds once (a row already fed keeps its later versions), or re-dates at each start.
struct Family {
  std::string_view name;
  std::span<const Route> routes;
  std::span<const Operation> operations;
  Result<void> (*feed_seed)(Standin&) = nullptr;
};

const Family& auth_devices();
const Family& menu_catalog();
const Family& orders_replay();
const Family& tills_reports();
const Family& floor_tickets();
const Family& delivery();
const Family& loyalty_customers();
const Family& realtime();

// Every family, in the order above.
std::span<const Family* const> families();
// The operation of that name, or null.
const Operation* operation(std::string_view op);

// ---- the live events ----

// The open event streams with the topics each asked for (realtime.cpp), and what goes to them.
// Its own lock, taken after `mu` when both are held, never before it.
class EventHub {
 public:
  void add(std::vector<std::string> topics, const std::shared_ptr<testing::ReplyStream>& stream);
  // "id: <id>\nevent: <type>\ndata: <data>\n\n" to every open stream of `topic`; a stream the
  // terminal has left is dropped.
  void publish(std::string_view topic, std::string_view type, const json::Value& data, std::int64_t id);
  // How many streams are open.
  std::size_t open_streams();

 private:
  struct Held {
    std::vector<std::string> topics;
    std::weak_ptr<testing::ReplyStream> stream;
  };
  std::mutex mu_;
  std::vector<Held> held_;
};

// The events the service publishes once `op` was applied (a repeat of an applied key publishes
// none): each as {topic, type}.
struct TopicEvent {
  std::string_view topic;
  std::string_view type;
};
std::span<const TopicEvent> events_of_op(std::string_view op);
// An event's data: {"id", the record's refs and names (for the alert's words), "origin":
// {"device_id"}}, the device being `device` when given, else the request's X-Velto-Device.
json::Value event_data(const std::string& id, const json::Value& record, const Request& r, std::string device = {});

// ---- the state ----

struct Standin : Seed {
  DevCloudOptions options;
  testing::Ed25519Signer signer;
  std::string kid;
  std::string lan_secret;  // the branch's, kept in the state across starts
  mutable std::mutex mu;
  std::optional<sqlite::Connection> state;
  EventHub events;
  std::map<std::pair<std::string, std::string>, std::int64_t> contact_minute;  // the last noted, under `mu`

  const SeedPerson* person(std::string_view id) const;
  // The bearer's user, when the token is one this stand-in gave.
  const SeedPerson* bearer(const Request& r);
  // Notes that `who` was in touch with the service this minute, from the terminal the request's
  // X-Velto-Device names ("" when none): the state's `contacts`, one row a person, terminal and
  // minute, kept a week (what a void's act time is weighed by, replay_rights.cpp). Takes `mu`.
  void note_contact(const SeedPerson& who, const Request& r);
  // The capabilities of `p`: the defaults of its role, a teller's refunds left to a manager (the
  // approvable ones then in `ask_manager`).
  api::CapabilitySet caps_of(const SeedPerson& p, api::CapabilitySet* ask_manager = nullptr) const;
  // Whether `p` holds the capability of that key alone.
  bool holds(const SeedPerson& p, std::string_view capability) const;
  // The seed's limits of `p` by capability number, as the signed snapshot carries them.
  std::map<std::uint16_t, api::Limits> limits_of(const SeedPerson& p) const;
  // What the service weighs an act of `p` by, the grants its signed snapshot gives the terminal:
  // the capabilities held and those a manager may be asked for, and the limits.
  session::PolicyContext policy_of(const SeedPerson& p) const;
  // Whether money taken by `method` is cash: the branch's method of that id or name, else the
  // word "cash" itself; none for a method the branch does not have.
  json::Maybe<bool> cash_flag(const std::string& method) const;
  // The branch's payment method of that id or name (any case), or null.
  const api::OrgPaymentMethod* payment_method(const std::string& method) const;
  // Whether the seed's till is open at the service (its latest version).
  bool till_open();
  // Whether `id` names the organisation's one branch, or the organisation itself.
  bool own_branch(std::string_view id) const { return id == org.branch.id.to_string(); }
  bool own_org(std::string_view id) const { return id == org.org_id.to_string(); }

  // The changefeed (under `mu`): every row the pull hands out, each version under its own
  // sequence; a row of no type only takes a sequence (an applied command the feed has no row for).
  std::optional<std::string> latest_row(const std::string& type, const std::string& id);
  // The latest version of every row of a type, in feed order.
  std::vector<json::Value> latest_rows(std::string_view type);
  // A version (none when it is the row's latest as it stands: its sequence is answered), with the
  // time it was fed.
  Result<std::int64_t> publish(const std::optional<std::string>& type, const std::string& id, const std::string& data);
  // The rows in one transaction; the sequence of the last.
  Result<std::int64_t> publish_all(const std::vector<FeedRow>& rows);
  // A seed's row, unless the feed has it already.
  Result<void> publish_once(const std::string& type, const std::string& id, const std::string& data);
  // When the version at `seq` was fed; none for a version of an older state file.
  std::optional<DateTime> fed_at(std::int64_t seq);
  // The sequence of the feed's last row (0 when empty).
  std::int64_t feed_position();
};

// ---- rights (replay_rights.cpp) ----
//
// A replayed command is decided as the terminal's core decides the act before it queues it
// (session::evaluate_grant of the caller's grants, policy_of): allowed, refused, or let through
// by the manager's approval that travels with it ("approval" of the body). An approval serves when
// it reads as the live form, came from a terminal the service enrolled (the device's credential
// beside it: a terminal issues an approval only on the manager's PIN, a hand-written one has
// nothing to show for it), names the act's capability and covers its figures
// (session::approval_fits), and its approver, someone else of the branch's staff, may do the act
// alone (session::decide_capability). A refusal is a 403 whose words are the core's reason texts.

// Whether the request comes from a terminal the service enrolled: X-Velto-Device-Token is the
// credential it gave the device X-Velto-Device names. Under `mu`.
bool from_enrolled_terminal(Standin& s, const Request& r);
// None when the approval (its live form, null when none travels) lets `caller` do `act`; else why
// it does not. Under `mu`.
std::optional<session::Reason> approval_refusal(Standin& s, const Request& r, const json::Value* approval,
                                                const rules::CapabilityRequest& act, const SeedPerson& caller);
// The service's refusal of a replayed command its caller may not do; none when it may. Under
// `mu`, before the command is applied.
std::optional<Reply> refusal_of_rights(Standin& s, const Command& c, const Request& r);

// When a void of `sale` was done, as far as the service knows (under `mu`): the time the terminal
// queued it (`stated`, its voided_at; none: its arrival), no earlier than the sale and no later
// than its arrival (c.now). And a terminal in touch with the service sends a void within the
// drain's longest wait between tries (kDrainLongestWait): when the caller's terminal was in touch
// after the stated time (and after the sale reached the service) and more than that wait before
// the void arrived, the void was queued no earlier than that touch. The touches are the caller's
// from the terminal the void names in X-Velto-Device, or from any terminal of theirs when it names
// none the caller was in touch from before that wait.
DateTime void_act_time(Standin& s, const Command& c, const json::Value& sale, const std::optional<DateTime>& stated);
inline constexpr std::int64_t kDrainLongestWaitSeconds = 300;

// ---- what the families lend one another ----

// A command the service records by its key and the terminal pulls nothing of (a spot view, a
// waste, a staff drink): answered with an id of its own (orders_replay.cpp).
std::optional<Reply> apply_recorded(Standin& s, Command& c);

// The rewards a sale or a settled bill took off its member's balance (loyalty_customers.cpp).
// When the member is not one of the programme's, or holds less than the rewards take, nothing is
// taken and `refused` says why in the service's words: the sale stands and its reward is recorded
// without points (its answer's "loyalty_redemption_refused").
std::optional<Reply> redeem(Standin& s, const json::Maybe<Uuid>& member,
                            const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions,
                            const std::string& order_id, std::optional<std::string>& refused);

// The lines a member's rewards covered, marked on the sale as the service records them: the line
// each redemption names (`line_of` finds it among the sale's lines) is a reward line with the units
// it covered and what they come to at its unit price, never more than the line. A sale without a
// member redeems nothing and marks nothing (loyalty_customers.cpp).
void mark_reward_lines(api::OrderFull& sale, const json::Maybe<Uuid>& member,
                       const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions,
                       const std::function<std::optional<Uuid>(const api::LoyaltyRedemptionInput&)>& line_of);

// ---- reading a replayed command (Read) ----

// The request of `c` read as its record `R` and written back: `c.read`, `c.request` and `c.out`
// hold only the record's members from then on. A 422 naming `what` when it does not read.
template <class R>
std::optional<Reply> read_request(Command& c, std::string_view what, R& record);
// The body's text member `name` (or, when given, `alias` in its place): `c.subject`. A 422 when
// it is missing, empty or not text.
std::optional<Reply> read_subject(Command& c, std::string_view what, std::string_view name, std::string_view alias = {});
// The body's own members (beside its request) read as the record `R`, for a command whose
// terminal sends its figures there (a customer put on a sale or a bill). A 422 naming `what`.
template <class R>
std::optional<Reply> read_members(const Command& c, std::string_view what, R& record);
// A command its terminal sends without a request: nothing of one is weighed, stored or answered.
void read_no_request(Command& c);
// The lines of a sale or a round as the terminal rings them up: each of at least one unit at a
// price not below zero, its add-ons too. A 422 naming `what`.
std::optional<Reply> refusal_of_lines(std::string_view what, const std::vector<api::OrderItemInput>& items);
// A member's rewards as a sale or a bill redeems them: none of fewer than no units. A 422 naming
// `what`.
std::optional<Reply> refusal_of_redemptions(std::string_view what,
                                            const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions);
// A figure the terminal never sends below zero (a total, a tip, a payment): a 422 naming `what`
// and the figure's words ("a tip") when it is.
std::optional<Reply> refusal_below_zero(std::string_view what, std::string_view figure, const json::Maybe<std::int32_t>& value);

// ---- small helpers ----

// The role's bit in the capability catalogue's default roles.
std::uint8_t role_bit(api::UserRole role);

std::int64_t now_seconds();
DateTime now_time();
std::string now_text();
inline constexpr std::int64_t kDayMs = 24 * 3600 * 1000;
// Where the branch works its kitchen tickets until a manager sets it: at the till (the queue then
// shows the kitchen board).
inline constexpr std::string_view kDefaultRoutingMode = "till";

Reply json_reply(std::string body, int status = 200);
Reply error_reply(int status, std::string_view code, std::string_view message);
Reply forbidden(std::string_view resource, std::string_view message);
// A path no route has (dev_cloud.cpp); its log line says so.
Reply no_route(const Request& r);
// A record the stand-in does not hold: 404 in its own words ("no such branch", "no till <id>"),
// never those of a path it has no route for.
Reply record_not_found(std::string_view words);

// The value of `name` in a query ("a=1&b=2"), as sent (no decoding: the ids are plain).
std::string query_value(std::string_view query, std::string_view name);
// A text with its percent-escapes (and '+' for a space) decoded.
std::string percent_decoded(std::string_view text);
// A time of a query: RFC 3339, or as the terminal's client writes them ("2025-01-31 10:00:00
// +02:00"); none when it does not read.
std::optional<DateTime> query_time(std::string_view text);

std::int32_t held_i32(std::int64_t v);
std::string text_member(const json::Value& v, std::string_view key);
std::int64_t number_member(const json::Value& v, std::string_view key);

// A request's three-state field as a record's optional one (null and absent both none).
template <class T>
std::optional<T> opt_of(const json::Maybe<T>& v) {
  return v.has_value() ? std::optional<T>(v.value()) : std::nullopt;
}

template <class R>
std::optional<Reply> read_members(const Command& c, std::string_view what, R& record) {
  auto read = json::from_value<R>(c.body);
  if (!read) return error_reply(422, "VALIDATION", std::string(what) + ": " + read.error().display());
  record = std::move(*read);
  return std::nullopt;
}

template <class R>
std::optional<Reply> read_request(Command& c, std::string_view what, R& record) {
  const json::Value* request = c.body.find("request");
  if (request == nullptr) return error_reply(422, "VALIDATION", std::string(what) + ": missing field `request`");
  auto read = json::from_value<R>(*request);
  if (!read) return error_reply(422, "VALIDATION", std::string(what) + ": " + read.error().display());
  record = std::move(*read);
  c.read = json::to_value(record);
  c.request = &c.read;
  c.out = c.read;
  return std::nullopt;
}

}  // namespace velto::devcloud::standin
