#include "core/net/session_token.h"

#include "base/base64.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/session/session_blob.h"
#include "core/store/kv.h"
#include "core/store/store.h"
#include "core/store/store_tx.h"

namespace velto::net {

std::optional<TokenClaims> token_claims(std::string_view token) {
  const std::size_t first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view payload = token.substr(first + 1);
  payload = payload.substr(0, payload.find('.'));
  while (!payload.empty() && payload.back() == '=') payload.remove_suffix(1);
  auto bytes = decode_base64_unpadded(payload, Base64Alphabet::url);
  if (!bytes) return std::nullopt;
  auto value = json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!value) return std::nullopt;
  TokenClaims claims;
  if (const json::Value* exp = value->find("exp"); exp != nullptr && exp->is_i64()) {
    claims.exp = exp->as_i64();
  }
  if (const json::Value* sub = value->find("sub"); sub != nullptr && sub->as_string() != nullptr) {
    claims.sub = *sub->as_string();
  }
  return claims;
}

std::string token_expiry_text(std::int64_t epoch_ms) {
  const DateTime at = DateTime::from_unix_millis(epoch_ms);
  // Past year 9999 the text would not be RFC 3339: an empty text reads back as no expiry.
  if (at.unix_seconds > 253402300799 || at.unix_seconds < -62135596800) return {};
  return at.to_rfc3339(UtcStyle::plus_zero);
}

bool session_adopt_token(NetState& net, session::SessionSlot& session, store::Store& store, std::uint64_t generation) {
  bool in_force = false;
  // Under the transaction that stores it: a session change that began before this check is seen
  // by it, and one that begins after it stores its own session after this one.
  (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    const HeldToken held = net.held_token();
    if (held.generation != generation) return {};  // another session is in force: the renewal is not its
    in_force = true;
    if (!held.token) return {};
    std::string bytes;
    const bool changed = session.update([&](session::SessionState& state) {
      if (state.token == held.token) return;
      state.token = held.token;
      bytes = session::encode_session_blob(state);
    });
    if (!changed || bytes.empty()) return {};
    const std::string stamp = store::utc_stamp(locked.clock());
    (void)store::blob_set_on(locked.conn(), session::kSessionBlobKey,
                             {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, stamp);
    if (const auto expiry = net.token_expiry_ms()) {
      (void)store::kv_set_on(locked.conn(), session::kTokenExpiresAtKey, token_expiry_text(*expiry), stamp);
    }
    return {};
  });
  return in_force;
}

void session_drop_token(NetState& net, session::SessionSlot& session, store::Store& store) {
  session.set_previous_teller_token(false);
  net.set_token(std::nullopt);
  session.set_auth_paused(true);
  // The session changed and stored under one lock, so a session installed meanwhile is never
  // written over by this one's copy.
  (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    std::string bytes;
    session.update([&](session::SessionState& state) {
      state.token.reset();
      bytes = session::encode_session_blob(state);
    });
    if (bytes.empty()) return {};
    (void)store::blob_set_on(locked.conn(), session::kSessionBlobKey,
                             {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                             store::utc_stamp(locked.clock()));
    return {};
  });
}

void session_set_reachable(session::SessionSlot& session, bool reachable) {
  session.update([&](session::SessionState& state) { state.snapshot.online = reachable; });
  if (reachable) session::set_session_online(session, true);
}

}  // namespace velto::net
