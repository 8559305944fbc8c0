// What every till command starts from: the signed-in session's till context, the actor of a
// command, and the small shared checks of the till commands.
// - till_session_context: unauthenticated "not signed in" without a session; validation
//   "branch_id" "session has no branch" when it has none; else copies of the branch, user, display
//   name, role word and online flag (the session lock is held only for the copy).
// - session_actor: (user id, display name), two empty texts when nobody is signed in.
// - checked_amount_i32: an amount through api::to_minor32, refused as validation `field`
//   "amount is out of range" when it does not fit the service's 32 bits.
// - device_ids_equal: two terminal ids are the same terminal when both read as UUIDs with the
//   same value, else when their texts are the same byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "api/models/tills.h"
#include "base/error.h"
#include "core/session/session.h"

namespace velto::till_ops {

struct TillContext {
  std::string branch_id;
  std::string user_id;
  std::string display_name;
  std::string role;
  bool online = false;

  bool operator==(const TillContext&) const = default;
};

Result<TillContext> till_session_context(const session::SessionSlot& session);

std::pair<std::string, std::string> session_actor(const session::SessionSlot& session);

Result<std::int32_t> checked_amount_i32(std::int64_t amount, std::string_view field);

// The word when it is one of the four, else "unverified".
api::TillVerification verification_from_word(std::string_view word);

bool device_ids_equal(std::string_view a, std::string_view b);

}  // namespace velto::till_ops
