// The stand-in's online orders (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

// Takes delivery orders in, moves them through their statuses and turns them into sales, keeping
// each order as JSON rows in the feed table. A new order is priced, given a reference and
// published; a later action reads the latest row with delivery_version, edits that copy and
// publishes a new one. Finalizing publishes the order and its sale in one transaction. The methods
// that handle requests take mu themselves, while the row helpers take no lock and rely on the
// caller holding it. Accepting modes are different: they are set on the shared in-memory settings.
auto DevCloud::Impl::delivery_version(const std::string& id) -> std::optional<api::DeliveryOrder> {
  auto row = latest_row("delivery", id);
  if (!row) return std::nullopt;
  // A stored row that does not parse gives the same empty result as a missing one, so
  // delivery_route answers both with 404.
  auto value = json::from_json<json::Value>(*row);
  if (!value) return std::nullopt;
  auto order = api::delivery_order_from_value(*value);
  return order ? std::optional<api::DeliveryOrder>(std::move(*order)) : std::nullopt;
}

// The feed row and the reply both use this text, and delivery_version reads it back, so what is
// written here must stay readable by delivery_order_from_value.
auto DevCloud::Impl::delivery_text(const api::DeliveryOrder& o) -> std::string { return json::to_json(api::write_delivery_order_json(o)); }

// Publishes the rows in the order given and returns the sequence of the last one, or 0 for an
// empty list. The commit comes only after every row has succeeded, so an early return leaves none
// of them recorded.
auto DevCloud::Impl::publish_all(const std::vector<FeedRow>& rows) -> Result<std::int64_t> {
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

// The match is exact, and an empty channel fails it. new_delivery_order therefore fills in its
// default before asking, while delivery_accepting refuses an empty one.
auto DevCloud::Impl::channel_known(std::string_view channel) -> bool {
  return channel == "in_mall" || channel == "outside" || channel == "pickup" || channel == "umbrella";
}

// Everything in the request is checked before the lock is taken and before anything is written, so
// a refused order leaves no row and uses up no reference.
auto DevCloud::Impl::new_delivery_order(const Request& r) -> Reply {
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
    // Only the id and quantity are read from the request's line; name and price come from the menu
    // held here, so a price sent by the client has no effect.
    const std::string id = text_member(item, "menu_item_id");
    const auto price = item_prices.find(id);
    if (price == item_prices.end()) return error_reply(422, "VALIDATION", "no menu item " + id);
    const json::Value* qty = item.find("quantity");
    // A missing quantity means 1, while one that cannot be read as an integer becomes 0 and is
    // refused by the range check below.
    const std::int64_t quantity = qty == nullptr ? 1 : qty->as_i64().value_or(0);
    if (quantity < 1 || quantity > 99) return error_reply(422, "VALIDATION", "quantity is 1 to 99");
    json::Value line{json::Object{}};
    // at() throws on a missing key, so every id in item_prices must also be in item_names.
    line.set("item_name", json::Value(item_names.at(id)));
    // With a unit price of 4500 and a quantity of 3, the line total is 13500, and the same amount
    // is added to the subtotal.
    line.set("line_total", json::Value(quantity * price->second));
    line.set("menu_item_id", json::Value(id));
    line.set("quantity", json::Value(quantity));
    line.set("unit_price", json::Value(std::int64_t{price->second}));
    subtotal += quantity * price->second;
    lines.push_back(std::move(line));
  }
  const DateTime now = DateTime::from_unix_millis(now_seconds() * 1000);
  // Held from the count behind the reference until the row is published; otherwise two orders
  // arriving together could take the same reference.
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
  // An outside order falls to the last case and gets a fee of 0 here. For the others the fee is
  // added to the total: a subtotal of 13500 with a fee of 1000 gives 14500.
  o.delivery_fee = channel == "in_mall"    ? delivery_settings.in_mall_fee
                   : channel == "pickup"   ? delivery_settings.pickup_fee
                   : channel == "umbrella" ? delivery_settings.umbrella_fee
                                           : 0;
  if (!text("address_line").empty()) o.address_line = text("address_line");
  if (!text("delivery_notes").empty()) o.delivery_notes = text("delivery_notes");
  // An order has a row for each published version, so distinct ids are counted rather than rows.
  // With no orders yet the reference is D-1001; with three it is D-1004.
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

// The closed statuses, from which no action in delivery_route moves an order on.
auto DevCloud::Impl::delivery_closed(const api::DeliveryOrder& o) -> bool {
  return o.status == "rejected" || o.status == "delivered" || o.status == "cancelled";
}

// The rest of the path is an id alone or an id, a slash and an action. Without a slash, substr
// takes the whole text as the id and the action stays empty, which only GET accepts.
auto DevCloud::Impl::delivery_route(const Request& r, const std::string& rest, const SeedPerson& who) -> Reply {
  const std::size_t slash = rest.find('/');
  const std::string id = rest.substr(0, slash);
  const std::string action = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
  if (!Uuid::parse(id)) return not_found(r);
  std::lock_guard lock(mu);
  std::optional<api::DeliveryOrder> found = delivery_version(id);
  if (!found) return error_reply(404, "NOT_FOUND", "no delivery order " + id);
  // This refers to a local copy, so edits reach the feed only through publish_all, and a refusal
  // halfway through leaves the stored order as it was.
  api::DeliveryOrder& o = *found;
  if (r.method == "GET" && action.empty()) return json_reply(delivery_text(o));
  if (r.method != "POST") return not_found(r);
  // An empty body counts as an empty object, so an action whose fields are all optional, such as
  // cancel, can be sent without one.
  auto body = json::from_json<json::Value>(r.body.empty() ? std::string("{}") : r.body);
  if (!body || !body->is_object()) return error_reply(422, "VALIDATION", "the body is not a JSON object");
  const DateTime now = DateTime::from_unix_millis(now_seconds() * 1000);
  std::vector<FeedRow> rows;
  if (action == "status") {
    const std::string status = text_member(*body, "status");
    const auto at = std::find(kDeliverySteps.begin(), kDeliverySteps.end(), status);
    const auto from = std::find(kDeliverySteps.begin(), kDeliverySteps.end(), o.status);
    // A rejection is let past the list check because it has its own rule below: it is allowed only
    // from received or confirmed.
    if (status != "rejected" && at == kDeliverySteps.end()) return error_reply(422, "VALIDATION", "no status " + status);
    if (delivery_closed(o)) return error_reply(409, "CONFLICT", "the order is " + o.status);
    if (status == "rejected") {
      if (o.status != "received" && o.status != "confirmed") return error_reply(409, "CONFLICT", "the order is " + o.status);
      o.rejected_at = now;
    } else {
      // Positions in kDeliverySteps are compared, so an order only moves forward. From position 1,
      // a move to 3 passes and a repeat of 1 is a conflict. Steps jumped over get no time of their
      // own.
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
    // The range is checked on the 64-bit value, so the later cast to 32 bits loses nothing. The
    // number replaces the earlier one rather than adding to it.
    if (minutes == nullptr || !minutes->as_i64() || *minutes->as_i64() < 0 || *minutes->as_i64() > 24 * 60) {
      return error_reply(422, "VALIDATION", "extra_prep_minutes is 0 to 1440");
    }
    if (delivery_closed(o)) return error_reply(409, "CONFLICT", "the order is " + o.status);
    o.extra_prep_minutes = static_cast<std::int32_t>(*minutes->as_i64());
  } else if (action == "cancel") {
    // An order that already has a sale cannot be cancelled, whatever its status.
    if (delivery_closed(o) || o.order_id.has_value()) return error_reply(409, "CONFLICT", "the order is " + o.status);
    o.status = "cancelled";
    o.cancelled_at = now;
    const json::Value* reason = body->find("reason");
    o.cancel_reason = reason != nullptr && reason->as_string() ? json::Maybe<std::string>(*reason->as_string())
                                                                : json::Maybe<std::string>::null();
    const json::Value* restock = body->find("restore_inventory");
    // Only a literal true counts; a missing or non-boolean value records false.
    o.cancel_restocked = restock != nullptr && restock->as_bool() == std::optional<bool>(true);
  } else if (action == "finalize") {
    // Asked before the closed check, so a repeated finalize is told that the sale exists, and an
    // order never gets a second one.
    if (o.order_id.has_value()) return error_reply(409, "CONFLICT", "the order is already a sale");
    if (delivery_closed(o) || o.status == "received") return error_reply(409, "CONFLICT", "the order is " + o.status);
    const std::string method = text_member(*body, "payment_method");
    if (!cash_flag(method).has_value()) return error_reply(422, "VALIDATION", "no payment method " + method);
    auto till_id = Uuid::parse(text_member(*body, "till_id"));
    if (!till_id) return error_reply(422, "VALIDATION", "till_id is not an id");
    // Made up front because the sale, its lines, the order and the answer all carry this id.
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
    // The amounts are copied from the order, not summed again from the cart, so the sale matches
    // what the customer was quoted.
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
    // One leg carries the whole total. cash_flag has a value here because the method was checked
    // above.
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
    // The order's row must go first: if the highest sequence is 40, it takes 41 and the sale takes
    // 42, the number already written into the sale.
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
  // Shared ending of status, prep-time and cancel; finalize has already returned with its own
  // answer.
  o.updated_at = now;
  if (auto seq = publish_all({{"delivery", o.id.to_string(), delivery_text(o)}}); !seq) {
    return error_reply(500, "STATE", seq.error().display());
  }
  return json_reply(delivery_text(o));
}

auto DevCloud::Impl::delivery_accepting(const Request& r) -> Reply {
  auto body = json::from_json<json::Value>(r.body);
  if (!body || !body->is_object()) return error_reply(422, "VALIDATION", "the body is not a JSON object");
  // The ids are compared as text, so the branch must be written just as to_string writes it.
  if (text_member(*body, "branch_id") != org.branch.id.to_string()) return error_reply(404, "NOT_FOUND", "no such branch");
  const std::string channel = text_member(*body, "channel");
  const std::string mode = text_member(*body, "mode");
  if (!channel_known(channel)) return error_reply(422, "VALIDATION", "channel is in_mall, outside, pickup or umbrella");
  if (mode != "auto" && mode != "open" && mode != "closed") return error_reply(422, "VALIDATION", "mode is auto, open or closed");
  std::lock_guard lock(mu);
  // A reference, so the assignment below changes the shared settings. Its last case takes umbrella
  // without testing for it, which holds only because channel_known has already passed.
  api::BranchDeliverySettings& s = delivery_settings;
  (channel == "in_mall" ? s.in_mall_override : channel == "outside" ? s.outside_override
                                           : channel == "pickup"    ? s.pickup_override
                                                                    : s.umbrella_override) = mode;
  return json_reply(json::to_json(s));
}

}  // namespace velto::devcloud
