/*
 * Turns a void of an open ticket, or of one of its lines, into an outbox item that is replayed
 * later. Both public calls take the same path: the session and capability check, the reason text
 * shaped into a request, the payload serialised, then one store transaction. A refusal returns
 * before that transaction starts, so it leaves no trace in the outbox. The item id is derived from
 * the ticket or line id, which is how a repeated void meets the earlier item.
 */
#include "core/checkout/ticket_void.h"

#include <utility>
#include <vector>

#include "api/models/floor_commands.h"
#include "core/checkout/reason_words.h"
#include "core/session/session_decision.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "rules/text.h"

namespace velto::checkout {
namespace {

// The session and the capability, before anything is written.
Result<void> may_void(const session::SessionSlot& session, std::string_view locale) {
  // Only the presence of a branch matters here; its value is not used. Asking first gives a
  // signed-out caller the session's error rather than a forbidden one.
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  const session::ActDecisionView decision = session::decide_named_capability(session, locale, kTicketVoidCapability,
                                                                             std::nullopt, std::nullopt, std::nullopt);
  if (decision.decision == "deny") return fail(VeltoError::forbidden("open_tickets", decision.reason));
  return {};
}

Result<QueuedVoid> queue_void(store::Store& store, const tables::FloorActor& actor, std::string_view op_type,
                              std::string id, std::string_view ticket_id, std::string payload) {
  store::NewOutboxEntry entry = tables::floor_op_entry(actor, op_type, std::move(id), std::move(payload));
  auto written = store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>& views)
                                                     -> Result<void> {
    // Looked up by ticket id for a line void too, because the opening command is stored under the
    // ticket's id. With no open item the dependency stays empty.
    auto depends_on = store::outbox_open_seq_of(locked, ticket_id);
    if (!depends_on) return fail(std::move(depends_on.error()));
    entry.depends_on_seq = *depends_on;
    auto seq = store::outbox_insert(locked, entry);
    if (!seq) return fail(std::move(seq.error()));
    for (auto& v : store::views_for_op_type(op_type)) views.push_back(std::move(v));
    return {};
  });
  if (!written) return fail(std::move(written.error()));
  // `!item` must come first: it covers a failed read, and only a successful one may be asked
  // whether it holds an item.
  auto item = store::outbox_queued_item(store, entry.id);
  return QueuedVoid{entry.id, !item || item->has_value()};
}

}  // namespace

api::VoidOpenTicketRequest void_ticket_request(const std::optional<std::string>& reason) {
  api::VoidOpenTicketRequest request;
  if (!reason) return request;
  const std::string_view text = rules::trim_white_space(*reason);
  if (text.empty()) return request;
  const api::VoidReason word = parse_void_reason(text);
  request.reason = word;
  // The comparison is exact, so "Other" maps to the same word but keeps its text as a note, while
  // "other" adds none.
  if (word == api::VoidReason::other && text != "other") request.note = std::string(text);
  return request;
}

Result<QueuedVoid> void_ticket(store::Store& store, const session::SessionSlot& session, std::string_view locale,
                               const tables::FloorActor& actor, std::string_view ticket_id,
                               const std::optional<std::string>& reason) {
  if (auto r = may_void(session, locale); !r) return fail(std::move(r.error()));
  const std::string payload = json::to_json(api::VoidTicketCommand{std::string(ticket_id), void_ticket_request(reason)});
  return queue_void(store, actor, store::op::void_ticket, std::string(ticket_id) + ":void", ticket_id, payload);
}

Result<QueuedVoid> void_ticket_line(store::Store& store, const session::SessionSlot& session,
                                    std::string_view locale, const tables::FloorActor& actor,
                                    std::string_view ticket_id, std::string_view line_id,
                                    const std::optional<std::string>& reason) {
  if (auto r = may_void(session, locale); !r) return fail(std::move(r.error()));
  const std::string payload = json::to_json(
      api::VoidTicketLineCommand{std::string(ticket_id), std::string(line_id), void_ticket_request(reason)});
  // The id is built from the line alone, the dependency from the ticket: line "L" of ticket "T"
  // becomes "L:void_line", waiting for the opening of "T".
  return queue_void(store, actor, store::op::void_ticket_line, std::string(line_id) + ":void_line", ticket_id,
                    payload);
}

}  // namespace velto::checkout
