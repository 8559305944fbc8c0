// Delivery: the branch's online orders and their settings. A person adds one with POST
// /delivery-orders (what a customer's order would bring); the staff accept it, move it through its
// steps, cancel it or finalise it into a sale, each change fed back as the order's "delivery" row
// (the sale as an "order" row).
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "api/models/delivery.h"
#include "api/models/orders.h"
#include "api/models/staff.h"
#include "base/json/json.h"
#include "base/uuid.h"
#include "devcloud/standin.h"
#include "rules/money.h"

namespace velto::devcloud::standin {
namespace delivery_area {

std::string delivery_text(const api::DeliveryOrder& o) { return json::to_json(api::write_delivery_order_json(o)); }

std::optional<api::DeliveryOrder> delivery_version(Standin& s, const std::string& id) {
  auto row = s.latest_row("delivery", id);
  if (!row) return std::nullopt;
  auto value = json::from_json<json::Value>(*row);
  if (!value) return std::nullopt;
  auto order = api::delivery_order_from_value(*value);
  return order ? std::optional<api::DeliveryOrder>(std::move(*order)) : std::nullopt;
}

bool channel_known(std::string_view channel) {
  return channel == "in_mall" || channel == "outside" || channel == "pickup" || channel == "umbrella";
}

// ---- the bodies as read ----
//
// Each change's body read whole into its record before the order is touched: a member of the
// wrong type or missing is a 422 naming the change, as the terminal's client writes them
// (api/delivery_api.h).

// A customer's order: {"customer_name", "customer_phone", "channel"?, "items", "address_line"?,
// "delivery_notes"?}, each item {"menu_item_id", "quantity"?} (one when left out).
struct NewOrderItem {
  std::string menu_item_id;
  std::optional<std::int64_t> quantity;

  static constexpr std::string_view json_name = "NewOrderItem";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = NewOrderItem;
    return std::make_tuple(VELTO_FIELD(menu_item_id), VELTO_FIELD(quantity));
  }
};

struct NewOrderBody {
  std::optional<std::string> address_line;
  std::optional<std::string> channel;
  std::string customer_name;
  std::string customer_phone;
  std::optional<std::string> delivery_notes;
  std::vector<NewOrderItem> items;

  static constexpr std::string_view json_name = "NewOrderBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = NewOrderBody;
    return std::make_tuple(VELTO_FIELD(address_line), VELTO_FIELD(channel), VELTO_FIELD(customer_name),
                           VELTO_FIELD(customer_phone), VELTO_FIELD(delivery_notes), VELTO_FIELD(items));
  }
};

// {"status"}: the step it moves to.
struct StatusBody {
  std::string status;

  static constexpr std::string_view json_name = "StatusBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = StatusBody;
    return std::make_tuple(VELTO_FIELD(status));
  }
};

// {"extra_prep_minutes"}.
struct PrepTimeBody {
  std::int64_t extra_prep_minutes = 0;

  static constexpr std::string_view json_name = "PrepTimeBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = PrepTimeBody;
    return std::make_tuple(VELTO_FIELD(extra_prep_minutes));
  }
};

// {"reason": text or null, "restore_inventory"}: either may be left out (no reason, no restock).
struct CancelBody {
  std::optional<std::string> reason;
  bool restore_inventory = false;

  static constexpr std::string_view json_name = "CancelBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = CancelBody;
    return std::make_tuple(VELTO_FIELD(reason), VELTO_FIELD(restore_inventory, json::Presence::defaulted));
  }
};

// {"payment_method", "till_id"}: how it was paid, and the till the sale goes on.
struct FinalizeBody {
  std::string payment_method;
  Uuid till_id;

  static constexpr std::string_view json_name = "FinalizeBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = FinalizeBody;
    return std::make_tuple(VELTO_FIELD(payment_method), VELTO_FIELD(till_id));
  }
};

// {"branch_id", "channel", "mode"}.
struct AcceptingBody {
  std::string branch_id;
  std::string channel;
  std::string mode;

  static constexpr std::string_view json_name = "AcceptingBody";
  static constexpr bool json_object_only = true;
  template <class = void>
  static constexpr auto json_fields() {
    using R = AcceptingBody;
    return std::make_tuple(VELTO_FIELD(branch_id), VELTO_FIELD(channel), VELTO_FIELD(mode));
  }
};

// The request's body as `B`; a 422 naming `what` when it does not read (an empty body reads as {}).
template <class B>
std::optional<Reply> read_body(const Call& call, std::string_view what, B& body) {
  auto read = json::from_json<B>(call.request.body.empty() ? std::string("{}") : call.request.body);
  if (!read) return error_reply(422, "VALIDATION", std::string(what) + ": " + read.error().display());
  body = std::move(*read);
  return std::nullopt;
}

// A new online order, priced from the menu, the channel's fee on top.
Reply new_order(Standin& s, const Call& call) {
  NewOrderBody body;
  if (auto bad = read_body(call, "order", body)) return *bad;
  if (body.customer_name.empty()) return error_reply(422, "VALIDATION", "customer_name is required");
  if (body.customer_phone.empty()) return error_reply(422, "VALIDATION", "customer_phone is required");
  const std::string channel = body.channel.value_or("").empty() ? std::string("outside") : *body.channel;
  if (!channel_known(channel)) return error_reply(422, "VALIDATION", "channel is in_mall, outside, pickup or umbrella");
  if (body.items.empty()) return error_reply(422, "VALIDATION", "items: at least one {menu_item_id, quantity}");
  json::Array lines;
  std::int64_t subtotal = 0;
  for (const NewOrderItem& item : body.items) {
    const std::string& id = item.menu_item_id;
    const auto price = s.item_prices.find(id);
    if (price == s.item_prices.end()) return error_reply(422, "VALIDATION", "no menu item " + id);
    const std::int64_t quantity = item.quantity.value_or(1);
    if (quantity < 1 || quantity > 99) return error_reply(422, "VALIDATION", "quantity is 1 to 99");
    json::Value line{json::Object{}};
    line.set("item_name", json::Value(s.item_names.at(id)));
    line.set("line_total", json::Value(quantity * price->second));
    line.set("menu_item_id", json::Value(id));
    line.set("quantity", json::Value(quantity));
    line.set("unit_price", json::Value(std::int64_t{price->second}));
    subtotal += quantity * price->second;
    lines.push_back(std::move(line));
  }
  const DateTime now = now_time();
  std::lock_guard lock(s.mu);
  api::DeliveryOrder o;
  o.branch_id = s.org.branch.id;
  json::Value cart{json::Object{}};
  cart.set("lines", json::Value(std::move(lines)));
  o.cart = std::move(cart);
  o.channel = channel;
  o.created_at = o.updated_at = now;
  o.customer_name = body.customer_name;
  o.customer_phone = body.customer_phone;
  const api::BranchDeliverySettings& settings = s.delivery_settings;
  o.delivery_fee = channel == "in_mall"    ? settings.in_mall_fee
                   : channel == "pickup"   ? settings.pickup_fee
                   : channel == "umbrella" ? settings.umbrella_fee
                                           : 0;
  if (!body.address_line.value_or("").empty()) o.address_line = *body.address_line;
  if (!body.delivery_notes.value_or("").empty()) o.delivery_notes = *body.delivery_notes;
  auto count = s.state->query_one<std::int64_t>("SELECT COUNT(DISTINCT id) FROM feed WHERE type = 'delivery'");
  o.delivery_ref = "D-" + std::to_string(1001 + (count ? *count : 0));
  o.id = Uuid::v4();
  o.org_id = s.org.org_id;
  o.payment_method_hint = std::string("Cash");
  o.status = "received";
  o.subtotal = held_i32(subtotal);
  o.total = held_i32(subtotal + o.delivery_fee);
  auto seq = s.publish_all({{"delivery", o.id.to_string(), delivery_text(o)}});
  if (!seq) return error_reply(500, "STATE", seq.error().display());
  s.events.publish("delivery", "delivery.created", event_data(o.id.to_string(), json::to_value(o), call.request), *seq);
  return json_reply(delivery_text(o), 201);
}

// The steps an order takes, in order; a rejection only before it is made.
constexpr std::array<std::string_view, 6> kSteps = {"received", "confirmed", "preparing", "ready", "out_for_delivery",
                                                    "delivered"};
bool closed(const api::DeliveryOrder& o) { return o.status == "rejected" || o.status == "delivered" || o.status == "cancelled"; }

// What a change of one order asks: the order found (under `mu`), its body read as `B`.
template <class B>
struct Change {
  std::optional<api::DeliveryOrder> order;
  B body;
};

// The order a change names and its body; a reply when there is none to make.
template <class B>
std::optional<Reply> changing(Standin& s, const Call& call, std::string_view what, Change<B>& change) {
  const std::string& id = call.param("order");
  if (!Uuid::parse(id)) return record_not_found("no delivery order " + id);
  change.order = delivery_version(s, id);
  if (!change.order) return error_reply(404, "NOT_FOUND", "no delivery order " + id);
  return read_body(call, what, change.body);
}

// The order changed: its new version fed, announced, and answered.
Reply changed(Standin& s, const Call& call, api::DeliveryOrder& o, const DateTime& now) {
  o.updated_at = now;
  auto seq = s.publish_all({{"delivery", o.id.to_string(), delivery_text(o)}});
  if (!seq) return error_reply(500, "STATE", seq.error().display());
  s.events.publish("delivery", "delivery.updated", event_data(o.id.to_string(), json::to_value(o), call.request), *seq);
  return json_reply(delivery_text(o));
}

Reply get_order(Standin& s, const Call& call) {
  const std::string& id = call.param("order");
  if (!Uuid::parse(id)) return record_not_found("no delivery order " + id);
  std::lock_guard lock(s.mu);
  std::optional<api::DeliveryOrder> o = delivery_version(s, id);
  return o ? json_reply(delivery_text(*o)) : error_reply(404, "NOT_FOUND", "no delivery order " + id);
}

// {"status"}: the next step (any later one), or "rejected" before the order is made.
Reply set_status(Standin& s, const Call& call) {
  std::lock_guard lock(s.mu);
  Change<StatusBody> change;
  if (auto refused = changing(s, call, "status", change)) return *refused;
  api::DeliveryOrder& o = *change.order;
  const DateTime now = now_time();
  const std::string& status = change.body.status;
  const auto at = std::find(kSteps.begin(), kSteps.end(), status);
  const auto from = std::find(kSteps.begin(), kSteps.end(), o.status);
  if (status != "rejected" && at == kSteps.end()) return error_reply(422, "VALIDATION", "no status " + status);
  if (closed(o)) return error_reply(409, "CONFLICT", "the order is " + o.status);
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
  return changed(s, call, o, now);
}

// {"extra_prep_minutes"}: 0 to 1440 more minutes to prepare.
Reply set_prep_time(Standin& s, const Call& call) {
  std::lock_guard lock(s.mu);
  Change<PrepTimeBody> change;
  if (auto refused = changing(s, call, "prep time", change)) return *refused;
  api::DeliveryOrder& o = *change.order;
  const std::int64_t minutes = change.body.extra_prep_minutes;
  if (minutes < 0 || minutes > 24 * 60) return error_reply(422, "VALIDATION", "extra_prep_minutes is 0 to 1440");
  if (closed(o)) return error_reply(409, "CONFLICT", "the order is " + o.status);
  o.extra_prep_minutes = static_cast<std::int32_t>(minutes);
  return changed(s, call, o, now_time());
}

// {"reason"?, "restore_inventory"?}: an order not yet a sale, cancelled.
Reply cancel(Standin& s, const Call& call) {
  std::lock_guard lock(s.mu);
  Change<CancelBody> change;
  if (auto refused = changing(s, call, "cancel", change)) return *refused;
  api::DeliveryOrder& o = *change.order;
  if (closed(o) || o.order_id.has_value()) return error_reply(409, "CONFLICT", "the order is " + o.status);
  const DateTime now = now_time();
  o.status = "cancelled";
  o.cancelled_at = now;
  o.cancel_reason = change.body.reason ? json::Maybe<std::string>(*change.body.reason) : json::Maybe<std::string>::null();
  o.cancel_restocked = change.body.restore_inventory;
  return changed(s, call, o, now);
}

// {"payment_method", "till_id"}: an accepted order made a sale on that till (one the stand-in
// holds, else 404), delivered.
Reply finalize(Standin& s, const Call& call) {
  std::lock_guard lock(s.mu);
  Change<FinalizeBody> change;
  if (auto refused = changing(s, call, "finalize", change)) return *refused;
  api::DeliveryOrder& o = *change.order;
  const std::string& method = change.body.payment_method;
  if (!s.cash_flag(method).has_value()) return error_reply(422, "VALIDATION", "no payment method " + method);
  const std::optional<Uuid> till_id = change.body.till_id;
  if (!s.latest_row("till", till_id->to_string())) return record_not_found("no till " + till_id->to_string());
  if (o.order_id.has_value()) return error_reply(409, "CONFLICT", "the order is already a sale");
  if (closed(o) || o.status == "received") return error_reply(409, "CONFLICT", "the order is " + o.status);
  const DateTime now = now_time();
  const Uuid sale_id = Uuid::v4();
  api::OrderFull sale;
  sale.branch_id = s.org.branch.id;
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
  // Its bill as any sale's: the items at the branch's tax (no service charge on a delivery), the
  // fee on top of the bill.
  const api::TaxPolicyPublic& tax = s.org.tax_policy;
  const rules::BillAmounts bill =
      rules::tax_on_amount(o.subtotal, rules::BillDiscount::none(),
                           rules::BillSettings{.tax_rate = rules::decimal_from_f64(tax.tax_rate),
                                               .tax_inclusive = tax.tax_inclusive,
                                               .service_charge_taxable = tax.service_charge_taxable});
  sale.subtotal = o.subtotal;
  sale.tax_amount = held_i32(bill.tax_minor);
  sale.tax_inclusive = tax.tax_inclusive;
  sale.tax_rate_applied = tax.tax_rate;
  sale.total_amount = held_i32(bill.total_minor + o.delivery_fee);
  sale.teller_id = call.who->id;
  sale.teller_name = call.who->name;
  sale.timezone = s.org.branch.timezone;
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
      if (auto t = s.item_translations.find(text_member(in, "menu_item_id")); t != s.item_translations.end()) {
        line.name_translations = t->second;
      }
      line.cost_missing = true;
      sale.items.push_back(std::move(line));
    }
  }
  sale.payment_legs.push_back(api::PaymentLeg{sale.total_amount, s.cash_flag(method), method});
  o.order_id = sale_id;
  o.payment_method = method;
  if (o.status != "delivered") {
    o.status = "delivered";
    o.delivered_at = now;
  }
  o.updated_at = now;
  // The sale, made here and not on a terminal, takes the number of its own row's sequence.
  sale.order_number = s.feed_position() + 2;
  const std::vector<FeedRow> rows = {{"delivery", o.id.to_string(), delivery_text(o)},
                                     {"order", sale_id.to_string(), json::to_json(sale)}};
  auto seq = s.publish_all(rows);
  if (!seq) return error_reply(500, "STATE", seq.error().display());
  s.events.publish("delivery", "delivery.updated", event_data(o.id.to_string(), json::to_value(o), call.request), *seq);
  s.events.publish("orders", "order.created", event_data(sale_id.to_string(), json::to_value(sale), call.request), *seq);
  api::FinalizeResponse answer;
  answer.delivery_order = o;
  answer.order_id = sale_id;
  answer.order_ref = sale.order_ref;
  return json_reply(json::to_json(answer));
}

Reply settings(Standin& s, const Call&) {
  std::lock_guard lock(s.mu);
  return json_reply(json::to_json(s.delivery_settings));
}

// The switch of a channel's intake: its override word ("auto", "open" or "closed"). A field
// missing is a 422 as a wrong one is; a branch named that is not the stand-in's a 404.
Reply accepting(Standin& s, const Call& call) {
  AcceptingBody body;
  if (auto bad = read_body(call, "accepting", body)) return *bad;
  if (body.branch_id.empty()) return error_reply(422, "VALIDATION", "branch_id is required");
  if (!s.own_branch(body.branch_id)) return error_reply(404, "NOT_FOUND", "no such branch");
  const std::string& channel = body.channel;
  const std::string& mode = body.mode;
  if (!channel_known(channel)) return error_reply(422, "VALIDATION", "channel is in_mall, outside, pickup or umbrella");
  if (mode != "auto" && mode != "open" && mode != "closed") return error_reply(422, "VALIDATION", "mode is auto, open or closed");
  std::lock_guard lock(s.mu);
  api::BranchDeliverySettings& d = s.delivery_settings;
  (channel == "in_mall" ? d.in_mall_override : channel == "outside" ? d.outside_override
                                           : channel == "pickup"    ? d.pickup_override
                                                                    : d.umbrella_override) = mode;
  return json_reply(json::to_json(d));
}

// The seed's online orders came in over the quarter hour before the stand-in first started:
// their times move by one offset, so their order and the gaps between their steps stay.
Result<void> feed_seed(Standin& s) {
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  for (const api::DeliveryOrder& o : s.delivery_seed) earliest = std::min(earliest, o.created_at.unix_millis());
  const std::int64_t shift = now_seconds() * 1000 - 15 * 60 * 1000 - earliest;
  const auto moved = [&](const DateTime& t) { return DateTime::from_unix_millis(t.unix_millis() + shift); };
  for (api::DeliveryOrder o : s.delivery_seed) {
    o.created_at = moved(o.created_at);
    o.updated_at = moved(o.updated_at);
    for (json::Maybe<DateTime>* t : {&o.confirmed_at, &o.preparing_at, &o.ready_at, &o.out_for_delivery_at}) {
      if (t->has_value()) *t = moved(t->value());
    }
    if (auto r = s.publish_once("delivery", o.id.to_string(), delivery_text(o)); !r) return r;
  }
  return {};
}

constexpr Access kStaff = Access::staff;

constexpr Route kRoutes[] = {
    // A customer's online order, as a person adds one by hand (no staff token: it is not the staff's).
    {"POST", "/delivery-orders", Access::anyone, &new_order},
    {"GET", "/delivery-orders/{order}", kStaff, &get_order},
    {"POST", "/delivery-orders/{order}/status", kStaff, &set_status},
    {"POST", "/delivery-orders/{order}/prep-time", kStaff, &set_prep_time},
    {"POST", "/delivery-orders/{order}/cancel", kStaff, &cancel},
    {"POST", "/delivery-orders/{order}/finalize", kStaff, &finalize},
    {"GET", "/delivery/settings", kStaff, &settings},
    {"POST", "/delivery/accepting", kStaff, &accepting},
};

}  // namespace delivery_area

const Family& delivery() {
  static const Family family{.name = "delivery", .routes = delivery_area::kRoutes, .feed_seed = &delivery_area::feed_seed};
  return family;
}

}  // namespace velto::devcloud::standin
