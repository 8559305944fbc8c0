// Orders and replay: the replay of queued commands (each applied once by its key, by the families'
// operations) and the changefeed's pull; the sales: made, voided, refunded, listed and read.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/models/order_requests.h"
#include "api/models/orders.h"
#include "api/models/refunds.h"
#include "api/models/sync.h"
#include "base/json/json.h"
#include "base/sqlite/transaction.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/ledger/overlay.h"
#include "core/store/names.h"
#include "core/sync/pull_apply.h"
#include "core/tables/open_tickets.h"
#include "devcloud/standin.h"
#include "rules/money.h"
#include "testing/replay_standin.h"

namespace velto::devcloud::standin {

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

std::optional<Reply> apply_recorded(Standin&, Command& c) {
  c.entity = Uuid::v4().to_string();
  c.out.set("id", json::Value(c.entity));
  return std::nullopt;
}

namespace orders_area {

// A kitchen line's bump and unbump set a state: each is applied as it comes, never answered as
// a replay (a line bumped, unbumped and bumped again names the same line each time).
bool sets_state(std::string_view op) {
  return op == store::op::bump_kitchen_item || op == store::op::unbump_kitchen_item;
}

namespace {

// Names a sale's lines and add-ons from the stand-in's menu; what the menu does not know is named
// in both languages, as a known one is.
struct LineNamer {
  const Standin& s;
  const Uuid& order_id;

  static json::Value names(const std::map<std::string, json::Value>& by_id, const std::string& key) {
    auto found = by_id.find(key);
    return found != by_id.end() && !found->second.is_null() ? found->second : json::Value{json::Object{}};
  }
  static json::Value fallback_names(std::string_view en, std::string_view ar) {
    json::Value out{json::Object{}};
    out.set("en", json::Value(std::string(en)));
    out.set("ar", json::Value(std::string(ar)));
    return out;
  }

  // A line named from the menu.
  api::OrderItemFull line(const std::optional<Uuid>& item) const {
    api::OrderItemFull line;
    line.id = Uuid::v4();
    line.order_id = order_id;
    const std::string item_key = item.has_value() ? item->to_string() : "";
    const auto named = s.item_names.find(item_key);
    line.item_name = named != s.item_names.end() ? named->second : std::string("Item");
    line.name_translations =
        named != s.item_names.end() ? names(s.item_translations, item_key) : fallback_names("Item", "صنف");
    line.menu_item_id = item;
    line.cost_missing = true;
    return line;
  }

  // The add-ons of `times` units of `line`, added to it; their value.
  std::int64_t add_ons(api::OrderItemFull& line, const std::optional<std::vector<api::AddonInput>>& addons,
                       std::int64_t times) const {
    std::int64_t total = 0;
    for (const api::AddonInput& a : addons.value_or(std::vector<api::AddonInput>{})) {
      api::OrderItemAddon addon;
      addon.addon_item_id = a.addon_item_id;
      const auto addon_named = s.addon_names.find(a.addon_item_id.to_string());
      addon.addon_name = addon_named != s.addon_names.end() ? addon_named->second : std::string("Add-on");
      addon.name_translations = addon_named != s.addon_names.end() ? names(s.addon_translations, a.addon_item_id.to_string())
                                                                    : fallback_names("Add-on", "إضافة");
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
  }
};

// The sale's own fields: the request's figures, its teller, the branch's zone.
api::OrderFull order_head(const Standin& s, const api::CreateOrderRequest& req, const Uuid& id, const SeedPerson* teller,
                          const DateTime& now) {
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
  o.timezone = s.org.branch.timezone;
  o.tip_amount = opt_of(req.tip_amount);
  o.tip_payment_method = opt_of(req.tip_payment_method);
  o.verification = "server";
  return o;
}

// The sale's lines, priced as the terminal prices a requested line; their sum. `line_ids` gets each
// request line's id by its index (the line a deal names).
std::int64_t add_lines(const LineNamer& namer, const api::CreateOrderRequest& req, api::OrderFull& o,
                       std::vector<Uuid>& line_ids) {
  std::int64_t sum = 0;
  for (const api::OrderItemInput& in : req.items) {
    api::OrderItemFull line = namer.line(in.menu_item_id.has_value() ? std::optional<Uuid>(in.menu_item_id.value()) : std::nullopt);
    if (in.notes.has_value()) line.notes = in.notes.value();
    if (in.size_label.has_value()) line.size_label = in.size_label.value();
    line.quantity = in.quantity;
    line_ids.push_back(line.id);
    if (!in.combo.has_value()) {
      // The line's total holds its add-ons, as a receipt's line and a refund of it count them.
      const std::int64_t value = tables::order_item_input_total(in) + namer.add_ons(line, in.addons, in.quantity);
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
      api::OrderItemFull part = namer.line(pick.menu_item_id);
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
      sum += own + namer.add_ons(part, pick.addons, units);
      o.items.push_back(std::move(part));
    }
  }
  return sum;
}

// The deals the sale took, by the lines they took units of.
void add_deals(const Standin& s, const api::CreateOrderRequest& req, const std::vector<Uuid>& line_ids,
               api::OrderFull& o) {
  for (const api::DealApplicationInput& in : req.deals.value_or(std::vector<api::DealApplicationInput>{})) {
    api::OrderDeal deal;
    deal.deal_rule_id = in.deal_rule_id;
    deal.discount = in.discount.has_value() ? in.discount.value() : 0;
    deal.id = Uuid::v4();
    for (const rules::DealView& d : s.deal_rows) {
      if (d.id == in.deal_rule_id.to_string()) deal.name = d.name;
    }
    deal.name_translations = LineNamer::names(s.deal_translations, in.deal_rule_id.to_string());
    deal.times = in.times;
    for (const api::DealLineInput& l : in.lines) {
      if (l.line_index < 0 || static_cast<std::size_t>(l.line_index) >= line_ids.size()) continue;
      deal.lines.push_back(api::OrderDealLine{0, line_ids[static_cast<std::size_t>(l.line_index)], l.units});
    }
    if (!o.deals.has_value()) o.deals.emplace();
    o.deals->push_back(std::move(deal));
  }
}

}  // namespace

// A sale as the service records it: the request's figures under the sale's own id, its lines
// named from the menu and priced as the terminal prices a requested line, its legs as paid.
api::OrderFull order_record(const Standin& s, const api::CreateOrderRequest& req, const Uuid& id, const SeedPerson* teller,
                            const DateTime& now) {
  api::OrderFull o = order_head(s, req, id, teller, now);
  std::vector<Uuid> line_ids;
  const std::int64_t sum = add_lines(LineNamer{s, id}, req, o, line_ids);
  add_deals(s, req, line_ids, o);
  mark_reward_lines(o, req.loyalty_customer_id, req.loyalty_redemptions,
                    [&line_ids](const api::LoyaltyRedemptionInput& r) -> std::optional<Uuid> {
                      if (!r.item_index.has_value() || r.item_index.value() >= line_ids.size()) return std::nullopt;
                      return line_ids[r.item_index.value()];
                    });
  o.subtotal = req.subtotal.has_value() ? req.subtotal.value() : held_i32(sum);
  o.total_amount = req.total_amount.has_value() ? req.total_amount.value() : o.subtotal;
  if (req.payment_splits.has_value()) {
    for (const api::PaymentSplitInput& split : req.payment_splits.value()) {
      o.payment_legs.push_back(api::PaymentLeg{split.amount, s.cash_flag(split.method), split.method});
    }
  } else {
    o.payment_legs.push_back(api::PaymentLeg{o.total_amount, s.cash_flag(o.payment_method), o.payment_method});
  }
  return o;
}

// A sale: answered with the sale as recorded, lines and all (the terminal keeps it as the
// sale's detail), and fed back so, under the number its terminal gave it (else one of its own).
// Refused, as the service refuses them: a sale on a till the stand-in does not hold (404; a
// terminal sends its sales only after its till's opening was answered, and a till closed since
// still takes the sales made on it) and one whose total is below zero (422; a terminal never
// rings one up).
std::optional<Reply> read_create_order(Standin& s, Command& c) {
  const json::Value* request = c.body.find("request");
  if (request == nullptr) return error_reply(422, "VALIDATION", "order: missing field `request`");
  auto sale = api::create_order_request_from_value(*request);
  if (!sale) return error_reply(422, "VALIDATION", "order: " + sale.error().display());
  c.read = json::to_value(*sale);
  c.request = &c.read;
  c.out = c.read;
  if (auto bad = refusal_of_lines("order", sale->items)) return bad;
  if (auto bad = refusal_of_redemptions("order", sale->loyalty_redemptions)) return bad;
  c.subject = sale->till_id.to_string();
  if (!s.latest_row("till", c.subject)) return record_not_found("no till " + c.subject);
  return std::nullopt;
}

std::optional<Reply> apply_create_order(Standin& s, Command& c) {
  c.entity = Uuid::v4().to_string();
  auto sale = api::create_order_request_from_value(c.req());
  if (!sale) return error_reply(422, "VALIDATION", "order: " + sale.error().display());
  api::OrderFull record = order_record(s, *sale, *Uuid::parse(c.entity), c.caller, c.now);
  if (record.total_amount < 0) {
    return error_reply(422, "VALIDATION", "a sale's total can't be below zero");
  }
  c.out = json::to_value(record);
  // Under the terminal's key for it, which the command carries when its request does not.
  if (const std::string sale_key = c.text("idempotency_key"); Uuid::parse(sale_key)) {
    c.out.set("idempotency_key", json::Value(sale_key));
  }
  // A reward its member cannot pay for is given without points, the sale kept.
  std::optional<std::string> refused;
  if (auto failed = redeem(s, sale->loyalty_customer_id, sale->loyalty_redemptions, c.entity, refused)) return failed;
  if (refused) c.out.set("loyalty_redemption_refused", json::Value(*refused));
  c.rows.push_back({"order", c.entity, json::to_json(c.out)});
  return std::nullopt;
}

// A void as read: the sale it names (a sale the stand-in does not hold is 404), its request, its
// act time bounded by what the service knows (void_act_time), which is what it is weighed and
// recorded by.
std::optional<Reply> read_void_order(Standin& s, Command& c) {
  if (auto bad = read_subject(c, "void", "order_id")) return bad;
  api::VoidOrderRequest request;
  if (auto bad = read_request(c, "void", request)) return bad;
  auto last = s.latest_row("order", c.subject);
  if (!last) return record_not_found("no order " + c.subject);
  auto sale = json::from_json<json::Value>(*last);
  if (!sale || !sale->is_object()) return error_reply(500, "STATE", "state: the sale's row");
  request.voided_at = void_act_time(s, c, *sale, opt_of(request.voided_at));
  c.read = json::to_value(request);
  c.out = c.read;
  return std::nullopt;
}

// A sale voided: fed back "voided" with the void's time, reason, note and who voided it, so a
// pull never turns it back to "completed".
std::optional<Reply> apply_void_order(Standin& s, Command& c) {
  c.entity = c.subject;
  c.out.set("id", json::Value(c.entity));
  auto last = s.latest_row("order", c.entity);
  if (!last) return record_not_found("no order " + c.entity);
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

// The refunds of a sale the stand-in recorded, in feed order.
std::vector<json::Value> refunds_of(Standin& s, const std::string& order_id) {
  std::vector<json::Value> out = s.latest_rows("refund");
  std::erase_if(out, [&](const json::Value& r) { return text_member(r, "order_id") != order_id; });
  return out;
}

// A refund as the service records it: the request's figures under the refund's own id, its cash
// flag from the method, its lines with their names, the tax and service charge it gives back
// (its share of the sale's, the refunds of a sale adding up to exactly the sale's), its issuer
// and times.
json::Value refund_record(Standin& s, json::Value record, const std::string& id, const SeedPerson* issuer) {
  record.set("id", json::Value(id));
  record.set("branch_id", json::Value(s.org.branch.id.to_string()));
  const json::Maybe<bool> cash = s.cash_flag(text_member(record, "method"));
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
  const std::string order_id = text_member(record, "order_id");
  const auto row = s.latest_row("order", order_id);
  const auto sale = row ? json::from_json<json::Value>(*row) : json::JsonResult<json::Value>(json::Value());
  // Each line given back as the service records it: its own id and the sale's line's name.
  json::Array lines;
  if (const json::Value* asked = record.find("lines"); asked != nullptr && asked->as_array() != nullptr) {
    for (json::Value line : *asked->as_array()) {
      line.set("id", json::Value(Uuid::v4().to_string()));
      std::string name = "Item";
      if (const json::Value* items = sale ? sale->find("items") : nullptr; items != nullptr && items->as_array() != nullptr) {
        for (const json::Value& item : *items->as_array()) {
          if (text_member(item, "id") == text_member(line, "order_item_id")) name = text_member(item, "item_name");
        }
      }
      line.set("item_name", json::Value(name));
      if (line.find("restock") == nullptr) line.set("restock", json::Value(false));
      lines.push_back(std::move(line));
    }
  }
  record.set("lines", json::Value(std::move(lines)));
  {
    if (sale && sale->is_object()) {
      std::int64_t before = 0;
      for (const json::Value& r : refunds_of(s, order_id)) before += number_member(r, "amount");
      const rules::ProRataShares shares =
          rules::pro_rata_minor(number_member(*sale, "total_amount"), number_member(*sale, "tax_amount"),
                                number_member(*sale, "service_charge_amount"), before, number_member(record, "amount"));
      record.set("tax_amount", json::Value(shares.share_a));
      record.set("service_charge_amount", json::Value(shares.share_b));
    }
  }
  return record;
}

// The sale `refund` names, as the service records it after the refund (and the ones before it):
// "partially_refunded", or "refunded" once its whole total is given back; none for a sale the
// stand-in did not record.
std::optional<FeedRow> refunded_sale(Standin& s, const json::Value& refund) {
  const std::string id = text_member(refund, "order_id");
  auto last = s.latest_row("order", id);
  if (!last) return std::nullopt;
  auto sale = json::from_json<json::Value>(*last);
  if (!sale || !sale->is_object()) return std::nullopt;
  std::int64_t refunded = number_member(refund, "amount");
  for (const json::Value& r : refunds_of(s, id)) refunded += number_member(r, "amount");
  const json::Value* total = sale->find("total_amount");
  const bool whole = total != nullptr && total->as_i64() && refunded >= *total->as_i64();
  sale->set("status", json::Value(whole ? "refunded" : "partially_refunded"));
  return FeedRow{"order", id, json::to_json(*sale)};
}

// A refund as read: a whole positive amount of minor units, the lines it picks of the sale (each
// a line of it, at least one unit, its share not below zero, the shares no more than the refund),
// the sale and the till its money leaves, both held by the stand-in (else 404).
std::optional<Reply> read_refund(Standin& s, Command& c) {
  api::CreateRefundRequest request;
  if (auto bad = read_request(c, "refund", request)) return bad;
  const auto refused = [](std::string_view words) { return error_reply(422, "VALIDATION", words); };
  if (request.amount <= 0) return refused("refund: a refund gives back a positive amount");
  if (!request.till_id.has_value()) return refused("refund: missing field `till_id` (the till its money leaves)");
  if (request.issued_at.has_value() && !DateTime::parse_rfc3339(request.issued_at.value())) {
    return refused("refund: `issued_at` is not an RFC 3339 time");
  }
  c.subject = request.order_id.to_string();
  auto last = s.latest_row("order", c.subject);
  if (!last) return record_not_found("no order " + c.subject);
  auto sale = json::from_json<json::Value>(*last);
  if (!sale || !sale->is_object()) return error_reply(500, "STATE", "state: the sale's row");
  const std::string till = request.till_id.value().to_string();
  if (!s.latest_row("till", till)) return record_not_found("no till " + till);
  std::int64_t shares = 0;
  const std::vector<api::RefundLineInput> picked = request.lines.has_value() ? request.lines.value() : std::vector<api::RefundLineInput>{};
  for (const api::RefundLineInput& line : picked) {
    if (line.quantity <= 0) return refused("refund: a refunded line gives back at least one unit");
    if (line.amount < 0) return refused("refund: a refunded line's amount can't be below zero");
    bool on_sale = false;
    if (const json::Value* items = sale->find("items"); items != nullptr && items->as_array() != nullptr) {
      for (const json::Value& item : *items->as_array()) on_sale = on_sale || text_member(item, "id") == line.order_item_id.to_string();
    }
    if (!on_sale) return refused("refund: that item is not on this sale");
    shares += line.amount;
  }
  if (shares > request.amount) return refused("refund: its lines give back more than the refund");
  return std::nullopt;
}

// Minor units as the service writes an amount in its words: "30.00".
std::string amount_words(std::int64_t minor) {
  const std::int64_t whole = minor / 100;
  const std::int64_t cents = minor % 100;
  return std::to_string(whole) + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
}

// What is left to refund of the sale (none of a voided one), and of each of its lines the units
// not yet given back; a refund over either is refused (422: the terminal takes a 409 for a command
// applied before).
std::optional<Reply> refusal_over_left(Standin& s, const Command& c) {
  auto last = s.latest_row("order", c.subject);
  auto sale = last ? json::from_json<json::Value>(*last) : json::JsonResult<json::Value>(json::Value());
  if (!sale || !sale->is_object()) return record_not_found("no order " + c.subject);
  const std::string status = text_member(*sale, "status");
  std::int64_t left = status == "voided" ? 0 : number_member(*sale, "total_amount");
  std::map<std::string, std::int64_t> units_back;
  for (const json::Value& r : refunds_of(s, c.subject)) {
    left -= number_member(r, "amount");
    if (const json::Value* lines = r.find("lines"); lines != nullptr && lines->as_array() != nullptr) {
      for (const json::Value& line : *lines->as_array()) units_back[text_member(line, "order_item_id")] += number_member(line, "quantity");
    }
  }
  left = std::max<std::int64_t>(left, 0);
  const std::int64_t amount = number_member(c.req(), "amount");
  if (amount > left) {
    return error_reply(422, "VALIDATION", "refund: only " + amount_words(left) + " of this sale can still be refunded");
  }
  const json::Value* items = sale->find("items");
  const json::Value* lines = c.req().find("lines");
  if (lines == nullptr || lines->as_array() == nullptr || items == nullptr || items->as_array() == nullptr) return std::nullopt;
  for (const json::Value& line : *lines->as_array()) {
    const std::string id = text_member(line, "order_item_id");
    for (const json::Value& item : *items->as_array()) {
      if (text_member(item, "id") != id) continue;
      const std::int64_t units = std::max<std::int64_t>(number_member(item, "quantity") - units_back[id], 0);
      if (number_member(line, "quantity") > units) {
        return error_reply(422, "VALIDATION", "refund: only " + std::to_string(units) + " of " + text_member(item, "item_name") +
                                                  " can still be refunded");
      }
    }
  }
  return std::nullopt;
}

std::optional<Reply> apply_refund(Standin& s, Command& c) {
  if (auto over = refusal_over_left(s, c)) return over;
  c.entity = Uuid::v4().to_string();
  c.out = refund_record(s, std::move(c.out), c.entity, c.caller);
  // The refunded sale comes back too, with its status after the refund.
  std::optional<FeedRow> sale = refunded_sale(s, c.out);
  c.rows.push_back({"refund", c.entity, json::to_json(c.out)});
  if (sale) c.rows.push_back(std::move(*sale));
  return std::nullopt;
}

// A waste as its terminal records it: what was wasted (a menu item or an ingredient), how much
// of it in its unit, why, when (RFC 3339), on the till open then (null when none).
struct WasteRequest {
  std::string branch_id;
  std::optional<std::string> device_id;
  std::string id;
  json::Maybe<std::string> note;
  std::string occurred_at;
  double quantity = 0;
  std::string reason;
  json::Maybe<std::string> size_label;
  std::string subject_id;
  std::string subject_kind;
  json::Maybe<std::string> till_id;
  std::string unit;

  static constexpr std::string_view json_name = "WasteRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = WasteRequest;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(device_id), VELTO_FIELD(id), VELTO_FIELD(note),
                           VELTO_FIELD(occurred_at), VELTO_FIELD(quantity), VELTO_FIELD(reason), VELTO_FIELD(size_label),
                           VELTO_FIELD(subject_id), VELTO_FIELD(subject_kind), VELTO_FIELD(till_id), VELTO_FIELD(unit));
  }
};

// A staff drink as its terminal records it: the item and how many, the day's allowance and what
// was drunk of it before, when (RFC 3339), on the till open then (null when none).
struct StaffDrinkRequest {
  std::int64_t allowance_at_record = 0;
  std::string branch_id;
  std::optional<std::string> device_id;
  std::string id;
  std::string item_name;
  std::string menu_item_id;
  std::string note;
  json::Maybe<std::string> order_id;
  bool overspent = false;
  std::int64_t quantity = 0;
  std::string recorded_at;
  json::Maybe<std::string> size_label;
  json::Maybe<std::string> till_id;
  std::int64_t used_before = 0;

  static constexpr std::string_view json_name = "StaffDrinkRequest";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = StaffDrinkRequest;
    return std::make_tuple(VELTO_FIELD(allowance_at_record), VELTO_FIELD(branch_id), VELTO_FIELD(device_id), VELTO_FIELD(id),
                           VELTO_FIELD(item_name), VELTO_FIELD(menu_item_id), VELTO_FIELD(note), VELTO_FIELD(order_id),
                           VELTO_FIELD(overspent), VELTO_FIELD(quantity), VELTO_FIELD(recorded_at), VELTO_FIELD(size_label),
                           VELTO_FIELD(till_id), VELTO_FIELD(used_before));
  }
};

// What a waste and a staff drink share as read: the branch's, at a time that reads, on a till the
// stand-in holds when it names one.
std::optional<Reply> refusal_of_record(Standin& s, std::string_view what, const std::string& branch, std::string_view time_name,
                                       const std::string& time, const json::Maybe<std::string>& till) {
  if (!s.own_branch(branch)) return record_not_found("no such branch");
  if (!DateTime::parse_rfc3339(time)) {
    return error_reply(422, "VALIDATION", std::string(what) + ": `" + std::string(time_name) + "` is not an RFC 3339 time");
  }
  if (till.has_value() && !s.latest_row("till", till.value())) return record_not_found("no till " + till.value());
  return std::nullopt;
}

std::optional<Reply> read_waste(Standin& s, Command& c) {
  WasteRequest request;
  if (auto bad = read_request(c, "waste", request)) return bad;
  if (!(request.quantity > 0)) return error_reply(422, "VALIDATION", "waste: what was wasted is more than nothing");
  return refusal_of_record(s, "waste", request.branch_id, "occurred_at", request.occurred_at, request.till_id);
}

std::optional<Reply> read_staff_drink(Standin& s, Command& c) {
  StaffDrinkRequest request;
  if (auto bad = read_request(c, "staff drink", request)) return bad;
  if (request.quantity < 1) return error_reply(422, "VALIDATION", "staff drink: a drink is at least one unit");
  if (request.allowance_at_record < 0 || request.used_before < 0) {
    return error_reply(422, "VALIDATION", "staff drink: an allowance can't be below zero");
  }
  return refusal_of_record(s, "staff drink", request.branch_id, "recorded_at", request.recorded_at, request.till_id);
}

// The live events of a command just applied: each names the entity, what the answer calls it by
// (its refs and names, for the alert's words) and where the command came from (the device, and a
// round's key), so the terminal that sent it does not alert itself.
void publish_events(Standin& s, const Command& c, const Request& r, std::int64_t seq) {
  const std::span<const TopicEvent> events = events_of_op(c.op);
  if (events.empty()) return;
  std::string device = c.text("origin_device_id");
  if (device.empty()) device = c.text("device_id");
  json::Value data = event_data(c.entity, c.out, r, std::move(device));
  if (const std::string table = c.text("table_id"); !table.empty() && data.find("table_id") == nullptr) {
    data.set("table_id", json::Value(table));
  }
  if (c.op == store::op::fire_open_ticket || c.op == store::op::add_ticket_round) {
    if (const std::string round = text_member(c.req(), "idempotency_key"); !round.empty()) {
      json::Value origin = *data.find("origin");
      origin.set("round_idempotency_key", json::Value(round));
      data.set("origin", std::move(origin));
    }
  }
  for (const TopicEvent& e : events) s.events.publish(e.topic, e.type, data, seq);
}

// What two replays of one command by its terminal share: the body without the request's times
// the terminal corrects by its clock's skew at each try (the skew it knows may have changed).
json::Value replay_identity(json::Value body) {
  json::Object* members = body.as_object();
  json::Value* request = members != nullptr ? members->find("request") : nullptr;
  if (json::Object* fields = request != nullptr ? request->as_object() : nullptr) {
    for (std::string_view time : {"created_at", "opened_at", "closed_at", "voided_at", "requested_at", "occurred_at", "recorded_at"}) {
      fields->erase(time);
    }
  }
  return body;
}

// Whether the command is the one applied under its key: the same operation and body, replayed by
// the one who applied it or by the teller the body names (a peer may have replayed the teller's
// mirrored command first).
bool is_applied_command(const std::string& applied_op, const std::string& applied_body, const std::optional<std::string>& applied_by,
                        const Command& c) {
  if (applied_op != c.op) return false;
  auto first = json::from_json<json::Value>(applied_body);
  if (!first || replay_identity(std::move(*first)) != replay_identity(c.body)) return false;
  const std::string caller = c.caller != nullptr ? c.caller->id.to_string() : std::string();
  return (applied_by && *applied_by == caller) || text_member(c.body, "teller_id") == caller;
}

// One queued command, applied once by its key: read whole first (its operation's reader), then
// its key: the command applied under it, replayed by its own caller, is answered with the first
// answer; any other command under a known key is refused (409) once the caller's rights allow it.
// A command that names no operation, or one the service does not know, is refused and nothing is
// recorded of it.
Reply replay(Standin& s, const Call& call) {
  const Request& r = call.request;
  auto body = json::from_json<json::Value>(r.body);
  if (!body || !body->is_object()) return error_reply(422, "VALIDATION", "replay body is not an object");
  const json::Value* op_value = body->find("op");
  if (op_value == nullptr || op_value->as_string() == nullptr || op_value->as_string()->empty()) {
    return error_reply(422, "VALIDATION", "op is required");
  }
  const std::string op = *op_value->as_string();
  const Operation* operation_of = operation(op);
  if (operation_of == nullptr) return error_reply(422, "UNKNOWN_OP", "unknown op " + op);
  const std::string key = command_key(*body);
  const SeedPerson* caller = call.who;
  std::lock_guard lock(s.mu);
  const json::Value* request = body->find("request");
  Command c{.body = *body,
            .request = request != nullptr && request->is_object() ? request : nullptr,
            .op = op,
            .key = key,
            .caller = caller,
            .device = r.header("X-Velto-Device").value_or(""),
            .out = request != nullptr && request->is_object() ? *request : json::Value{json::Object{}},
            .now = now_time()};
  // Read whole before anything is weighed or stored.
  if (operation_of->read != nullptr) {
    if (auto refused = operation_of->read(s, c)) return *refused;
  }
  bool key_taken = false;
  if (!sets_state(op)) {
    auto known = s.state->query_optional<std::string, std::int64_t, std::string, std::string, std::optional<std::string>>(
        "SELECT a.answer, a.seq, a.op, a.request, b.caller FROM applied a LEFT JOIN applied_by b ON b.key = a.key WHERE a.key = ?",
        key);
    if (!known) return error_reply(500, "STATE", "state: " + known.error().message);
    if (*known) {
      const auto& [answer, seq, applied_op, applied_body, applied_by] = **known;
      if (is_applied_command(applied_op, applied_body, applied_by, c)) {
        return Reply{.headers = {{"x-velto-sync-seq", std::to_string(seq)}}, .body = answer};
      }
      key_taken = true;
    }
  }
  // Decided by the caller's rights and the approval that travels with it (replay_rights.cpp): a
  // command refused there is recorded nowhere.
  if (auto refused = refusal_of_rights(s, c, r)) return *refused;
  if (key_taken) return error_reply(409, "CONFLICT", "another command was applied under the key " + key);
  // What the command writes, its feed rows and the applied command in one transaction: a command
  // refused or whose record failed left nothing, so its retry applies once.
  auto tx = sqlite::Transaction::begin(*s.state);
  if (!tx) return error_reply(500, "STATE", "state: " + tx.error().message);
  if (auto refused = operation_of->apply(s, c)) return *refused;
  // The answer names the sequence of the command's last row (a bare one when it has none).
  const std::int64_t before = s.feed_position();
  Result<std::int64_t> seq = std::int64_t{0};
  for (const FeedRow& row : c.rows) {
    seq = s.publish(row.type, row.id, row.data);
    if (!seq) return error_reply(500, "STATE", seq.error().display());
  }
  // A row that came out as it stood keeps its sequence; the command still takes one of its own.
  if (c.rows.empty() || *seq <= before) seq = s.publish(std::nullopt, c.entity, "");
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
    auto numbered = s.state->execute("UPDATE feed SET data = ? WHERE seq = ? AND type = 'order'", json::to_json(c.out), *seq);
    if (!numbered) return error_reply(500, "STATE", "state: " + numbered.error().message);
  }
  if (op == store::op::settle_open_ticket) {
    // So does the settled bill's sale, the command's last row.
    std::optional<json::Value> sale;
    if (auto recorded = s.latest_row("order", c.entity)) {
      if (auto read = json::from_json<json::Value>(*recorded); read && read->is_object()) sale = std::move(*read);
    }
    if (!sale) return error_reply(500, "STATE", "state: the settled sale's row");
    sale->set("order_number", json::Value(*seq));
    auto numbered = s.state->execute("UPDATE feed SET data = ? WHERE seq = ? AND type = 'order'", json::to_json(*sale), *seq);
    if (!numbered) return error_reply(500, "STATE", "state: " + numbered.error().message);
  }
  // A kitchen line's bump is answered with an empty body (the terminal reads any other as not sent).
  const std::string answer = c.empty_answer ? std::string() : json::to_json(c.out);
  auto put = s.state->execute("INSERT OR REPLACE INTO applied (key, op, entity, seq, request, answer) VALUES (?, ?, ?, ?, ?, ?)",
                              key, op, c.entity, *seq, r.body, answer);
  if (!put) return error_reply(500, "STATE", "state: " + put.error().message);
  if (caller != nullptr) {
    auto by = s.state->execute("INSERT OR REPLACE INTO applied_by (key, caller) VALUES (?, ?)", key, caller->id.to_string());
    if (!by) return error_reply(500, "STATE", "state: " + by.error().message);
  }
  if (auto done = tx->commit(); !done) return error_reply(500, "STATE", "state: " + done.error().message);
  publish_events(s, c, r, *seq);
  return Reply{.headers = {{"x-velto-sync-seq", std::to_string(*seq)}}, .body = answer};
}

// One page of the changefeed, the whole of it: without "since" every row's latest version as a
// full snapshot, else the versions after it.
Reply pull(Standin& s, const Call& call) {
  const std::string since_text = query_value(call.request.query, "since");
  const bool full = since_text.empty();
  const std::int64_t since = full ? 0 : std::atoll(since_text.c_str());
  api::PullResponse page;
  page.full = full;
  page.server_time = now_text();
  std::vector<api::PullChange> changes;
  json::Value snapshot{json::Object{}};
  std::int64_t last = since;
  std::vector<json::Value> tills;
  {
    std::lock_guard lock(s.mu);
    last = std::max(last, s.feed_position());
    if (full) tills = s.latest_rows("till");
    auto rows = full ? s.state->query_all<std::int64_t, std::string, std::string, std::string>(
                           "SELECT seq, type, id, data FROM feed f WHERE type IS NOT NULL AND seq = "
                           "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq")
                     : s.state->query_all<std::int64_t, std::string, std::string, std::string>(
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
  // them the stand-in has rows of the payment methods, discounts, add-ons, deals, the floor, the
  // bookings, the waitlist, the tills (the menu's items and categories the terminal still
  // fetches by their REST calls) and the branch's customers.
  if (full) {
    std::vector<std::string> types(std::begin(sync::kCompleteSnapshotTypes), std::end(sync::kCompleteSnapshotTypes));
    types.insert(types.end(), {"addon_item", "deal_rule", "customer"});
    page.types = std::move(types);
    // The snapshot holds every row the stand-in has: its ledger window starts at its earliest
    // till, so a terminal holds each till whole (its report its own, checked against the
    // service's).
    std::optional<DateTime> earliest;
    for (const json::Value& till : tills) {
      auto opened = DateTime::parse_rfc3339(text_member(till, "opened_at"));
      if (opened && (!earliest || opened->unix_millis() < earliest->unix_millis())) earliest = *opened;
    }
    page.ledger_window = api::LedgerWindow{earliest.value_or(now_time()).to_rfc3339()};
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
Reply order_by_id(Standin& s, const Call& call) {
  const std::string& id = call.param("order");
  std::lock_guard lock(s.mu);
  auto row = s.latest_row("order", id);
  if (!row) return error_reply(404, "NOT_FOUND", "no order " + id);
  return json_reply(*row);
}

// A sale's refunds and what is left to refund of it.
Reply order_refunds(Standin& s, const Call& call) {
  const std::string& id = call.param("order");
  std::lock_guard lock(s.mu);
  auto row = s.latest_row("order", id);
  if (!row) return error_reply(404, "NOT_FOUND", "no order " + id);
  auto sale = json::from_json<json::Value>(*row);
  if (!sale || !sale->is_object()) return error_reply(500, "STATE", "state: the sale's row");
  api::OrderRefunds out;
  out.order_id = *Uuid::parse(id);
  out.order_status = text_member(*sale, "status");
  out.total_amount = held_i32(number_member(*sale, "total_amount"));
  for (const json::Value& r : refunds_of(s, id)) {
    auto refund = json::from_value<api::RefundFull>(r);
    if (!refund) return error_reply(500, "STATE", "state: a refund's row: " + refund.error().display());
    ++out.refund_count;
    out.refunded_amount += refund->amount;
    if (refund->is_cash) out.refunded_cash += refund->amount;
    out.refunds.push_back(std::move(*refund));
  }
  out.refundable_remaining = out.order_status == "voided" ? 0 : std::max<std::int64_t>(0, out.total_amount - out.refunded_amount);
  return json_reply(json::to_json(out));
}

// A page of the branch's sales, newest first, filtered as asked: its till, status, teller,
// payment method and a window of creation times (RFC 3339, from included, to excluded); the
// summary's figures over every sale matched.
Reply orders_list(Standin& s, const Call& call) {
  const auto q = [&](std::string_view name) { return query_value(call.request.query, name); };
  if (!q("branch_id").empty() && !s.own_branch(q("branch_id"))) {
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
    std::lock_guard lock(s.mu);
    matched = s.latest_rows("order");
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
    if (text_member(o, "status") == "voided") {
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

constexpr Access kStaff = Access::staff;

constexpr Route kRoutes[] = {
    {"POST", "/sync/replay", kStaff, &replay},
    {"POST", "/sync/pull", kStaff, &pull},
    {"GET", "/orders", kStaff, &orders_list},
    {"GET", "/orders/{order}", kStaff, &order_by_id},
    {"GET", "/refunds/order/{order}", kStaff, &order_refunds},
};

constexpr Operation kOperations[] = {
    {store::op::create_order, &apply_create_order, &read_create_order},
    {store::op::void_order, &apply_void_order, &read_void_order},
    {store::op::refund_order, &apply_refund, &read_refund},
    // A waste and a staff drink: recorded by their keys; the terminal pulls nothing of them.
    {store::op::record_waste, &apply_recorded, &read_waste},
    {store::op::record_staff_drink, &apply_recorded, &read_staff_drink},
};

}  // namespace orders_area

const Family& orders_replay() {
  static const Family family{.name = "orders and replay", .routes = orders_area::kRoutes, .operations = orders_area::kOperations};
  return family;
}

}  // namespace velto::devcloud::standin
