// Floor and tickets: the floor plan and its tables' states, the bills kept on them (opened with
// their first round, further rounds, voids, the settle into a sale) and each round's kitchen
// ticket with its bumps, a party moved or two swapped, the waitlist of parties waiting for a table,
// the bookings, a table's history, and where the branch works its kitchen tickets.
#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "api/models/bookings.h"
#include "api/models/floor_commands.h"
#include "api/models/kitchen.h"
#include "api/models/kitchen_tickets.h"
#include "api/models/order_requests.h"
#include "api/models/orders.h"
#include "api/models/tables.h"
#include "api/models/ticket_requests.h"
#include "api/models/tickets.h"
#include "base/json/json.h"
#include "base/time/civil.h"
#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "base/uuid.h"
#include "core/ledger/ticket_views.h"
#include "core/print/kitchen_ids.h"
#include "core/store/names.h"
#include "core/tables/floor_plan.h"
#include "core/tables/open_tickets.h"
#include "core/tables/table_swap.h"
#include "devcloud/standin.h"
#include "rules/business_date.h"
#include "rules/kitchen.h"

namespace velto::devcloud::standin {
namespace floor_area {

const std::string kTicket(store::row::open_ticket);
const std::string kBooking(store::row::booking);
const std::string kTransfer(store::row::table_transfer);

// ---- the tables ----

// A table's latest version, or none for a table the branch does not have.
std::optional<tables::TableWire> table_version(Standin& s, const std::string& id) {
  if (auto last = s.latest_row("floor_table", id)) {
    if (auto read = json::from_json<tables::TableWire>(*last)) return std::move(*read);
  }
  return std::nullopt;
}

void put_table(Command& c, const tables::TableWire& t) { c.rows.push_back({"floor_table", t.id, json::to_json(t)}); }

// The open bills on a table.
std::vector<api::OpenTicketView> open_tickets_on(Standin& s, const std::string& table_id) {
  std::vector<api::OpenTicketView> out;
  for (const json::Value& row : s.latest_rows(kTicket)) {
    auto t = json::from_value<api::OpenTicketView>(row);
    if (t && t->status == "open" && t->table_id.has_value() && t->table_id.value().to_string() == table_id) {
      out.push_back(std::move(*t));
    }
  }
  return out;
}

// A table seated, released (bussed: "dirty") or cleared.
std::optional<Reply> apply_table(Standin& s, Command& c) {
  c.entity = Uuid::v4().to_string();
  c.out.set("id", json::Value(c.entity));
  const std::string table_id = c.text("table_id");
  std::optional<tables::TableWire> table = table_version(s, table_id);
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
  put_table(c, *table);
  return std::nullopt;
}

// A bill left its table, settled ("dirty": it waits to be bussed) or voided ("free"): the table
// follows once no other open bill sits on it, as the terminal's own cache already shows it.
void table_after_bill(Standin& s, Command& c, const api::OpenTicketView& bill, std::string_view status) {
  if (!bill.table_id.has_value()) return;
  const std::string table_id = bill.table_id.value().to_string();
  for (const api::OpenTicketView& other : open_tickets_on(s, table_id)) {
    if (other.id != bill.id) return;
  }
  std::optional<tables::TableWire> table = table_version(s, table_id);
  if (!table || table->status == status) return;
  table->status = std::string(status);
  table->seated_at.reset();
  table->party_size.reset();
  put_table(c, *table);
}

// ---- the bills and their kitchen tickets ----

std::optional<api::OpenTicketView> ticket_row(Standin& s, const std::string& id) {
  auto row = s.latest_row(kTicket, id);
  if (!row) return std::nullopt;
  auto read = json::from_json<api::OpenTicketView>(*row);
  return read ? std::optional<api::OpenTicketView>(std::move(*read)) : std::nullopt;
}

void put_ticket(Command& c, const api::OpenTicketView& t) { c.rows.push_back({kTicket, t.id.to_string(), json::to_json(t)}); }
void put_kitchen(Command& c, const api::KitchenTicketView& k) {
  c.rows.push_back({"kitchen_ticket", k.id.to_string(), json::to_json(k)});
}

// The latest version of every kitchen ticket.
std::vector<api::KitchenTicketView> kitchen_rows(Standin& s) {
  std::vector<api::KitchenTicketView> out;
  for (const json::Value& row : s.latest_rows("kitchen_ticket")) {
    if (auto k = json::from_value<api::KitchenTicketView>(row)) out.push_back(std::move(*k));
  }
  return out;
}

// The lines of a round as the bill and the kitchen show them: each with an id of its own, named
// from the menu, priced as the terminal prices a requested line, with the round's number and time.
std::vector<api::OpenTicketItemView> round_lines(const Standin& s, const std::vector<api::OrderItemInput>& items,
                                                 std::int32_t round, const DateTime& at) {
  std::vector<api::OpenTicketItemView> out;
  for (const api::OrderItemInput& in : items) {
    api::OpenTicketItemView item;
    item.id = Uuid::v4();
    json::Value line{json::Object{}};
    const auto named = in.menu_item_id.has_value() ? s.item_names.find(in.menu_item_id.value().to_string()) : s.item_names.end();
    line.set("name", json::Value(named != s.item_names.end() ? named->second : std::string("Item")));
    // The item's other names ride on the line as on the catalog's record, so a bill reads in Arabic.
    if (in.menu_item_id.has_value()) {
      if (auto t = s.item_translations.find(in.menu_item_id.value().to_string()); t != s.item_translations.end()) {
        line.set("name_translations", t->second);
      }
    }
    line.set("qty", json::Value(static_cast<std::int64_t>(in.quantity)));
    if (in.size_label.has_value()) line.set("size_label", json::Value(in.size_label.value()));
    json::Array modifiers;
    for (const api::AddonInput& a : in.addons.value_or(std::vector<api::AddonInput>{})) {
      if (auto found = s.addon_names.find(a.addon_item_id.to_string()); found != s.addon_names.end()) {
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

ledger::TicketRates rates_of(const Standin& s) {
  return ledger::TicketRates{s.org.tax_policy.tax_rate, s.org.tax_policy.service_charge_rate, s.org.tax_policy.tax_inclusive,
                             s.org.tax_policy.service_charge_taxable};
}

// The subtotal of the lines still standing and the bill priced from it at the branch's rates,
// with the ticket's discount, as the terminal prices a bill it queued.
void price(const Standin& s, api::OpenTicketView& t) {
  std::int64_t sum = 0;
  for (const api::OpenTicketItemView& item : t.items) {
    if (!item.voided) sum += item.line_total;
  }
  t.subtotal = held_i32(sum);
  std::optional<ledger::TicketDiscount> discount;
  if (t.discount_type.has_value()) {
    discount = ledger::TicketDiscount{t.discount_type.value(), t.discount_value.has_value()
                                                                   ? std::optional<double>(t.discount_value.value())
                                                                   : std::nullopt};
  }
  const ledger::TicketBillView bill = ledger::ticket_bill_for_subtotal(t.subtotal, rates_of(s), discount, false);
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

// The label of a bill's table, or none.
std::optional<std::string> table_label(Standin& s, const api::OpenTicketView& t) {
  if (!t.table_id.has_value()) return std::nullopt;
  std::optional<tables::TableWire> table = table_version(s, t.table_id.value().to_string());
  return table ? std::optional<std::string>(table->label) : std::nullopt;
}

// The kitchen ticket of one round of `t`: its lines, unbumped, under the table's label. Its id
// is the one every terminal gives the round's ticket (the kitchen id of the command's key), so a
// peer's copy of the ticket announced over the LAN gives way to this one; each line names the
// bill's line it cooks ("line_id"), which a terminal's queued void of that line finds.
api::KitchenTicketView kitchen_round(Standin& s, const api::OpenTicketView& t, std::int32_t round, const DateTime& at,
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
  if (auto label = table_label(s, t)) k.table_label = *label;
  return k;
}

// A kitchen ticket's state from its lines, as the board words it (a line the bill voided is
// marked "voided" on its order line).
std::string kitchen_status(const api::KitchenTicketView& k) {
  std::vector<rules::KitchenLineState> lines;
  for (const api::KitchenTicketItemView& line : k.items) {
    const json::Value* voided = line.line.find("voided");
    lines.push_back({line.bumped, voided != nullptr && voided->as_bool().value_or(false)});
  }
  return std::string(rules::kitchen_ticket_status(lines));
}

// The reference the service gives a new bill: its table's label (or "B" without a table), a
// dash and the bill's number in the branch, four digits ("T1-0001").
std::string bill_ref(Standin& s, const api::OpenTicketView& t) {
  const std::string prefix = table_label(s, t).value_or("");
  auto bills = s.state->query_one<std::int64_t>("SELECT COUNT(DISTINCT id) FROM feed WHERE type = ?", kTicket);
  char number[24];
  std::snprintf(number, sizeof number, "%04lld", static_cast<long long>((bills ? *bills : 0) + 1));
  return (prefix.empty() ? std::string("B") : prefix) + "-" + number;
}

// The sale a settled bill becomes, as the service records it: under the sale's own id, naming
// the bill it came from (the terminal keeps it under the bill's key), the bill's standing lines
// as the rounds named and priced them, figures priced at the branch's rates with the settle's
// discount and waiver, the total the terminal charged and its legs as paid.
api::OrderFull settled_order_record(const Standin& s, const api::OpenTicketView& t, const api::SettleOpenTicketRequest& req,
                                    const Uuid& id, const SeedPerson* teller, const DateTime& at) {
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
  o.timezone = s.org.branch.timezone;
  o.tip_amount = opt_of(req.tip_amount);
  o.tip_payment_method = opt_of(req.tip_payment_method);
  o.verification = "server";
  std::map<Uuid, Uuid> bill_lines;  // the bill's line id to the sale's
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
    bill_lines.emplace(item.id, line.id);
    o.items.push_back(std::move(line));
  }
  mark_reward_lines(o, req.loyalty_customer_id, req.loyalty_redemptions,
                    [&bill_lines](const api::LoyaltyRedemptionInput& r) -> std::optional<Uuid> {
                      if (!r.ticket_line_id.has_value()) return std::nullopt;
                      const auto at = bill_lines.find(r.ticket_line_id.value());
                      return at != bill_lines.end() ? std::optional<Uuid>(at->second) : std::nullopt;
                    });
  std::optional<ledger::TicketDiscount> discount;
  if (o.discount_type.has_value()) {
    const json::Maybe<double>& value = req.discount_type.has_value() ? req.discount_value : t.discount_value;
    discount = ledger::TicketDiscount{o.discount_type.value(),
                                      value.has_value() ? std::optional<double>(value.value()) : std::nullopt};
  }
  std::int64_t subtotal = 0;
  for (const api::OrderItemFull& line : o.items) subtotal += line.line_total;
  const ledger::TicketBillView bill =
      ledger::ticket_bill_for_subtotal(subtotal, rates_of(s), discount, req.waive_service_charge.value_or(false));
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
      o.payment_legs.push_back(api::PaymentLeg{split.amount, s.cash_flag(split.method), split.method});
    }
  } else {
    o.payment_legs.push_back(api::PaymentLeg{o.total_amount, s.cash_flag(o.payment_method), o.payment_method});
  }
  return o;
}

// A booking seated at its tables (or at those named in their place): each table it sits at
// seated with its party, every table's hint of it gone.
void seat_booking(Standin& s, Command& c, api::BookingView& b, const DateTime& at, const std::vector<Uuid>& at_tables);

// A bill opened with its first round (under an id of the stand-in's own), and the round's
// kitchen ticket; a booking it names is seated.
std::optional<Reply> apply_fire(Standin& s, Command& c) {
  auto opened = json::from_value<api::CreateOpenTicketRequest>(c.req());
  if (!opened) return error_reply(422, "VALIDATION", "open ticket: " + opened.error().display());
  const SeedPerson* who = s.person(c.text("teller_id"));
  if (who == nullptr) return error_reply(422, "VALIDATION", "teller_id is not a member of the branch's staff");
  if (opened->table_id.has_value() && !s.latest_row("floor_table", opened->table_id.value().to_string())) {
    return error_reply(404, "NOT_FOUND", "no table " + opened->table_id.value().to_string());
  }
  api::OpenTicketView t;
  t.booking_id = opened->booking_id;
  t.branch_id = s.org.branch.id;
  t.customer_id = opened->customer_id;
  t.customer_name = opened->customer_name;
  t.discount_id = opened->discount_id;
  t.discount_type = opened->discount_type;
  t.discount_value = opened->discount_value;
  t.guest_count = opened->guest_count;
  t.id = Uuid::v4();
  t.items = round_lines(s, opened->items, 1, c.now);
  t.notes = opened->notes;
  t.opened_at = c.now;
  t.opened_by = who->id;
  t.opened_by_name = who->name;
  t.status = "open";
  t.table_id = opened->table_id;
  t.ticket_ref = bill_ref(s, t);
  t.timezone = s.org.branch.timezone;
  price(s, t);
  c.entity = t.id.to_string();
  c.out.set("id", json::Value(c.entity));
  c.out.set("status", json::Value("open"));
  put_ticket(c, t);
  put_kitchen(c, kitchen_round(s, t, 1, c.now, opened->idempotency_key));
  if (opened->booking_id.has_value()) {
    if (auto row = s.latest_row(kBooking, opened->booking_id.value().to_string())) {
      if (auto b = json::from_json<api::BookingView>(*row); b && b->status == "confirmed") {
        b->open_ticket_id = t.id;
        std::vector<Uuid> at;
        if (t.table_id.has_value()) at.push_back(t.table_id.value());
        seat_booking(s, c, *b, c.now, at);
      }
    }
  }
  return std::nullopt;
}

// The settle of an open bill: it becomes a sale of its own id, fed after the bill.
std::optional<Reply> settle(Standin& s, Command& c, api::OpenTicketView& t) {
  auto settled = json::from_value<api::SettleOpenTicketRequest>(c.req());
  if (!settled) return error_reply(422, "VALIDATION", "settle: " + settled.error().display());
  const Uuid order = Uuid::v4();
  t.status = "settled";
  t.settled_at = settled->settled_at.has_value() ? settled->settled_at.value() : c.now;
  t.order_id = order;
  put_ticket(c, t);
  table_after_bill(s, c, t, "dirty");
  // The kitchen is done with the bill: its tickets close and leave the board.
  for (api::KitchenTicketView& k : kitchen_rows(s)) {
    if (k.source_id != t.id || k.closed_at.has_value()) continue;
    k.closed_at = t.settled_at.value();
    k.close_reason = std::string("settled");
    put_kitchen(c, k);
  }
  // The feed hands the sale back as recorded, after the bill (the number it takes is set by the
  // replay); a reward its member cannot pay for is given without points.
  api::OrderFull sale = settled_order_record(s, t, *settled, order, s.person(c.text("teller_id")), t.settled_at.value());
  std::optional<std::string> refused;
  if (auto failed = redeem(s, settled->loyalty_customer_id, settled->loyalty_redemptions, order.to_string(), refused)) return failed;
  if (refused) sale.loyalty_redemption_refused = *refused;
  c.rows.push_back({"order", order.to_string(), json::to_json(sale)});
  c.entity = order.to_string();
  c.out.set("id", json::Value(c.entity));
  c.out.set("ticket_id", json::Value(t.id.to_string()));
  if (refused) c.out.set("loyalty_redemption_refused", json::Value(*refused));
  return std::nullopt;
}

// A command of an open bill: a further round, a line voided, the bill voided or settled, its
// customer set.
std::optional<Reply> apply_ticket(Standin& s, Command& c) {
  const std::string ticket_id = c.text("ticket_id");
  std::optional<api::OpenTicketView> found = ticket_row(s, ticket_id);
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
    for (api::OpenTicketItemView& item : round_lines(s, round->items, number, c.now)) t.items.push_back(std::move(item));
    price(s, t);
    put_ticket(c, t);
    put_kitchen(c, kitchen_round(s, t, number, c.now, round->idempotency_key));
    return std::nullopt;
  }
  if (c.op == store::op::void_ticket_line) {
    const std::string item_id = c.text("item_id");
    auto line = std::find_if(t.items.begin(), t.items.end(), [&](const auto& i) { return i.id.to_string() == item_id; });
    if (line == t.items.end()) return error_reply(404, "NOT_FOUND", "no line " + item_id + " on the ticket");
    line->voided = true;
    price(s, t);
    put_ticket(c, t);
    // The kitchen is told: the line stays on its ticket, voided; a ticket left with nothing
    // to cook is voided, one whose other lines are done is ready.
    for (api::KitchenTicketView& k : kitchen_rows(s)) {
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
    table_after_bill(s, c, t, "free");
    // The kitchen stops on its rounds.
    for (api::KitchenTicketView& k : kitchen_rows(s)) {
      if (k.source_id != t.id || k.status == "voided") continue;
      k.status = "voided";
      put_kitchen(c, k);
    }
    return std::nullopt;
  }
  return settle(s, c, t);
}

// A kitchen line bumped or unbumped: it sets a state, so it is applied every time, and answered
// with an empty body.
std::optional<Reply> apply_bump(Standin& s, Command& c) {
  const std::string item_id = c.text("item_id");
  for (api::KitchenTicketView& k : kitchen_rows(s)) {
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

// Two tables trade their parties, or a party moves to a free table: each occupant takes its
// seated time and party size along, an empty side leaves a free table; the open bills of each
// table move to the other, and their kitchen tickets still at work name the new table.
std::optional<Reply> apply_swap(Standin& s, Command& c) {
  c.entity = c.key;
  const std::string a_id = c.text("table_a");
  const std::string b_id = c.text("table_b");
  if (a_id.empty() || b_id.empty()) return error_reply(422, "VALIDATION", "table_a and table_b are required");
  if (a_id == b_id) return error_reply(422, "VALIDATION", "pick two different tables");
  std::optional<tables::TableWire> a = table_version(s, a_id);
  std::optional<tables::TableWire> b = table_version(s, b_id);
  if (!a) return error_reply(404, "NOT_FOUND", "no table " + a_id);
  if (!b) return error_reply(404, "NOT_FOUND", "no table " + b_id);
  const std::vector<api::OpenTicketView> on_a = open_tickets_on(s, a_id);
  const std::vector<api::OpenTicketView> on_b = open_tickets_on(s, b_id);
  const bool a_taken = a->status == "seated" || !on_a.empty();
  const bool b_taken = b->status == "seated" || !on_b.empty();
  if (!a_taken && !b_taken) return error_reply(409, "CONFLICT", "both tables are empty");
  const std::string now = now_text();
  const tables::CarriedTableState from_a = tables::carried_table_state(*a, a_taken, now);
  const tables::CarriedTableState from_b = tables::carried_table_state(*b, b_taken, now);
  const auto take = [](tables::TableWire& t, const tables::CarriedTableState& state) {
    t.status = state.status;
    t.seated_at = state.seated_at;
    t.party_size = state.party_size;
  };
  take(*a, from_b);
  take(*b, from_a);
  put_table(c, *a);
  put_table(c, *b);
  const auto move = [&](const std::vector<api::OpenTicketView>& bills, const tables::TableWire& to) {
    for (api::OpenTicketView t : bills) {
      t.table_id = *Uuid::parse(to.id);
      put_ticket(c, t);
      for (api::KitchenTicketView& k : kitchen_rows(s)) {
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

// ---- the waitlist: parties waiting for a table (the terminal's table transfers) ----

std::optional<tables::TransferWire> transfer_version(Standin& s, const std::string& id) {
  auto row = s.latest_row(kTransfer, id);
  if (!row) return std::nullopt;
  auto read = json::from_json<tables::TransferWire>(*row);
  return read ? std::optional<tables::TransferWire>(std::move(*read)) : std::nullopt;
}

// A party's wish to move (waiting), its cancel, or its fulfilment at a table: a party that is no
// held order of a terminal is seated there at once (a held order's terminal seats it itself).
std::optional<Reply> apply_transfer(Standin& s, Command& c) {
  const std::string now = now_text();
  if (c.op == store::op::create_table_transfer) {
    tables::TransferWire t;
    t.id = c.text("id").empty() ? Uuid::v4().to_string() : c.text("id");
    t.branch_id = s.org.branch.id.to_string();
    t.occupant_kind = text_member(c.req(), "occupant_kind");
    t.occupant_id = text_member(c.req(), "occupant_id");
    for (auto [key, slot] : {std::pair{"occupant_label", &t.occupant_label}, std::pair{"target_section_id", &t.target_section_id},
                             std::pair{"target_table_id", &t.target_table_id}, std::pair{"note", &t.note}}) {
      if (!text_member(c.req(), key).empty()) *slot = text_member(c.req(), key);
    }
    if (t.occupant_kind.empty() || t.occupant_id.empty()) return error_reply(422, "VALIDATION", "the transfer names no occupant");
    if (!t.target_section_id && !t.target_table_id) return error_reply(422, "VALIDATION", "a transfer needs a target section or table");
    t.status = "waiting";
    t.created_at = t.updated_at = now;
    c.entity = t.id;
    c.out.set("id", json::Value(c.entity));
    c.out.set("status", json::Value(t.status));
    c.rows.push_back({kTransfer, t.id, json::to_json(t)});
    return std::nullopt;
  }
  c.entity = c.text("transfer_id");
  c.out.set("id", json::Value(c.entity));
  std::optional<tables::TransferWire> t = transfer_version(s, c.entity);
  if (!t) return error_reply(404, "NOT_FOUND", "no table transfer " + c.entity);
  if (t->status != "waiting") return error_reply(409, "CONFLICT", "the transfer is " + t->status);
  t->updated_at = now;
  if (c.op == store::op::cancel_table_transfer) {
    t->status = "cancelled";
  } else {
    const std::string table_id = text_member(c.req(), "table_id");
    std::optional<tables::TableWire> table = table_version(s, table_id);
    if (!table) return error_reply(404, "NOT_FOUND", "no table " + table_id);
    if ((t->target_table_id && *t->target_table_id != table_id) ||
        (!t->target_table_id && t->target_section_id && table->section_id != t->target_section_id)) {
      return error_reply(409, "CONFLICT", "the party asked for another table");
    }
    t->status = "fulfilled";
    if (t->occupant_kind != "held_order" && table->status != "seated") {
      table->status = "seated";
      table->seated_at = now;
      // The party's size where the transfer has one (the seed's waiting parties say how many).
      const auto size = s.waitlist_party_sizes.find(t->id);
      table->party_size = size != s.waitlist_party_sizes.end() ? std::optional<std::int32_t>(size->second) : std::nullopt;
      put_table(c, *table);
    }
  }
  c.out.set("status", json::Value(t->status));
  c.rows.push_back({kTransfer, t->id, json::to_json(*t)});
  return std::nullopt;
}

// GET /floor/transfers?branch_id=&since=: the waitlist's transfers (every one, or those changed
// at or after `since`, the server time of an earlier page), with this page's server time.
Reply transfers(Standin& s, const Call& call) {
  const std::string branch = query_value(call.request.query, "branch_id");
  if (!branch.empty() && !s.own_branch(branch)) return error_reply(404, "NOT_FOUND", "no such branch");
  const std::string since_text = query_value(call.request.query, "since");
  const std::optional<DateTime> since = since_text.empty() ? std::nullopt : query_time(since_text);
  if (!since_text.empty() && !since) return error_reply(422, "VALIDATION", "since is not a date and time");
  json::Array out;
  {
    std::lock_guard lock(s.mu);
    for (const json::Value& row : s.latest_rows(kTransfer)) {
      auto updated = DateTime::parse_rfc3339(text_member(row, "updated_at"));
      if (since && updated && updated->unix_millis() < since->unix_millis()) continue;
      out.push_back(row);
    }
  }
  json::Value page{json::Object{}};
  page.set("server_time", json::Value(now_text()));
  page.set("transfers", json::Value(std::move(out)));
  return json_reply(json::to_json(page));
}

// ---- bookings ----

// The hint a booked table carries of its booking.
tables::BookingHintWire hint_of(const api::BookingView& b) {
  return tables::BookingHintWire{b.id.to_string(), b.status,          b.guest_name,        b.party_size,
                                 b.starts_at.to_rfc3339(), b.ends_at.to_rfc3339(), b.held_from.to_rfc3339()};
}

// Each of the booking's tables with its hint as the booking now stands: a confirmed booking's
// hint, none once it is seated or missed (a hint of another booking is left alone).
void hint_tables(Standin& s, std::vector<FeedRow>& rows, const api::BookingView& b) {
  for (const Uuid& id : b.table_ids) {
    std::optional<tables::TableWire> table = table_version(s, id.to_string());
    if (!table) continue;
    if (b.status == "confirmed") {
      table->next_booking = hint_of(b);
    } else if (table->next_booking && table->next_booking->booking_id == b.id.to_string()) {
      table->next_booking.reset();
    } else {
      continue;
    }
    rows.push_back({"floor_table", table->id, json::to_json(*table)});
  }
}

void seat_booking(Standin& s, Command& c, api::BookingView& b, const DateTime& at, const std::vector<Uuid>& at_tables) {
  const std::vector<Uuid> booked = b.table_ids;
  const std::vector<Uuid> seating = at_tables.empty() ? booked : at_tables;
  std::vector<Uuid> touched = booked;
  for (const Uuid& id : seating) {
    if (std::find(touched.begin(), touched.end(), id) == touched.end()) touched.push_back(id);
  }
  b.status = "seated";
  b.seated_at = at;
  b.updated_at = at;
  b.table_ids = seating;
  b.table_labels.clear();
  for (const Uuid& id : touched) {
    std::optional<tables::TableWire> table = table_version(s, id.to_string());
    if (!table) continue;
    bool changed = false;
    if (table->next_booking && table->next_booking->booking_id == b.id.to_string()) {
      table->next_booking.reset();
      changed = true;
    }
    if (std::find(seating.begin(), seating.end(), id) != seating.end()) {
      b.table_labels.push_back(table->label);
      if (table->status != "seated") {
        table->status = "seated";
        table->seated_at = at.to_rfc3339();
        if (b.party_size > 0) table->party_size = b.party_size;
        changed = true;
      }
    }
    if (changed) put_table(c, *table);
  }
  c.rows.push_back({kBooking, b.id.to_string(), json::to_json(b)});
}

// A booking seated (at the tables its request names, else its own) or missed.
std::optional<Reply> apply_booking(Standin& s, Command& c) {
  c.entity = c.text("booking_id");
  c.out.set("id", json::Value(c.entity));
  auto row = s.latest_row(kBooking, c.entity);
  if (!row) return error_reply(404, "NOT_FOUND", "no booking " + c.entity);
  auto b = json::from_json<api::BookingView>(*row);
  if (!b) return error_reply(500, "STATE", "state: the booking's row");
  if (b->status != "confirmed") return error_reply(409, "CONFLICT", "the booking is " + b->status);
  if (c.op == store::op::no_show_booking) {
    b->status = "no_show";
    b->no_show_at = c.now;
    b->updated_at = c.now;
    hint_tables(s, c.rows, *b);
    c.rows.push_back({kBooking, b->id.to_string(), json::to_json(*b)});
  } else {
    std::vector<Uuid> at;
    if (const json::Value* ids = c.req().find("table_ids"); ids != nullptr && ids->as_array() != nullptr) {
      for (const json::Value& id : *ids->as_array()) {
        const std::string table = id.as_string() != nullptr ? *id.as_string() : std::string();
        if (!Uuid::parse(table) || !table_version(s, table)) return error_reply(404, "NOT_FOUND", "no table " + table);
        at.push_back(*Uuid::parse(table));
      }
    }
    seat_booking(s, c, *b, c.now, at);
  }
  c.out.set("status", json::Value(b->status));
  return std::nullopt;
}

// ---- reads ----

// The tables as they stand, in the seed's order.
Reply floor_tables(Standin& s, const Call&) {
  std::vector<tables::TableWire> out;
  std::lock_guard lock(s.mu);
  for (const tables::TableWire& seeded : s.floor_rows.tables) out.push_back(table_version(s, seeded.id).value_or(seeded));
  return json_reply(tables::encode_floor_tables(out));
}

Reply floor_sections(Standin& s, const Call&) { return json_reply(s.floor_sections); }

Reply open_ticket(Standin& s, const Call& call) {
  const std::string& id = call.param("ticket");
  std::lock_guard lock(s.mu);
  auto row = s.latest_row(kTicket, id);
  return row ? json_reply(*row) : error_reply(404, "NOT_FOUND", "no open ticket " + id);
}

// A table's versions in the feed, by their place in it.
using TableVersions = std::vector<std::pair<std::int64_t, tables::TableWire>>;

// One stay of a bill at a table: from its first version naming the table to the version that
// closed it or, for a bill moved to another table, the first version naming that one (`moved`,
// `closed_seq` that version's place in the feed). `moved_in`: the bill stood elsewhere before (at
// another table, or here before it left), so the stay began with a move.
struct BillRun {
  api::OpenTicketView last;
  std::int64_t first_seq = 0;
  std::int64_t closed_seq = std::numeric_limits<std::int64_t>::max();
  bool moved = false;
  bool moved_in = false;
};

// Every version of a table, by its place in the feed.
TableVersions table_versions(Standin& s, const std::string& table_id) {
  TableVersions out;
  auto versions = s.state->query_all<std::int64_t, std::string>(
      "SELECT seq, data FROM feed WHERE type = 'floor_table' AND id = ? ORDER BY seq", table_id);
  if (!versions) return out;
  for (const auto& [seq, data] : *versions) {
    if (auto t = json::from_json<tables::TableWire>(data)) out.emplace_back(seq, std::move(*t));
  }
  return out;
}

// Every seated time a table has had, by its place in the feed.
std::vector<std::pair<std::int64_t, DateTime>> seated_times(const TableVersions& versions) {
  std::vector<std::pair<std::int64_t, DateTime>> out;
  for (const auto& [seq, t] : versions) {
    if (!t.seated_at) continue;
    if (auto at = DateTime::parse_rfc3339(*t.seated_at)) out.emplace_back(seq, *at);
  }
  return out;
}

// A table's bills' stays in the order they began, each as it stands at its end (a bill moved here
// and back has two).
std::vector<BillRun> bill_runs(Standin& s, const Uuid& table) {
  std::vector<BillRun> bills;
  std::map<std::string, std::size_t> here;  // a bill's stay under way at this table
  std::set<std::string> seen;                // the bills met so far, at any table
  auto versions = s.state->query_all<std::int64_t, std::string, std::string>(
      "SELECT seq, id, data FROM feed WHERE type = ? ORDER BY seq", kTicket);
  if (!versions) return bills;
  for (const auto& [seq, id, data] : *versions) {
    auto t = json::from_json<api::OpenTicketView>(data);
    if (!t) continue;
    const bool met_before = !seen.insert(id).second;
    const bool names_table = t->table_id.has_value() && t->table_id.value() == table;
    auto at = here.find(id);
    if (!names_table) {
      // Moved away while open: the stay here ends at the move.
      if (at != here.end()) {
        BillRun& run = bills[at->second];
        if (run.last.status == "open") {
          run.moved = true;
          run.closed_seq = seq;
        }
        here.erase(at);
      }
      continue;
    }
    if (at == here.end()) {
      at = here.emplace(id, bills.size()).first;
      bills.push_back(BillRun{*t, seq});
      bills.back().moved_in = met_before;
    }
    BillRun& run = bills[at->second];
    if (t->status != "open" && run.closed_seq == std::numeric_limits<std::int64_t>::max()) run.closed_seq = seq;
    run.last = std::move(*t);
  }
  return bills;
}

// The window a table's history covers: ?from= to ?to= (query_time's forms), else the 30 days up
// to now, as the history sheet says.
struct HistoryWindow {
  DateTime from, to, now;
  bool holds(const DateTime& at) const {
    return at.unix_millis() >= from.unix_millis() && at.unix_millis() <= to.unix_millis();
  }
};

// The window asked for, or the 422 that says which bound is not a time.
std::optional<Reply> read_window(const Call& call, HistoryWindow& window) {
  std::optional<DateTime> bound[2];
  const char* const names[2] = {"from", "to"};
  for (int i = 0; i < 2; ++i) {
    const std::string text = query_value(call.request.query, names[i]);
    if (text.empty()) continue;
    bound[i] = query_time(text);
    if (!bound[i]) return error_reply(422, "VALIDATION", std::string(names[i]) + " is not a date and time");
  }
  window.now = now_time();
  window.to = bound[1].value_or(window.now);
  window.from = bound[0].value_or(DateTime::from_unix_millis(window.to.unix_millis() - 30 * kDayMs));
  if (window.to.unix_millis() < window.from.unix_millis()) return error_reply(422, "VALIDATION", "from is after to");
  return std::nullopt;
}

// A table's sittings as they are gathered, each with where it began in the feed (for the list's
// order), and the figures they add up to.
struct SittingsTally {
  api::TableHistory& h;
  const HistoryWindow& window;
  std::vector<std::pair<std::int64_t, api::TableSitting>> rows;
  std::set<std::string> covered;  // the parties counted in the covers so far: a bill's, else a booking's id
  std::int64_t closed_count = 0, closed_minutes = 0;

  // `sitting` listed: its minutes to its close (else to now), its length counted when it closed
  // (a move's end is no close).
  void add(std::int64_t began, api::TableSitting sitting, bool closed) {
    const std::int64_t end_ms =
        sitting.closed_at.has_value() ? sitting.closed_at.value().unix_millis() : window.now.unix_millis();
    sitting.minutes = std::max<std::int64_t>(0, (end_ms - sitting.seated_at.unix_millis()) / 60000);
    if (closed) {
      ++closed_count;
      closed_minutes += sitting.minutes;
    }
    rows.emplace_back(began, std::move(sitting));
  }
  // A party's guests in the covers, once however often it came and went.
  void count_party(const std::string& party, std::int32_t guests) {
    if (covered.insert(party).second) h.covers += std::max<std::int32_t>(0, guests);
  }
};

// The settled sales by id, for the number and total a settled bill's sitting carries.
std::map<std::string, json::Value> sales_by_id(Standin& s) {
  std::map<std::string, json::Value> sales;
  for (json::Value& o : s.latest_rows("order")) {
    std::string id = text_member(o, "id");
    sales.emplace(std::move(id), std::move(o));
  }
  return sales;
}

// One sitting for each stay of a bill on the table: a bill's first stay starts when its party was
// seated (the table's seated time of the seat fed before the bill, else the bill's opening); a stay
// of a bill moved here starts when it came (its move was fed), whatever seated time the table
// carried with the party. A stay ends when its bill was settled or voided, carrying the settled
// sale's number and total; a bill moved away ends its stay here when it left ("moved", no number
// or total), its settle counting where it was settled. A bill still open is listed whenever it
// was opened.
void add_bill_sittings(Standin& s, const std::vector<BillRun>& bills, const TableVersions& versions,
                       SittingsTally& tally) {
  const std::vector<std::pair<std::int64_t, DateTime>> seated = seated_times(versions);
  const std::map<std::string, json::Value> sales = sales_by_id(s);
  std::int64_t last_close_seq = 0;
  for (const BillRun& run : bills) {
    const api::OpenTicketView& t = run.last;
    const bool open = t.status == "open" && !run.moved;
    api::TableSitting sitting;
    sitting.open_ticket_id = t.id;
    sitting.opened_at = t.opened_at;
    sitting.seated_at = t.opened_at;
    if (run.moved_in) {
      if (auto came = s.fed_at(run.first_seq)) sitting.seated_at = *came;
    } else {
      for (const auto& [seq, at] : seated) {
        if (seq < run.first_seq && seq > last_close_seq) sitting.seated_at = at;
      }
    }
    if (run.moved) {
      if (auto left = s.fed_at(run.closed_seq)) sitting.closed_at = *left;
      last_close_seq = std::max(last_close_seq, run.closed_seq);
    } else if (!open) {
      const json::Maybe<DateTime>& end = t.status == "settled" ? t.settled_at : t.voided_at;
      if (end.has_value()) sitting.closed_at = end.value();
      last_close_seq = std::max(last_close_seq, run.closed_seq);
    }
    if (!open && !tally.window.holds(t.opened_at)) continue;
    sitting.status = run.moved ? std::string("moved") : t.status;
    sitting.customer_id = t.customer_id;
    sitting.customer_name = t.customer_name;
    sitting.guest_count = t.guest_count;
    sitting.ticket_ref = t.ticket_ref;
    if (!run.moved) sitting.order_id = t.order_id;
    if (!run.moved && t.status == "settled" && t.order_id.has_value()) {
      if (auto sale = sales.find(t.order_id.value().to_string()); sale != sales.end()) {
        if (const json::Value* n = sale->second.find("order_number"); n && n->as_i64()) sitting.order_number = held_i32(*n->as_i64());
        sitting.total_amount = held_i32(number_member(sale->second, "total_amount"));
        tally.h.total_minor += sitting.total_amount.value();
      }
      ++tally.h.settled_count;
    }
    if (sitting.guest_count.has_value()) tally.count_party(t.id.to_string(), sitting.guest_count.value());
    const bool closed = sitting.closed_at.has_value() && !run.moved;
    tally.add(run.first_seq, std::move(sitting), closed);
  }
}
// Where the table was seated at `seated_at` in its versions (0 when none), and the first version
// after it that was not seated (the table freed).
std::pair<std::int64_t, std::optional<std::int64_t>> seat_and_free(const TableVersions& versions, const DateTime& seated_at) {
  std::int64_t seat_seq = 0;
  for (const auto& [seq, t] : versions) {
    if (t.status != "seated" || !t.seated_at) continue;
    const auto at = DateTime::parse_rfc3339(*t.seated_at);
    if (at && at->unix_millis() == seated_at.unix_millis()) {
      seat_seq = seq;
      break;
    }
  }
  for (const auto& [seq, t] : versions) {
    if (seat_seq > 0 && seq > seat_seq && t.status != "seated") return {seat_seq, seq};
  }
  return {seat_seq, std::nullopt};
}

// One sitting for each booking seated at the table in the window whose party had no bill here:
// from its seated time, "seated" while the table is seated by it, else "cleared" when the table
// was next free; listed by its bill's id, else its own.
void add_booking_sittings(Standin& s, const Uuid& table, const std::vector<BillRun>& bills,
                          const TableVersions& versions, SittingsTally& tally) {
  for (const json::Value& row : s.latest_rows(kBooking)) {
    auto b = json::from_value<api::BookingView>(row);
    if (!b || !b->seated_at || !tally.window.holds(*b->seated_at)) continue;
    if (std::find(b->table_ids.begin(), b->table_ids.end(), table) == b->table_ids.end()) continue;
    const bool billed_here = std::any_of(bills.begin(), bills.end(), [&](const BillRun& run) {
      return (run.last.booking_id.has_value() && run.last.booking_id.value() == b->id) ||
             (b->open_ticket_id && *b->open_ticket_id == run.last.id);
    });
    if (billed_here) continue;
    const auto [seat_seq, freed] = seat_and_free(versions, *b->seated_at);
    api::TableSitting sitting;
    sitting.open_ticket_id = b->open_ticket_id.value_or(b->id);
    sitting.opened_at = *b->seated_at;
    sitting.seated_at = *b->seated_at;
    sitting.guest_count = json::Maybe<std::int32_t>(b->party_size);
    if (b->customer_id) sitting.customer_id = json::Maybe<Uuid>(*b->customer_id);
    if (!b->guest_name.empty()) sitting.customer_name = json::Maybe<std::string>(b->guest_name);
    if (freed) {
      sitting.status = "cleared";
      if (auto at = s.fed_at(*freed)) sitting.closed_at = *at;
    } else {
      sitting.status = "seated";
    }
    tally.count_party(sitting.open_ticket_id.to_string(), b->party_size);
    const bool closed = sitting.closed_at.has_value();
    tally.add(seat_seq, std::move(sitting), closed);
  }
}

// A table's history: its sittings in the window, newest first, and the window's figures. Covers
// are the guests of each party seated here, once however often it came and went; takings, the
// average bill and the turns a day count the settled sittings; the average length, the closed
// ones no move ended. An unknown table is a 404.
Reply table_history(Standin& s, const Call& call) {
  const std::string& table_id = call.param("table");
  HistoryWindow window;
  if (std::optional<Reply> refused = read_window(call, window)) return std::move(*refused);

  std::lock_guard lock(s.mu);
  const std::optional<tables::TableWire> table = Uuid::parse(table_id) ? table_version(s, table_id) : std::nullopt;
  if (!table) return error_reply(404, "NOT_FOUND", "no table " + table_id);
  const TableVersions versions = table_versions(s, table_id);
  const Uuid table_uuid = *Uuid::parse(table_id);
  const std::vector<BillRun> bills = bill_runs(s, table_uuid);

  api::TableHistory h;
  h.table_id = table_uuid;
  h.label = table->label;
  h.from = window.from;
  h.to = window.to;
  SittingsTally tally{.h = h, .window = window};
  add_bill_sittings(s, bills, versions, tally);
  add_booking_sittings(s, table_uuid, bills, versions, tally);
  // Newest first: by where each began in the feed (of two bills opened in one second, the later).
  std::stable_sort(tally.rows.begin(), tally.rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [seq, sitting] : tally.rows) h.sittings.push_back(std::move(sitting));
  if (h.settled_count > 0) h.average_bill_minor = h.total_minor / h.settled_count;
  if (tally.closed_count > 0) h.average_minutes = tally.closed_minutes / tally.closed_count;
  // Turns a day over the window's days (a part of a day counts as a day).
  const std::int64_t span = window.to.unix_millis() - window.from.unix_millis();
  const std::int64_t days = std::max<std::int64_t>(1, (span + kDayMs - 1) / kDayMs);
  h.turns_per_day_x100 = h.settled_count * 100 / days;
  return json_reply(json::to_json(h));
}

// ---- the kitchen ----

// The branch's settings row as it stands (the seed's, fed by auth and devices).
json::Value branch_settings(Standin& s) {
  auto row = s.latest_row("branch_settings", s.org.branch.id.to_string());
  auto value = row ? json::from_json<json::Value>(*row) : json::JsonResult<json::Value>(json::Value{json::Object{}});
  return value && value->is_object() ? *value : json::Value{json::Object{}};
}

Reply routing_answer(const json::Value& settings) {
  const std::string effective = text_member(settings, "kitchen_routing_effective");
  const json::Value* mode = settings.find("kitchen_routing_mode");
  json::Value answer{json::Object{}};
  answer.set("effective", json::Value(effective.empty() ? std::string(kDefaultRoutingMode) : effective));
  answer.set("mode", mode != nullptr && mode->is_string() ? *mode : json::Value());
  return json_reply(json::to_json(answer));
}

Reply routing_mode(Standin& s, const Call&) {
  std::lock_guard lock(s.mu);
  return routing_answer(branch_settings(s));
}

// PUT /kitchen/routing-mode {"branch_id", "mode"}: "kds", "till", "both" or "off", or null for
// the branch's default; fed back in the branch's settings row.
Reply set_routing_mode(Standin& s, const Call& call) {
  auto body = json::from_json<api::RoutingModeRequest>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "routing mode: " + body.error().display());
  if (!s.own_branch(body->branch_id)) return error_reply(404, "NOT_FOUND", "no such branch");
  if (body->mode && *body->mode != "kds" && *body->mode != "till" && *body->mode != "both" && *body->mode != "off") {
    return error_reply(422, "VALIDATION", "mode must be kds, till, both, or off");
  }
  if (!s.holds(*call.who, "kitchen.stations.edit")) return forbidden("kitchen", "setting where the kitchen works is a manager's");
  std::lock_guard lock(s.mu);
  json::Value settings = branch_settings(s);
  settings.set("kitchen_routing_mode", body->mode ? json::Value(*body->mode) : json::Value());
  settings.set("kitchen_routing_effective", json::Value(body->mode.value_or(std::string(kDefaultRoutingMode))));
  if (auto seq = s.publish_all({{"branch_settings", s.org.branch.id.to_string(), json::to_json(settings)}}); !seq) {
    return error_reply(500, "STATE", seq.error().display());
  }
  return routing_answer(settings);
}

Reply stations(Standin&, const Call&) { return json_reply("[]"); }

// ---- the seed ----

// The seed's bookings on the branch's day in its zone when the stand-in starts, at the times of
// day the seed gives them (their spans kept): a booking still confirmed from an earlier day is
// due again today, one seated or missed stays as it was.
Result<void> feed_bookings(Standin& s) {
  auto zone = TimeZone::locate(s.org.branch.timezone);
  if (!zone) return fail(VeltoError::validation("seed", "org.json: no time zone " + s.org.branch.timezone));
  const rules::LocalDate today = rules::local_date_in(*zone, now_time());
  for (api::BookingView b : s.bookings) {
    if (auto row = s.latest_row(kBooking, b.id.to_string())) {
      auto fed = json::from_json<api::BookingView>(*row);
      if (!fed || fed->status != "confirmed" || rules::local_date_in(*zone, fed->starts_at) == today) continue;
    }
    // Each time to the same time of day, as many days on as the start moves (the branch's clock
    // changes kept out of it).
    const rules::LocalDate seeded = rules::local_date_in(*zone, b.starts_at);
    const std::int64_t days = (rules::local_day_start(*zone, today).unix_millis() -
                               rules::local_day_start(*zone, seeded).unix_millis() + kDayMs / 2) / kDayMs;
    const auto moved = [&](const DateTime& t) {
      LocalDateTime local = zone->local_of(t);
      const civil::Date d = civil::civil_from_days(civil::days_from_civil(local.year, local.month, local.day) + days);
      local.year = static_cast<std::int32_t>(d.year);
      local.month = d.month;
      local.day = d.day;
      const auto instants = zone->instants_of(local);
      const DateTime at = instants.empty() ? DateTime::from_unix_millis(t.unix_millis() + days * kDayMs) : instants.front();
      return zone->at(at);
    };
    b.starts_at = moved(b.starts_at);
    b.ends_at = moved(b.ends_at);
    b.held_from = moved(b.held_from);
    b.created_at = b.updated_at = now_time();
    std::vector<FeedRow> rows;
    hint_tables(s, rows, b);
    rows.push_back({kBooking, b.id.to_string(), json::to_json(b)});
    for (const FeedRow& row : rows) {
      if (auto seq = s.publish(row.type, row.id, row.data); !seq) return fail(seq.error());
    }
  }
  return {};
}

// The floor's sections and tables, once, then its bookings (feed_bookings) and the waitlist, its
// times moved to the ten minutes before the stand-in's first start (order and gaps kept).
Result<void> feed_seed(Standin& s) {
  for (const tables::SectionWire& f : s.floor_rows.sections) {
    if (auto r = s.publish_once("floor_section", f.id, json::to_json(f)); !r) return r;
  }
  for (const tables::TableWire& t : s.floor_rows.tables) {
    if (auto r = s.publish_once("floor_table", t.id, json::to_json(t)); !r) return r;
  }
  if (auto r = feed_bookings(s); !r) return r;
  std::int64_t latest = std::numeric_limits<std::int64_t>::min();
  for (const tables::TransferWire& w : s.waitlist) {
    if (auto at = DateTime::parse_rfc3339(w.updated_at)) latest = std::max(latest, at->unix_millis());
  }
  const std::int64_t shift = now_time().unix_millis() - 10 * 60 * 1000 - latest;
  for (tables::TransferWire w : s.waitlist) {
    for (std::string* at : {&w.created_at, &w.updated_at}) {
      if (auto t = DateTime::parse_rfc3339(*at)) *at = DateTime::from_unix_millis(t->unix_millis() + shift).to_rfc3339();
    }
    if (auto r = s.publish_once(kTransfer, w.id, json::to_json(w)); !r) return r;
  }
  return {};
}

// ---- the floor's commands as read (Read) ----
//
// Each read whole before anything is weighed or stored: the record it names (a table, bill, its
// line, a kitchen line, transfer or booking the stand-in holds, else 404) and its request into its
// record, as the terminal writes it (422 for a member missing or of the wrong type, a figure out of
// its range); what is applied is what was read.

// A table seated: {"party_size"?, "seated_at"?} ({} when a cart's hold moves to it), a party of
// none or more seated at an RFC 3339 time, kept in the form it came in.
struct HoldTableRequest {
  std::optional<std::int32_t> party_size;
  std::optional<std::string> seated_at;

  static constexpr std::string_view json_name = "HoldTableRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = HoldTableRequest;
    return std::make_tuple(VELTO_FIELD(party_size), VELTO_FIELD(seated_at));
  }
};

// A table released: {"bus"}, whether it waits to be bussed.
struct ReleaseTableRequest {
  bool bus = false;

  static constexpr std::string_view json_name = "ReleaseTableRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = ReleaseTableRequest;
    return std::make_tuple(VELTO_FIELD(bus));
  }
};

// A table cleared: {}.
struct ClearTableRequest {
  static constexpr std::string_view json_name = "ClearTableRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    return std::make_tuple();
  }
};

// Two tables swapped: {"branch_id", "table_a", "table_b"}.
struct SwapTablesRequest {
  std::string branch_id;
  std::string table_a;
  std::string table_b;

  static constexpr std::string_view json_name = "SwapTablesRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = SwapTablesRequest;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(table_a), VELTO_FIELD(table_b));
  }
};

// A transfer carried out: {"table_id"}, the table the party lands on.
struct FulfilTransferRequest {
  std::string table_id;

  static constexpr std::string_view json_name = "FulfilTransferRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = FulfilTransferRequest;
    return std::make_tuple(VELTO_FIELD(table_id));
  }
};

// A booking seated: {"table_ids"?}, the tables it sits at in place of its own.
struct SeatBookingRequest {
  std::optional<std::vector<std::string>> table_ids;

  static constexpr std::string_view json_name = "SeatBookingRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = SeatBookingRequest;
    return std::make_tuple(VELTO_FIELD(table_ids));
  }
};

// A bill's customer set: the body's "customer_id", an id or null (none).
struct TicketCustomerMembers {
  std::optional<Uuid> customer_id;

  static constexpr std::string_view json_name = "TicketCustomerMembers";
  template <class = void>
  static constexpr auto json_fields() {
    using R = TicketCustomerMembers;
    return std::make_tuple(VELTO_FIELD(customer_id, json::Presence::required_nullable));
  }
};

std::optional<Reply> table_held(Standin& s, const std::string& id) {
  if (!table_version(s, id)) return record_not_found("no table " + id);
  return std::nullopt;
}

std::optional<Reply> read_hold_table(Standin& s, Command& c) {
  HoldTableRequest request;
  if (auto bad = read_subject(c, "hold table", "table_id")) return bad;
  if (auto bad = read_request(c, "hold table", request)) return bad;
  if (request.party_size && *request.party_size < 0) return error_reply(422, "VALIDATION", "hold table: a party size can't be below zero");
  if (request.seated_at && !DateTime::parse_rfc3339(*request.seated_at)) {
    return error_reply(422, "VALIDATION", "hold table: `seated_at` is not an RFC 3339 time");
  }
  return table_held(s, c.subject);
}

std::optional<Reply> read_release_table(Standin& s, Command& c) {
  ReleaseTableRequest request;
  if (auto bad = read_subject(c, "release table", "table_id")) return bad;
  if (auto bad = read_request(c, "release table", request)) return bad;
  return table_held(s, c.subject);
}

std::optional<Reply> read_clear_table(Standin& s, Command& c) {
  ClearTableRequest request;
  if (auto bad = read_subject(c, "clear table", "table_id")) return bad;
  if (auto bad = read_request(c, "clear table", request)) return bad;
  return table_held(s, c.subject);
}

// Two tables of the branch, both held, not one.
std::optional<Reply> read_swap(Standin& s, Command& c) {
  SwapTablesRequest request;
  if (auto bad = read_request(c, "swap tables", request)) return bad;
  if (!s.own_branch(request.branch_id)) return record_not_found("no such branch");
  if (request.table_a.empty() || request.table_b.empty()) return error_reply(422, "VALIDATION", "table_a and table_b are required");
  if (request.table_a == request.table_b) return error_reply(422, "VALIDATION", "pick two different tables");
  if (auto missing = table_held(s, request.table_a)) return missing;
  return table_held(s, request.table_b);
}

// A party's wish for a table of the branch: its occupant, and a table or a section the stand-in
// holds.
std::optional<Reply> read_create_transfer(Standin& s, Command& c) {
  api::CreateTransferRequest request;
  if (auto bad = read_request(c, "transfer", request)) return bad;
  if (!s.own_branch(request.branch_id)) return record_not_found("no such branch");
  if (request.occupant_kind.empty() || request.occupant_id.empty()) return error_reply(422, "VALIDATION", "the transfer names no occupant");
  if (!request.target_section_id && !request.target_table_id) {
    return error_reply(422, "VALIDATION", "a transfer needs a target section or table");
  }
  if (request.target_table_id) {
    if (auto missing = table_held(s, *request.target_table_id)) return missing;
  }
  if (request.target_section_id && !s.latest_row("floor_section", *request.target_section_id)) {
    return record_not_found("no floor section " + *request.target_section_id);
  }
  return std::nullopt;
}

std::optional<Reply> transfer_held(Standin& s, const std::string& id) {
  if (!transfer_version(s, id)) return record_not_found("no table transfer " + id);
  return std::nullopt;
}

// A cancel names its transfer alone (its terminal sends no request).
std::optional<Reply> read_cancel_transfer(Standin& s, Command& c) {
  if (auto bad = read_subject(c, "transfer cancel", "transfer_id")) return bad;
  read_no_request(c);
  return transfer_held(s, c.subject);
}

std::optional<Reply> read_fulfil_transfer(Standin& s, Command& c) {
  FulfilTransferRequest request;
  if (auto bad = read_subject(c, "transfer fulfil", "transfer_id")) return bad;
  if (auto bad = read_request(c, "transfer fulfil", request)) return bad;
  if (auto missing = transfer_held(s, c.subject)) return missing;
  return table_held(s, request.table_id);
}

std::optional<Reply> booking_held(Standin& s, const std::string& id) {
  if (!s.latest_row(kBooking, id)) return record_not_found("no booking " + id);
  return std::nullopt;
}

std::optional<Reply> read_seat_booking(Standin& s, Command& c) {
  SeatBookingRequest request;
  if (auto bad = read_subject(c, "seat booking", "booking_id")) return bad;
  if (auto bad = read_request(c, "seat booking", request)) return bad;
  if (auto missing = booking_held(s, c.subject)) return missing;
  for (const std::string& table : request.table_ids.value_or(std::vector<std::string>{})) {
    if (auto missing = table_held(s, table)) return missing;
  }
  return std::nullopt;
}

// A no-show names its booking alone.
std::optional<Reply> read_no_show(Standin& s, Command& c) {
  if (auto bad = read_subject(c, "no-show", "booking_id")) return bad;
  read_no_request(c);
  return booking_held(s, c.subject);
}

// A bill opened by one of the branch's staff with its first round: the table and the booking it
// names held, its lines as the terminal rings them up, its guests and its discount none below zero.
std::optional<Reply> read_fire(Standin& s, Command& c) {
  api::CreateOpenTicketRequest request;
  if (auto bad = read_request(c, "open ticket", request)) return bad;
  if (s.person(c.text("teller_id")) == nullptr) {
    return error_reply(422, "VALIDATION", "teller_id is not a member of the branch's staff");
  }
  if (auto bad = refusal_of_lines("open ticket", request.items)) return bad;
  if (auto bad = refusal_below_zero("open ticket", "a bill's guests", request.guest_count)) return bad;
  if (request.discount_value.has_value() && !(request.discount_value.value() >= 0)) {
    return error_reply(422, "VALIDATION", "open ticket: a discount can't be below zero");
  }
  if (request.table_id.has_value()) {
    if (auto missing = table_held(s, request.table_id.value().to_string())) return missing;
  }
  if (request.booking_id.has_value()) return booking_held(s, request.booking_id.value().to_string());
  return std::nullopt;
}

// The bill a command of one names (`ticket_id`), held.
std::optional<Reply> read_ticket_subject(Standin& s, Command& c, std::string_view what) {
  if (auto bad = read_subject(c, what, "ticket_id")) return bad;
  if (!ticket_row(s, c.subject)) return record_not_found("no open ticket " + c.subject);
  return std::nullopt;
}

std::optional<Reply> read_round(Standin& s, Command& c) {
  api::AddRoundRequest request;
  if (auto bad = read_request(c, "round", request)) return bad;
  if (auto bad = refusal_of_lines("round", request.items)) return bad;
  return read_ticket_subject(s, c, "round");
}

std::optional<Reply> read_void_ticket(Standin& s, Command& c) {
  api::VoidOpenTicketRequest request;
  if (auto bad = read_request(c, "void ticket", request)) return bad;
  return read_ticket_subject(s, c, "void ticket");
}

// A line's void: the bill held, the line on it (`item_id`).
std::optional<Reply> read_void_line(Standin& s, Command& c) {
  api::VoidOpenTicketRequest request;
  if (auto bad = read_request(c, "void line", request)) return bad;
  const json::Value* item = c.body.find("item_id");
  if (item == nullptr || item->as_string() == nullptr || item->as_string()->empty()) {
    return error_reply(422, "VALIDATION", "void line: `item_id` names no line");
  }
  if (auto missing = read_ticket_subject(s, c, "void line")) return missing;
  const std::optional<api::OpenTicketView> bill = ticket_row(s, c.subject);
  const bool on_bill = std::any_of(bill->items.begin(), bill->items.end(),
                                   [&](const api::OpenTicketItemView& line) { return line.id.to_string() == *item->as_string(); });
  if (!on_bill) return record_not_found("no line " + *item->as_string() + " on the ticket");
  return std::nullopt;
}

// A settle: the bill and the till its money goes to held, its figures none below zero, its
// rewards none of fewer than no units.
std::optional<Reply> read_settle(Standin& s, Command& c) {
  api::SettleOpenTicketRequest request;
  if (auto bad = read_request(c, "settle", request)) return bad;
  using Figure = std::pair<std::string_view, const json::Maybe<std::int32_t>*>;
  const Figure figures[] = {{"the total", &request.total_amount},   {"a tip", &request.tip_amount},
                            {"what was tendered", &request.amount_tendered}, {"the change", &request.change_given},
                            {"a discount", &request.discount_amount}};
  for (const auto& [figure, value] : figures) {
    if (auto bad = refusal_below_zero("settle", figure, *value)) return bad;
  }
  if (request.payment_splits.has_value()) {
    for (const api::PaymentSplitInput& split : request.payment_splits.value()) {
      if (split.amount < 0) return error_reply(422, "VALIDATION", "settle: a payment can't be below zero");
    }
  }
  if (auto bad = refusal_of_redemptions("settle", request.loyalty_redemptions)) return bad;
  if (auto missing = read_ticket_subject(s, c, "settle")) return missing;
  const std::string till = request.till_id.to_string();
  if (!s.latest_row("till", till)) return record_not_found("no till " + till);
  return std::nullopt;
}

// A bill's customer: the body's "customer_id", an id or null; the terminal sends no request.
std::optional<Reply> read_ticket_customer(Standin& s, Command& c) {
  TicketCustomerMembers members;
  if (auto bad = read_members(c, "ticket customer", members)) return bad;
  read_no_request(c);
  return read_ticket_subject(s, c, "ticket customer");
}

// A bump names a kitchen line the stand-in holds (`item_id`).
std::optional<Reply> read_bump(Standin& s, Command& c) {
  if (auto bad = read_subject(c, "bump", "item_id")) return bad;
  read_no_request(c);
  for (const api::KitchenTicketView& k : kitchen_rows(s)) {
    for (const api::KitchenTicketItemView& line : k.items) {
      if (line.id.to_string() == c.subject) return std::nullopt;
    }
  }
  return record_not_found("no kitchen line " + c.subject);
}

constexpr Access kStaff = Access::staff;

constexpr Route kRoutes[] = {
    {"GET", "/floor/sections", kStaff, &floor_sections},
    {"GET", "/floor/tables", kStaff, &floor_tables},
    {"GET", "/floor/transfers", kStaff, &transfers},
    {"GET", "/floor/tables/{table}/history", kStaff, &table_history},
    {"GET", "/open-tickets/{ticket}", kStaff, &open_ticket},
    {"GET", "/kitchen/routing-mode", kStaff, &routing_mode},
    {"PUT", "/kitchen/routing-mode", kStaff, &set_routing_mode},
    {"GET", "/kitchen/stations", kStaff, &stations},
};

constexpr Operation kOperations[] = {
    {store::op::fire_open_ticket, &apply_fire, &read_fire},
    {store::op::add_ticket_round, &apply_ticket, &read_round},
    {store::op::void_ticket_line, &apply_ticket, &read_void_line},
    {store::op::void_open_ticket, &apply_ticket, &read_void_ticket},
    {store::op::settle_open_ticket, &apply_ticket, &read_settle},
    {store::op::set_ticket_customer, &apply_ticket, &read_ticket_customer},
    {store::op::bump_kitchen_item, &apply_bump, &read_bump},
    {store::op::unbump_kitchen_item, &apply_bump, &read_bump},
    {store::op::hold_table, &apply_table, &read_hold_table},
    {store::op::release_table, &apply_table, &read_release_table},
    {store::op::clear_table, &apply_table, &read_clear_table},
    {store::op::swap_tables, &apply_swap, &read_swap},
    {store::op::create_table_transfer, &apply_transfer, &read_create_transfer},
    {store::op::cancel_table_transfer, &apply_transfer, &read_cancel_transfer},
    {store::op::fulfill_table_transfer, &apply_transfer, &read_fulfil_transfer},
    {store::op::seat_booking, &apply_booking, &read_seat_booking},
    {store::op::no_show_booking, &apply_booking, &read_no_show},
};

}  // namespace floor_area

const Family& floor_tickets() {
  static const Family family{.name = "floor and tickets", .routes = floor_area::kRoutes, .operations = floor_area::kOperations, .feed_seed = &floor_area::feed_seed};
  return family;
}

}  // namespace velto::devcloud::standin
