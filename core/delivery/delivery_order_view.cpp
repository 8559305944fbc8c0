/*
 * Turns delivery orders, as API records or stored rows, into the view that a screen shows, and
 * reads the settings that view needs. A row first becomes an order through delivery_order_from_row
 * or its text form, which fill in members older rows may lack; delivery_order_view then builds the
 * view. delivery_payment_label and delivery_item_names are later passes that replace raw labels
 * and names in a finished view. The preparation minutes are read separately and passed in by the
 * caller. Const and handed-over orders share one template, which copies or moves texts
 * accordingly.
 */
#include "core/delivery/delivery_order_view.h"

#include <charconv>
#include <limits>
#include <type_traits>
#include <utility>

#include "core/menu/payment_methods.h"
#include "core/print/text_draw.h"
#include "core/session/branch_settings.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "core/text/locale.h"
#include "rules/text.h"

namespace velto::delivery {

namespace {

// Read by delivery_prep_minutes, the fallback when the branch's settings row has no whole number.
constexpr std::string_view kPrepMinutesKey = "cache:delivery_prep_minutes";
// Put in for a missing org_id, which the order reader requires.
constexpr std::string_view kNilUuid = "00000000-0000-0000-0000-000000000000";

bool blank(std::string_view text) { return rules::trim_white_space(text).empty(); }

// A text of the order or its cart: copied from a record the caller keeps, moved out of one it
// hands over (`Held` is then not const).
template <class Held>
std::string take_text(Held& text) {
  // A moved-from text has no dependable content, so anything else that needs the field must read
  // it first.
  if constexpr (std::is_const_v<Held>) return text;
  else return std::move(text);
}

template <class Text>
std::optional<std::string> text_if_not_empty(Text& text) {
  // An empty text becomes none, but one made only of spaces is kept.
  if (!text.has_value() || text.value().empty()) return std::nullopt;
  return take_text(text.value());
}

std::optional<std::string> time_text(const json::Maybe<DateTime>& time) {
  if (!time.has_value()) return std::nullopt;
  return time.value().to_rfc3339();
}

template <class V>
V* member(V& object, std::string_view key) {
  // A value that is not an object gives null instead of failing. The result is const when V is,
  // which lets the same line code copy from a kept cart and move from a handed-over one.
  auto* fields = object.as_object();
  return fields != nullptr ? fields->find(key) : nullptr;
}

template <class V>
auto* non_empty_string(V* value) {
  // Accepts null so it can wrap member directly: absent, not a string and empty all come out as
  // null.
  auto* s = value == nullptr ? nullptr : value->as_string();
  return s != nullptr && !s->empty() ? s : nullptr;
}

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
std::int32_t saturated_32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// One cart line; `V` is json::Value when the cart is handed over (its texts are moved out).
template <class V>
ledger::TicketLineView delivery_line(V& entry) {
  // An entry that is not an object still gives a line, with quantity 1 and no name from the cart,
  // so the number of lines equals the number of cart entries.
  ledger::TicketLineView line;
  line.round_number = 1;
  line.quantity = 1;
  // An empty item_name falls through to name, whereas an empty name is taken as it is.
  if (auto* name = non_empty_string(member(entry, "item_name"))) {
    line.name = take_text(*name);
  } else if (auto* name = member(entry, "name"); name != nullptr && name->is_string()) {
    line.name = take_text(*name->as_string());
  }
  if (auto* item = non_empty_string(member(entry, "menu_item_id"))) line.menu_item_id = take_text(*item);
  // The second key is tried only when the first is absent. A quantity of null is present, so qty
  // is not read and the line keeps 1.
  const json::Value* quantity = member(entry, "quantity");
  if (quantity == nullptr) quantity = member(entry, "qty");
  if (quantity != nullptr && quantity->is_i64()) line.quantity = saturated_32(*quantity->as_i64());
  // The same rule as for the quantity, but the amount keeps its 64 bits and is not clamped.
  const json::Value* total = member(entry, "line_total");
  if (total == nullptr) total = member(entry, "line_total_minor");
  if (total != nullptr && total->is_i64()) line.line_total_minor = *total->as_i64();
  if (auto* size = non_empty_string(member(entry, "size_label"))) line.size_label = take_text(*size);
  auto* addons = member(entry, "addons");
  auto* optionals = member(entry, "optionals");
  // Anything but an array counts as absent, so the code below need only test the pointers.
  if (addons != nullptr && !addons->is_array()) addons = nullptr;
  if (optionals != nullptr && !optionals->is_array()) optionals = nullptr;
  line.modifiers.reserve((addons != nullptr ? addons->as_array()->size() : 0) +
                         (optionals != nullptr ? optionals->as_array()->size() : 0));
  if (addons != nullptr) {
    for (auto& addon : *addons->as_array()) {
      auto* name = non_empty_string(member(addon, "addon_name"));
      if (name == nullptr) continue;
      // "Cheese" with a quantity of 2 becomes "Cheese ×2"; with 1, 0 or no whole number it stays
      // "Cheese". The count is per addon and is not multiplied by the line's quantity.
      const json::Value* count = member(addon, "quantity");
      if (count != nullptr && count->is_i64() && *count->as_i64() > 1) {
        line.modifiers.push_back(*name + " ×" + std::to_string(*count->as_i64()));
      } else {
        line.modifiers.push_back(take_text(*name));
      }
    }
  }
  if (optionals != nullptr) {
    for (auto& optional : *optionals->as_array()) {
      // Optionals follow the addons in the same list and carry no count.
      if (auto* name = non_empty_string(member(optional, "field_name"))) line.modifiers.push_back(take_text(*name));
    }
  }
  return line;
}

std::optional<std::int64_t> unsigned_decimal(std::string_view text) {
  // One leading plus is allowed: "+15" gives 15, and a lone "+" gives none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars itself accepts a minus, so the sign is refused here, which also rules out "-0" and
  // "+-5". The end check refuses "15 min", and a number beyond 64 bits comes back as an error.
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-') return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> delivery_address_parts(const json::Maybe<std::string>& place_name,
                                                  const json::Maybe<std::string>& address_line,
                                                  const json::Maybe<std::string>& unit_number,
                                                  const json::Maybe<std::string>& floor,
                                                  const json::Maybe<std::string>& landmark, std::string_view locale) {
  // In an Arabic line each value keeps its own direction (a Latin street name does not turn the
  // line), and the line reads from the right even when it opens with one.
  const bool arabic = text::is_arabic_locale(locale);
  std::string out;
  // An empty label_key means the value stands without a label. The comma depends on text already
  // being there, so skipped parts leave none behind: a place name and a floor alone give "Tower B,
  // Floor 3" in English.
  const auto add = [&](const json::Maybe<std::string>& part, std::string_view label_key) {
    if (!part.has_value() || blank(part.value())) return;
    if (!out.empty()) out += ", ";
    if (!label_key.empty()) out += text::catalog_lookup(locale, label_key) + " ";
    out += arabic ? print::first_strong_isolated(part.value()) : part.value();
  };
  add(place_name, {});
  add(address_line, {});
  add(unit_number, "delivery.unit");
  add(floor, "delivery.floor");
  add(landmark, {});
  // Tested before the direction mark is added; otherwise an address with no parts would be a lone
  // invisible mark instead of none.
  if (out.empty()) return std::nullopt;
  return arabic ? "\u200F" + out : out;
}

// Adds both minute counts to the confirmation time: 10:00 with 20 and 5 gives 10:25 at the same
// offset. A missing or unreadable confirmation time gives none.
std::optional<std::string> expected_ready_time(const std::optional<std::string>& confirmed_at,
                                               std::int64_t prep_minutes, std::int64_t extra_minutes) {
  if (!confirmed_at) return std::nullopt;
  auto confirmed = DateTime::parse_rfc3339(*confirmed_at);
  if (!confirmed) return std::nullopt;
  // Two settings whose sum leaves 64 bits: below zero counts as zero, above it is no date.
  std::int64_t minutes = 0;
  // A sum can overflow only when both values have the same sign, so the sign of prep_minutes tells
  // which way it went. The -1 marks the too large case for the check below, while an ordinary
  // negative sum, such as 20 and -30, becomes 0.
  if (__builtin_add_overflow(prep_minutes, extra_minutes, &minutes)) minutes = prep_minutes < 0 ? 0 : -1;
  else if (minutes < 0) minutes = 0;
  if (minutes < 0) return std::nullopt;
  // RFC 3339 text ends at the year 9999 (local time); a later date has no text.
  constexpr std::int64_t kLastWritableSecond = 253'402'300'799;  // 9999-12-31T23:59:59
  std::int64_t span = 0;
  DateTime ready = *confirmed;
  // The checks run in order, so the span is known to fit before it is added. The limit is shifted
  // by the offset because the text shows local time: at +03:00 the last instant allowed is 10800
  // seconds earlier than at zero.
  if (__builtin_mul_overflow(minutes, std::int64_t{60}, &span) ||
      __builtin_add_overflow(confirmed->unix_seconds, span, &ready.unix_seconds) ||
      ready.unix_seconds > kLastWritableSecond - ready.offset_seconds)
    return std::nullopt;
  return ready.to_rfc3339();
}

namespace {

// The view of an order the caller keeps (`Order` const) or hands over (its texts and cart moved).
template <class Order>
DeliveryOrderView view_of_order(Order& order, std::string_view locale, std::int64_t prep_minutes) {
  DeliveryOrderView view;
  view.id = order.id.to_string();
  view.delivery_ref = text_if_not_empty(order.delivery_ref);
  view.channel = take_text(order.channel);
  // Compared before the next line, which may move the status out of the order.
  view.is_closed = order.status == "rejected" || order.status == "delivered" || order.status == "cancelled";
  view.status = take_text(order.status);
  view.customer_name = take_text(order.customer_name);
  view.customer_phone = take_text(order.customer_phone);
  view.address_text = delivery_address_parts(order.place_name, order.address_line, order.unit_number, order.floor,
                                             order.landmark, locale);
  view.delivery_notes = text_if_not_empty(order.delivery_notes);
  // A hint that is present wins even when blank, and the label is then none. What is stored here
  // is the raw value; delivery_payment_label replaces it later.
  auto& payment = order.payment_method_hint.has_value() ? order.payment_method_hint : order.payment_method;
  if (payment.has_value() && !blank(payment.value())) view.payment_label = take_text(payment.value());
  view.subtotal_minor = order.subtotal;
  view.discount_minor = order.discount_amount.value_or(0);
  view.delivery_fee_minor = order.delivery_fee;
  view.total_minor = order.total;
  // A cart that is not an object, or whose lines are not an array, gives no lines and a count of
  // 0.
  if (auto* lines = member(order.cart, "lines"); lines != nullptr && lines->is_array()) {
    view.lines.reserve(lines->as_array()->size());
    for (auto& entry : *lines->as_array()) view.lines.push_back(delivery_line(entry));
  }
  view.line_count = static_cast<std::int64_t>(view.lines.size());
  view.created_at = order.created_at.to_rfc3339();
  view.confirmed_at = time_text(order.confirmed_at);
  view.preparing_at = time_text(order.preparing_at);
  view.ready_at = time_text(order.ready_at);
  view.extra_prep_minutes = order.extra_prep_minutes;
  // An estimate is given only while the order is not ready, and it starts from the confirmation
  // text set above.
  if (!view.ready_at) view.expected_ready_at = expected_ready_time(view.confirmed_at, prep_minutes, order.extra_prep_minutes);
  if (order.customer_id.has_value()) view.customer_id = order.customer_id.value().to_string();
  view.contact_override = order.contact_override.value_or(false);
  return view;
}

}  // namespace

// The order is const here, so its texts are copied and the caller's record stays whole.
DeliveryOrderView delivery_order_view(const api::DeliveryOrder& order, std::string_view locale,
                                      std::int64_t prep_minutes) {
  return view_of_order(order, locale, prep_minutes);
}

// Inside the body the named parameter is a non-const lvalue, so the template moves the texts out.
// The caller must not rely on the order's texts or cart lines afterwards.
DeliveryOrderView delivery_order_view(api::DeliveryOrder&& order, std::string_view locale, std::int64_t prep_minutes) {
  return view_of_order(order, locale, prep_minutes);
}

DeliverySettingsView delivery_settings_view(const api::BranchDeliverySettings& settings) {
  return DeliverySettingsView{
      .in_mall_enabled = settings.in_mall_enabled,
      .in_mall_override = settings.in_mall_override,
      .in_mall_fee = settings.in_mall_fee,
      .outside_enabled = settings.outside_enabled,
      .outside_override = settings.outside_override,
      .prep_time_minutes = settings.prep_time_minutes,
  };
}

DeliverySettingsView delivery_settings_from_cache(const std::optional<json::Value>& cached) {
  DeliverySettingsView view;
  // With nothing cached, or a value that is not an object, the view stays as constructed; the
  // fallbacks below apply only to members of an object.
  if (!cached || !cached->is_object()) return view;
  // Each member falls back by itself when absent or of the wrong type: an object holding only
  // "in_mall_fee": 500 gives that fee, both channels off, both overrides "auto" and 20 minutes.
  const auto flag = [&](std::string_view key) {
    const json::Value* v = cached->find(key);
    return v != nullptr && v->is_bool() && *v->as_bool();
  };
  const auto word = [&](std::string_view key) {
    const json::Value* v = cached->find(key);
    return v != nullptr && v->is_string() ? *v->as_string() : std::string("auto");
  };
  const auto integer = [&](std::string_view key, std::int64_t fallback) {
    const json::Value* v = cached->find(key);
    return v != nullptr && v->is_i64() ? *v->as_i64() : fallback;
  };
  view.in_mall_enabled = flag("in_mall_enabled");
  view.in_mall_override = word("in_mall_override");
  view.in_mall_fee = integer("in_mall_fee", 0);
  view.outside_enabled = flag("outside_enabled");
  view.outside_override = word("outside_override");
  view.prep_time_minutes = integer("prep_time_minutes", 20);
  return view;
}

namespace {

bool member_missing(const json::Value& row, std::string_view key) {
  const json::Value* v = row.find(key);
  return v == nullptr || v->is_null();
}

// The members a stored row may lack, filled in on the row itself.
void fill_row_defaults(json::Value& row) {
  if (member_missing(row, "org_id")) row.set("org_id", kNilUuid);
  if (member_missing(row, "updated_at")) {
    // The conditional makes a copy of created_at before set runs, so changing the row cannot
    // disturb the value being stored. A row without either time gets null, which the reader
    // refuses.
    const json::Value* created = row.find("created_at");
    row.set("updated_at", created != nullptr ? *created : json::Value(nullptr));
  }
}

}  // namespace

json::JsonResult<api::DeliveryOrder> delivery_order_from_row(const json::Value& row) {
  // A complete row is read in place; the copy, cart included, is made only when a default is
  // needed. A value that is not an object goes straight to the reader, which then supplies the
  // error.
  if (!row.is_object() || (!member_missing(row, "org_id") && !member_missing(row, "updated_at"))) {
    return api::delivery_order_from_value(row);
  }
  json::Value copy = row;
  fill_row_defaults(copy);
  return api::delivery_order_from_value(copy);
}

json::JsonResult<api::DeliveryOrder> delivery_order_from_row(json::Value&& row) {
  if (!row.is_object()) return api::delivery_order_from_value(row);
  // Done before looking up the cart, since adding members could leave an earlier pointer into the
  // row stale.
  fill_row_defaults(row);
  // The cart is any JSON value to the reader: it is read as null and then moved in whole, not copied.
  json::Value* stored_cart = row.as_object()->find("cart");
  if (stored_cart == nullptr) return api::delivery_order_from_value(row);
  json::Value cart = std::exchange(*stored_cart, json::Value(nullptr));
  auto order = api::delivery_order_from_value(row);
  // When the read fails there is no order to take the cart, and the row given up by the caller is
  // left with a null one.
  if (order) order->cart = std::move(cart);
  return order;
}

json::JsonResult<api::DeliveryOrder> delivery_order_from_row_text(std::string_view text) {
  // A row read straight from its text holds org_id and updated_at (both required, null refused),
  // so the defaults had nothing to fill in: the order is the one the parsed row reads as. Any
  // other row takes the parsed road, which fills them in and fails as that road fails.
  if (auto order = api::delivery_order_from_json(text)) return order;
  auto row = json::parse(text);
  if (!row) return std::unexpected(std::move(row.error()));
  return delivery_order_from_row(std::move(*row));
}

std::int64_t delivery_prep_minutes(store::Store& store) {
  auto stored = store.kv_get(kPrepMinutesKey);
  // A failed read and a missing entry both give 0, as does text that is not a plain number: "25"
  // gives 25, "25 min" gives 0.
  if (!stored || !*stored) return 0;
  return unsigned_decimal(**stored).value_or(0);
}

std::int64_t branch_delivery_prep_minutes(store::Store& store, std::string_view branch_id) {
  if (auto row = session::branch_settings_row(store, branch_id)) {
    // A stored 0 is a valid answer and is returned; only a missing row, a missing member or a
    // value that is not a whole number leads to the fallback.
    if (const json::Value* minutes = row->find("delivery_prep_minutes"); minutes != nullptr && minutes->is_i64())
      return *minutes->as_i64();
  }
  return delivery_prep_minutes(store);
}

DeliveryOrderView delivery_payment_label(store::Store& store, DeliveryOrderView view, std::string_view locale) {
  // Returns before the payment methods are read from the store when there is nothing to look up.
  // The result overwrites the raw value used as the key, so a second pass would look up the
  // finished label.
  if (!view.payment_label) return view;
  const auto methods = menu::cached_payment_methods(store);
  view.payment_label = menu::lookup_payment_method_label(methods, *view.payment_label, locale);
  return view;
}

DeliveryOrderView delivery_item_names(DeliveryOrderView view, const menu::ItemNames& names, std::string_view locale) {
  // Only the names change; sizes, modifiers and amounts stay as the cart gave them. The name from
  // the cart is passed to the lookup before being overwritten.
  for (ledger::TicketLineView& line : view.lines) {
    line.name = menu::name_in(names, line.menu_item_id, json::Value(), line.name, locale);
  }
  return view;
}

}  // namespace velto::delivery
