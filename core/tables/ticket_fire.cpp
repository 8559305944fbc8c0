/*
 * Turns a cart into one queued outbox command and hands the resulting round to the LAN
 * announcement. Both entry points have the same shape: they make the ids, fill in what a
 * FiredRound can know up front, take the cart lock, then pass a commit lambda to
 * commit_and_announce_round. The lambda does its reads and writes on the transaction's own lock,
 * so a failure at a later step also undoes the earlier ones. It fills the round's lines and
 * request by reference as its last act, so the round is complete only once the lambda has
 * succeeded.
 */
#include "core/tables/ticket_fire.h"

#include <string_view>
#include <utility>
#include <vector>

#include "api/models/floor_commands.h"
#include "api/models/tickets.h"
#include "base/uuid.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_meta.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/order_items.h"
#include "core/cart/staff_drinks.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/store/sync_rows.h"
#include "core/tables/floor_plan.h"
#include "core/tables/held_order_table.h"
#include "core/tables/kitchen_ticket.h"
#include "rules/text.h"

namespace velto::tables {
namespace {

// Blankness is judged on the trimmed text, but the text comes back as given: " Ann " stays " Ann
// ", while "  " becomes nullopt, which lets callers chain fallbacks.
std::optional<std::string> non_blank(const std::optional<std::string>& text) {
  if (text && !rules::trim_white_space(*text).empty()) return text;
  return std::nullopt;
}

// Text that does not parse gives nullopt, not an error, so a malformed id is left out of the
// request and does not block the ticket.
std::optional<Uuid> parse_trimmed_uuid(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto id = Uuid::parse(rules::trim_white_space(*text));
  return id ? std::optional<Uuid>(*id) : std::nullopt;
}

template <class T>
json::Maybe<T> maybe(const std::optional<T>& v) {
  return v ? json::Maybe<T>(*v) : json::Maybe<T>();
}

// The cart's lines as a round's, on the caller's transaction. A bill carries no staff drink and no
// deal: the marks are stripped and the deals taken off (each with its notice) first, and both come
// back with the cart when a later step fails. An empty cart is refused.
Result<std::vector<cart::CartLineView>> cart_round_lines(const cart::CartConn& db, const std::string& context,
                                                         std::string_view locale) {
  if (auto stripped = cart::strip_staff_marks(db, context); !stripped) return fail(std::move(stripped.error()));
  if (auto dropped = cart::drop_cart_deals(db, context, locale); !dropped) return fail(std::move(dropped.error()));
  // Read after both removals, so the round shows the cart as they left it.
  auto lines = cart::cart_lines_with_notes(db, context);
  if (!lines) return lines;
  if (lines->empty()) return fail(VeltoError::validation("cart", "cart is empty"));
  return lines;
}

// The writes after the command: the held order the cart came from completed, the cart emptied.
Result<void> finish_cart(const store::StoreLock& locked, const FloorActor& actor, std::string_view context,
                         std::vector<std::string>& views) {
  // This call gets only the context and has to find the held order through the cart's stored
  // state, so it must run before that state is cleared.
  if (auto r = complete_fired_held_order(locked, actor, context, views); !r) return r;
  return cart::clear_cart_state(cart::cart_conn(locked), context);
}

// The command just queued still waits; a failed read says it does (it was queued a moment ago).
bool still_queued(store::Store& store, std::string_view id) {
  auto item = store::outbox_queued_item(store, id);
  // Only a successful read that finds no item answers false.
  return !item || item->has_value();
}

void add_views(std::string_view op_type, std::vector<std::string>& views) {
  for (auto& v : store::views_for_op_type(op_type)) views.push_back(std::move(v));
}

}  // namespace

Result<bool> ticket_known_here(store::Store& store, std::string_view branch_id, std::string_view ticket_id) {
  // A failed read, a missing row, a row that does not parse and a status other than "open" all
  // fall through to the outbox lookup.
  if (auto row = store::sync_row_by_id(store, branch_id, store::op::open_ticket, ticket_id); row && *row) {
    auto ticket = json::from_value<api::OpenTicketView>(**row);
    if (ticket && ticket->status == "open") return true;
  }
  auto op = store::outbox_op_type_of(store, ticket_id);
  if (!op) return fail(std::move(op.error()));
  // The op is compared because rounds are outbox items too: the id of a ticket_add_round item is
  // not a ticket's id and answers false.
  return *op && **op == store::op::open_ticket;
}

// The new ticket id is also the outbox item's id and the request's idempotency key, while the
// first round gets a key of its own. Both keys are stored in the payload, so every replay of the
// command carries the same ones.
Result<TicketFiredView> fire_ticket(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                                    const FireSession& session, const FireTicketInput& input,
                                    const lan::LanBroadcast& send) {
  auto branch = Uuid::parse(session.branch_id);
  if (!branch) return fail(VeltoError::validation("branch_id", "bad branch id"));
  const std::string context = input.table_id.value_or("");
  const std::string ticket_id = Uuid::v4().to_string();
  const Uuid round_key = Uuid::v4();

  FiredRound round;
  // A new ticket's first round takes the ticket's id as its source; add_ticket_round uses the
  // round's id.
  round.source_id = ticket_id;
  round.ticket_id = ticket_id;
  round.created_at = actor.now;
  round.teller_id = actor.user_id.value_or("");
  round.origin_device_id = actor.device_id;
  // The kitchens of the other terminals title the round by its table, as they do once the
  // service's copy arrives: with none, an offline kitchen could not tell where it goes.
  round.table_label = cached_table_label(store, input.table_id);

  // Taken before the store transaction, as in add_ticket_round, and held until return, so it also
  // spans the announcement.
  auto cart_held = cart_lock.lock();
  auto commit = [&]() -> Result<void> {
    return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                               -> Result<void> {
      const cart::CartConn db = cart::cart_conn(locked);
      auto lines = cart_round_lines(db, context, actor.locale);
      if (!lines) return fail(std::move(lines.error()));
      auto items = cart::order_items_from_cart_lines(*lines);
      if (!items) return fail(std::move(items.error()));
      std::optional<std::string> notes = non_blank(input.notes);
      if (!notes) {
        auto note = cart::load_cart_note(db, context);
        if (!note) return fail(std::move(note.error()));
        notes = non_blank(*note);
      }
      // The header must be read before finish_cart empties the cart, since the booking, customer,
      // name and covers fall back on it.
      auto meta = cart::load_cart_meta(db, context);
      if (!meta) return fail(std::move(meta.error()));

      api::CreateOpenTicketRequest request;
      const std::optional<std::string> booking = non_blank(input.booking_id) ? input.booking_id : meta->booking_id;
      if (booking) {
        if (auto id = Uuid::parse(*booking)) request.booking_id = *id;
      }
      request.branch_id = *branch;
      const std::optional<std::string> customer = non_blank(input.customer_id) ? input.customer_id : meta->customer_id;
      // Without the right to attach, the customer is dropped and the ticket still goes; depends_on
      // then stays empty as well.
      const std::optional<Uuid> customer_id =
          session.may_attach_customers ? parse_trimmed_uuid(customer) : std::nullopt;
      request.customer_id = maybe(customer_id);
      std::optional<std::string> name = non_blank(input.customer_name);
      if (!name) name = non_blank(std::optional<std::string>(meta->name));
      if (!name) name = non_blank(meta->guest_name);
      request.customer_name = maybe(name);
      // Presence decides, not the value: an argument of 0 wins over covers of 3.
      request.guest_count = maybe(input.guest_count ? input.guest_count : meta->covers);
      request.idempotency_key = *Uuid::parse(ticket_id);
      request.items = std::move(*items);
      request.notes = maybe(notes);
      request.round_idempotency_key = round_key;
      if (input.table_id) {
        if (auto id = Uuid::parse(*input.table_id)) request.table_id = *id;
      }
      if (booking) {
        if (auto r = set_cached_booking_status(locked, *booking, "seated"); !r) return r;
        views.push_back(std::string(store::view::floor));
      }

      std::optional<std::int64_t> depends_on;
      // A ticket must not reach the service ahead of the customer it names. If that customer's
      // creation is still open at seq 7, depends_on is 7; with no open creation it stays empty.
      if (customer_id) {
        auto seq = store::outbox_open_seq_of(locked, "customer:" + customer_id->to_string());
        if (!seq) return fail(std::move(seq.error()));
        depends_on = *seq;
      }
      // The command takes a copy of the request, so the original is still whole when it is moved
      // into the round below.
      const std::string payload = json::to_json(api::FireTicketCommand{ticket_id, request});
      auto queued = store::outbox_insert(
          locked, floor_op_entry(actor, store::op::open_ticket, ticket_id, payload, depends_on));
      if (!queued) return fail(std::move(queued.error()));
      add_views(store::op::open_ticket, views);
      if (auto r = finish_cart(locked, actor, context, views); !r) return r;
      // The moves come last because the items were built from these lines and the payload from
      // this request.
      round.lines = std::move(*lines);
      round.request = std::move(request);
      return {};
    });
  };
  auto committed = commit_and_announce_round(commit, round, send);
  if (!committed) return fail(std::move(committed.error()));
  return TicketFiredView{ticket_id, std::nullopt, still_queued(store, ticket_id)};
}

// The round key serves as item id, idempotency key and source id. The branch id is used only to
// look up the ticket; it is not part of the command.
Result<TicketFiredView> add_ticket_round(cart::CartLock& cart_lock, store::Store& store, const FloorActor& actor,
                                         std::string_view branch_id, const std::optional<std::string>& table_id,
                                         std::string_view ticket_id, const lan::LanBroadcast& send) {
  const std::string context = table_id.value_or("");
  const Uuid round_key = Uuid::v4();
  const std::string round_id = round_key.to_string();

  FiredRound round;
  round.source_id = round_id;
  round.ticket_id = std::string(ticket_id);
  round.created_at = actor.now;
  round.teller_id = actor.user_id.value_or("");
  round.origin_device_id = actor.device_id;
  round.table_label = cached_table_label(store, table_id);

  auto cart_held = cart_lock.lock();
  // A round for a ticket the service has never heard of would empty the cart into a command it
  // refuses: the lines would be lost.
  auto known = ticket_known_here(store, branch_id, ticket_id);
  // Checked before the transaction opens, so a refusal leaves even the staff marks and deals in
  // place. A store error is passed on as itself, not reported as an unknown bill.
  if (!known) return fail(std::move(known.error()));
  if (!*known) return fail(VeltoError::validation("ticket_id", "this bill is not on this device yet"));
  auto commit = [&]() -> Result<void> {
    return store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                               -> Result<void> {
      const cart::CartConn db = cart::cart_conn(locked);
      auto lines = cart_round_lines(db, context, actor.locale);
      if (!lines) return fail(std::move(lines.error()));
      auto items = cart::order_items_from_cart_lines(*lines);
      if (!items) return fail(std::move(items.error()));
      api::AddRoundRequest request{round_key, std::move(*items)};
      // Rounds wait for the ticket's opening, not for each other: with the opening at seq 12, two
      // further rounds both depend on 12. Once it is acknowledged, or when the ticket came by
      // sync, there is nothing to wait for.
      auto depends_on = store::outbox_open_seq_of(locked, ticket_id);
      if (!depends_on) return fail(std::move(depends_on.error()));
      const std::string payload = json::to_json(api::AddRoundCommand{std::string(ticket_id), round_id, request});
      auto queued = store::outbox_insert(
          locked, floor_op_entry(actor, store::op::ticket_add_round, round_id, payload, *depends_on));
      if (!queued) return fail(std::move(queued.error()));
      add_views(store::op::ticket_add_round, views);
      if (auto r = finish_cart(locked, actor, context, views); !r) return r;
      round.lines = std::move(*lines);
      // The round's request is an AddRoundRequest here and a CreateOpenTicketRequest in
      // fire_ticket, so code that reads it must handle both.
      round.request = std::move(request);
      return {};
    });
  };
  auto committed = commit_and_announce_round(commit, round, send);
  if (!committed) return fail(std::move(committed.error()));
  // Asks about the round's own item, since the ticket's opening may have left the queue long
  // before.
  return TicketFiredView{std::string(ticket_id), std::nullopt, still_queued(store, round_id)};
}

}  // namespace velto::tables
