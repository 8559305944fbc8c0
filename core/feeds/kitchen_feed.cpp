#include "core/feeds/kitchen_feed.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "api/models/floor_commands.h"
#include "api/models/kitchen_tickets.h"
#include "base/json/reader.h"
#include "base/uuid.h"
#include "core/feeds/feed_common.h"
#include "core/feeds/open_ticket_feed.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/catalog_list.h"
#include "core/menu/full_addon.h"
#include "core/menu/full_item.h"
#include "core/menu/shared_menu.h"
#include "core/menu/size_label.h"
#include "core/print/kitchen_ids.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"
#include "core/tables/open_tickets.h"
#include "rules/kitchen.h"
#include "rules/text.h"

namespace velto::feeds {

namespace {

constexpr std::string_view kKitchenTicketType = store::row::kitchen_ticket;

std::string* text_member(json::Object& fields, std::string_view key) {
  json::Value* v = fields.find(key);
  return v ? v->as_string() : nullptr;
}

// The bill lines voided here (a void queued on this terminal or mirrored from a peer, not yet
// back from the pull), the last queued bump state of each kitchen line, and the kitchen sources of
// the bills settled or voided here (the bills' ids and those of their rounds queued here, with the
// ids their rounds' tickets take on the LAN); none of them when the outbox cannot be read.
struct QueuedHere {
  std::set<std::string> voided;
  std::unordered_map<std::string, bool> bumps;
  WithdrawnBills withdrawn;
  std::unordered_set<std::string> withdrawn_lan_ids;
  // The requests of the peers' rounds mirrored here and still queued, by the kitchen ticket id a
  // round's ticket takes on the LAN (print::kitchen_uuid of the request's key).
  std::unordered_map<std::string, json::Value> round_requests;
  bool withdrawn_source(std::string_view id) const {
    return withdrawn.bills.contains(id) || withdrawn.rounds.contains(id);
  }
};

// A peer's round mirrored here: a "lan_mirror" item whose command ("op") is "fire_open_ticket" or
// "add_ticket_round" holds the round's request. (This terminal's own rounds never stand in its LAN
// cache.)
void add_round_request(const store::OutboxEntry& entry, std::unordered_map<std::string, json::Value>& requests) {
  if (entry.op_type != store::op::lan_mirror) return;
  auto payload = json::parse(entry.payload);
  if (!payload) return;
  const json::Value* op = payload->find("op");
  const std::string* word = op != nullptr ? op->as_string() : nullptr;
  if (word == nullptr || (*word != store::op::fire_open_ticket && *word != store::op::add_ticket_round)) return;
  const json::Value* request = payload->find("request");
  const json::Value* key = request != nullptr ? request->find("idempotency_key") : nullptr;
  const std::string* text = key != nullptr ? key->as_string() : nullptr;
  if (text == nullptr) return;
  if (auto id = print::kitchen_uuid(*text)) requests.try_emplace(std::move(*id), *request);
}

// The numbers the bills list gives the rounds queued or mirrored here, by the id each round's
// ticket takes on the LAN (print::kitchen_uuid of the round's key); none when the bills cannot be
// read.
std::unordered_map<std::string, std::int32_t> bill_round_numbers(store::Store& store,
                                                                 const session::SessionSlot& session,
                                                                 std::string_view locale) {
  RoundNumbers numbers;
  std::unordered_map<std::string, std::int32_t> out;
  if (!read_open_tickets(store, session, locale, &numbers)) return out;
  for (const auto& [key, number] : numbers) {
    if (auto id = print::kitchen_uuid(key)) out.emplace(std::move(*id), number);
  }
  return out;
}

QueuedHere queued_here(store::Store& store) {
  QueuedHere queued;
  auto pending = store::outbox_list_pending(store);
  if (!pending) return queued;
  if (auto voided = lines_voided_here(store, *pending)) queued.voided = std::move(*voided);
  queued.withdrawn = bills_withdrawn_here(*pending);
  for (const auto* ids : {&queued.withdrawn.bills, &queued.withdrawn.rounds}) {
    for (const std::string& id : *ids) {
      if (auto kitchen = print::kitchen_uuid(id)) queued.withdrawn_lan_ids.insert(std::move(*kitchen));
    }
  }
  for (const store::OutboxEntry& entry : *pending) {
    add_round_request(entry, queued.round_requests);
    const bool bump = entry.op_type == store::op::bump_kitchen;
    if (!bump && entry.op_type != store::op::unbump_kitchen) continue;
    if (auto command = api::decode_item_command(entry.payload)) queued.bumps[command->item_id] = bump;
  }
  return queued;
}

bool flag_member(const json::Object& fields, std::string_view key) {
  const json::Value* v = fields.find(key);
  return v != nullptr && v->as_bool().value_or(false);
}

// The menu of the board's language, loaded once, when a line first names what it was sent for.
class MenuOnce {
 public:
  MenuOnce(const KitchenMenu* source, std::string_view locale) : source_(source), locale_(locale) {}
  const menu::SharedMenu* get() {
    if (!asked_) {
      asked_ = true;
      if (source_ != nullptr) {
        if (auto loaded = menu::load_menu_items(source_->slot, locale_, source_->sources)) menu_ = std::move(*loaded);
      }
    }
    return menu_.get();
  }

 private:
  const KitchenMenu* source_;
  std::string_view locale_;
  bool asked_ = false;
  std::shared_ptr<const menu::SharedMenu> menu_;
};

// The views take the ticket's texts over: the ticket is not used after. A line is named in
// `locale` as a bill line is (tables::synced_line_name), and by the menu's entry of its item
// ("menu_item_id") when the menu has one (tables::name_kitchen_line). It is voided when the service
// says so ("voided" true) or when the bill's line it cooks ("line_id") has a void queued here;
// `*touched` is set for the latter.
tables::KdsLineView line_view(api::KitchenTicketItemView&& item, std::string_view locale,
                              const std::set<std::string>& voided_here, MenuOnce& menu, bool* touched) {
  tables::KdsLineView line;
  line.id = item.id.to_string();
  line.name = "Item";
  line.qty = item.qty;
  if (item.station_id.has_value()) line.station_id = item.station_id.value().to_string();
  if (item.station_name.has_value()) line.station_name = std::move(item.station_name.value());
  line.bumped = item.bumped;
  json::Object* fields = item.line.as_object();
  if (!fields) return line;
  line.voided = flag_member(*fields, "voided");
  if (const std::string* bill_line = text_member(*fields, "line_id");
      !line.voided && bill_line && voided_here.contains(*bill_line)) {
    line.voided = true;
    *touched = true;
  }
  line.name = tables::synced_line_name(*fields, line.name, locale);
  if (const std::string* item_id = text_member(*fields, "menu_item_id"); item_id && !item_id->empty()) {
    if (const menu::SharedMenu* named_by = menu.get()) {
      tables::name_kitchen_line(line, tables::KitchenLineIds{.item_id = *item_id}, *named_by);
    }
  }
  if (std::string* size = text_member(*fields, "size_label");
      size && !rules::trim_white_space(*size).empty() && !menu::is_one_size(*size)) {
    line.size_label = std::move(*size);
  }
  if (json::Value* modifiers = fields->find("modifiers"); modifiers && modifiers->is_array()) {
    for (json::Value& m : *modifiers->as_array()) {
      if (m.is_string()) line.modifiers.push_back(std::move(*m.as_string()));
    }
  }
  if (std::string* notes = text_member(*fields, "notes")) line.notes = std::move(*notes);
  if (json::Value* combo = fields->find("combo"); combo && combo->is_object()) {
    if (std::string* line_id = text_member(*combo->as_object(), "line_id")) {
      std::string* name = text_member(*combo->as_object(), "name");
      line.combo = tables::KdsComboTag{std::move(*line_id), name ? std::move(*name) : std::string()};
    }
  }
  return line;
}

// The modifiers of a synced ticket's lines in `locale`, as the bills name theirs.
void name_modifiers(tables::KdsTicketView& view, store::Store& store, std::string_view locale,
                    std::optional<ModifierNames>& names) {
  for (tables::KdsLineView& line : view.items) name_modifiers_in_locale(line.modifiers, store, locale, names);
}

tables::KdsTicketView ticket_view(api::KitchenTicketView&& ticket, std::string_view locale,
                                  const std::set<std::string>& voided_here, MenuOnce& menu, bool* touched) {
  tables::KdsTicketView view;
  view.id = ticket.id.to_string();
  if (ticket.kitchen_ref.has_value()) view.kitchen_ref = std::move(ticket.kitchen_ref.value());
  if (ticket.table_label.has_value()) view.table_label = std::move(ticket.table_label.value());
  view.round_number = ticket.round_number;
  view.source_type = std::move(ticket.source_type);
  view.status = std::move(ticket.status);
  view.created_at = view_time(ticket.created_at);
  view.items.reserve(ticket.items.size());
  for (api::KitchenTicketItemView& item : ticket.items) {
    view.items.push_back(line_view(std::move(item), locale, voided_here, menu, touched));
  }
  return view;
}

// A ticket's state from its lines once something queued here changed them.
std::string status_of_lines(const tables::KdsTicketView& ticket) {
  std::vector<rules::KitchenLineState> lines;
  lines.reserve(ticket.items.size());
  for (const tables::KdsLineView& line : ticket.items) lines.push_back({line.bumped, line.voided});
  return std::string(rules::kitchen_ticket_status(lines));
}

// The LAN cache less the tickets the sync has, pruned in one transaction; what is left to show.
// A cache that holds none of them is only read: nothing is written, so no write lock is taken.
std::vector<tables::KdsTicketView> lan_tickets_pruned(store::Store& store,
                                                      const std::unordered_set<std::string>& synced) {
  const auto held = [&](const tables::KdsTicketView& t) { return synced.contains(t.id); };
  std::vector<tables::KdsTicketView> left = tables::read_lan_kitchen_cache(store);
  if (std::ranges::none_of(left, held)) return left;
  auto pruned = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&)
                                                    -> Result<void> {
    left = tables::read_lan_kitchen_cache(locked);
    const std::size_t before = left.size();
    std::erase_if(left, held);
    if (left.size() == before) return {};
    return tables::write_lan_kitchen_cache(locked, left, store.now_stamp());
  });
  if (!pruned) {
    // The cache stays as it was; the board still shows it, less what the sync already has.
    left = tables::read_lan_kitchen_cache(store);
    std::erase_if(left, held);
  }
  return left;
}

}  // namespace

Result<std::vector<tables::KdsTicketView>> read_kitchen_tickets(store::Store& store,
                                                                const session::SessionSlot& session,
                                                                const std::optional<std::string>& station,
                                                                std::string_view locale, const KitchenMenu* menu) {
  auto branch = feed_branch_id(session);
  if (!branch) return fail(std::move(branch.error()));
  std::optional<Uuid> filter;
  if (station) {
    if (auto id = Uuid::parse(*station)) filter = *id;
  }

  // Each row is read straight into its record (an unreadable table reads as no rows; a row that
  // does not read, or is closed, is left out). Every synced ticket, shown or not, replaces a
  // peer's copy of it: one the service closed or voided must not live on from that copy.
  const QueuedHere queued = queued_here(store);
  std::vector<api::KitchenTicketView> kept;
  std::unordered_set<std::string> synced;
  auto texts = store::sync_row_texts_of_type(store, *branch, kKitchenTicketType);
  for (const std::string& text : texts ? *texts : std::vector<std::string>{}) {
    auto ticket = json::from_json<api::KitchenTicketView>(text);
    if (!ticket) continue;
    synced.insert(ticket->id.to_string());
    if (ticket->closed_at.has_value() || ticket->status == "voided") continue;
    // A bill settled or voided here, not yet closed by the service: its rounds leave the board.
    if (ticket->source_type == store::row::open_ticket && queued.withdrawn_source(ticket->source_id.to_string())) continue;
    if (filter && std::ranges::none_of(ticket->items, [&](const api::KitchenTicketItemView& item) {
          return !item.bumped && item.station_id.has_value() && item.station_id.value() == *filter;
        })) {
      continue;
    }
    kept.push_back(std::move(*ticket));
  }
  std::ranges::stable_sort(kept, {}, [](const api::KitchenTicketView& t) {
    return std::pair(t.created_at.unix_seconds, t.created_at.nanos);
  });

  std::vector<tables::KdsTicketView> board;
  board.reserve(kept.size());
  std::vector<bool> touched;  // by board position: a void or a bump queued here changed a line
  std::optional<ModifierNames> names;
  MenuOnce named_by(menu, locale);
  for (api::KitchenTicketView& ticket : kept) {
    bool voided_here = false;
    board.push_back(ticket_view(std::move(ticket), locale, queued.voided, named_by, &voided_here));
    name_modifiers(board.back(), store, locale, names);
    touched.push_back(voided_here);
  }
  std::optional<std::unordered_map<std::string, std::int32_t>> bill_rounds;  // read at the first need
  for (tables::KdsTicketView& lan : lan_tickets_pruned(store, synced)) {
    if (lan.status == "voided" || queued.withdrawn_lan_ids.contains(lan.id)) continue;
    // A peer's copy carries the names it was sent with; the round's request, while it waits here,
    // says what each line was sent for.
    if (auto request = queued.round_requests.find(lan.id); request != queued.round_requests.end()) {
      auto ids = tables::kitchen_line_ids_of_request(request->second);
      const menu::SharedMenu* menu_now = ids ? named_by.get() : nullptr;
      if (menu_now != nullptr) (void)tables::name_kitchen_ticket(lan, *ids, *menu_now);
      // A peer announces an added round unnumbered: it takes the number its bill gives it here.
      if (lan.round_number == 0) {
        if (!bill_rounds) bill_rounds = bill_round_numbers(store, session, locale);
        if (auto number = bill_rounds->find(lan.id); number != bill_rounds->end()) lan.round_number = number->second;
      }
    }
    board.push_back(std::move(lan));
    touched.push_back(false);
  }

  for (std::size_t i = 0; i < board.size(); ++i) {
    tables::KdsTicketView& ticket = board[i];
    for (tables::KdsLineView& line : ticket.items) {
      if (auto b = queued.bumps.find(line.id); b != queued.bumps.end()) {
        line.bumped = b->second;
        touched[i] = true;
      }
    }
    if (touched[i] && ticket.status != "voided") ticket.status = status_of_lines(ticket);
  }
  // A ticket whose every line was voided here leaves the board, as the service's voided ones do.
  std::erase_if(board, [](const tables::KdsTicketView& t) { return t.status == "voided"; });

  std::ranges::stable_sort(board, [](const tables::KdsTicketView& a, const tables::KdsTicketView& b) {
    const bool ra = a.status == "ready";
    const bool rb = b.status == "ready";
    if (ra != rb) return rb;
    return TimeKey::of(a.created_at) < TimeKey::of(b.created_at);
  });
  return board;
}

}  // namespace velto::feeds
