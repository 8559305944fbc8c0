/*
 * Builds the JSON body that replays one queued outbox item and pairs it with the rule for reading
 * a 404 or 409 answer. build_replay_body checks the teller, works out the clock shift, gives
 * tills, sales, waste and staff drinks to their own builders and offers the other types to a row
 * of group functions, where the first to recognise the type answers. The groups read the payload,
 * swap local sale and bill ids for known server ids and write the members through a few shared
 * helpers. A failure travels up as a text in std::unexpected, so the caller gets either a whole
 * body or a refusal.
 */
#include "core/sync/replay_body.h"

#include <limits>
#include <tuple>
#include <utility>

#include "api/models/create_order_body.h"
#include "api/models/field_writers.h"
#include "api/models/floor_commands.h"
#include "api/models/loyalty.h"
#include "api/models/queued_commands.h"
#include "api/models/till_requests.h"
#include "api/models/tills.h"
#include "base/json/json.h"
#include "base/time/zone.h"
#include "core/ledger/rows.h"
#include "core/print/kitchen_ids.h"
#include "core/print/time_format.h"
#include "core/staff/staff_drink_record.h"
#include "core/till/till_replay.h"
#include "core/waste/waste.h"
#include "core/session/op_stamp.h"
#include "core/store/names.h"

namespace velto::sync {

namespace {

// Payload records only the replay reads.
struct SpotViewCommand {
  std::string till_id;
  // Kept as raw JSON, so members this code does not know reach the server unchanged.
  json::Value request;
  std::optional<json::Value> approval;
  std::optional<std::string> device_id;

  static constexpr std::string_view json_name = "SpotViewCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = SpotViewCommand;
    // A payload without an approval or a device id still reads, since both are marked as
    // defaulted; sales_body then leaves the approval out and fills in this terminal's id.
    return std::make_tuple(VELTO_FIELD(till_id), VELTO_FIELD(request),
                           VELTO_FIELD(approval, json::Presence::defaulted),
                           VELTO_FIELD(device_id, json::Presence::defaulted));
  }
};

struct AwardCommand {
  // A full record, unlike the raw requests of the commands around it, because loyalty_body has to
  // reach its requested_at to shift it.
  api::AwardRequest request;

  static constexpr std::string_view json_name = "AwardCommand";
  template <class = void>
  static constexpr auto json_fields() {
    using R = AwardCommand;
    return std::make_tuple(VELTO_FIELD(request));
  }
};

// A queued transfer's payload with its request kept as stored: the replay sends it as it was queued.
struct QueuedTransferRequest {
  json::Value request;
  std::string transfer_id;

  static constexpr std::string_view json_name = "QueuedTransferRequest";
  template <class = void>
  static constexpr auto json_fields() {
    using R = QueuedTransferRequest;
    return std::make_tuple(VELTO_FIELD(request), VELTO_FIELD(transfer_id));
  }
};

using Refusal = std::unexpected<std::string>;
using Built = std::expected<ReplayBody, std::string>;

Refusal payload_refusal(const json::Error& e) { return Refusal("payload: " + e.display()); }

template <class T>
std::expected<T, std::string> read_payload(std::string_view payload) {
  auto r = json::from_json<T>(payload);
  if (!r) return payload_refusal(r.error());
  return std::move(*r);
}

// Multiplies and clamps instead of wrapping. On overflow neither factor can be zero, so comparing
// the signs is enough to pick the end: 10^13 times 1,000,000 gives the maximum, -10^13 times
// 1,000,000 the minimum.
std::int64_t sat_mul(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) {
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return out;
}

// Subtracts and clamps. An overflow needs operands of different sign, so the sign of b alone picks
// the end: taking a negative b away overflows upwards, as INT64_MAX minus -5 does, and a positive
// b downwards.
std::int64_t sat_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

// Moves the instant but keeps the offset the time was written with, so a time queued at +03:00
// still goes out at +03:00. With 10000 ms, 20:59:30Z becomes 20:59:40Z; a zero shift returns the
// time as it was.
DateTime shifted(const DateTime& t, std::int64_t delta_ms) {
  if (delta_ms == 0) return t;
  const std::int64_t ns = t.unix_nanos() + sat_mul(delta_ms, 1'000'000);
  return DateTime::from_unix_nanos(ns, t.offset_seconds);
}

// A time the command left out stays out; the replay does not invent one.
void shift_maybe(json::Maybe<DateTime>& t, std::int64_t delta_ms) {
  if (t.has_value()) t.value() = shifted(t.value(), delta_ms);
}

// `op` is the server's name for the operation, which for tickets and kitchen toggles differs from
// the queued type, so callers choose it themselves.
json::Value base_body(std::string_view op, const std::string& teller) {
  json::Value body{json::Object{}};
  body.set("op", json::Value(op));
  body.set("teller_id", json::Value(teller));
  return body;
}

// A missing approval and a JSON null are treated alike: the body then has no "approval" member at
// all.
void attach_approval(json::Value& body, const std::optional<json::Value>& approval) {
  if (approval && !approval->is_null()) body.set("approval", *approval);
}

// The item's own key on the body, so the service applies every act once: a repeat of one item is a
// repeat, while the same act made again later is another item with another key, and another act
// (a second look at one till, a look's print again, a second customer on one sale or one bill).
void own_key(json::Value& body, const store::OutboxEntry& item) {
  if (!item.idempotency_key.empty()) body.set("idempotency_key", json::Value(item.idempotency_key));
}

// Tries the id map, then the pulled kitchen ticket, then gives back the local id, so a caller
// always has something to send. The lock is taken after the map has answered and is held for the
// one statement of served_bill_of.
std::string resolve_ticket_id(store::Store& store, const std::string& local) {
  // The first test covers a failed look-up, the second a map without the entry; both fall through
  // to the next source.
  if (auto id = store.id_map_get(store::row::open_ticket, local); id && *id) return **id;
  auto locked = store.store_lock();
  if (auto served = served_bill_of(locked.conn(), local)) return std::move(*served);
  return local;
}

// With `distinct`, a ledger row whose server id is just its own key counts as unknown, which lets
// known_sale_server_id go on to the id map. Without it such a row gives back the key, the same
// text the caller would have fallen back to.
std::optional<std::string> order_server_id(store::Store& store, const std::string& key, bool distinct) {
  auto locked = store.store_lock();
  auto row = locked.conn().query_optional<std::string>(
      distinct ? "SELECT server_id FROM ledger_orders WHERE okey=?1 AND server_id IS NOT NULL AND server_id<>okey"
               : "SELECT server_id FROM ledger_orders WHERE okey=?1 AND server_id IS NOT NULL",
      std::string_view(key));
  // A failed query and a missing row both read as "not known".
  if (!row || !*row) return std::nullopt;
  return std::move(**row);
}

// The server id of the sale a void or a refund names: the ledger's, else the one the id map
// learned when this terminal's replay of the sale (its own or a peer's mirrored copy) was
// acknowledged; none when neither knows one other than the key itself.
std::optional<std::string> known_sale_server_id(store::Store& store, const std::string& key) {
  if (key.empty()) return std::nullopt;
  // The ledger goes first: when it holds S2 and the id map S1 for one key, S2 is sent.
  if (auto id = order_server_id(store, key, true)) return id;
  if (auto mapped = store.id_map_get(store::row::order, key); mapped && *mapped && **mapped != key)
    return std::move(**mapped);
  return std::nullopt;
}

// A mirrored void or refund names the sale as its terminal knew it when the command was mirrored,
// perhaps by the sale's local key; it goes by the server id this terminal knows now, as this
// terminal's own void or refund of the sale would, so the service hears one sale named one way.
void resolve_mirrored_ids(store::Store& store, json::Value& payload) {
  // A mirrored payload may be any JSON, such as [1,"two"]; one that is not an object or has no
  // text "op" goes on untouched.
  if (!payload.is_object()) return;
  const json::Value* op = payload.find("op");
  const std::string* op_text = op ? op->as_string() : nullptr;
  if (op_text == nullptr) return;
  // A command of a peer's bill names it by the peer's id: the service's, once an answer gave it.
  if (*op_text != store::op::fire_open_ticket) {
    const json::Value* ticket = payload.find("ticket_id");
    if (const std::string* local = ticket ? ticket->as_string() : nullptr) {
      std::string resolved = resolve_ticket_id(store, *local);
      // Written back only on a change, so a bill unknown here keeps the id its own terminal gave
      // it.
      if (resolved != *local) payload.set("ticket_id", json::Value(std::move(resolved)));
    }
  }
  // The object that carries order_id: the payload itself for a void, its "request" for a refund.
  // It stays null for other commands and for a refund without an object request, and their
  // order_id is then left alone.
  json::Value* holder = nullptr;
  if (*op_text == store::op::void_order) {
    holder = &payload;
  } else if (*op_text == store::op::refund_order) {
    json::Object* members = payload.as_object();
    json::Value* request = members != nullptr ? members->find("request") : nullptr;
    holder = request != nullptr && request->is_object() ? request : nullptr;
  }
  if (holder == nullptr) return;
  const json::Value* named = holder->find("order_id");
  const std::string* order = named ? named->as_string() : nullptr;
  if (order == nullptr) return;
  if (auto id = known_sale_server_id(store, *order)) holder->set("order_id", json::Value(std::move(*id)));
}

// Compares calendar dates in the branch's zone, not in UTC or in the offsets of the times. In
// Cairo in July, 20:59:30Z and 21:00:30Z are 23:59:30 and 00:00:30, so they cross although both
// share one UTC date.
bool crosses_branch_day(store::Store& store, const DateTime& a, const DateTime& b) {
  const TimeZone zone = print::branch_tz(store);
  const LocalDateTime la = zone.local_of(a);
  const LocalDateTime lb = zone.local_of(b);
  return std::tie(la.year, la.month, la.day) != std::tie(lb.year, lb.month, lb.day);
}

// The till's opening and close are built by the till's own replay (core/till/till_replay.h).
Built till_body(const ReplayBodyEnv& env, const store::OutboxEntry& item, std::int64_t delta, bool open) {
  // Dereferencing user_id relies on build_replay_body having refused an item without a teller
  // before it calls here.
  const till::TillReplayEnv till_env{env.store, *item.user_id, env.lan_device_id, env.device_code, delta};
  auto body = open ? till::open_till_replay_body(till_env, item.payload) : till::close_till_replay_body(till_env, item.payload);
  if (!body) return Refusal(std::move(body.error()));
  // A 409 to a close counts as already applied, while a 409 to an opening is a refusal the staff
  // must see.
  return ReplayBody{std::move(*body), open ? ReplayRule::strict : ReplayRule::needs_record};
}

Built create_order(const ReplayBodyEnv& env, const store::OutboxEntry& item, std::int64_t delta) {
  auto cmd = api::decode_create_order_payload(item.payload);
  if (!cmd) return payload_refusal(cmd.error());
  auto& created = cmd->request.created_at;
  if (created.has_value() && delta != 0) {
    const DateTime queued = created.value();
    const DateTime moved = shifted(queued, delta);
    // Strictly more than 240 s ahead of the corrected clock marks the queued time as wrong, so it
    // may move across midnight. With now 20:49:30Z, a sale at 20:59:30Z is 600 s ahead and a 60 s
    // shift sends 21:00:30Z; with now 20:59:30Z the same sale keeps its time, since the shift
    // would change its day. A shift within the day applies in either case.
    const bool far_future = queued.unix_millis() > env.now_with_skew.unix_millis() + 240'000;
    created = (!far_future && crosses_branch_day(env.store, queued, moved)) ? queued : moved;
  }
  return ReplayBody{api::write_create_order_body(*cmd, *item.user_id, env.lan_device_id), ReplayRule::strict};
}

}  // namespace

// The sign follows the new skew: with 30 s known now and 20000 ms when queued the result is 10000,
// so event times move 10 s later.
std::int64_t skew_delta_ms(std::int64_t clock_skew_secs, const std::optional<std::int64_t>& clock_offset_ms) {
  if (!clock_offset_ms) return 0;
  return sat_sub(session::skew_ms(clock_skew_secs), *clock_offset_ms);
}

namespace {

// One queued item being turned into its body: the skew change since it was queued and its teller.
struct BodyInput {
  // The struct borrows all but `delta`, so it must not outlive the build_replay_body call whose
  // arguments it points to.
  const ReplayBodyEnv& env;
  const store::OutboxEntry& item;
  std::int64_t delta;
  const std::string& teller;
};

Built done(json::Value body, ReplayRule rule) { return ReplayBody{std::move(body), rule}; }

// Reads the payload as T and hands it to `make`.
template <class T, class Make>
Built with(const store::OutboxEntry& item, Make&& make) {
  // `make` runs only after a clean read and gets the command by mutable reference, so it may shift
  // times in it or move its members into the body.
  auto cmd = read_payload<T>(item.payload);
  if (!cmd) return Refusal(cmd.error());
  return std::forward<Make>(make)(*cmd);
}

// The till's money: cash movements, spot views, voids and refunds of sales.
std::optional<Built> sales_body(const BodyInput& in) {
  // The attribute lets each group unpack the same four names although some of them use neither env
  // nor delta.
  [[maybe_unused]] const auto& [env, item, delta, teller] = in;
  const std::string& op = in.item.op_type;
  using R = ReplayRule;
  if (op == store::op::cash_movement) {
    auto cmd = api::decode_cash_movement_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    // Shifted on the record before it is written to JSON; to_value then puts out the record's
    // members, so an unknown one in the queued request is dropped.
    shift_maybe(cmd->request.created_at, delta);
    json::Value body = base_body(op, teller);
    body.set("till_id", json::Value(cmd->till_id));
    // The device that queued the movement wins; this terminal's id stands in when the payload
    // names none.
    body.set("device_id", json::Value(cmd->device_id ? *cmd->device_id : env.lan_device_id));
    body.set("request", json::to_value(cmd->request));
    return done(std::move(body), R::needs_record);
  }
  if (op == store::op::spot_report_view) {
    return with<SpotViewCommand>(item, [&](SpotViewCommand& cmd) {
      json::Value body = base_body(op, teller);
      body.set("till_id", json::Value(cmd.till_id));
      body.set("device_id", json::Value(cmd.device_id ? *cmd.device_id : env.lan_device_id));
      body.set("request", std::move(cmd.request));
      attach_approval(body, cmd.approval);
      own_key(body, item);
      return done(std::move(body), R::needs_record);
    });
  }
  if (op == store::op::void_order) {
    auto cmd = api::decode_void_order_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    shift_maybe(cmd->request.voided_at, delta);
    json::Value body = base_body(op, teller);
    // The id is looked up again on every attempt, so a void queued before its sale reached the
    // server goes out under the server id once that is known.
    body.set("order_id", json::Value(known_sale_server_id(env.store, cmd->order_id).value_or(cmd->order_id)));
    body.set("request", json::to_value(cmd->request));
    attach_approval(body, cmd->approval);
    return done(std::move(body), R::needs_order);
  }
  if (op == store::op::refund_order) {
    auto cmd = api::decode_approved_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    auto request = api::refund_request_to_value(cmd->request);
    if (!request) return Refusal(request.error().display());
    // The server id is set on the written JSON, not on the record, whose order_id is an id type
    // rather than free text; a server id such as "S1" fits here as a plain string.
    if (request->is_object()) {
      const std::string named = cmd->request.order_id.to_string();
      if (auto id = known_sale_server_id(env.store, named)) request->set("order_id", json::Value(std::move(*id)));
    }
    json::Value body = base_body(op, teller);
    body.set("request", std::move(*request));
    attach_approval(body, cmd->approval);
    return done(std::move(body), R::needs_record);
  }
  // An empty optional says "not my type" and lets the next group try. A refusal is a filled
  // optional, so it ends the search.
  return std::nullopt;
}

// The customer commands and a peer's mirrored command.
std::optional<Built> customer_body(const BodyInput& in) {
  [[maybe_unused]] const auto& [env, item, delta, teller] = in;
  const std::string& op = in.item.op_type;
  using R = ReplayRule;
  if (op == store::op::attach_customer || op == store::op::set_ticket_customer || op == store::op::create_customer || op == store::op::lan_mirror) {
    auto payload = json::parse(item.payload);
    if (!payload) return payload_refusal(payload.error());
    if (op == store::op::lan_mirror) {
      // No base_body here: the payload already is a body with its own "op" and "teller_id", so the
      // mirrored command keeps the teller of the terminal it came from.
      resolve_mirrored_ids(env.store, *payload);
      return done(std::move(*payload), R::needs_record);
    }
    json::Value body = base_body(op, teller);
    if (op == store::op::create_customer) {
      // The whole payload becomes the request, unknown members included.
      body.set("request", std::move(*payload));
      return done(std::move(body), R::needs_record);
    }
    // Gives an empty text when the payload is no object, the key is missing or its value is not a
    // text, so an odd payload still yields a body and not a refusal.
    auto text_of = [&](std::string_view key) -> std::string {
      const json::Value* v = payload->is_object() ? payload->find(key) : nullptr;
      const std::string* s = v ? v->as_string() : nullptr;
      return s ? *s : std::string();
    };
    const json::Value* customer = payload->is_object() ? payload->find("customer_id") : nullptr;
    // A missing customer_id is sent as an explicit null.
    body.set("customer_id", customer ? *customer : json::Value());
    if (op == store::op::attach_customer) {
      const std::string order_id = text_of("order_id");
      // Asks the ledger alone, not the id map, and sends the local id when no row has a server id.
      body.set("order_id", json::Value(order_server_id(env.store, order_id, false).value_or(order_id)));
    } else {
      body.set("ticket_id", json::Value(resolve_ticket_id(env.store, text_of("ticket_id"))));
    }
    own_key(body, item);
    return done(std::move(body), R::needs_record);
  }
  return std::nullopt;
}

// A loyalty award.
std::optional<Built> loyalty_body(const BodyInput& in) {
  [[maybe_unused]] const auto& [env, item, delta, teller] = in;
  const std::string& op = in.item.op_type;
  using R = ReplayRule;
  if (op == store::op::award_loyalty_points) {
    return with<AwardCommand>(item, [&](AwardCommand& cmd) {
      // Shifts requested_at by the same delta as the other event times; an award without one goes
      // out without one.
      shift_maybe(cmd.request.requested_at, delta);
      json::Value body = base_body(op, teller);
      body.set("request", json::to_value(cmd.request));
      return done(std::move(body), R::needs_record);
    });
  }
  return std::nullopt;
}

// The bills: a fired ticket, its rounds, its voids and its settle.
std::optional<Built> ticket_body(const BodyInput& in) {
  [[maybe_unused]] const auto& [env, item, delta, teller] = in;
  const std::string& op = in.item.op_type;
  using R = ReplayRule;
  if (op == store::op::open_ticket) {
    auto cmd = api::decode_ticket_op_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    // The server's name for this act differs from the queued one, and so do those for a round and
    // a bill's void below. The opening sends no top-level ticket_id, as it names the bill it
    // creates in its request.
    json::Value body = base_body(store::op::fire_open_ticket, teller);
    body.set("request", json::to_value(cmd->request));
    body.set("origin_device_id", json::Value(env.lan_device_id));
    return done(std::move(body), R::needs_record);
  }
  if (op == store::op::ticket_add_round) {
    auto cmd = api::decode_round_op_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(store::op::add_ticket_round, teller);
    body.set("ticket_id", json::Value(resolve_ticket_id(env.store, cmd->ticket_id)));
    body.set("request", json::to_value(cmd->request));
    body.set("origin_device_id", json::Value(env.lan_device_id));
    // Strict, so a 409 to a round is shown as a refusal and not taken as already applied; the
    // settle below does the same.
    return done(std::move(body), R::strict);
  }
  if (op == store::op::void_ticket) {
    auto cmd = api::decode_void_ticket_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(store::op::void_open_ticket, teller);
    body.set("ticket_id", json::Value(resolve_ticket_id(env.store, cmd->ticket_id)));
    body.set("request", json::to_value(cmd->request));
    return done(std::move(body), R::needs_record);
  }
  if (op == store::op::void_ticket_line) {
    auto cmd = api::decode_ticket_item_op_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(op, teller);
    body.set("ticket_id", json::Value(resolve_ticket_id(env.store, cmd->ticket_id)));
    // Only the bill's id is resolved; the line's id goes as queued.
    body.set("item_id", json::Value(cmd->item_id));
    body.set("request", json::to_value(cmd->request));
    return done(std::move(body), R::needs_record);
  }
  if (op == store::op::settle_open_ticket) {
    auto cmd = api::decode_settle_ticket_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(op, teller);
    body.set("ticket_id", json::Value(resolve_ticket_id(env.store, cmd->ticket_id)));
    body.set("request", api::write_settle_open_ticket_request(cmd->request));
    attach_approval(body, cmd->approval);
    return done(std::move(body), R::strict);
  }
  return std::nullopt;
}

// The floor: tables, transfers and bookings. Each act carries its item's own key (own_key).
std::optional<Built> floor_body(const BodyInput& in) {
  [[maybe_unused]] const auto& [env, item, delta, teller] = in;
  const std::string& op = in.item.op_type;
  using R = ReplayRule;
  // Hides the namespace's base_body for this function, so that each branch below gets the item's
  // key without asking for it. The call inside needs the full qualification, because the bare name
  // there already means the lambda.
  const auto base_body = [&](std::string_view name, const std::string& by) {
    json::Value body = ::velto::sync::base_body(name, by);
    own_key(body, item);
    return body;
  };
  if (op == store::op::hold_table || op == store::op::clear_table || op == store::op::release_table) {
    auto cmd = api::decode_table_op_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(op, teller);
    body.set("table_id", json::Value(cmd->table_id));
    body.set("request", std::move(cmd->request));
    return done(std::move(body), R::needs_record);
  }
  if (op == store::op::swap_tables) {
    auto cmd = api::decode_request_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(op, teller);
    body.set("request", std::move(cmd->request));
    return done(std::move(body), R::strict);
  }
  if (op == store::op::create_table_transfer) {
    return with<QueuedTransferRequest>(item, [&](QueuedTransferRequest& cmd) {
      json::Value body = base_body(op, teller);
      // The transfer's id is not added next to the request, unlike in the cancel and fulfil
      // branch.
      body.set("request", std::move(cmd.request));
      return done(std::move(body), R::needs_record);
    });
  }
  if (op == store::op::cancel_table_transfer || op == store::op::fulfill_table_transfer) {
    auto cmd = api::decode_transfer_op_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(op, teller);
    body.set("transfer_id", json::Value(cmd->transfer_id));
    // A cancel drops whatever request the payload carried; a fulfilment sends it as queued.
    if (op == store::op::fulfill_table_transfer) body.set("request", std::move(cmd->request));
    return done(std::move(body), R::needs_record);
  }
  if (op == store::op::seat_booking) {
    auto cmd = api::decode_booking_op_payload(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(op, teller);
    body.set("booking_id", json::Value(cmd->booking_id));
    body.set("request", std::move(cmd->request));
    return done(std::move(body), R::needs_record);
  }
  if (op == store::op::no_show_booking) {
    return with<api::NoShowBookingCommand>(item, [&](api::NoShowBookingCommand& cmd) {
      json::Value body = base_body(op, teller);
      body.set("booking_id", json::Value(cmd.booking_id));
      return done(std::move(body), R::needs_record);
    });
  }
  return std::nullopt;
}

// The kitchen toggles.
std::optional<Built> kitchen_body(const BodyInput& in) {
  [[maybe_unused]] const auto& [env, item, delta, teller] = in;
  const std::string& op = in.item.op_type;
  using R = ReplayRule;
  if (op == store::op::bump_kitchen || op == store::op::unbump_kitchen) {
    auto cmd = api::decode_item_command(item.payload);
    if (!cmd) return payload_refusal(cmd.error());
    json::Value body = base_body(op == store::op::bump_kitchen ? store::op::bump_kitchen_item : store::op::unbump_kitchen_item, teller);
    body.set("item_id", json::Value(cmd->item_id));
    return done(std::move(body), R::needs_record);
  }
  return std::nullopt;
}

}  // namespace

std::expected<ReplayBody, std::string> build_replay_body(const ReplayBodyEnv& env, const store::OutboxEntry& item) {
  // Checked before the type, so even a lan_mirror, whose body does not use the item's teller, is
  // refused without one.
  if (!item.user_id) return Refusal("queued op has no teller attribution");
  const std::int64_t delta = skew_delta_ms(env.clock_skew_secs, item.clock_offset_ms);
  const std::string& op = item.op_type;
  const std::string& teller = *item.user_id;
  using R = ReplayRule;

  if (op == store::op::open_till || op == store::op::open_shift) return till_body(env, item, delta, true);
  if (op == store::op::close_till || op == store::op::close_shift) return till_body(env, item, delta, false);
  if (op == store::op::create_order) return create_order(env, item, delta);
  if (op == store::op::record_waste) {
    auto body = waste::waste_replay_body(item.payload, teller, delta);
    // The waste and staff drink builders return a bare text, so the prefix is added here; a waste
    // payload without a request reads "payload: no request".
    if (!body) return Refusal("payload: " + body.error());
    return done(std::move(*body), R::strict);
  }
  if (op == store::op::record_staff_drink) {
    // The staff area's own body: its time keeps the offset it was written with ("+00:00").
    auto body = staff::build_staff_drink_request(item.payload, teller, delta);
    if (!body) return Refusal("payload: " + body.error());
    return done(std::move(*body), R::needs_record);
  }
  const BodyInput in{env, item, delta, teller};
  // No type is handled by two groups, so their order does not affect the result. A new group has
  // to be added to this list, or its types end as unknown.
  for (auto* group : {&sales_body, &customer_body, &loyalty_body, &ticket_body, &floor_body, &kitchen_body}) {
    if (auto built = group(in)) return std::move(*built);
  }
  return Refusal("unknown op_type " + op);
}

// Goes from the local id to the kitchen ticket's id, then to that ticket's source. The source_type
// test keeps out tickets that came from something other than an open bill.
std::optional<std::string> served_bill_of(sqlite::Connection& conn, std::string_view local) {
  const auto ticket = print::kitchen_uuid(local);
  if (!ticket) return std::nullopt;
  auto source = conn.query_optional<std::optional<std::string>>(
      "SELECT json_extract(data, '$.source_id') FROM sync_rows WHERE type=?1 AND id=?2 AND seq>0 AND "
      "json_extract(data, '$.source_type')=?3 LIMIT 1",
      store::row::kitchen_ticket, *ticket, store::row::open_ticket);
  // The checks run from the outside in, since each one dereferences what the one before proved:
  // the query worked, a row was found, its source_id is not null. A source equal to `local`
  // teaches nothing new and counts as none.
  if (!source || !*source || !**source || ***source == local) return std::nullopt;
  return std::move(***source);
}

}  // namespace velto::sync
