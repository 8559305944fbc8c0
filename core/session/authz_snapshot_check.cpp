/*
 * Decides whether a stored permission snapshot may be used, and turns one user's entry in it into
 * session grants. Loading takes the snapshot, key list and device id from kv. Verification then
 * picks the key by kid, checks the signature, and looks at device, branch and time last. Building
 * grants is a separate step that repeats none of these checks, so the body given to it should come
 * from load_verified_snapshot.
 */
#include "core/session/authz_snapshot_check.h"

#include <array>
#include <vector>

#include "base/crypto.h"
#include "base/hex.h"
#include "base/json/json.h"
#include "core/session/capability_catalogue.h"
#include "core/store/store.h"

namespace velto::session {

namespace {

// Exactly 2 * N hex digits, either case.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> decode_hex(std::string_view text) {
  // The length is tested first because the loop indexes text without a bounds check of its own.
  if (text.size() != 2 * N) return std::nullopt;
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    const int hi = hex_digit(text[2 * i]);
    const int lo = hex_digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The first digit is the high half: "a7" gives 10 * 16 + 7 = 167.
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return out;
}

std::optional<std::array<std::uint8_t, 32>> public_key_for(std::string_view key_list, std::string_view kid) {
  auto parsed = json::parse(key_list);
  if (!parsed) return std::nullopt;
  const json::Array* keys = parsed->as_array();
  if (keys == nullptr) return std::nullopt;
  for (const json::Value& entry : *keys) {
    if (entry.as_object() == nullptr) continue;
    const json::Value* id = entry.find("kid");
    const std::string* id_text = id == nullptr ? nullptr : id->as_string();
    if (id_text == nullptr || *id_text != kid) continue;
    // Only the first entry of the kid counts, usable or not.
    const json::Value* key = entry.find("public_key");
    const std::string* key_text = key == nullptr ? nullptr : key->as_string();
    // Returning here, not continuing, keeps a later duplicate of the kid from standing in for a
    // damaged entry.
    if (key_text == nullptr) return std::nullopt;
    auto bytes = decode_hex<32>(*key_text);
    if (!bytes || !crypto::ed25519_is_point(*bytes)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

std::optional<std::string> kv_text(store::Store& store, std::string_view key) {
  auto v = store.kv_get(key);
  // A failed read and an absent entry both become none, so callers cannot tell them apart.
  if (!v || !*v) return std::nullopt;
  return std::move(**v);
}

}  // namespace

SnapshotCheck snapshot_body_check(const api::SnapshotBody& body, std::string_view device_id,
                                  std::string_view branch_id, std::int64_t now_s) {
  if (body.device_id != device_id) return SnapshotCheck::wrong_device;
  if (body.branch_id != branch_id) return SnapshotCheck::wrong_branch;
  // The expiry second itself is already too late: with expires_at 2000000000, 1999999999 passes
  // and 2000000000 does not.
  if (now_s >= body.expires_at) return SnapshotCheck::expired;
  return SnapshotCheck::valid;
}

SnapshotCheck verify_authz_snapshot(const api::SignedSnapshot& snapshot, std::string_view key_list,
                                    std::string_view device_id, std::string_view branch_id, std::int64_t now_s) {
  const auto key = public_key_for(key_list, snapshot.kid);
  if (!key) return SnapshotCheck::no_key;
  const auto sig = decode_hex<64>(snapshot.sig);
  if (!sig) return SnapshotCheck::bad_signature;
  // The signed bytes are rebuilt from the parsed body, so the signature vouches for the very
  // fields used later. A change in the builder's output would make snapshots signed over the old
  // form fail.
  const std::string payload = api::build_authz_snapshot_payload(snapshot.body);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
  if (!crypto::ed25519_verify(*key, std::span(bytes, payload.size()), *sig)) return SnapshotCheck::bad_signature;
  // Reached only with a good signature, so the device, branch and expiry results always concern a
  // signed body.
  return snapshot_body_check(snapshot.body, device_id, branch_id, now_s);
}

std::optional<api::SnapshotBody> load_verified_snapshot(store::Store& store, std::string_view branch_id) {
  const auto text = kv_text(store, "authz:snapshot");
  if (!text) return std::nullopt;
  const auto keys = kv_text(store, "authz:keys");
  if (!keys) return std::nullopt;
  auto snapshot = api::read_signed_snapshot(*text);
  if (!snapshot) return std::nullopt;
  // A terminal without a LAN device id yet has no snapshot issued to it.
  const auto device_id = kv_text(store, "lan_device_id");
  if (!device_id) return std::nullopt;
  const std::int64_t now_s = store.clock().now_unix_millis() / 1000;
  if (verify_authz_snapshot(*snapshot, *keys, *device_id, branch_id, now_s) != SnapshotCheck::valid) {
    return std::nullopt;
  }
  return std::move(snapshot->body);
}

// The pointer leads into body.users, so it is valid only while that body lives and its user list
// is unchanged.
const api::SnapshotUser* snapshot_user(const api::SnapshotBody& body, std::string_view user_id) {
  for (const api::SnapshotUser& u : body.users) {
    if (u.user_id == user_id) return &u;
  }
  return nullptr;
}

std::optional<AuthzGrants> snapshot_user_grants(const api::SnapshotBody& body, std::string_view user_id) {
  const api::SnapshotUser* user = snapshot_user(body, user_id);
  // An inactive first match ends the search, even if a later duplicate is active. None means no
  // grants at all, unlike an active user with empty lists.
  if (user == nullptr || !user->active) return std::nullopt;
  AuthzGrants grants;
  grants.capabilities = caps_to_keys(user->eff.caps);
  grants.ask_manager = caps_to_keys(user->eff.ask_manager);
  for (const auto& [number, limits] : user->eff.limits) {
    const std::string_view key = cap_key(number);
    if (!key.empty()) grants.limits.insert_or_assign(std::string(key), limits);
  }
  grants.owner = user->eff.owner;
  return grants;
}

}  // namespace velto::session
