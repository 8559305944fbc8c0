// The rows the stand-in writes of bills, sales, refunds and cash movements, and their kitchen
// rounds (devcloud/dev_cloud_impl.h).
#include "devcloud/dev_cloud_impl.h"

namespace velto::devcloud {

// No such bill and a row that cannot be read both come back empty; the caller cannot tell them
// apart.
auto DevCloud::Impl::ticket_row(const std::string& id) -> std::optional<api::OpenTicketView> {
  auto row = latest_row(std::string(store::row::open_ticket), id);
  if (!row) return std::nullopt;
  auto read = json::from_json<api::OpenTicketView>(*row);
  return read ? std::optional<api::OpenTicketView>(std::move(*read)) : std::nullopt;
}

// Turns ordered items into bill lines, each with a new id. All lines of one call share the round
// number and the firing time, and kitchen_round later picks its lines by that number.
auto DevCloud::Impl::round_lines(const std::vector<api::OrderItemInput>& items, std::int32_t round, const DateTime& at) const -> std::vector<api::OpenTicketItemView> {
  std::vector<api::OpenTicketItemView> out;
  for (const api::OrderItemInput& in : items) {
    api::OpenTicketItemView item;
    item.id = Uuid::v4();
    json::Value line{json::Object{}};
    // An item without an id uses end() just like one whose id is unknown, so the single test on
    // the next line gives both the name "Item".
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
      // An add-on whose id has no known name is left out of the modifiers. The list is set even
      // when it is empty, so a reader finds an array in each line.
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

// Builds the sale from the request alone, with the seed's names filled in. Amounts the request
// states are kept as sent; sums worked out here only fill the gaps. A null teller leaves the
// teller's fields unset.
auto DevCloud::Impl::order_record(const api::CreateOrderRequest& req, const Uuid& id, const SeedPerson* teller, const DateTime& now) const -> api::OrderFull {
  // A missing or null entry becomes an empty object, so name_translations is an object and not
  // null.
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
  // The request's one till id fills both shift_id and till_id.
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
  // Appends the add-ons to the line and returns their sum in 64 bits; it does not touch the line's
  // own total.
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
      // A price of 500, quantity 2, on 3 units gives 3000. The price is widened before multiplying
      // so the product is not worked out in 32 bits, and `times` counts as at least 1.
      const std::int64_t value = std::int64_t{addon.unit_price} * addon.quantity * std::max<std::int64_t>(times, 1);
      addon.line_total = held_i32(value);
      total += value;
      line.addons.push_back(std::move(addon));
    }
    return total;
  };
  std::int64_t sum = 0;
  // Deals name lines by their place in the request, but a combo adds lines of its own to o.items.
  // With a combo of two picks followed by a coffee, the coffee is index 1 in the request and index
  // 3 in o.items, so the ids are kept apart here.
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
      // Without a stated price it is derived from the total, add-ons included: 1000 over 3 units
      // gives 333. A quantity of 0 would divide by zero, so the total itself stands in.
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
    // Copied before the line is moved into o.items; each part below refers back to its head by
    // this id.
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
      // The share covers the whole pick of one combo, while the surcharge is per unit picked. For
      // 2 combos with a pick of 3, a share of 400 and a surcharge of 50: 6 units, and 2 * (400 + 3
      // * 50) = 1100. The unit price is then 1100 / 6 = 183.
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
    // A rule id that is not among the deal rows leaves the name as it was; the deal is still
    // recorded.
    for (const rules::DealView& d : deal_rows) {
      if (d.id == in.deal_rule_id.to_string()) deal.name = d.name;
    }
    deal.times = in.times;
    for (const api::DealLineInput& l : in.lines) {
      // An index outside the request's lines is skipped without failing the sale. The negative
      // test has to come before the cast, which would turn -1 into a huge unsigned number.
      if (l.line_index < 0 || static_cast<std::size_t>(l.line_index) >= line_ids.size()) continue;
      deal.lines.push_back(api::OrderDealLine{0, line_ids[static_cast<std::size_t>(l.line_index)], l.units});
    }
    // The list is created with the first deal, so a sale without deals leaves the member absent
    // instead of empty.
    if (!o.deals.has_value()) o.deals.emplace();
    o.deals->push_back(std::move(deal));
  }
  o.subtotal = req.subtotal.has_value() ? req.subtotal.value() : held_i32(sum);
  o.total_amount = req.total_amount.has_value() ? req.total_amount.value() : o.subtotal;
  // One leg for the whole total stands in when no splits were sent. A splits list that is present
  // but empty counts as sent and gives no legs.
  if (req.payment_splits.has_value()) {
    for (const api::PaymentSplitInput& split : req.payment_splits.value()) {
      o.payment_legs.push_back(api::PaymentLeg{split.amount, cash_flag(split.method), split.method});
    }
  } else {
    o.payment_legs.push_back(api::PaymentLeg{o.total_amount, cash_flag(o.payment_method), o.payment_method});
  }
  return o;
}

// Makes the sale out of the bill as it stands: the lines come from the ticket, the payment from
// the request. Charges are worked out by the same ledger function as in price(), so a bill and its
// sale follow one calculation.
auto DevCloud::Impl::settled_order_record(const api::OpenTicketView& t, const api::SettleOpenTicketRequest& req, const Uuid& id, const SeedPerson* teller, const DateTime& at) const -> api::OrderFull {
  api::OrderFull o;
  o.amount_tendered = opt_of(req.amount_tendered);
  o.branch_id = t.branch_id;
  o.change_given = opt_of(req.change_given);
  o.created_at = at;
  // For the customer, the discount and its type, what the request says at settling wins over what
  // the bill holds; the customer's name comes from the bill alone.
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
    // Voided lines are left out here and so also out of the subtotal below, as price() does for
    // the open bill.
    if (item.voided) continue;
    api::OrderItemFull line;
    line.id = Uuid::v4();
    line.order_id = id;
    // The line is loose JSON, in the shape round_lines writes, so each member is checked for
    // presence and type before use. Without them the name becomes "Item" and the quantity 1.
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
    // Whole division: a line of 1000 for 3 units shows 333 each, so quantity times unit price can
    // fall short of the line's total. The total is the figure to add up.
    line.unit_price = line.quantity > 0 ? item.line_total / line.quantity : item.line_total;
    line.menu_item_id = opt_of(item.menu_item_id);
    line.cost_missing = true;
    o.items.push_back(std::move(line));
  }
  std::optional<ledger::TicketDiscount> discount;
  if (o.discount_type.has_value()) {
    // The value is read from the same side as the type. If the request names a type without a
    // value, the bill's value is not borrowed, since it belongs to the bill's own type of
    // discount.
    const json::Maybe<double>& value = req.discount_type.has_value() ? req.discount_value : t.discount_value;
    discount = ledger::TicketDiscount{o.discount_type.value(),
                                      value.has_value() ? std::optional<double>(value.value()) : std::nullopt};
  }
  std::int64_t subtotal = 0;
  for (const api::OrderItemFull& line : o.items) subtotal += line.line_total;
  const ledger::TicketRates rates{org.tax_policy.tax_rate, org.tax_policy.service_charge_rate, org.tax_policy.tax_inclusive,
                                  org.tax_policy.service_charge_taxable};
  // The service charge can be waived only at this point, by the request; price() passes false for
  // the open bill.
  const ledger::TicketBillView bill =
      ledger::ticket_bill_for_subtotal(subtotal, rates, discount, req.waive_service_charge.value_or(false));
  o.subtotal = held_i32(bill.subtotal);
  // The discount and the total sent by the request replace the computed ones. Tax and service
  // charge are taken from the computation either way.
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

// Matches a payment method by its exact id or by its name in any letter case; the first match
// decides. After that only the word "cash" itself is recognized. An absent result means unknown,
// which is not the same as false.
auto DevCloud::Impl::cash_flag(const std::string& method) const -> json::Maybe<bool> {
  const auto lower = [](std::string text) {
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which bytes beyond ASCII can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  for (const api::OrgPaymentMethod& m : payment_rows) {
    if (m.id.to_string() == method || lower(m.name) == lower(method)) return m.is_cash;
  }
  if (lower(method) == "cash") return true;
  return json::Maybe<bool>::absent();
}

// Works on its own copy of the refund as sent, overwrites what the service decides and returns it;
// other members pass through. Nothing is stored here.
auto DevCloud::Impl::refund_record(json::Value record, const std::string& id, const SeedPerson* issuer) const -> json::Value {
  record.set("id", json::Value(id));
  record.set("branch_id", json::Value(org.branch.id.to_string()));
  const json::Value* method = record.find("method");
  const json::Maybe<bool> cash = cash_flag(method && method->as_string() ? *method->as_string() : "");
  // A refund needs a plain yes or no, so a method that cash_flag does not know is written as not
  // cash.
  record.set("is_cash", json::Value(cash.has_value() && cash.value()));
  const json::Value* till = record.find("till_id");
  // The till may come under either name; till_id is preferred and both end up equal. If neither is
  // a string, both stay as they came.
  if (till == nullptr || !till->is_string()) till = record.find("shift_id");
  if (till != nullptr && till->is_string()) {
    // Copied first, because `till` points into the record that the next two lines change.
    const json::Value till_id = *till;
    record.set("till_id", till_id);
    record.set("shift_id", till_id);
  }
  const json::Value* issued = record.find("issued_at");
  // The time sent is kept and the clock is used only when there is none. created_at takes the same
  // value, so the two cannot differ.
  const json::Value issued_at = issued && issued->is_string() ? *issued : json::Value(now_text());
  record.set("issued_at", issued_at);
  record.set("created_at", issued_at);
  if (issuer != nullptr) {
    record.set("issued_by", json::Value(issuer->id.to_string()));
    record.set("issued_by_name", json::Value(issuer->name));
  }
  return record;
}

auto DevCloud::Impl::cash_movement_record(json::Value record, const std::string& id, const std::string& till_id, const SeedPerson* mover) const -> json::Value {
  record.set("id", json::Value(id));
  record.set("till_id", json::Value(till_id));
  const json::Value* created = record.find("created_at");
  if (created == nullptr || !created->is_string()) record.set("created_at", json::Value(now_text()));
  // A kind that was sent stays. Otherwise the sign of the amount decides: -500 is a pay_out, while
  // 500, 0 and a missing amount are a pay_in.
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

// Recomputes the subtotal and the bill from the lines in place. It has to run again after lines
// are added or voided or the discount changes, or the bill keeps its old figures.
auto DevCloud::Impl::price(api::OpenTicketView& t) const -> void {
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
  // Takes the subtotal just stored on the ticket, so the bill starts from the very figure the
  // ticket shows.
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

// Builds the kitchen's ticket for one round of a bill. The ticket gets a new id, but its lines
// keep the ids of the bill's lines, which ties the two together.
auto DevCloud::Impl::kitchen_round(const api::OpenTicketView& t, std::int32_t round, const DateTime& at) -> api::KitchenTicketView {
  api::KitchenTicketView k;
  k.branch_id = t.branch_id;
  k.created_at = at;
  k.id = Uuid::v4();
  k.round_number = round;
  k.source_id = t.id;
  k.source_type = store::row::open_ticket;
  k.status = "firing";
  for (const api::OpenTicketItemView& item : t.items) {
    // Earlier rounds are left out, so a second round brings the kitchen only what was added. A
    // round without lines gives a ticket with no items.
    if (item.round_number != round) continue;
    api::KitchenTicketItemView line;
    line.id = item.id;
    line.line = item.line;
    const json::Value* qty = item.line.find("qty");
    line.qty = qty && qty->as_i64() ? held_i32(*qty->as_i64()) : 1;
    k.items.push_back(std::move(line));
  }
  if (t.table_id.has_value()) {
    // The label is read from the table's latest row. If the row is missing or unreadable the
    // ticket goes out without a label.
    if (auto row = latest_row("floor_table", t.table_id.value().to_string())) {
      if (auto table = json::from_json<tables::TableWire>(*row)) k.table_label = table->label;
    }
  }
  return k;
}

// Joins the table's label, or "B" without one, to a running number. With 11 bills in the feed, a
// bill at table T4 becomes T4-0012. It counts one past the bills already there, so it must run
// before the new bill's own row is written.
auto DevCloud::Impl::bill_ref(const api::OpenTicketView& t) -> std::string {
  std::string prefix = "B";
  if (t.table_id.has_value()) {
    if (auto row = latest_row("floor_table", t.table_id.value().to_string())) {
      if (auto table = json::from_json<tables::TableWire>(*row); table && !table->label.empty()) prefix = table->label;
    }
  }
  // The feed can hold several rows for one bill, hence DISTINCT: counting rows would skip numbers
  // with each change. If the count fails the number is 0001.
  auto bills = state->query_one<std::int64_t>("SELECT COUNT(DISTINCT id) FROM feed WHERE type = ?",
                                              std::string(store::row::open_ticket));
  char number[16];
  // Pads to at least four digits; bill 12345 is printed in full.
  std::snprintf(number, sizeof number, "%04lld", static_cast<long long>((bills ? *bills : 0) + 1));
  return prefix + "-" + number;
}

// Works out the sale's row after a refund and returns it for the caller to write. Empty when the
// refund names no order, or the sale is unknown or unreadable.
auto DevCloud::Impl::refunded_sale(const json::Value& refund) -> std::optional<FeedRow> {
  const json::Value* order_id = refund.find("order_id");
  if (order_id == nullptr || !order_id->is_string()) return std::nullopt;
  const std::string id = *order_id->as_string();
  auto last = latest_row("order", id);
  if (!last) return std::nullopt;
  auto sale = json::from_json<json::Value>(*last);
  if (!sale || !sale->is_object()) return std::nullopt;
  // Sums the refunds already in the feed, to which this one is added below. It must therefore run
  // before this refund's row is written, or the amount would count twice.
  auto before = state->query_one<std::int64_t>(
      "SELECT COALESCE(SUM(json_extract(data, '$.amount')), 0) FROM feed WHERE type = 'refund' AND "
      "json_extract(data, '$.order_id') = ?",
      id);
  const json::Value* amount = refund.find("amount");
  const std::int64_t refunded = (before ? *before : 0) + (amount && amount->as_i64() ? *amount->as_i64() : 0);
  const json::Value* total = sale->find("total_amount");
  // For a sale of 1000 with 400 refunded before, another 600 reaches the total and makes it
  // "refunded"; another 500 leaves it "partially_refunded". A sale without a whole-number total is
  // treated as partial.
  const bool whole = total != nullptr && total->as_i64() && refunded >= *total->as_i64();
  // Only the status changes. The total stays as sold, so later refunds are measured against the
  // full amount.
  sale->set("status", json::Value(whole ? "refunded" : "partially_refunded"));
  return FeedRow{"order", id, json::to_json(*sale)};
}

// Gives each kitchen ticket once, in its latest state: the subquery keeps the row with the highest
// seq for its id. The order is that of the latest change, so a ticket that was just updated moves
// to the end.
auto DevCloud::Impl::kitchen_rows() -> std::vector<api::KitchenTicketView> {
  std::vector<api::KitchenTicketView> out;
  auto rows = state->query_all<std::string>(
      "SELECT data FROM feed f WHERE type = 'kitchen_ticket' AND seq = "
      "(SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND g.id = f.id) ORDER BY seq");
  // A failed query looks the same to the caller as a kitchen without tickets. Below, a row that
  // cannot be read is passed over and the rest are still returned.
  if (!rows) return out;
  for (const std::string& data : *rows) {
    if (auto k = json::from_json<api::KitchenTicketView>(data)) out.push_back(std::move(*k));
  }
  return out;
}

}  // namespace velto::devcloud
