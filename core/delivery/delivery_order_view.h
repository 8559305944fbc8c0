// A delivery order as the UI sees it (the online-order queue's rows, the detail sheet, the reply
// of every change), the branch's delivery settings view, and the readings around them. Every
// producer of a DeliveryOrderView goes through delivery_order_view, with the preparation minutes
// of branch_delivery_prep_minutes, so the list and the detail of one order show one ready time.
//
// delivery_order_view copies the record (or takes over one handed to it); pure, cannot fail:
// | field              | from                                                                     |
// |--------------------|--------------------------------------------------------------------------|
// | delivery_ref,      | the record's value when present, not null and not empty                  |
// | delivery_notes     |                                                                          |
// | address_text       | the address rule (delivery_address_parts)                                |
// | payment_label      | payment_method_hint when present and not null, else payment_method; kept |
// |                    | untrimmed, only when it holds a character that is not white space        |
// | discount_minor     | discount_amount, 0 when none                                             |
// | lines              | one per entry of cart.lines (cart an object, lines an array), see below  |
// | times              | RFC 3339 at the record's own offset                                      |
// | expected_ready_at  | none when ready_at is set; else expected_ready_time                      |
// | is_closed          | status exactly "rejected", "delivered" or "cancelled"                    |
// A line: name = item_name when a non-empty string, else name when a string, else ""; menu_item_id
// when a non-empty string; quantity =
// `quantity` when present else `qty`, an integer saturated to 32 bits, anything else 1; total =
// line_total when present else line_total_minor, a 64-bit integer, else 0; size_label when a
// non-empty string; modifiers = add-ons with a non-empty addon_name ("Cheese ×2" for an integer
// quantity above 1), then optionals' non-empty field_name. Round 1, empty label, not voided.
//
// expected_ready_time: confirmation time + max(0, prep + extra) minutes, at the confirmation's
// offset; none without a confirmation, for text that does not parse, or when the minutes or the
// resulting date leave the representable range.
//
// delivery_settings_from_cache: a cached object's fields by name, each with its default when
// missing or of another kind (false, "auto", 0, false, "auto", 20); not an object: all defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/delivery.h"
#include "base/error.h"
#include "base/json/json.h"
#include "core/ledger/ticket_views.h"
#include "core/menu/item_names.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::delivery {

struct DeliveryOrderView {
  std::string id;
  std::optional<std::string> delivery_ref;
  std::string channel;
  std::string status;
  std::string customer_name;
  std::string customer_phone;
  std::optional<std::string> address_text;
  std::optional<std::string> delivery_notes;
  std::optional<std::string> payment_label;
  std::int64_t subtotal_minor = 0;
  std::int64_t discount_minor = 0;
  std::int64_t delivery_fee_minor = 0;
  std::int64_t total_minor = 0;
  std::int64_t line_count = 0;
  std::vector<ledger::TicketLineView> lines;
  std::string created_at;
  std::optional<std::string> confirmed_at;
  std::optional<std::string> preparing_at;
  std::optional<std::string> ready_at;
  std::int64_t extra_prep_minutes = 0;
  std::optional<std::string> expected_ready_at;
  bool is_closed = false;
  std::optional<std::string> customer_id;
  bool contact_override = false;

  bool operator==(const DeliveryOrderView&) const = default;
};

struct DeliverySettingsView {
  bool in_mall_enabled = false;
  std::string in_mall_override = "auto";
  std::int64_t in_mall_fee = 0;
  bool outside_enabled = false;
  std::string outside_override = "auto";
  std::int64_t prep_time_minutes = 20;

  bool operator==(const DeliverySettingsView&) const = default;
};

// The address parts in order (place name, address line, unit, floor, landmark), each used when
// present, not null and not blank, joined with ", "; none when no part is used. In Arabic each
// value is first-strong isolated and the text opens with U+200F (right-to-left mark), so that
// "12 Brazil Street" or a floor number keeps its place in the Arabic line.
std::optional<std::string> delivery_address_parts(const json::Maybe<std::string>& place_name,
                                                  const json::Maybe<std::string>& address_line,
                                                  const json::Maybe<std::string>& unit_number,
                                                  const json::Maybe<std::string>& floor,
                                                  const json::Maybe<std::string>& landmark, std::string_view locale);

std::optional<std::string> expected_ready_time(const std::optional<std::string>& confirmed_at,
                                               std::int64_t prep_minutes, std::int64_t extra_minutes);

DeliveryOrderView delivery_order_view(const api::DeliveryOrder& order, std::string_view locale,
                                      std::int64_t prep_minutes);
// The same view, its texts and cart lines moved out of the order handed over.
DeliveryOrderView delivery_order_view(api::DeliveryOrder&& order, std::string_view locale, std::int64_t prep_minutes);

DeliverySettingsView delivery_settings_view(const api::BranchDeliverySettings& settings);
DeliverySettingsView delivery_settings_from_cache(const std::optional<json::Value>& cached);

// A synced row's data as an order: org_id none -> the nil UUID, updated_at none -> created_at
// (or null), then the record's reader. The row is left as it was (copied only when a member is
// filled in); the second form takes the row over and moves its cart into the order.
json::JsonResult<api::DeliveryOrder> delivery_order_from_row(const json::Value& row);
json::JsonResult<api::DeliveryOrder> delivery_order_from_row(json::Value&& row);
// A synced row's stored text as an order: the same order (or failure) as parsing the text and
// reading the parsed row, but a row that holds both members is read straight from its text,
// without building its tree. (So a value nested deeper than parse allows, under a key the record
// does not read, is passed over rather than failing the row.)
json::JsonResult<api::DeliveryOrder> delivery_order_from_row_text(std::string_view text);

// kv "cache:delivery_prep_minutes" as decimal digits (a leading "+" allowed); 0 otherwise.
std::int64_t delivery_prep_minutes(store::Store& store);
// The branch settings row's integer `delivery_prep_minutes` (negative kept), else the kv entry.
std::int64_t branch_delivery_prep_minutes(store::Store& store, std::string_view branch_id);

// The view with its payment text, when present, replaced by the method's label in `locale`.
DeliveryOrderView delivery_payment_label(store::Store& store, DeliveryOrderView view, std::string_view locale);
// The view with each line named as the menu names its item in `locale` (menu::name_in over `names`,
// menu::menu_item_names), else as the order named it: the customer's order may be written in
// another language than the reader's.
DeliveryOrderView delivery_item_names(DeliveryOrderView view, const menu::ItemNames& names, std::string_view locale);

}  // namespace velto::delivery
