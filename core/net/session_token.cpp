#include "core/net/session_token.h"

#include "base/base64.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "core/net/net_state.h"
#include "core/session/session.h"
#include "core/session/session_blob.h"
#include "core/store/store.h"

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

void session_adopt_token(NetState& net, session::SessionSlot& session, store::Store& store) {
  const std::optional<std::string> token = net.token();
  if (!token) return;
  std::string bytes;
  const bool changed = session.update([&](session::SessionState& state) {
    if (state.token == token) return;
    state.token = token;
    bytes = session::encode_session_blob(state);
  });
  if (!changed || bytes.empty()) return;
  (void)store.blob_set(session::kSessionBlobKey,
                       {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (const auto expiry = net.token_expiry_ms()) {
    (void)store.kv_set(session::kTokenExpiresAtKey, token_expiry_text(*expiry));
  }
}

void session_drop_token(NetState& net, session::SessionSlot& session, store::Store& store) {
  session.set_previous_teller_token(false);
  net.set_token(std::nullopt);
  session.set_auth_paused(true);
  std::optional<session::SessionState> copy;
  session.update([&](session::SessionState& state) {
    state.token.reset();
    copy = state;
  });
  if (copy) session::store_session_blob(store, *copy);
}

void session_set_reachable(session::SessionSlot& session, bool reachable) {
  session.update([&](session::SessionState& state) { state.snapshot.online = reachable; });
  if (reachable) session::set_session_online(session, true);
}

}  // namespace velto::net
