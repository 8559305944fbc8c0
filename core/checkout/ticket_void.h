// Voiding an open ticket (a bill kept open on a table) or one of its lines: one queued command for
// the cloud service, which performs the void when the drain replays it. Next to the sale's void
// (void_order.h), whose reason words (reason_words.h) it shares; its right is the bill's own
// ("tickets.void", which waiters hold), not the sale's ("orders.void").
//
// Order of checks, all before anything is written:
//   1. a signed-in session with a branch: unauthenticated "not signed in" (validation "branch_id"
//      "session has no branch");
//   2. "tickets.void" for the signed-in user: "deny" is forbidden "open_tickets" with the decision's
//      reason; "needs_approval" queues all the same (the service judges the replay, and a refused
//      void waits in the manager's review, which can revive it); "allow" queues.
// Then one transaction: depends_on_seq = the open (pending, inflight or dead) item whose id is the
// ticket id (its own "open_ticket" while not acknowledged), and the command, inserted unless an
// item of its id exists whatever its status (a second void of one ticket or line queues nothing;
// the first payload stays). Views "outbox", "open_tickets", "floor", "kitchen" after the commit.
//
// | call             | item id (= key)     | op_type            | payload                                         |
// |------------------|---------------------|--------------------|-------------------------------------------------|
// | void_ticket      | T + ":void"         | "void_ticket"      | {"ticket_id":T,"request":R}                     |
// | void_ticket_line | L + ":void_line"    | "void_ticket_line" | {"ticket_id":T,"item_id":L,"request":R}         |
//
// The request R from the reason text, trimmed of Unicode white space:
//   | text                                  | R                                        |
//   |---------------------------------------|------------------------------------------|
//   | absent or blank                       | {}                                       |
//   | a reason word (parse_void_reason)     | {"reason":word}                          |
//   | "other"                               | {"reason":"other"}                       |
//   | any other text (it maps to "other")   | {"note":the trimmed text,"reason":"other"} |
//
// The answer: whether the item of that id is pending or inflight once queued (false when an
// earlier identical void was acknowledged or went dead). Once the command committed the call
// succeeds: a failed read of the outbox then answers true.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "api/models/ticket_requests.h"
#include "base/error.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/tables/table_hold.h"

namespace velto::checkout {

inline constexpr std::string_view kTicketVoidCapability = "tickets.void";

api::VoidOpenTicketRequest void_ticket_request(const std::optional<std::string>& reason);

// The id of the queued command, for the caller's publisher, and the answer.
struct QueuedVoid {
  std::string id;
  bool queued = false;
};

Result<QueuedVoid> void_ticket(store::Store& store, const session::SessionSlot& session, std::string_view locale,
                               const tables::FloorActor& actor, std::string_view ticket_id,
                               const std::optional<std::string>& reason);

Result<QueuedVoid> void_ticket_line(store::Store& store, const session::SessionSlot& session,
                                    std::string_view locale, const tables::FloorActor& actor,
                                    std::string_view ticket_id, std::string_view line_id,
                                    const std::optional<std::string>& reason);

}  // namespace velto::checkout
