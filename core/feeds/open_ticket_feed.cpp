/*
 * Builds the bills a terminal shows by laying its pending outbox over the ticket records it is
 * given. build_open_ticket_views works from one snapshot of the outbox, in a fixed order: records
 * become views, withdrawn bills drop out, queued and mirrored openings are appended, rounds are
 * laid, and chosen customers go on last. Rounds come after openings because a round finds its bill
 * by id among the views already built. Local commands and those mirrored from a peer share the
 * same helpers, and mirrored payloads are tied back to their outbox entries by address.
 * bills_withdrawn_here reuses the withdrawal and round steps without building views, while
 * get_open_ticket tries the synced rows, then the built list, then the caller's fetch.
 */
#include "core/feeds/open_ticket_feed.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "api/models/floor_commands.h"
#include "api/models/ticket_requests.h"
#include "base/json/reader.h"
#include "base/uuid.h"
#include "base/wide_int.h"
#include "core/combos/order_line_picks.h"
#include "core/feeds/feed_common.h"
#include "core/menu/catalog_keys.h"
#include "core/menu/catalog_list.h"
#include "core/menu/full_addon.h"
#include "core/menu/full_item.h"
#include "core/menu/size_label.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/sync_rows.h"
#include "core/tables/open_tickets.h"
#include "rules/text.h"

namespace velto::feeds {

namespace {

constexpr std::string_view kUnnamedLine = "Item";
constexpr std::string_view kVoidOpenTicket = store::op::void_open_ticket;
constexpr std::string_view kTicketCustomerPrefix = "ticket_customer:";

// A pending "lan_mirror" item with its payload read.
struct Mirrored {
  // Not owned: it points into the caller's span of pending entries, which must outlive this object
  // and stay in place. The address also serves as the lookup key that joins an outbox entry to its
  // parsed payload.
  const store::OutboxEntry* entry = nullptr;
  json::Value payload;

  // Gives nothing both for a missing key and for a value that is not a string. The result is a
  // view, not a copy, so callers turn it into a std::string before keeping it.
  std::optional<std::string_view> text(std::string_view key) const {
    const json::Value* v = payload.find(key);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string_view(*v->as_string());
  }
  // A payload without a text "op" matches no operation, because an empty optional is unequal to
  // every string.
  bool is(std::string_view op) const { return text("op") == op; }
};

// The menu's names in the display language, read at most once per call; a failed read names
// every line "Item".
class LineNames {
 public:
  LineNames(store::Store& store, std::string_view locale) : store_(store), menu_(std::string(locale)) {}
  // The outer result says whether the menu could be read, the inner one whether it knows the item.
  // A failed read sets failed_, so later lines don't try the store again; an unknown id leaves
  // failed_ alone, and the next line is still looked up.
  std::string of(const std::optional<std::string>& menu_item_id) {
    if (!menu_item_id || failed_) return std::string(kUnnamedLine);
    auto found = menu_.find(store_, *menu_item_id);
    if (!found) {
      failed_ = true;
      return std::string(kUnnamedLine);
    }
    return *found ? (*found)->name : std::string(kUnnamedLine);
  }

 private:
  store::Store& store_;
  combos::MenuNamePrices menu_;
  bool failed_ = false;
};

// The session's figures a queued ticket needs; none while signed out.
struct QueuedContext {
  std::optional<std::string> opened_by_name;
  std::optional<ledger::TicketRates> rates;
};

// The type decides whether there is a discount at all: a value without a type is ignored, while a
// type without a value still gives a discount whose value is empty.
std::optional<ledger::TicketDiscount> discount_of(const json::Maybe<std::string>& type,
                                                  const json::Maybe<double>& value) {
  if (!type.has_value()) return std::nullopt;
  return ledger::TicketDiscount{type.value(),
                                value.has_value() ? std::optional<double>(value.value()) : std::nullopt};
}

// Leaves size_label unset, since the two callers differ: an opening keeps the requested label, a
// later round passes it through shown_size_label. round_label carries the raw event time, not a
// display text; lay_round parses that field as a time. The menu item id must be set before the
// name, which is looked up by it.
ledger::TicketLineView queued_line(const api::OrderItemInput& item, std::int32_t round, std::string_view event_at,
                                   LineNames& names) {
  ledger::TicketLineView line;
  if (item.menu_item_id.has_value()) line.menu_item_id = item.menu_item_id.value().to_string();
  line.name = names.of(line.menu_item_id);
  line.quantity = item.quantity;
  line.line_total_minor = tables::order_item_input_total(item);
  line.round_number = round;
  line.round_label = std::string(event_at);
  line.combo = item.combo.has_value();
  return line;
}

ledger::TicketView queued_ticket_view(const api::CreateOpenTicketRequest& request, std::string ticket_id,
                                      std::string_view event_at, std::optional<std::string> opened_by_name,
                                      const std::optional<ledger::TicketRates>& rates, LineNames& names) {
  ledger::TicketView view;
  view.id = std::move(ticket_id);
  if (request.table_id.has_value()) view.table_id = request.table_id.value().to_string();
  view.status = "queued";
  if (request.customer_name.has_value()) view.customer_name = request.customer_name.value();
  if (request.customer_id.has_value()) view.customer_id = request.customer_id.value().to_string();
  view.opened_by_name = std::move(opened_by_name);
  if (request.guest_count.has_value()) view.guest_count = request.guest_count.value();
  view.opened_at = std::string(event_at);
  view.queued = true;
  // Summed in 128 bits and brought back to 64 only once after the loop, so that adding large line
  // totals can't overflow on the way. Lines of 450 and 300 give a subtotal of 750.
  i128 subtotal = 0;
  for (const api::OrderItemInput& item : request.items) {
    ledger::TicketLineView line = queued_line(item, 1, event_at, names);
    if (item.size_label.has_value()) line.size_label = item.size_label.value();  // as requested
    subtotal += line.line_total_minor;
    view.lines.push_back(std::move(line));
  }
  view.subtotal = saturate_i64(subtotal);
  // Without rates the view has a subtotal but no bill, and lay_round then leaves it without one
  // too.
  if (rates) {
    view.bill = ledger::ticket_bill_for_subtotal(view.subtotal, *rates,
                                                 discount_of(request.discount_type, request.discount_value), false);
  }
  return view;
}

struct QueuedRound {
  std::string ticket_id;
  std::string key;
  std::string event_at;
  std::vector<api::OrderItemInput> items;
  bool mirrored = false;  // a peer's, mirrored here: not this terminal's to send
};

std::vector<QueuedRound> collect_rounds(std::span<const store::OutboxEntry> pending,
                                        const std::map<const store::OutboxEntry*, const Mirrored*>& mirrored) {
  // One pass over the outbox handles both kinds of round, so local and mirrored ones keep their
  // relative order, which later decides their numbers. An entry that can't be decoded, or a
  // mirrored one lacking its request, ticket id or idempotency key, yields no round.
  std::vector<QueuedRound> rounds;
  std::set<std::string> keys;
  for (const store::OutboxEntry& entry : pending) {
    std::optional<QueuedRound> round;
    if (entry.op_type == store::op::ticket_add_round) {
      if (auto command = api::decode_round_op_payload(entry.payload)) {
        round = QueuedRound{std::move(command->ticket_id), std::move(command->round_id), entry.event_at,
                            std::move(command->request.items)};
      }
    } else if (auto m = mirrored.find(&entry); m != mirrored.end() && m->second->is(store::op::add_ticket_round)) {
      const Mirrored& cmd = *m->second;
      const json::Value* request = cmd.payload.find("request");
      auto ticket = cmd.text("ticket_id");
      if (!request || !ticket) continue;
      auto read = json::from_value<api::AddRoundRequest>(*request);
      if (!read || !read->idempotency_key.has_value()) continue;
      round = QueuedRound{std::string(*ticket), read->idempotency_key.value().to_string(), entry.event_at,
                          std::move(read->items), true};
    }
    // The set takes its own copy of the key before the round is moved into the result. Local and
    // mirrored rounds share this one set, so entries with keys K1, K2, K1 give two rounds, and the
    // first K1 is the one kept.
    if (round && keys.insert(round->key).second) rounds.push_back(std::move(*round));
  }
  return rounds;
}

// Step 3: the bills voided or settled here, or by a peer whose command is mirrored here.
std::set<std::string, std::less<>> withdrawn_of(std::span<const store::OutboxEntry> pending,
                                                std::span<const Mirrored> mirrored) {
  // The transparent comparator std::less<> lets callers test a string_view against this set
  // without building a string.
  std::set<std::string, std::less<>> withdrawn;
  for (const store::OutboxEntry& entry : pending) {
    if (entry.op_type != store::op::void_ticket && entry.op_type != kVoidOpenTicket &&
        entry.op_type != store::op::settle_open_ticket) {
      continue;
    }
    // A payload that doesn't parse, or whose "ticket_id" is not a string, withdraws nothing, so
    // its bill stays listed.
    auto payload = json::parse(entry.payload);
    if (!payload) continue;
    if (const json::Value* id = payload->find("ticket_id"); id && id->is_string()) withdrawn.insert(*id->as_string());
  }
  for (const Mirrored& m : mirrored) {
    if (!m.is(store::op::settle_open_ticket) && !m.is(kVoidOpenTicket)) continue;
    if (auto id = m.text("ticket_id")) withdrawn.insert(std::string(*id));
  }
  return withdrawn;
}

// Keeps outbox order and drops payloads that are not JSON objects, so what follows can look up
// keys directly. Growing the vector moves the Mirrored values but leaves their entry pointers
// valid, as those point into `pending`. Pointers to the Mirrored values themselves may be taken
// only once the vector is complete.
std::vector<Mirrored> mirrored_in(std::span<const store::OutboxEntry> pending) {
  std::vector<Mirrored> mirrored;
  for (const store::OutboxEntry& entry : pending) {
    if (entry.op_type != store::op::lan_mirror) continue;
    if (auto payload = json::parse(entry.payload); payload && payload->is_object()) {
      mirrored.push_back(Mirrored{&entry, std::move(*payload)});
    }
  }
  return mirrored;
}

// Trimming is only for the blank test; a label that is shown comes back exactly as given. "  "
// gives nothing, while " Large " keeps its spaces.
std::optional<std::string> shown_size_label(const std::string& label) {
  if (rules::trim_white_space(label).empty() || menu::is_one_size(label)) return std::nullopt;
  return label;
}

// `synced_lines`: how many of the view's first lines came from the service's record (none for a bill
// known here only from its queued or mirrored opening). Only those can show that the service holds
// the round already: a round queued or mirrored here beside another of the same instant (a peer's
// firing and its round caught up in one pass) is still its own round.
void lay_round(ledger::TicketView& view, std::size_t synced_lines, const QueuedRound& round,
               const std::optional<ledger::TicketDiscount>& discount, LineNames& names, RoundNumbers* numbers) {
  // Compares instants rather than text, so two spellings of the same moment with different offsets
  // count as equal. If the round's own time can't be read, the check is skipped and the round is
  // laid.
  if (auto fired = DateTime::parse_rfc3339(round.event_at)) {
    // Lines are only ever appended to a view after its record was read, so the first synced_lines
    // of them are still the record's. The min keeps the count within the vector, since first()
    // with a larger count is undefined.
    const auto synced = std::span(view.lines).first(std::min(synced_lines, view.lines.size()));
    const bool on_server = std::ranges::any_of(synced, [&](const ledger::TicketLineView& line) {
      auto at = DateTime::parse_rfc3339(line.round_label);
      // Seconds are compared first, nanoseconds only on a tie: a line at (100, 500) covers a round
      // fired at (100, 499), but not one fired at (100, 501). A line with an unreadable time
      // proves nothing.
      return at && std::pair(at->unix_seconds, at->nanos) >= std::pair(fired->unix_seconds, fired->nanos);
    });
    // Returns before anything is changed, so a round the record already holds gets no entry in
    // `numbers` either.
    if (on_server) return;
  }
  // Starting at 0 gives a bill without lines round 1; lines of rounds 1, 2 and 2 give 3. Lines
  // laid by earlier calls count as well, so successive queued rounds number on from each other. At
  // INT32_MAX the number stays put, because adding one would overflow a signed integer.
  std::int32_t highest = 0;
  for (const ledger::TicketLineView& line : view.lines) highest = std::max(highest, line.round_number);
  const std::int32_t number = highest == INT32_MAX ? highest : highest + 1;
  if (numbers != nullptr) numbers->insert_or_assign(round.key, number);
  i128 added = 0;
  for (const api::OrderItemInput& item : round.items) {
    ledger::TicketLineView line = queued_line(item, number, round.event_at, names);
    if (item.size_label.has_value()) line.size_label = shown_size_label(item.size_label.value());
    added += line.line_total_minor;
    view.lines.push_back(std::move(line));
  }
  // Widened before the addition, since the subtotal may already sit at the 64-bit limit.
  view.subtotal = saturate_i64(static_cast<i128>(view.subtotal) + added);
  if (view.bill) {
    // The rates are taken from the bill already on the view, not from the session, so the bill is
    // repriced on the terms it had. The whole new subtotal is priced again rather than the round
    // alone: 750 plus a round of 250 is billed as 1000.
    const ledger::TicketRates rates{view.bill->tax_rate, view.bill->service_charge_rate, view.bill->tax_inclusive,
                                    view.bill->service_charge_taxable};
    view.bill = ledger::ticket_bill_for_subtotal(view.subtotal, rates, discount, false);
  }
  if (!round.mirrored) view.queued = true;
}

// Expects the complete list of views, since it changes only those present. If the scan fails, the
// views keep the customers they had.
void attach_ticket_customers(store::Store& store, std::vector<ledger::TicketView>& views) {
  if (views.empty()) return;
  auto links = store.kv_scan_prefix(kTicketCustomerPrefix);
  if (!links) return;
  // The inner optional separates two cases: an entry holding nullopt means the customer was
  // explicitly cleared and wipes the view's customer, while a ticket without an entry keeps its
  // own.
  std::map<std::string, std::optional<std::string>, std::less<>> chosen;
  for (const auto& [key, value] : *links) {
    auto parsed = json::parse(value);
    if (!parsed) continue;
    const json::Value* id = parsed->find("customer_id");
    // A missing id or one of another type is not taken as a cleared customer; only an explicit
    // null is.
    if (!id || (!id->is_null() && !id->is_string())) continue;
    // The rest of the key after the prefix is the ticket id: "ticket_customer:abc" becomes "abc".
    chosen[key.substr(kTicketCustomerPrefix.size())] =
        id->is_string() ? std::optional<std::string>(*id->as_string()) : std::nullopt;
  }
  for (ledger::TicketView& view : views) {
    if (auto it = chosen.find(view.id); it != chosen.end()) view.customer_id = it->second;
  }
}

}  // namespace

// try_emplace leaves an existing name untouched, and add-ons are read first, so an add-on's
// translations win over those of an optional field with the same name. If the add-ons can't be
// loaded, the items' optional fields still fill the map.
ModifierNames modifier_names(store::Store& store) {
  ModifierNames names;
  if (auto addons = menu::load_addon_items(store)) {
    for (menu::FullAddon& addon : *addons) names.try_emplace(std::move(addon.name), std::move(addon.name_translations));
  }
  for (const json::Value& element : menu::read_kv_json_list(store, menu::key::menu_items)) {
    auto item = menu::read_full_item(element);
    if (!item) continue;
    for (menu::FullOptional& optional : item->optional_fields) {
      names.try_emplace(std::move(optional.name), std::move(optional.name_translations));
    }
  }
  return names;
}

// Meant to run once over a list, because the map is keyed by plain names and a second pass would
// look up text that is already translated. The caller holds `names`, so passing the same one for
// several lines or bills reuses a single catalog read, and a list without modifiers reads nothing.
void name_modifiers_in_locale(std::vector<std::string>& modifiers, store::Store& store, std::string_view locale,
                              std::optional<ModifierNames>& names) {
  for (std::string& modifier : modifiers) {
    if (!names) names = modifier_names(store);
    const auto found = names->find(modifier);
    // The lookup must come before the move, which empties `modifier`; `found` refers to the map's
    // entry and is not affected by it.
    if (found != names->end()) modifier = tables::name_in_locale(std::move(modifier), &found->second, locale);
  }
}

namespace {

// A synced bill's modifiers in the language its lines are named in.
void name_bill_modifiers(ledger::TicketView& view, store::Store& store, std::string_view locale,
                         std::optional<ModifierNames>& names) {
  // With no locale the modifiers keep their plain names, and the catalog isn't read at all.
  if (locale.empty()) return;
  for (ledger::TicketLineView& line : view.lines) name_modifiers_in_locale(line.modifiers, store, locale, names);
}

}  // namespace

// Only the two reads at the top can fail the call; after them, an unreadable command or name costs
// just its own part of the result. `numbers` is not cleared first: what the caller already holds
// there stays, unless a laid round has the same key.
Result<std::vector<ledger::TicketView>> build_open_ticket_views(store::Store& store,
                                                                const session::SessionSlot& session,
                                                                std::span<const api::OpenTicketView> records,
                                                                std::string_view locale, RoundNumbers* numbers) {
  auto pending = store::outbox_list_pending(store);
  if (!pending) return fail(std::move(pending.error()));
  auto voided = lines_voided_here(store, *pending);
  if (!voided) return fail(std::move(voided.error()));

  const std::vector<Mirrored> mirrored = mirrored_in(*pending);
  // Keyed by the address of each entry in `pending`, and pointing at elements of `mirrored`, so
  // neither vector may change from here until the rounds have been collected.
  std::map<const store::OutboxEntry*, const Mirrored*> mirrored_of;
  for (const Mirrored& m : mirrored) mirrored_of.emplace(m.entry, &m);

  const std::optional<session::SessionSnapshot> snapshot = session.snapshot();
  const bool taxable = snapshot ? snapshot->service_charge_taxable : true;
  std::vector<ledger::TicketView> views;
  std::map<std::string, std::optional<ledger::TicketDiscount>, std::less<>> discounts;
  // Kept by ticket id rather than by position, because removing withdrawn bills shifts the views.
  std::map<std::string, std::size_t, std::less<>> synced_lines;
  std::optional<ModifierNames> modifier_names_read;
  for (const api::OpenTicketView& record : records) {
    if (record.status == "voided" || record.status == "settled") continue;
    views.push_back(tables::open_ticket_view_from_record(record, false, *voided, taxable, locale));
    // Counted straight after the view is built, before any queued round can add lines to it.
    synced_lines.emplace(record.id.to_string(), views.back().lines.size());
    name_bill_modifiers(views.back(), store, locale, modifier_names_read);
    discounts.emplace(record.id.to_string(), discount_of(record.discount_type, record.discount_value));
  }

  const std::set<std::string, std::less<>> withdrawn = withdrawn_of(*pending, mirrored);
  std::erase_if(views, [&](const ledger::TicketView& v) { return withdrawn.contains(v.id); });

  QueuedContext context;
  if (snapshot) {
    if (!snapshot->display_name.empty()) context.opened_by_name = snapshot->display_name;
    context.rates = ledger::TicketRates{snapshot->tax_rate, snapshot->service_charge_rate, snapshot->tax_inclusive,
                                        snapshot->service_charge_taxable};
  }
  LineNames names(store, locale);
  // Looks at `views` as it stands at each call, so it also catches openings appended a moment
  // earlier. With A synced and openings queued for A, B and B, only one B is added. It covers
  // withdrawn ids too, otherwise a bill both opened and voided here would come back through its
  // opening.
  auto listed = [&](std::string_view id) {
    return withdrawn.contains(id) || std::ranges::any_of(views, [&](const auto& v) { return v.id == id; });
  };
  for (const store::OutboxEntry& entry : *pending) {
    if (entry.op_type != store::op::open_ticket) continue;
    auto command = api::decode_ticket_op_payload(entry.payload);
    if (!command || listed(command->ticket_id)) continue;
    // A queued ticket has no server record: a round laid over it keeps its own command's discount.
    discounts.emplace(command->ticket_id, discount_of(command->request.discount_type, command->request.discount_value));
    views.push_back(queued_ticket_view(command->request, command->ticket_id, entry.event_at, context.opened_by_name,
                                       context.rates, names));
  }
  for (const Mirrored& m : mirrored) {
    if (!m.is(store::op::fire_open_ticket)) continue;
    const json::Value* request = m.payload.find("request");
    if (!request) continue;
    auto read = json::from_value<api::CreateOpenTicketRequest>(*request);
    if (!read || !read->idempotency_key.has_value()) continue;
    std::string id = read->idempotency_key.value().to_string();
    if (listed(id)) continue;
    // The id is copied here, so this has to stay ahead of the next statement, which moves it into
    // the view.
    discounts.emplace(id, discount_of(read->discount_type, read->discount_value));
    // No opener's name is passed, since the session's name belongs to whoever is signed in on this
    // terminal. The rates are still this session's.
    views.push_back(queued_ticket_view(*read, std::move(id), m.entry->event_at, std::nullopt, context.rates, names));
    // Opened on another terminal, which holds it and sends it: here it is one of the branch's open
    // bills, listed and charged as any other.
    views.back().status = "open";
    views.back().queued = false;
  }

  for (const QueuedRound& round : collect_rounds(*pending, mirrored_of)) {
    // Rounds were collected for every ticket, so one whose bill was withdrawn or isn't known here
    // finds no view and is dropped.
    auto view = std::ranges::find(views, round.ticket_id, &ledger::TicketView::id);
    if (view == views.end()) continue;
    auto discount = discounts.find(round.ticket_id);
    const auto synced = synced_lines.find(round.ticket_id);
    // A bill that came from an opening has no count and gets zero. No line is then checked as
    // synced, and its round is laid even when both have the same time.
    lay_round(*view, synced != synced_lines.end() ? synced->second : 0, round,
              discount != discounts.end() ? discount->second : std::nullopt, names, numbers);
  }
  attach_ticket_customers(store, views);
  return views;
}

// Works on strings it copies out, so the result doesn't depend on `pending` afterwards. With a
// void of bill A, round R1 on A and round R2 on B, it gives bills {A} and rounds {R1}.
WithdrawnBills bills_withdrawn_here(std::span<const store::OutboxEntry> pending) {
  const std::vector<Mirrored> mirrored = mirrored_in(pending);
  std::map<const store::OutboxEntry*, const Mirrored*> mirrored_of;
  for (const Mirrored& m : mirrored) mirrored_of.emplace(m.entry, &m);
  WithdrawnBills out;
  out.bills = withdrawn_of(pending, mirrored);
  for (const QueuedRound& round : collect_rounds(pending, mirrored_of)) {
    if (out.bills.contains(round.ticket_id)) out.rounds.insert(round.key);
  }
  return out;
}

// This terminal's own voids come from the store, and `pending` is searched only for the mirrored
// ones. Being a set, the result holds a line voided both here and by a peer once.
Result<std::set<std::string>> lines_voided_here(store::Store& store, std::span<const store::OutboxEntry> pending) {
  auto voided = tables::queued_line_voids(store);
  if (!voided) return fail(std::move(voided.error()));
  for (const store::OutboxEntry& entry : pending) {
    if (entry.op_type != store::op::lan_mirror) continue;
    auto payload = json::parse(entry.payload);
    if (!payload || !payload->is_object()) continue;
    const Mirrored m{&entry, std::move(*payload)};
    if (auto item = m.text("item_id"); item && m.is(store::op::void_ticket_line)) voided->insert(std::string(*item));
  }
  return voided;
}

Result<std::vector<ledger::TicketView>> read_open_tickets(store::Store& store, const session::SessionSlot& session,
                                                          std::string_view locale, RoundNumbers* numbers) {
  // The rows are read per branch, so without one the call ends here with feed_branch_id's error,
  // although build_open_ticket_views itself can run signed out.
  auto branch = feed_branch_id(session);
  if (!branch) return fail(std::move(branch.error()));
  const std::vector<api::OpenTicketView> records = tables::open_tickets_from_rows(store, *branch);
  return build_open_ticket_views(store, session, records, locale, numbers);
}

// Applies no queued rounds and no withdrawals, unlike build_open_ticket_views, so the view follows
// the record's own status and lines apart from the voids.
Result<ledger::TicketView> ticket_view_here(store::Store& store, const session::SessionSlot& session,
                                            const api::OpenTicketView& record, std::string_view locale) {
  auto voided = tables::queued_line_voids(store);
  if (!voided) return fail(std::move(voided.error()));
  const std::optional<session::SessionSnapshot> snapshot = session.snapshot();
  // A vector of one, because attach_ticket_customers takes a list.
  std::vector<ledger::TicketView> one{
      tables::open_ticket_view_from_record(record, false, *voided, snapshot ? snapshot->service_charge_taxable : true,
                                           locale)};
  std::optional<ModifierNames> names;
  name_bill_modifiers(one.front(), store, locale, names);
  attach_ticket_customers(store, one);
  return std::move(one.front());
}

Result<ledger::TicketView> get_open_ticket(store::Store& store, const session::SessionSlot& session,
                                           std::string_view ticket_id, std::string_view locale,
                                           const OpenTicketFetch& fetch) {
  auto branch = feed_branch_id(session);
  if (!branch) return fail(std::move(branch.error()));
  // A synced row answers before the built list is tried, so a bill that the list leaves out as
  // withdrawn can still be opened by id.
  for (const json::Value& row : store::sync_rows_read_type(store, *branch, store::op::open_ticket)) {
    auto record = json::from_value<api::OpenTicketView>(row);
    if (record && record->id.to_string() == ticket_id) return ticket_view_here(store, session, *record, locale);
  }
  auto listed = read_open_tickets(store, session, locale);
  if (!listed) return fail(std::move(listed.error()));
  for (ledger::TicketView& view : *listed) {
    if (view.id == ticket_id) return std::move(view);
  }
  const std::optional<session::SessionSnapshot> snapshot = session.snapshot();
  // Checked ahead of the id's format, so a malformed id on an offline device reports offline
  // rather than a validation error.
  if (!snapshot || !snapshot->online) return fail(VeltoError::offline("this bill is not on this device yet"));
  // The id goes into the request's path: only a UUID may shape it.
  if (!Uuid::parse(ticket_id)) return fail(VeltoError::validation("ticket_id", "bad uuid"));
  auto fetched = fetch(ticket_id);
  if (!fetched) return fail(std::move(fetched.error()));
  return ticket_view_here(store, session, *fetched, locale);
}

}  // namespace velto::feeds
