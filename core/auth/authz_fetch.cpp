/*
 * Fetches the signed permission snapshot, verifies it and replaces the stored one only with an
 * issue that is not older. The credential and branch come from the store, so enrolment must have
 * written both first. Every early return comes before the snapshot is written, which is why a
 * failed fetch leaves the stored one in force.
 */
#include "core/auth/authz_fetch.h"

#include "api/models/authz_snapshot.h"
#include "core/net/json_calls.h"
#include "core/session/authz_snapshot_check.h"
#include "core/session/device_config.h"
#include "core/store/store.h"

namespace velto::auth {

namespace {

std::string kv_text_or_empty(store::Store& store, std::string_view key) {
  auto v = store.kv_get(key);
  // A failed read, a missing key and an empty value all come back as an empty string.
  return v && *v ? std::move(**v) : std::string();
}

// Whether `fetched` may replace what the store holds: anything unreadable, or issued for another
// organisation, device or branch, gives way; the same one's older issue or epoch does not.
bool not_older_than_stored(store::Store& store, const api::SnapshotBody& fetched) {
  auto stored = api::read_signed_snapshot(kv_text_or_empty(store, "authz:snapshot"));
  if (!stored) return true;
  const api::SnapshotBody& held = stored->body;
  if (held.org_id != fetched.org_id || held.device_id != fetched.device_id || held.branch_id != fetched.branch_id) {
    return true;
  }
  // Both values must hold, and equal ones pass. With 100 and epoch 5 stored, 100 and 5 replaces
  // it, while 110 with epoch 4 does not.
  return fetched.issued_at >= held.issued_at && fetched.org_epoch >= held.org_epoch;
}

}  // namespace

std::optional<std::string> device_credential_load(store::Store& store) {
  std::string text = kv_text_or_empty(store, "device:credential");
  if (text.empty()) return std::nullopt;
  return text;
}

SnapshotFetch refresh_authz_snapshot(net::NetState& net, store::Store& store, std::string_view lan_device_id,
                                     std::stop_token stop) {
  const auto credential = device_credential_load(store);
  if (!credential) return SnapshotFetch::not_configured;
  const session::DeviceConfig config = session::device_config_load(store);
  if (!config.branch_id) return SnapshotFetch::not_configured;

  const http::HeaderList headers = {{"X-Velto-Device", std::string(lan_device_id)},
                                    {"X-Velto-Device-Token", *credential}};
  auto reply = net::request_with_headers(net, "/devices/me/authz-snapshot", headers, stop);
  if (!reply) return SnapshotFetch::unreachable;
  auto snapshot = api::read_signed_snapshot(*reply);
  if (!snapshot) return SnapshotFetch::unreadable;

  // Whole seconds, rounded down: 1999 ms counts as second 1.
  const std::int64_t now_s = store.clock().now_unix_millis() / 1000;
  std::string keys = kv_text_or_empty(store, "authz:keys");
  auto check = session::verify_authz_snapshot(*snapshot, keys, lan_device_id, *config.branch_id, now_s);
  // Only a missing key is worth a second request; any other result would not change with a newer
  // list.
  if (check == session::SnapshotCheck::no_key) {
    auto fetched = net::request_with_headers(net, "/auth/authz-keys", {}, stop);
    if (!fetched) return SnapshotFetch::unreachable;
    (void)store.kv_set("authz:keys", *fetched);  // a failed write: the new list is used all the same
    check = session::verify_authz_snapshot(*snapshot, *fetched, lan_device_id, *config.branch_id, now_s);
  }
  // There is no loop: a key missing from the new list too ends here as refused.
  if (check != session::SnapshotCheck::valid) return SnapshotFetch::refused;
  // Compared only after verification, so an unverified body never decides what is kept.
  if (!not_older_than_stored(store, snapshot->body)) return SnapshotFetch::older;
  (void)store.kv_set("authz:snapshot", *reply);
  return SnapshotFetch::stored;
}

}  // namespace velto::auth
