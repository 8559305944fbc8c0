/*
 * Turns cart lines or order JSON into kitchen tickets, keeps the tickets received over the LAN in
 * one stored list, and writes the texts that describe a fired round. Combos are flattened into one
 * item per part, tagged with the combo they came from. Ids taken from a request are flattened in
 * the same order, so name_kitchen_ticket can pair them with the items by index and put the menu's
 * names on them. Item ids are derived from the ticket or order id and the flat position, so the
 * order of items must not change between steps.
 */
#include "core/tables/kitchen_ticket.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/wide_int.h"
#include "core/menu/shared_menu.h"
#include "core/menu/size_label.h"
#include "core/print/kitchen_ids.h"
#include "core/store/kv.h"
#include "core/store/names.h"
#include "rules/reconcile.h"
#include "rules/text.h"

namespace velto::tables {

namespace {

// Both the plain and the locked overloads below use this entry, and each write replaces the whole
// list.
constexpr std::string_view kLanKitchenCache = "cache:kds:lan";

// Addons come first, then optionals. name_kitchen_line finds the names to replace by this order,
// so the two must change together.
std::vector<std::string> modifiers_of(std::span<const cart::CartAddonView> addons,
                                      std::span<const cart::CartOptionalView> optionals) {
  std::vector<std::string> out;
  out.reserve(addons.size() + optionals.size());
  for (const cart::CartAddonView& a : addons) out.push_back(a.name);
  for (const cart::CartOptionalView& o : optionals) out.push_back(o.name);
  return out;
}

// max(a, 1) x max(b, 1), multiplied wide and held at the 32-bit maximum.
std::int32_t held_product(std::int64_t a, std::int64_t b) {
  // A part of 2 in a combo of 3 gives 6, and a quantity of 0 counts as 1, so 0 and 3 give 3. 65536
  // by 65536 is held at 2147483647 instead of wrapping.
  const i128 product = i128{std::max<std::int64_t>(a, 1)} * std::max<std::int64_t>(b, 1);
  return rules::clamp_to_i32(saturate_i64(product));
}

// A non-null result is what marks a line as a combo. An empty picks array also counts, so such a
// line yields no items at all.
const json::Array* combo_picks(const json::Value& line) {
  const json::Value* combo = line.find("combo");
  if (combo == nullptr) return nullptr;
  const json::Value* picks = combo->find("picks");
  return picks != nullptr ? picks->as_array() : nullptr;
}

// A missing or non-integer quantity reads as 1, but 0 and negative numbers are returned as they
// are. held_product raises them to 1 for combo picks; a plain line keeps them.
std::int64_t quantity_or_one(const json::Value& v) {
  const json::Value* q = v.find("quantity");
  if (q == nullptr) return 1;
  return q->as_i64().value_or(1);
}

// The kitchen must have something to show, so a missing id, or one not among the names, becomes
// "Item".
std::string kitchen_item_name(const json::Value& v, const KitchenNames& names) {
  const json::Value* id = v.find("menu_item_id");
  const std::string* text = id != nullptr ? id->as_string() : nullptr;
  if (text == nullptr) return "Item";
  const auto it = names.find(*text);
  return it != names.end() ? it->second : "Item";
}

// Blank and one-size labels tell the kitchen nothing and are dropped. Trimming serves only that
// test; a label that is kept is returned untrimmed.
std::optional<std::string> kitchen_size(const json::Value& v) {
  const json::Value* size = v.find("size_label");
  const std::string* text = size != nullptr ? size->as_string() : nullptr;
  if (text == nullptr || rules::trim_white_space(*text).empty() || menu::is_one_size(*text)) return std::nullopt;
  return *text;
}

// Empty text is kept as an empty note; only missing or non-text notes give none.
std::optional<std::string> kitchen_notes(const json::Value& v) {
  const json::Value* notes = v.find("notes");
  const std::string* text = notes != nullptr ? notes->as_string() : nullptr;
  if (text == nullptr) return std::nullopt;
  return *text;
}

}  // namespace

std::string encode_lan_kitchen_ticket(const KdsTicketView& ticket) { return json::to_json(ticket); }

Result<KdsTicketView> decode_lan_kitchen_ticket(std::string_view text) {
  auto ticket = json::from_json<KdsTicketView>(text);
  if (!ticket) return std::unexpected(json::to_velto_error(ticket.error()));
  return std::move(*ticket);
}

namespace {

// A failed read, a missing entry and text that does not decode all give an empty list, so callers
// cannot tell them apart and the kitchen display starts empty instead of failing.
std::vector<KdsTicketView> lan_kitchen_cache_of(const Result<std::optional<std::string>>& text) {
  if (!text || !*text) return {};
  auto tickets = json::from_json<std::vector<KdsTicketView>>(**text);
  return tickets ? std::move(*tickets) : std::vector<KdsTicketView>{};
}

// Joins the single-ticket encodings by hand, so a ticket has the same text in the cache as when
// encoded alone. No tickets give "[]".
std::string lan_kitchen_cache_text(std::span<const KdsTicketView> tickets) {
  std::string text = "[";
  for (std::size_t i = 0; i < tickets.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += encode_lan_kitchen_ticket(tickets[i]);
  }
  text.push_back(']');
  return text;
}

}  // namespace

std::vector<KdsTicketView> read_lan_kitchen_cache(store::Store& store) {
  return lan_kitchen_cache_of(store.kv_get(kLanKitchenCache));
}

// For callers already holding the store lock: it reads through that lock's connection and so works
// within their transaction.
std::vector<KdsTicketView> read_lan_kitchen_cache(const store::StoreLock& locked) {
  return lan_kitchen_cache_of(store::kv_value_on(locked.conn(), kLanKitchenCache));
}

Result<void> write_lan_kitchen_cache(store::Store& store, std::span<const KdsTicketView> tickets) {
  return store.kv_set(kLanKitchenCache, lan_kitchen_cache_text(tickets));
}

// The caller supplies the time stamp, so the cache write can share the one used for the rest of
// its transaction.
Result<void> write_lan_kitchen_cache(const store::StoreLock& locked, std::span<const KdsTicketView> tickets,
                                     std::string_view stamp) {
  return store::kv_set_on(locked.conn(), kLanKitchenCache, lan_kitchen_cache_text(tickets), stamp);
}

// With source "s", a coffee followed by a combo of quantity 2 whose parts have quantities 1 and 3
// gives three items: the coffee, then 2 and 6 of the parts, both tagged "s:1". The combo line adds
// no item of its own.
std::vector<KdsLineView> kitchen_items_from_cart_lines(std::span<const cart::CartLineView> lines,
                                                       std::string_view source_id) {
  std::vector<KdsLineView> out;
  for (std::size_t position = 0; position < lines.size(); ++position) {
    const cart::CartLineView& line = lines[position];
    if (line.kind != "combo") {
      KdsLineView item;
      item.name = line.name;
      item.qty = rules::clamp_to_i32(line.qty);
      item.size_label = line.size_label;
      item.modifiers = modifiers_of(line.addons, line.optionals);
      item.notes = line.notes;
      out.push_back(std::move(item));
      continue;
    }
    // The position in the cart is part of the tag, so two combos of the same name on one ticket
    // stay separate groups.
    const KdsComboTag tag{std::string(source_id) + ":" + std::to_string(position), line.name};
    for (const cart::CartPartView& part : line.parts) {
      KdsLineView item;
      item.name = part.name;
      item.qty = held_product(part.qty, line.qty);
      item.size_label = part.size_label;
      item.modifiers = modifiers_of(part.addons, part.optionals);
      item.notes = part.notes;
      item.combo = tag;
      out.push_back(std::move(item));
    }
  }
  return out;
}

// Gives no ticket when the source id yields no kitchen id, since the item ids are derived from it.
std::optional<KdsTicketView> announce_ticket_fired(std::string_view source_id,
                                                   std::span<const cart::CartLineView> lines,
                                                   const std::optional<std::string>& table_label,
                                                   std::int32_t round_number, std::string_view created_at) {
  std::optional<std::string> id = print::kitchen_uuid(source_id);
  if (!id) return std::nullopt;
  KdsTicketView ticket;
  ticket.items = kitchen_items_from_cart_lines(lines, source_id);
  // Items are numbered after flattening, so each part of a combo gets its own id. This must finish
  // before the id is moved into the ticket below.
  for (std::size_t n = 0; n < ticket.items.size(); ++n) {
    ticket.items[n].id = print::kitchen_item_uuid(*id, static_cast<std::uint32_t>(n));
  }
  ticket.id = std::move(*id);
  ticket.table_label = table_label;
  ticket.round_number = round_number;
  ticket.source_type = store::row::open_ticket;
  ticket.status = "firing";
  ticket.created_at = std::string(created_at);
  return ticket;
}

// The order JSON counterpart of the cart version, with names looked up by menu item id. Each pair
// repeats the item's own id as its first element.
std::vector<std::pair<std::string, KdsLineView>> kitchen_items_from_order_line(const json::Array& lines,
                                                                              std::string_view order_id,
                                                                              std::string_view tag_key,
                                                                              const KitchenNames& names) {
  std::vector<std::pair<std::string, KdsLineView>> out;
  std::uint32_t position = 0;
  // The position counts emitted items while the loop index counts lines. A combo of two picks
  // followed by a plain line uses positions 0, 1 and 2, but the combo's tag ends in ":0".
  auto emit = [&](KdsLineView item) {
    std::string id = print::kitchen_item_uuid(order_id, position++);
    item.id = id;
    out.emplace_back(std::move(id), std::move(item));
  };
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const json::Value& line = lines[index];
    const std::int64_t line_qty = quantity_or_one(line);
    if (const json::Array* picks = combo_picks(line)) {
      const KdsComboTag tag{std::string(tag_key) + ":" + std::to_string(index), kitchen_item_name(line, names)};
      for (const json::Value& pick : *picks) {
        KdsLineView item;
        item.name = kitchen_item_name(pick, names);
        item.qty = held_product(quantity_or_one(pick), line_qty);
        item.size_label = kitchen_size(pick);
        item.notes = kitchen_notes(pick);
        item.combo = tag;
        emit(std::move(item));
      }
      continue;
    }
    KdsLineView item;
    item.name = kitchen_item_name(line, names);
    item.qty = rules::clamp_to_i32(line_qty);
    item.size_label = kitchen_size(line);
    item.notes = kitchen_notes(line);
    emit(std::move(item));
  }
  return out;
}

namespace {

// The text ids of a request member's elements: the element itself (`key` empty) or its text
// `key`; elements without one are passed over, as the request's writer passes over ids that are
// not UUIDs.
std::vector<std::string> ids_in(const json::Value& owner, std::string_view member, std::string_view key) {
  std::vector<std::string> out;
  const json::Value* list = owner.find(member);
  const json::Array* elements = list != nullptr ? list->as_array() : nullptr;
  if (elements == nullptr) return out;
  for (const json::Value& element : *elements) {
    const json::Value* id = key.empty() ? &element : element.find(key);
    // A skipped id leaves fewer ids than the line has modifiers; name_kitchen_line sees the
    // differing count and leaves them unchanged.
    if (const std::string* text = id != nullptr ? id->as_string() : nullptr) out.push_back(*text);
  }
  return out;
}

std::string text_or_empty(const json::Value& owner, std::string_view key) {
  const json::Value* v = owner.find(key);
  const std::string* text = v != nullptr ? v->as_string() : nullptr;
  return text != nullptr ? *text : std::string();
}

// Starts without a combo id, which marks a plain line; the caller fills it in for a combo's pick.
KitchenLineIds line_ids_of(const json::Value& input) {
  return KitchenLineIds{text_or_empty(input, "menu_item_id"), ids_in(input, "addons", "addon_item_id"),
                        ids_in(input, "optional_field_ids", ""), std::nullopt};
}

// The entry's name in the menu's language: the item's, else the combo's of that id; empty when
// the menu has neither.
std::string_view menu_name(const menu::SharedMenu& menu, std::string_view id) {
  // The returned view points into the menu and is valid only while the menu lives unchanged.
  if (id.empty()) return {};
  if (const menu::MenuItemView* item = menu::find_menu_item(menu, id); item != nullptr && !item->name.empty()) {
    return item->name;
  }
  for (const menu::ComboDef& combo : menu.combos) {
    if (combo.id == id && !combo.name.empty()) return combo.name;
  }
  return {};
}

}  // namespace

// None means the request has no items array, while an empty array gives an empty list. Picks are
// flattened in request order to line up with the ticket's items.
std::optional<std::vector<KitchenLineIds>> kitchen_line_ids_of_request(const json::Value& request) {
  const json::Value* items = request.find("items");
  const json::Array* inputs = items != nullptr ? items->as_array() : nullptr;
  if (inputs == nullptr) return std::nullopt;
  std::vector<KitchenLineIds> out;
  for (const json::Value& input : *inputs) {
    if (const json::Array* picks = combo_picks(input)) {
      const std::string combo = text_or_empty(input, "menu_item_id");
      for (const json::Value& pick : *picks) {
        KitchenLineIds ids = line_ids_of(pick);
        // Set even when the combo's id is missing and the text is empty: having a value at all is
        // what tells name_kitchen_ticket that this is a part of a combo.
        ids.combo_id = combo;
        out.push_back(std::move(ids));
      }
      continue;
    }
    out.push_back(line_ids_of(input));
  }
  return out;
}

// Replaces a name only where the menu has a non-empty one, so the text already on the line remains
// as the fallback.
void name_kitchen_line(KdsLineView& line, const KitchenLineIds& ids, const menu::SharedMenu& menu) {
  if (std::string_view name = menu_name(menu, ids.item_id); !name.empty()) line.name = std::string(name);
  if (line.combo && ids.combo_id) {
    if (std::string_view name = menu_name(menu, *ids.combo_id); !name.empty()) line.combo->name = std::string(name);
  }
  // Modifiers carry no ids and can be matched only by position. With two addons and one optional
  // there must be exactly three: places 0 and 1 are the addons, place 2 the optional.
  if (line.modifiers.empty() || line.modifiers.size() != ids.addon_ids.size() + ids.optional_ids.size()) return;
  for (std::size_t i = 0; i < ids.addon_ids.size(); ++i) {
    for (const menu::AddonItemView& addon : menu.addons) {
      if (addon.id != ids.addon_ids[i] || addon.name.empty()) continue;
      line.modifiers[i] = addon.name;
      break;
    }
  }
  // Optional fields are looked up under their own item. If the menu lacks the item their names
  // stay, though the addons above may already have been renamed.
  const menu::MenuItemView* item = menu::find_menu_item(menu, ids.item_id);
  if (item == nullptr) return;
  for (std::size_t i = 0; i < ids.optional_ids.size(); ++i) {
    for (const menu::OptionalFieldView& field : item->optional_fields) {
      if (field.id != ids.optional_ids[i] || field.name.empty()) continue;
      line.modifiers[ids.addon_ids.size() + i] = field.name;
      break;
    }
  }
}

// All pairs are checked before the first name changes, so a false result means the ticket is
// untouched.
bool name_kitchen_ticket(KdsTicketView& ticket, std::span<const KitchenLineIds> ids, const menu::SharedMenu& menu) {
  if (ids.size() != ticket.items.size()) return false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Equal counts alone could pair a plain line with a combo's part and give it the wrong name.
    if (ticket.items[i].combo.has_value() != ids[i].combo_id.has_value()) return false;
  }
  for (std::size_t i = 0; i < ids.size(); ++i) name_kitchen_line(ticket.items[i], ids[i], menu);
  return true;
}

// The request's type decides between opening a ticket and adding a round. Keys are written in byte
// order, which is why the ticket id, present only for an added round, comes last.
std::string mirrored_ticket_command(const FiredRound& round) {
  const bool further = std::holds_alternative<api::AddRoundRequest>(round.request);
  std::string out;
  json::Writer w(out, json::KeyOrder::byte);
  w.begin_object();
  w.key("op");
  w.string(further ? store::op::add_ticket_round : store::op::fire_open_ticket);
  w.key("origin_device_id");
  w.string(round.origin_device_id);
  w.key("request");
  std::visit([&](const auto& request) { json::write(w, request); }, round.request);
  w.key("teller_id");
  w.string(round.teller_id);
  if (further) {
    w.key("ticket_id");
    w.string(round.ticket_id);
  }
  w.end_object();
  return out;
}

std::string fired_round_ticket_text(const FiredRound& round) {
  // An opening fire is round 1; an added round is sent with 0.
  const std::int32_t number = std::holds_alternative<api::AddRoundRequest>(round.request) ? 0 : 1;
  auto ticket = announce_ticket_fired(round.source_id, round.lines, round.table_label, number, round.created_at);
  // Falls back to an empty object, so the result is valid JSON even when no ticket could be built.
  return ticket ? encode_lan_kitchen_ticket(*ticket) : std::string("{}");
}

std::vector<KdsBoardTicket> kds_board_tickets(std::vector<KdsTicketView> tickets) {
  std::vector<KdsBoardTicket> out;
  out.reserve(tickets.size());
  for (KdsTicketView& ticket : tickets) {
    KdsBoardTicket row;
    for (const KdsLineView& line : ticket.items)
      if (line.voided) row.voided_line_ids.push_back(line.id);
    // The voided ids must be gathered before this move empties the ticket.
    row.ticket = std::move(ticket);
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace velto::tables
