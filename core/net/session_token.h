// The bearer token in its two places: the network state's token cell (what requests send) and the
// session's `token` (what "session:blob" keeps for a restart), kept in step here. The network lock
// and the session lock are never held together, and neither is held across a store call; each is
// taken briefly under the store lock where what is stored must agree with what is in force.
//
// - session_adopt_token: after the network layer refreshed its token by itself (a staff-credential
//   refresh) for the session of `generation` (the session generation read with the token it
//   renewed): a token in the cell that differs from the session's becomes the session's, the whole
//   state is stored again, and the cell's expiry is written to kv "staff:token_expires_at" as
//   "2025-03-01T12:00:00.250+00:00" (a fraction only when the milliseconds are not zero, an empty
//   text for an instant outside the calendar), in one store transaction that first checks the
//   generation is still in force. Nothing while signed out or with an empty cell; nothing, and
//   false, once another session began (a sign-out, a sign-in, a hand-over): the renewal was not
//   that session's.
// - session_drop_token: the token was refused (or was a previous teller's and its items are sent):
//   the hand-over ends, the cell is cleared, the drain is paused, and the session keeps no token.
// - session_set_reachable: the service's health probe answered (true) or not.
// - token_claims: "exp" and "sub" of a JWT-shaped token's payload (base64url JSON); nothing is
//   verified: the claims only decide what the terminal keeps, never what the service accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto::session {
class SessionSlot;
}  // namespace velto::session
namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::net {

class NetState;

struct TokenClaims {
  std::optional<std::int64_t> exp;  // seconds since the Unix epoch; a whole JSON number only
  std::optional<std::string> sub;
};
// None when the token has no second "."-piece, the piece is not base64url or not JSON.
std::optional<TokenClaims> token_claims(std::string_view token);

// The expiry text of kv "staff:token_expires_at".
std::string token_expiry_text(std::int64_t epoch_ms);

bool session_adopt_token(NetState& net, session::SessionSlot& session, store::Store& store, std::uint64_t generation);
void session_drop_token(NetState& net, session::SessionSlot& session, store::Store& store);
void session_set_reachable(session::SessionSlot& session, bool reachable);

}  // namespace velto::net
