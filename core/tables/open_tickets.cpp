/*
 * Turns synced rows and commands still in the outbox into what this terminal shows of open bills.
 * open_tickets_from_rows yields the records, and open_ticket_view_from_record makes one record
 * into lines, a subtotal and a bill. It takes the ids from queued_line_voids as an argument, so a
 * caller gathers those first. The line overloads and the record view share line_of, which keeps
 * names and defaults alike between them. JSON that does not read is skipped or replaced by a
 * default, and queued_line_voids is the one function here that returns an error. No state is kept
 * between calls.
 */
#include "core/tables/open_tickets.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "api/models/floor_commands.h"
#include "api/models/ticket_requests.h"
#include "base/json/reader.h"
#include "base/json/record.h"
#include "base/wide_int.h"
#include "core/menu/size_label.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/sync_rows.h"
#include "rules/catalog.h"
#include "rules/reconcile.h"
#include "rules/text.h"

namespace velto::tables {

namespace {

constexpr std::string_view kUnnamedLine = "Item";

// Trimming serves the blank test alone: "  " gives none, while " L" comes back with its space.
std::optional<std::string> shown_size_label(const std::string& label) {
  if (rules::trim_white_space(label).empty() || menu::is_one_size(label)) return std::nullopt;
  return label;
}

// A whole number held to the 32-bit range: a quantity past it shows as the largest one, never as
// the low bits of itself (2^32 + 3 is not 3).
std::int32_t held_to_i32(const json::Value& v) {
  // The caller has checked that the value is a signed or unsigned whole number, so an empty as_i64
  // can be read as too large, as with 18446744073709551615. Called on a text or a fraction, this
  // would wrongly give INT32_MAX.
  if (auto i = v.as_i64()) return rules::clamp_to_i32(*i);
  return INT32_MAX;  // a whole number past the signed 64-bit range is positive
}

template <class T>
std::optional<std::string> uuid_text(const json::Maybe<T>& id) {
  if (!id.has_value()) return std::nullopt;
  return id.value().to_string();
}

template <class T>
std::optional<T> maybe_value(const json::Maybe<T>& v) {
  if (!v.has_value()) return std::nullopt;
  return v.value();
}

}  // namespace

Result<std::set<std::string>> queued_line_voids(store::Store& store) {
  const std::string types[] = {std::string(store::op::void_ticket_line)};
  auto entries = store::outbox_list_open_of_types(store, types);
  if (!entries) return std::unexpected(entries.error());
  std::set<std::string> voided;
  for (const store::OutboxEntry& entry : *entries) {
    // Commands naming the same line collapse into one id, so a line queued twice is still taken
    // off a bill once.
    if (auto command = api::decode_ticket_item_op_payload(entry.payload)) voided.insert(std::move(command->item_id));
  }
  return voided;
}

std::optional<std::string> ticket_table_here(const store::StoreLock& locked, std::string_view ticket_id) {
  auto row = locked.conn().query_optional<std::string>(
      "SELECT data FROM sync_rows WHERE type='open_ticket' AND id=?1", ticket_id);
  // A failed query, a missing row and a record that does not parse all fall through to the outbox
  // search below. A record that parses settles the answer inside this block, even when that answer
  // is none.
  if (row && *row) {
    if (auto record = json::parse(**row)) {
      const json::Value* status = record->find("status");
      if (status == nullptr || !status->is_string() || *status->as_string() != "open") return std::nullopt;
      const json::Value* table = record->find("table_id");
      return table != nullptr && table->is_string() ? std::optional<std::string>(*table->as_string()) : std::nullopt;
    }
  }
  constexpr std::string_view kFirings[] = {store::op::open_ticket, store::op::lan_mirror};
  auto firings = store::outbox_pending_payloads_of_types(locked, kFirings);
  if (!firings) return std::nullopt;
  for (const auto& [op_type, payload] : *firings) {
    if (op_type == store::op::open_ticket) {
      auto command = api::decode_ticket_op_payload(payload);
      // The first command for this bill ends the search, also when it names no table. uuid_text
      // then gives none and the mirrored commands after it are not consulted.
      if (command && command->ticket_id == ticket_id) return uuid_text(command->request.table_id);
      continue;
    }
    auto mirrored = json::parse(payload);
    const json::Value* op = mirrored ? mirrored->find("op") : nullptr;
    // Mirrored payloads wrap several kinds of operation. The "op" inside is checked before the
    // request is decoded, so another kind cannot be taken for the firing of a bill.
    if (op == nullptr || !op->is_string() || *op->as_string() != store::op::fire_open_ticket) continue;
    const json::Value* request = mirrored->find("request");
    if (request == nullptr) continue;
    auto read = json::from_value<api::CreateOpenTicketRequest>(*request);
    // The key is optional in the request, hence the has_value test before it is compared as text
    // with the bill's id.
    if (read && read->idempotency_key.has_value() && read->idempotency_key.value().to_string() == ticket_id) {
      return uuid_text(read->table_id);
    }
  }
  return std::nullopt;
}

std::string name_in_locale(std::string plain, const json::Value* translations, std::optional<std::string_view> locale) {
  if (!locale || translations == nullptr) return plain;
  return rules::pick_translation(*translations, plain, *locale);
}

std::string synced_line_name(const json::Object& fields, std::string_view fallback,
                             std::optional<std::string_view> locale) {
  const json::Value* name = fields.find("name");
  // The fallback replaces a name that is missing or not a text. An empty text is a name and stays
  // "". A line with translations but no "name" can still be named by its locale.
  std::string plain = name && name->is_string() ? *name->as_string() : std::string(fallback);
  return name_in_locale(std::move(plain), fields.find("name_translations"), locale);
}

namespace {

ledger::TicketLineView line_of(const api::OpenTicketItemView& item, std::optional<std::string_view> locale) {
  ledger::TicketLineView line;
  line.id = item.id.to_string();
  line.menu_item_id = uuid_text(item.menu_item_id);
  // These values stand when "line" is not an object: the early return below leaves the name
  // "Item", quantity 1, no size and no modifiers, while id, total, voided flag and round still
  // come from the item itself.
  line.name = std::string(kUnnamedLine);
  line.quantity = 1;
  line.line_total_minor = item.line_total;
  line.voided = item.voided;
  line.round_number = item.round_number;
  line.round_label = item.round_fired_at.to_rfc3339();
  const json::Object* fields = item.line.as_object();
  if (!fields) return line;
  line.name = synced_line_name(*fields, kUnnamedLine, locale);
  // The type test keeps fractions out: 2.5 and even 2.0 leave the quantity at 1. Negative whole
  // numbers pass, so -3 stays -3.
  if (const json::Value* qty = fields->find("qty"); qty && (qty->is_i64() || qty->is_u64())) {
    line.quantity = held_to_i32(*qty);
  }
  if (const json::Value* size = fields->find("size_label"); size && size->is_string()) {
    line.size_label = shown_size_label(*size->as_string());
  }
  if (const json::Value* modifiers = fields->find("modifiers"); modifiers && modifiers->is_array()) {
    for (const json::Value& m : *modifiers->as_array()) {
      if (m.is_string()) line.modifiers.push_back(*m.as_string());
    }
  }
  const json::Value* combo = fields->find("combo");
  const json::Value* kind = fields->find("line_kind");
  // A "combo" of null or false does not rule a combo out; "line_kind" is then asked. So null
  // beside "line_kind":"combo" is a combo, and false alone is not.
  line.combo = (combo && !combo->is_null() && combo->as_bool() != false) ||
               (kind && kind->is_string() && *kind->as_string() == "combo");
  return line;
}

}  // namespace

ledger::TicketLineView ticket_line_from_item(const api::OpenTicketItemView& item) { return line_of(item, std::nullopt); }

ledger::TicketLineView ticket_line_from_item(const api::OpenTicketItemView& item, std::string_view locale) {
  return line_of(item, locale);
}

ledger::TicketView open_ticket_view_from_record(const api::OpenTicketView& record, bool not_yet_synced,
                                                const std::set<std::string>& queued_voids,
                                                bool default_service_charge_taxable,
                                                std::optional<std::string_view> locale) {
  ledger::TicketView view;
  view.lines.reserve(record.items.size());
  // Summed in 128 bits, so adding many 64-bit line totals cannot overflow before the subtraction
  // below.
  i128 voided_sum = 0;
  for (const api::OpenTicketItemView& item : record.items) {
    ledger::TicketLineView line = line_of(item, locale);
    // The voided flag is tested first because the record's subtotal already leaves out lines the
    // service voided. Adding such a line here would subtract it twice.
    if (!line.voided && queued_voids.contains(line.id)) {
      line.voided = true;
      voided_sum += line.line_total_minor;
    }
    view.lines.push_back(std::move(line));
  }
  view.id = record.id.to_string();
  view.ticket_ref = maybe_value(record.ticket_ref);
  view.table_id = uuid_text(record.table_id);
  view.status = record.status;
  view.ready = record.ready.value_or(false) && record.status == "open";
  view.customer_name = maybe_value(record.customer_name);
  view.customer_id = uuid_text(record.customer_id);
  if (auto name = maybe_value(record.opened_by_name); name && !name->empty()) view.opened_by_name = std::move(name);
  view.guest_count = maybe_value(record.guest_count);
  // With a subtotal of 1000 and a queued void worth 400 this gives 600. The difference is taken
  // wide, brought back to 64 bits, then raised to 0 if the voids exceed the subtotal.
  view.subtotal = std::max<std::int64_t>(saturate_i64(static_cast<i128>(record.subtotal) - voided_sum), 0);
  view.order_id = uuid_text(record.order_id);
  view.opened_at = record.opened_at.to_rfc3339();
  view.queued = not_yet_synced;
  // The other fields are filled before this return, so a ticket without a bill still shows its
  // lines and subtotal.
  if (!record.bill) return view;
  const api::TicketBill& stored = *record.bill;
  const ledger::TicketRates rates{stored.tax_rate, stored.service_charge_rate, stored.tax_inclusive,
                                  stored.service_charge_taxable.value_or(default_service_charge_taxable)};
  // The test is on the sum, not on whether a line was marked: a queued void of a line worth 0
  // marks it voided yet keeps the stored amounts, since the subtotal did not move.
  if (voided_sum == 0) {
    view.bill = ledger::TicketBillView{stored.subtotal,        stored.discount_amount, stored.service_charge_amount,
                                       stored.tax_amount,      stored.total,           rates.tax_rate,
                                       rates.service_charge_rate, rates.tax_inclusive,  rates.service_charge_taxable,
                                       0};
    return view;
  }
  std::optional<ledger::TicketDiscount> discount;
  // A type without its value, or a value without its type, cannot be priced, so the bill is then
  // worked out with no discount.
  if (record.discount_type.has_value() && record.discount_value.has_value()) {
    discount = ledger::TicketDiscount{record.discount_type.value(), record.discount_value.value()};
  }
  view.bill = ledger::ticket_bill_for_subtotal(view.subtotal, rates, discount, false);
  return view;
}

// The pick quantity multiplies add-ons and surcharge but not the share. Take quantity 2 and one
// pick with share 500, pick quantity 2, one add-on of 50 and surcharge 30: each is 80, the pick is
// 500 + 2 x 80 = 660, and the line is 1320.
std::int64_t order_item_input_total(const api::OrderItemInput& item) {
  if (!item.combo.has_value()) {
    const std::int32_t unit = item.unit_price.has_value() ? item.unit_price.value() : 0;
    return saturate_i64(static_cast<i128>(item.quantity) * unit);
  }
  // Each step is held at the 64-bit limits before the next product, so no intermediate overflows.
  std::int64_t picks = 0;
  for (const api::ComboPickInput& pick : item.combo.value().picks) {
    std::int64_t addons = 0;
    for (const api::AddonInput& addon : pick.addons.value_or(std::vector<api::AddonInput>{})) {
      const std::int32_t unit = addon.unit_price.has_value() ? addon.unit_price.value() : 0;
      // An absent, zero or negative quantity counts as 1, so an add-on listed in the request is
      // charged at least once.
      const std::int32_t qty = std::max(addon.quantity.value_or(1), 1);
      addons = saturate_i64(static_cast<i128>(addons) + static_cast<i128>(unit) * qty);
    }
    const std::int32_t pick_qty = std::max(pick.quantity.value_or(1), 1);
    const std::int64_t share = pick.share.has_value() ? pick.share.value() : 0;
    const std::int64_t surcharge = pick.surcharge.has_value() ? pick.surcharge.value() : 0;
    const std::int64_t each = saturate_i64(static_cast<i128>(addons) + surcharge);
    const std::int64_t pick_total = saturate_i64(static_cast<i128>(share) + static_cast<i128>(pick_qty) * each);
    picks = saturate_i64(static_cast<i128>(picks) + pick_total);
  }
  return saturate_i64(static_cast<i128>(item.quantity) * picks);
}

std::vector<api::OpenTicketView> open_tickets_from_rows(store::Store& store, std::string_view branch_id) {
  std::vector<api::OpenTicketView> open;
  for (const json::Value& row : store::sync_rows_read_type(store, branch_id, store::row::open_ticket)) {
    auto ticket = json::from_value<api::OpenTicketView>(row);
    if (ticket && ticket->status == "open") open.push_back(std::move(*ticket));
  }
  // Seconds are compared before nanoseconds, so two bills opened within the same second still sort
  // by instant. The sort must be stable for equal instants to keep the order the rows were read
  // in.
  std::ranges::stable_sort(open, {}, [](const api::OpenTicketView& t) { return std::pair(t.opened_at.unix_seconds, t.opened_at.nanos); });
  return open;
}

std::vector<api::OpenTicketView> cached_open_tickets(store::Store& store, const session::SessionSlot& session) {
  auto branch = session.branch_id();
  if (!branch) return {};
  return open_tickets_from_rows(store, *branch);
}

}  // namespace velto::tables
