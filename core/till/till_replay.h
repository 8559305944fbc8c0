// The replay bodies of a till's queued opening and close: what the outbox drain posts to
// "/sync/replay" for an "open_till" / "open_shift" and a "close_till" / "close_shift" item.
//
// Opening: {"op":"open_till","teller_id","branch_id","device_id","device_code","verification",
// "request"}. The command's empty texts take this terminal's LAN device id, its device code and
// "unverified"; a request without a device id (absent or null) takes the command's when that reads
// as a UUID, else leaves the key out; a request without a verification takes the command's word
// (a word outside the four gives "unverified"); opened_at moves by `delta_ms`.
// Close: {"op":"close_till","teller_id","till_id","device_id","request"}: closed_at moves by
// `delta_ms` and is never earlier than the till's latest known opening (the ledger row's record
// or the service's copy beside it); a missing or null reconciliation goes as []; the body's
// device id is the command's, else this terminal's.
//
// A payload that does not read is refused with "payload: " + the reader's message. Reads the
// ledger one statement at a time (the caller must not hold the store lock); writes nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "core/store/store.h"

namespace velto::till {

struct TillReplayEnv {
  store::Store& store;
  std::string_view teller_id;      // the item's user
  std::string_view lan_device_id;  // this terminal's
  std::string_view device_code;    // this terminal's
  std::int64_t delta_ms = 0;       // the change of the server clock skew since the item was queued
};

std::expected<json::Value, std::string> open_till_replay_body(const TillReplayEnv& env, std::string_view payload);
std::expected<json::Value, std::string> close_till_replay_body(const TillReplayEnv& env, std::string_view payload);

}  // namespace velto::till
