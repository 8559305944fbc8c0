/*
 * Turns a cash movement entered at the till into a validated outbox entry and a matching local
 * record. All checks come first and the store is written only by the commit at the end, so a
 * refused movement leaves nothing behind. An expense advance takes the same path once its amount
 * has been made negative. One generated id and one timestamp run through the request, the record,
 * the outbox entry and the returned view, which is how the four can be matched.
 */
#include "core/till_ops/cash_movement.h"

#include <cstdlib>
#include <utility>

#include "api/models/queued_commands.h"
#include "base/json/json.h"
#include "base/uuid.h"
#include "core/ledger/rows.h"
#include "core/session/op_stamp.h"
#include "core/store/names.h"
#include "core/till/current_till.h"
#include "core/till/till_commands.h"
#include "core/till_ops/till_context.h"

namespace velto::till_ops {

namespace {

// Strips the space and the ASCII controls from tab to carriage return; other Unicode spaces stay.
// The result points into the argument, so it must not outlive that text.
std::string_view trim_note_text(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.remove_suffix(1);
  return s;
}

// Matches exact words, with "out" and "drop" as short forms. Any other word, not just "pay_in",
// gives pay_in.
api::CashMovementKind kind_of(std::string_view text) {
  if (text == "pay_out" || text == "out") return api::CashMovementKind::pay_out;
  if (text == "safe_drop" || text == "drop") return api::CashMovementKind::safe_drop;
  if (text == "correction") return api::CashMovementKind::correction;
  return api::CashMovementKind::pay_in;
}

}  // namespace

// A given kind is returned trimmed but is not checked against the known words. When it is absent
// or blank the sign decides: -500 gives "pay_out" and 500 gives "pay_in".
std::string movement_kind_or_default(const std::optional<std::string>& kind, std::int64_t amount) {
  if (kind) {
    const std::string_view trimmed = trim_note_text(*kind);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return amount < 0 ? "pay_out" : "pay_in";
}

// The sign of the input does not matter: 1500 and -1500 both give -1500. The range check must come
// first, because llabs is undefined for the smallest 64-bit value. Zero passes here and is refused
// later by queue_cash_movement.
Result<std::int64_t> expense_advance_amount(std::int64_t amount) {
  if (amount < -2147483648LL || amount > 2147483647LL) {
    return fail(VeltoError::validation("amount", "amount is out of range"));
  }
  return -std::llabs(amount);
}

Result<CashMovementView> queue_cash_movement(const TillActEnv& env, const CashMovementInput& input) {
  auto till = till::require_open_till(env.store);
  if (!till) return fail(std::move(till.error()));
  const std::string note(trim_note_text(input.note));
  if (input.amount == 0) return fail(VeltoError::validation("amount", "amount cannot be zero"));
  if (note.empty()) return fail(VeltoError::validation("note", "a note is required for cash movements"));
  // This id is also the client_ref, the idempotency key and the entity id, so the queued request
  // and the local record name the same movement.
  const std::string id = Uuid::v4().to_string();
  auto amount32 = checked_amount_i32(input.amount, "amount");
  if (!amount32) return fail(std::move(amount32.error()));
  // Stays empty when the caller gave no kind. The request then omits it, while the local record
  // takes one from the sign of the amount.
  std::optional<api::CashMovementKind> kind;
  if (input.kind) kind = kind_of(*input.kind);
  std::optional<Uuid> advance;
  if (input.expense_advance_to) {
    auto parsed = Uuid::parse(*input.expense_advance_to);
    if (!parsed) return fail(VeltoError::validation("expense_advance_to", "pick who took the cash"));
    advance = *parsed;
  }
  std::optional<Uuid> corrects;
  // A blank corrects_id counts as no correction; text that is not blank must parse as a UUID.
  if (input.corrects_id && !trim_note_text(*input.corrects_id).empty()) {
    auto parsed = Uuid::parse(*input.corrects_id);
    if (!parsed) return fail(VeltoError::validation("corrects", "a correction names the movement it reverses"));
    corrects = *parsed;
  }

  // Read once and brought to UTC, so the request, the record and the outbox entry carry the same
  // instant.
  const DateTime at = env.now_with_skew.with_offset(0);
  const std::string created_at = at.to_rfc3339(UtcStyle::plus_zero);
  const std::string moved_by = session_actor(env.session).second;
  const api::CashMovementKind record_kind =
      kind.value_or(input.amount < 0 ? api::CashMovementKind::pay_out : api::CashMovementKind::pay_in);

  json::Value record{json::Object{}};
  record.set("amount", json::Value(input.amount));
  record.set("client_ref", json::Value(id));
  // The key is written even when the movement corrects nothing.
  record.set("corrects_id", corrects ? json::Value(corrects->to_string()) : json::Value());
  record.set("created_at", json::Value(created_at));
  record.set("device_id", json::Value(env.lan_device_id));
  record.set("id", json::Value(id));
  record.set("kind", json::Value(std::string(json::enum_word(record_kind))));
  record.set("moved_by_name", json::Value(moved_by));
  record.set("note", json::Value(note));
  record.set("till_id", json::Value(till->id));

  api::CashMovementCommand command;
  command.till_id = till->id;
  command.device_id = env.lan_device_id;
  command.request.amount = *amount32;
  // Dereferenced without a check because id was itself produced by Uuid::to_string above.
  command.request.client_ref = *Uuid::parse(id);
  if (corrects) command.request.corrects_id = *corrects;
  command.request.created_at = at;
  if (advance) command.request.expense_advance_to = *advance;
  if (kind) command.request.kind = *kind;
  command.request.note = note;

  store::NewOutboxEntry item;
  item.id = id;
  item.op_type = std::string(store::op::cash_movement);
  item.idempotency_key = id;
  item.payload = json::to_json(command);
  item.event_at = created_at;
  session::stamp_entry(item, session::op_stamp(env.session, env.clock_skew_secs));
  item.till_id = till->id;
  item.device_id = env.lan_device_id;
  item.entity_type = std::string(ledger::kCashMovement);
  item.entity_id = id;

  // Entry and record are handed over in one call. The entry is moved from, so the view below is
  // built from the separate locals.
  if (auto r = till::commit_cash_movement(env.store, std::move(item), record); !r) return fail(std::move(r.error()));
  return CashMovementView{id, movement_kind_or_default(input.kind, input.amount), input.amount, note, moved_by, created_at};
}

Result<CashMovementView> record_expense_advance(const TillActEnv& env, std::int64_t amount, std::string note,
                                                std::string advance_to) {
  auto booked = expense_advance_amount(amount);
  if (!booked) return fail(std::move(booked.error()));
  // The fields are filled by position, so this depends on the order in which CashMovementInput
  // declares them. The kind is given outright and not left to the sign.
  return queue_cash_movement(
      env, CashMovementInput{*booked, std::move(note), std::string("pay_out"), std::nullopt, std::move(advance_to)});
}

}  // namespace velto::till_ops
