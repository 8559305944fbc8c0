/*
 * Builds one open ticket's priced view by choosing a base and then laying queued rounds over it.
 * load_open_ticket takes the base from a cached record or else from a waiting outbox command,
 * collects the distinct rounds and passes them to overlay_queued_rounds, which changes the view in
 * place. The base has to come first, because the overlay tests rounds against the record's lines
 * and numbers them above the lines already there. One session snapshot and one menu name cache
 * serve a whole load. The last two functions turn the finished view, or its absence, into a bill
 * and into discount facts.
 */
#include "core/checkout/load_open_ticket.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/models/floor_commands.h"
#include "api/models/ticket_requests.h"
#include "base/json/json.h"
#include "base/wide_int.h"
#include "core/menu/size_label.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/tables/open_tickets.h"
#include "rules/text.h"

namespace velto::checkout {

namespace {

constexpr std::string_view kUnnamedLine = "Item";

// Trimming only decides whether the label is blank: a label of spaces gives none, while any label
// that is kept comes back with its own spacing.
std::optional<std::string> shown_size_label(const std::string& label) {
  if (rules::trim_white_space(label).empty() || menu::is_one_size(label)) return std::nullopt;
  return label;
}

// The ticket's rates and flags when its record carries no bill: the session's, else none at all.
void take_session_rates(OpenTicketBill& ticket, const std::optional<session::SessionSnapshot>& session) {
  // While signed out both rates are 0 and tax is not inclusive, yet the service charge still
  // counts as taxable, the same default loaded_ticket_from_record hands to the record's view.
  ticket.tax_rate = session ? session->tax_rate : 0;
  ticket.service_charge_rate = session ? session->service_charge_rate : 0;
  ticket.tax_inclusive = session ? session->tax_inclusive : false;
  ticket.service_charge_taxable = session ? session->service_charge_taxable : true;
}

// The ticket priced as it stands: its own discount, no rewards, no waiver.
ledger::TicketBillView price_as_it_stands(const OpenTicketBill& ticket) {
  // Prices whatever the ticket holds at the moment of the call, so its lines, subtotal and rates
  // must be in place first.
  return bill_with_reward_lines(ticket, {}, std::nullopt, std::nullopt, false);
}

// Fills what both kinds of queued line share. The size label stays unset because the callers
// differ: queued_ticket_view keeps it as requested, overlay_queued_rounds passes it through
// shown_size_label.
TicketLineView queued_line(const api::OrderItemInput& item, std::int32_t round, std::string_view event_at,
                           store::Store& store, combos::MenuNamePrices& menu) {
  TicketLineView line;
  if (item.menu_item_id.has_value()) line.menu_item_id = item.menu_item_id.value().to_string();
  line.name = queued_item_name(store, menu, line.menu_item_id);
  line.quantity = item.quantity;
  line.line_total_minor = order_item_input_total(item);
  line.round_number = round;
  // The event time is kept as text; overlay_queued_rounds parses this same field on synced lines
  // as their fire time.
  line.round_label = std::string(event_at);
  line.combo = item.combo.has_value();
  return line;
}

// The request of a peer's command mirrored here ("lan_mirror") of the kind `op` that concerns the
// ticket: for a round, its "ticket_id" is the ticket; for a firing, the caller checks the request's
// key. None for another entry, another kind or ticket, or a payload that does not read.
std::optional<json::Value> mirrored_request(const store::OutboxEntry& entry, std::string_view op,
                                            std::string_view ticket_id) {
  // The entry type is tested before parsing, so entries of other types cost no JSON work.
  if (entry.op_type != store::op::lan_mirror) return std::nullopt;
  auto payload = json::parse(entry.payload);
  if (!payload || !payload->is_object()) return std::nullopt;
  const json::Value* word = payload->find("op");
  if (word == nullptr || !word->is_string() || *word->as_string() != op) return std::nullopt;
  if (op == store::op::add_ticket_round) {
    const json::Value* ticket = payload->find("ticket_id");
    if (ticket == nullptr || !ticket->is_string() || *ticket->as_string() != ticket_id) return std::nullopt;
  }
  const json::Value* request = payload->find("request");
  if (request == nullptr || !request->is_object()) return std::nullopt;
  // Returns a copy, because the pointer leads into the payload parsed here, which is destroyed on
  // return.
  return *request;
}

}  // namespace

std::string queued_item_name(store::Store& store, combos::MenuNamePrices& menu,
                             const std::optional<std::string>& menu_item_id) {
  if (!menu_item_id) return std::string(kUnnamedLine);
  auto found = menu.find(store, *menu_item_id);
  // Two levels are tested: the outer one is empty when the read failed, the inner one when the
  // item is unknown.
  return found && *found ? (*found)->name : std::string(kUnnamedLine);
}

LoadedOpenTicket loaded_ticket_from_record(const api::OpenTicketView& record,
                                           const std::set<std::string>& queued_voids,
                                           const std::optional<session::SessionSnapshot>& session) {
  const bool default_taxable = session ? session->service_charge_taxable : true;
  ledger::TicketView view = tables::open_ticket_view_from_record(record, false, queued_voids, default_taxable);
  LoadedOpenTicket out;
  // Copied, so the loaded ticket does not depend on the caller's record staying alive.
  out.record = record;
  out.ticket.lines = std::move(view.lines);
  out.ticket.subtotal = view.subtotal;
  out.bill = std::move(view.bill);
  // Taken before the bill is looked at, so a record without a bill still keeps its discount. A
  // type without a value is kept too, with the value left empty.
  if (record.discount_type.has_value()) {
    out.ticket.own_discount = TicketDiscount{
        record.discount_type.value(),
        record.discount_value.has_value() ? std::optional<double>(record.discount_value.value()) : std::nullopt};
  }
  if (!record.bill) {
    take_session_rates(out.ticket, session);
    return out;
  }
  // Read from out.bill because view.bill was moved from above.
  out.ticket.tax_rate = out.bill->tax_rate;
  out.ticket.service_charge_rate = out.bill->service_charge_rate;
  out.ticket.tax_inclusive = out.bill->tax_inclusive;
  out.ticket.service_charge_taxable = out.bill->service_charge_taxable;
  return out;
}

LoadedOpenTicket queued_ticket_view(const api::CreateOpenTicketRequest& request, std::string_view event_at,
                                    const std::optional<session::SessionSnapshot>& session, store::Store& store,
                                    combos::MenuNamePrices& menu) {
  LoadedOpenTicket out;
  out.queued = true;
  // Summed in 128 bits and clamped once at the end: two lines of 9e18 minor units make 1.8e19,
  // beyond the 64-bit limit of about 9.2e18, and become that limit instead of wrapping.
  i128 subtotal = 0;
  for (const api::OrderItemInput& item : request.items) {
    TicketLineView line = queued_line(item, 1, event_at, store, menu);
    if (item.size_label.has_value()) line.size_label = item.size_label.value();  // as requested, one-size too
    subtotal += line.line_total_minor;
    out.ticket.lines.push_back(std::move(line));
  }
  out.ticket.subtotal = saturate_i64(subtotal);
  take_session_rates(out.ticket, session);
  // Signed out, the rates set just above are only zeros, so no bill is made from them.
  if (session) {
    // The request's discount prices the bill it shows; the ticket has no record, so no own discount.
    OpenTicketBill priced = out.ticket;
    if (request.discount_type.has_value()) {
      priced.own_discount = TicketDiscount{
          request.discount_type.value(),
          request.discount_value.has_value() ? std::optional<double>(request.discount_value.value()) : std::nullopt};
    }
    out.bill = price_as_it_stands(priced);
  }
  return out;
}

// Only the record's own lines can show the service holds a round already: a round queued or
// mirrored here beside another of the same instant (a peer's opening and its round caught up in
// one pass) is still a round of its own.
void overlay_queued_rounds(LoadedOpenTicket& view, std::span<const QueuedRound> rounds, store::Store& store,
                           combos::MenuNamePrices& menu) {
  // Fixed before the loop, so lines appended by earlier rounds never count as synced. Without a
  // record it is 0 and no round is skipped.
  const std::size_t synced_lines = view.record ? view.ticket.lines.size() : 0;
  for (const QueuedRound& round : rounds) {
    // A round whose event time does not parse cannot be compared, so it is applied.
    if (auto fired = DateTime::parse_rfc3339(round.event_at)) {
      // The span is made anew for each round, since push_back below may reallocate the lines and
      // leave an older span dangling.
      const auto synced = std::span(view.ticket.lines).first(synced_lines);
      const auto on_server = std::ranges::any_of(synced, [&](const TicketLineView& line) {
        auto at = DateTime::parse_rfc3339(line.round_label);
        // Compares seconds first, then nanoseconds. An equal time counts as held: a line at 100 s
        // and 5 ns covers a round at that instant, but not one at 100 s and 6 ns.
        return at && std::pair(at->unix_seconds, at->nanos) >= std::pair(fired->unix_seconds, fired->nanos);
      });
      if (on_server) continue;
    }
    std::int32_t highest = 0;
    // Looks at all lines, including those of rounds just applied: with 2 as the highest, two
    // queued rounds with items become 3 and 4.
    for (const TicketLineView& line : view.ticket.lines) highest = std::max(highest, line.round_number);
    // At the largest 32-bit value the number is reused, as adding one would be signed overflow.
    const std::int32_t number = highest == INT32_MAX ? highest : highest + 1;
    i128 added = 0;
    for (const api::OrderItemInput& item : round.items) {
      TicketLineView line = queued_line(item, number, round.event_at, store, menu);
      if (item.size_label.has_value()) line.size_label = shown_size_label(item.size_label.value());
      added += line.line_total_minor;
      view.ticket.lines.push_back(std::move(line));
    }
    view.ticket.subtotal = saturate_i64(static_cast<i128>(view.ticket.subtotal) + added);
    // Must follow the subtotal update, or the bill would miss this round. A view without a bill
    // stays without one.
    if (view.bill) view.bill = price_as_it_stands(view.ticket);
    view.queued = true;
  }
}

Result<std::optional<LoadedOpenTicket>> load_open_ticket(store::Store& store, const session::SessionSlot& session,
                                                         std::string_view ticket_id) {
  // Taken once, so a sign-in or sign-out during the load cannot mix two sessions' rates in one
  // ticket.
  const std::optional<session::SessionSnapshot> snapshot = session.snapshot();
  combos::MenuNamePrices menu;

  std::optional<LoadedOpenTicket> view;
  for (api::OpenTicketView& record : tables::cached_open_tickets(store, session)) {
    if (record.id.to_string() != ticket_id) continue;
    // Read only after a record matches, so a ticket without one needs no voids.
    auto voids = tables::queued_line_voids(store);
    if (!voids) return std::unexpected(voids.error());
    view = loaded_ticket_from_record(record, *voids, snapshot);
    break;
  }
  // Only the kinds of command that make or add to a ticket, read by type: a busy queue holds
  // thousands of others, and reading each of them cost far more than the ticket itself. Of the
  // LAN's mirrored items (a peer's opening or round), only those that name the ticket.
  const std::string ticket_ops[] = {std::string(store::op::open_ticket), std::string(store::op::ticket_add_round)};
  auto open = store::outbox_list_open_of_types(store, ticket_ops);
  if (!open) return std::unexpected(open.error());
  auto mirrored = store::outbox_list_open_naming(store, store::op::lan_mirror, ticket_id);
  if (!mirrored) return std::unexpected(mirrored.error());
  std::vector<store::OutboxEntry> waiting;  // pending and inflight, in outbox order
  // The merge needs both lists already ascending by seq: 3 and 8 with 5 give 3, 5, 8. This order
  // decides which opening wins and how rounds are numbered.
  std::merge(std::make_move_iterator(open->begin()), std::make_move_iterator(open->end()),
             std::make_move_iterator(mirrored->begin()), std::make_move_iterator(mirrored->end()),
             std::back_inserter(waiting),
             [](const store::OutboxEntry& a, const store::OutboxEntry& b) { return a.seq < b.seq; });
  std::erase_if(waiting, [](const store::OutboxEntry& entry) { return entry.status == "dead"; });
  const std::vector<store::OutboxEntry>* pending = &waiting;
  if (!view) {
    for (const store::OutboxEntry& entry : *pending) {
      if (entry.op_type == store::op::open_ticket) {
        auto command = api::decode_ticket_op_payload(entry.payload);
        if (!command || command->ticket_id != ticket_id) continue;
        view = queued_ticket_view(command->request, entry.event_at, snapshot, store, menu);
        break;
      }
      // A peer's bill: its firing, whose request's idempotency key is the bill's id.
      const auto request = mirrored_request(entry, store::op::fire_open_ticket, ticket_id);
      if (!request) continue;
      auto read = json::from_value<api::CreateOpenTicketRequest>(*request);
      // mirrored_request does not compare the ticket for a firing, so the key is checked here.
      if (!read || !read->idempotency_key.has_value() || read->idempotency_key.value().to_string() != ticket_id) {
        continue;
      }
      view = queued_ticket_view(*read, entry.event_at, snapshot, store, menu);
      break;
    }
  }
  if (!view) return std::optional<LoadedOpenTicket>();

  // Each round once, by its id here or, for a peer's, its request's idempotency key.
  std::vector<QueuedRound> rounds;
  // Shared by both kinds of entry, so a round present as a command and as a peer's mirror under
  // the same id is laid over once; the earlier entry wins.
  std::set<std::string> round_ids;
  for (const store::OutboxEntry& entry : *pending) {
    if (entry.op_type == store::op::ticket_add_round) {
      auto command = api::decode_round_op_payload(entry.payload);
      // The insert stands last on purpose: a command that does not decode or names another ticket
      // never claims an id.
      if (!command || command->ticket_id != ticket_id || !round_ids.insert(command->round_id).second) continue;
      rounds.push_back(QueuedRound{entry.event_at, std::move(command->request.items)});
      continue;
    }
    const auto request = mirrored_request(entry, store::op::add_ticket_round, ticket_id);
    if (!request) continue;
    auto read = json::from_value<api::AddRoundRequest>(*request);
    if (!read || !read->idempotency_key.has_value() || !round_ids.insert(read->idempotency_key.value().to_string()).second) {
      continue;
    }
    rounds.push_back(QueuedRound{entry.event_at, std::move(read->items)});
  }
  overlay_queued_rounds(*view, rounds, store, menu);
  return view;
}

ledger::TicketBillView ticket_bill_without_rewards(const std::optional<LoadedOpenTicket>& ticket,
                                                   const std::optional<session::SessionSnapshot>& session,
                                                   const std::optional<std::string>& discount_kind,
                                                   std::optional<double> discount_value, bool waive_service_charge) {
  if (ticket) return bill_with_reward_lines(ticket->ticket, {}, discount_kind, discount_value, waive_service_charge);
  // For an unknown ticket the chosen discount and the waiver have no effect; only rates and flags
  // are filled, and the other bill fields keep their defaults.
  OpenTicketBill rates;
  take_session_rates(rates, session);
  return ledger::TicketBillView{.tax_rate = rates.tax_rate,
                                .service_charge_rate = rates.service_charge_rate,
                                .tax_inclusive = rates.tax_inclusive,
                                .service_charge_taxable = rates.service_charge_taxable};
}

TicketDiscountFacts ticket_discount_facts(const std::optional<LoadedOpenTicket>& ticket) {
  TicketDiscountFacts facts;
  if (!ticket) return facts;
  // Set before the record test, so a ticket known only from the queue still reports its subtotal,
  // with no discount facts.
  facts.subtotal_minor = ticket->ticket.subtotal;
  if (!ticket->record) return facts;
  const api::OpenTicketView& record = *ticket->record;
  if (record.discount_id.has_value()) facts.discount_id = record.discount_id.value().to_string();
  if (record.discount_type.has_value()) facts.discount_type = record.discount_type.value();
  if (record.discount_value.has_value()) facts.discount_value = record.discount_value.value();
  return facts;
}

}  // namespace velto::checkout
