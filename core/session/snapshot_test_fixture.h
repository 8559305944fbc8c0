// Tests only: signed permission snapshots made with a fresh test key.
//
//   test::SnapshotSigner signer;                       // kid "k1"
//   auto body = test::snapshot_body(device_id, branch_id, expires_at, {test::snapshot_user(id, {64})});
//   store.kv_set("authz:keys", signer.keys());
//   store.kv_set("authz:snapshot", signer.envelope(body));
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/authz_snapshot.h"
#include "testing/ed25519_signer.h"

namespace velto::test {

class SnapshotSigner {
 public:
  explicit SnapshotSigner(std::string kid = "k1") : kid_(std::move(kid)) {}

  const std::string& kid() const { return kid_; }
  // The key list as the service serves it: [{"kid":..., "public_key":...}].
  std::string keys() const { return R"([{"kid":")" + kid_ + R"(","public_key":")" + signer_.public_key_hex() + "\"}]"; }
  // The envelope text of `body`, signed over the signed bytes.
  std::string envelope(const api::SnapshotBody& body) const {
    const std::string payload = api::build_authz_snapshot_payload(body);
    return R"({"kid":")" + kid_ + R"(","body":)" + payload.substr(api::kSnapshotSigningTag.size()) + R"(,"sig":")" +
           signer_.sign_hex(payload) + "\"}";
  }

 private:
  std::string kid_;
  testing::Ed25519Signer signer_;
};

inline api::SnapshotUser snapshot_user(std::string user_id, std::initializer_list<std::uint16_t> caps,
                                       std::initializer_list<std::uint16_t> ask_manager = {}) {
  api::SnapshotUser u;
  u.user_id = std::move(user_id);
  u.name = "N";
  u.legacy_role = "teller";
  u.active = true;
  for (std::uint16_t n : caps) u.eff.caps.add(n);
  for (std::uint16_t n : ask_manager) u.eff.ask_manager.add(n);
  return u;
}

inline api::SnapshotBody snapshot_body(std::string device_id, std::string branch_id, std::int64_t expires_at,
                                       std::vector<api::SnapshotUser> users = {}) {
  api::SnapshotBody b;
  b.v = 1;
  b.spec_version = 1;
  b.org_id = "org-1";
  b.branch_id = std::move(branch_id);
  b.device_id = std::move(device_id);
  b.org_epoch = 1;
  b.issued_at = expires_at - 86400;
  b.expires_at = expires_at;
  b.users = std::move(users);
  return b;
}

}  // namespace velto::test
