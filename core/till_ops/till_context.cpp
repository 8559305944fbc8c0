/*
 * Turns the signed-in session into the plain values that till commands work with, and holds the
 * small conversions they share. A function that needs the session takes one snapshot and reads
 * only that, so its fields belong together.
 */
#include "core/till_ops/till_context.h"

#include "api/models/field_writers.h"
#include "base/uuid.h"

namespace velto::till_ops {

Result<TillContext> till_session_context(const session::SessionSlot& session) {
  auto snapshot = session.snapshot();
  if (!snapshot) return fail(VeltoError::unauthenticated("not signed in"));
  if (!snapshot->branch_id) return fail(VeltoError::validation("branch_id", "session has no branch"));
  return TillContext{*snapshot->branch_id, snapshot->user_id, snapshot->display_name, snapshot->role,
                     snapshot->online};
}

std::pair<std::string, std::string> session_actor(const session::SessionSlot& session) {
  auto snapshot = session.snapshot();
  if (!snapshot) return {};
  return {snapshot->user_id, snapshot->display_name};
}

Result<std::int32_t> checked_amount_i32(std::int64_t amount, std::string_view field) {
  auto narrowed = api::to_minor32(amount, field);
  if (!narrowed) return fail(VeltoError::validation(std::string(field), "amount is out of range"));
  return *narrowed;
}

// An unknown word is no error here: it reads as not verified.
api::TillVerification verification_from_word(std::string_view word) {
  return json::enum_from_word<api::TillVerification>(word).value_or(api::TillVerification::unverified);
}

bool device_ids_equal(std::string_view a, std::string_view b) {
  auto ua = Uuid::parse(a);
  auto ub = Uuid::parse(b);
  // UUIDs are compared by value, so the case of their letters does not matter. One UUID against
  // other text falls through to the text comparison.
  if (ua && ub) return *ua == *ub;
  return a == b;
}

}  // namespace velto::till_ops
