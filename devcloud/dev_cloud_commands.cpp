// The stand-in's replayed commands of tills, sales, refunds, customers, transfers and bookings
// (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

// Maps each command name to its handler; the table is built on the first call and shared
// afterwards. A handler fills c.entity, c.out and c.rows, and returns nothing on success or a
// reply that refuses the command. Where several commands share a handler, it can tell them apart
// by c.op, as apply_transfer does. The keys are string views, so the names must outlive the table.
auto DevCloud::Impl::operations() -> const std::map<std::string_view, Apply>& {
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

// Queues the whole ticket as a row on the command; nothing is written to the feed here.
auto DevCloud::Impl::put_ticket(Command& c, const api::OpenTicketView& t) -> void {
  c.rows.push_back({std::string(store::row::open_ticket), t.id.to_string(), json::to_json(t)});
}

auto DevCloud::Impl::put_kitchen(Command& c, const api::KitchenTicketView& k) -> void {
  c.rows.push_back({"kitchen_ticket", k.id.to_string(), json::to_json(k)});
}

// Takes the till's id from the request, or else from the command's key, so a replay of the same
// command names the same till instead of making a new one. The record starts from the till's
// latest version, if it has one.
auto DevCloud::Impl::apply_open_till(Command& c) -> std::optional<Reply> {
  c.entity = c.text("id").empty() ? c.key : c.text("id");
  c.out.set("id", json::Value(c.entity));
  c.out.set("status", json::Value("open"));
  api::TillRecord record = till_version(c.entity);
  const SeedPerson* who = person(c.text("teller_id"));
  record.teller_id = c.text("teller_id");
  record.teller_name = who ? who->name : "";
  record.status = "open";
  const json::Value* cash = c.req().find("opening_cash");
  // A missing or non-integer amount leaves opening_cash as till_version returned it.
  if (cash && cash->as_i64()) record.opening_cash = *cash->as_i64();
  record.opened_at = c.text("opened_at").empty() ? now_text() : c.text("opened_at");
  if (!c.text("device_id").empty()) record.device_id = c.text("device_id");
  record.timezone = org.branch.timezone;
  record.verification = "server";
  c.rows.push_back({"till", c.entity, json::to_json(record)});
  return std::nullopt;
}

// Lays the closing fields over the till's latest version, so the opening cash, teller and opening
// time carry through to the closed row. The time of closing comes from the request when given,
// otherwise from the clock.
auto DevCloud::Impl::apply_close_till(Command& c) -> std::optional<Reply> {
  c.entity = c.text("till_id");
  c.out.set("id", json::Value(c.entity));
  c.out.set("till_id", json::Value(c.entity));
  c.out.set("status", json::Value("closed"));
  api::TillRecord record = till_version(c.entity);
  record.status = "closed";
  record.closed_at = c.text("closed_at").empty() ? now_text() : c.text("closed_at");
  const json::Value* counted = c.req().find("closing_cash_declared");
  // Without an integer count, the declared cash is left as it was rather than set to 0.
  if (counted && counted->as_i64()) record.closing_cash_declared = static_cast<std::int32_t>(*counted->as_i64());
  c.rows.push_back({"till", c.entity, json::to_json(record)});
  return std::nullopt;
}

// Gives the till's newest record to build the next version on, or a fresh one if there is no row
// or it does not parse. The id and branch are set in either case, so both open and close can rely
// on them.
auto DevCloud::Impl::till_version(const std::string& id) -> api::TillRecord {
  api::TillRecord record;
  if (auto last = latest_row("till", id)) {
    if (auto read = json::from_json<api::TillRecord>(*last)) record = std::move(*read);
  }
  record.id = id;
  record.branch_id = org.branch.id.to_string();
  record.branch_name = org.branch.name;
  return record;
}

// Gives the sale a new id of its own, and uses the full order record as both the answer and the
// feed row. A request that does not parse is refused with 422 before any row is queued.
auto DevCloud::Impl::apply_create_order(Command& c) -> std::optional<Reply> {
  c.entity = Uuid::v4().to_string();
  auto sale = api::create_order_request_from_value(c.req());
  if (!sale) return error_reply(422, "VALIDATION", "order: " + sale.error().display());
  // The parse can be dereferenced directly because the text came from Uuid::v4 just above.
  c.out = json::to_value(order_record(*sale, *Uuid::parse(c.entity), c.caller, c.now));
  // Under the terminal's key for it, which the command carries when its request does not.
  if (const std::string sale_key = c.text("idempotency_key"); Uuid::parse(sale_key)) {
    c.out.set("idempotency_key", json::Value(sale_key));
  }
  c.rows.push_back({"order", c.entity, json::to_json(c.out)});
  // Redemption comes last and needs the order's id. If its ledger write fails, the command returns
  // that error even though the order row is already queued.
  return redeem(sale->loyalty_customer_id, sale->loyalty_redemptions, c.entity);
}

// Charges the member's points for rewards used on a sale, as one negative ledger entry. No member,
// an unknown member, no redemptions or a total of zero units writes nothing and lets the sale go
// ahead. The entry goes straight to the state, not through c.rows.
auto DevCloud::Impl::redeem(const json::Maybe<Uuid>& member, const std::optional<std::vector<api::LoyaltyRedemptionInput>>& redemptions, const std::string& order_id) -> std::optional<Reply> {
  if (!member.has_value() || !redemptions || redemptions->empty()) return std::nullopt;
  std::int64_t units = 0;
  for (const api::LoyaltyRedemptionInput& r : *redemptions) {
    // A redemption without units counts as one, and a negative number as zero. Units of 2, absent
    // and -3 add up to 2 + 1 + 0 = 3, which at a reward cost of 100 would be stored as -300
    // points.
    units += r.units.has_value() ? std::max<std::int32_t>(r.units.value(), 0) : 1;
  }
  const SeedMember* m = find_member(member, json::Maybe<std::string>{}, json::Maybe<std::string>{});
  if (m == nullptr || units == 0) return std::nullopt;
  auto put = state->execute(
      "INSERT INTO loyalty_ledger (id, member_id, order_id, points, kind, created_at) VALUES (?, ?, ?, ?, 'redeem', "
      "?)",
      Uuid::v4().to_string(), m->id.to_string(), order_id, -units * loyalty.default_reward_cost, now_text());
  if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
  return std::nullopt;
}

// Reads the newest version of the sale, applies the void and queues the whole sale again, because
// a feed row holds a full record and not a change.
auto DevCloud::Impl::apply_void_order(Command& c) -> std::optional<Reply> {
  c.entity = c.text("order_id");
  c.out.set("id", json::Value(c.entity));
  auto last = latest_row("order", c.entity);
  if (!last) return error_reply(404, "NOT_FOUND", "no order " + c.entity);
  auto sale = json::from_json<json::Value>(*last);
  if (!sale || !sale->is_object()) return error_reply(500, "STATE", "state: the sale's row");
  const json::Value* status = sale->find("status");
  // Only a "completed" order can be voided; a different status, such as one left by an earlier
  // change, answers 409. An order without a text status is let through.
  if (status != nullptr && status->as_string() != nullptr && *status->as_string() != "completed") {
    return error_reply(409, "CONFLICT", "the order is " + *status->as_string());
  }
  const ledger::VoidChange change = ledger::void_change_of(c.req(), now_text());
  ledger::apply_void_to_order(*sale, change.voided_at, change.reason, change.note);
  // Without a known caller, voided_by is left as it stands.
  if (c.caller != nullptr) sale->set("voided_by", json::Value(c.caller->id.to_string()));
  c.rows.push_back({"order", c.entity, json::to_json(*sale)});
  return std::nullopt;
}

// Builds the refund record from what c.out already holds, under a new id, and makes it both the
// answer and the row. refunded_sale reads that finished record, so it has to come after. When it
// yields no sale, only the refund is queued.
auto DevCloud::Impl::apply_refund(Command& c) -> std::optional<Reply> {
  c.entity = Uuid::v4().to_string();
  c.out = refund_record(std::move(c.out), c.entity, c.caller);
  c.rows.push_back({"refund", c.entity, json::to_json(c.out)});
  // The refunded sale comes back too, with its status after the refund.
  if (auto sale = refunded_sale(c.out)) c.rows.push_back(std::move(*sale));
  return std::nullopt;
}

auto DevCloud::Impl::apply_cash_movement(Command& c) -> std::optional<Reply> {
  c.entity = Uuid::v4().to_string();
  // The till may be named by till_id or by shift_id; till_id wins when both are present.
  const std::string till_id = c.text("till_id").empty() ? c.text("shift_id") : c.text("till_id");
  c.out = cash_movement_record(std::move(c.out), c.entity, till_id, c.caller);
  c.rows.push_back({std::string(store::row::cash_movement), c.entity, json::to_json(c.out)});
  return std::nullopt;
}

// Serves commands that need only an acknowledgement: the answer gets a new id, and no row is
// queued for the feed.
auto DevCloud::Impl::apply_recorded(Command& c) -> std::optional<Reply> {
  c.entity = Uuid::v4().to_string();
  c.out.set("id", json::Value(c.entity));
  return std::nullopt;
}

// The points are worked out by award, whose error is already a reply and is passed on unchanged.
// The entity is the order's id, not an id for the award, and no row is queued.
auto DevCloud::Impl::apply_award(Command& c) -> std::optional<Reply> {
  auto ask = json::from_value<api::AwardRequest>(c.req());
  if (!ask) return error_reply(422, "VALIDATION", "award: " + ask.error().display());
  auto done = award(*ask);
  if (!done) return done.error();
  c.entity = done->order_id.to_string();
  c.out = json::to_value(*done);
  return std::nullopt;
}

// Keeps the id the request chose, so later commands can refer to the customer by it, and makes one
// only when it is empty.
auto DevCloud::Impl::apply_create_customer(Command& c) -> std::optional<Reply> {
  c.entity = c.text("id").empty() ? Uuid::v4().to_string() : c.text("id");
  c.out.set("id", json::Value(c.entity));
  // An id that is not a UUID still succeeds and is answered, but no customer row is queued for it.
  if (Uuid::parse(c.entity)) c.rows.push_back({"customer", c.entity, json::to_json(c.out)});
  return std::nullopt;
}

// Sets the customer on the newest version of the sale and queues the whole sale as its next
// version. An unknown order answers 404, and a stored row that is not a JSON object answers 500.
auto DevCloud::Impl::apply_attach_customer(Command& c) -> std::optional<Reply> {
  c.entity = c.text("order_id");
  c.out.set("id", json::Value(c.entity));
  auto last = latest_row("order", c.entity);
  if (!last) return error_reply(404, "NOT_FOUND", "no order " + c.entity);
  auto sale = json::from_json<json::Value>(*last);
  if (!sale || !sale->is_object()) return error_reply(500, "STATE", "state: the sale's row");
  const json::Value* customer = c.body.find("customer_id");
  // A body without customer_id replaces the sale's customer with a default JSON value instead of
  // keeping the old one.
  sale->set("customer_id", customer != nullptr ? *customer : json::Value());
  c.rows.push_back({"order", c.entity, json::to_json(*sale)});
  return std::nullopt;
}

// Handles creating, cancelling and fulfilling a transfer. Creating one queues no row, so the later
// commands look for it among the applied commands, by the entity set here.
auto DevCloud::Impl::apply_transfer(Command& c) -> std::optional<Reply> {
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
  // A failed query and an empty result are separate cases: the first answers 500, the second 404.
  // Only the row's existence matters, as its answer text is not read.
  if (!known) return error_reply(500, "STATE", "state: " + known.error().message);
  if (!*known) return error_reply(404, "NOT_FOUND", "no table transfer " + c.entity);
  c.out.set("status", json::Value(c.op == store::op::cancel_table_transfer ? "cancelled" : "fulfilled"));
  return std::nullopt;
}

// Seating and no-show both come here and are answered 404 whatever the id. The entity is still set
// first, so the command names the booking it was about.
auto DevCloud::Impl::apply_booking(Command& c) -> std::optional<Reply> {
  c.entity = c.text("booking_id");
  return error_reply(404, "NOT_FOUND", "no booking " + c.entity);
}

}  // namespace velto::devcloud
