/*
 * Turns the stored payload of a queued till opening or close into the JSON body that is sent on
 * replay. Both builders decode the payload, refuse it with text if that fails, move its time by
 * the env's skew change, fill the gaps and start the body from the same base. Opening works from
 * the payload and env alone; closing also looks up the till's row in the ledger, so it takes the
 * store lock for a moment.
 */
#include "core/till/till_replay.h"

#include <limits>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "api/models/queued_commands.h"
#include "base/json/json.h"
#include "base/uuid.h"
#include "core/ledger/rows.h"
#include "core/store/names.h"

namespace velto::till {

namespace {

using Refusal = std::unexpected<std::string>;

Refusal payload_refusal(const json::Error& e) { return Refusal("payload: " + e.display()); }

// Moves the instant and keeps the UTC offset: 09:00:00+03:00 with a delta of 1500 becomes
// 09:00:01.5+03:00.
DateTime shifted(const DateTime& t, std::int64_t delta_ms) {
  if (delta_ms == 0) return t;
  std::int64_t delta_ns = 0;
  if (__builtin_mul_overflow(delta_ms, std::int64_t{1'000'000}, &delta_ns)) {
    delta_ns = delta_ms < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return DateTime::from_unix_nanos(t.unix_nanos() + delta_ns, t.offset_seconds);
}

// An absent or null time stays as it is; no time is made up for it.
void shift_maybe(json::Maybe<DateTime>& t, std::int64_t delta_ms) {
  if (t.has_value()) t.value() = shifted(t.value(), delta_ms);
}

json::Value base_body(std::string_view op, std::string_view teller) {
  json::Value body{json::Object{}};
  body.set("op", json::Value(op));
  body.set("teller_id", json::Value(teller));
  return body;
}

// The later of the till row's opened_at in its record and in the service's copy beside it.
std::optional<DateTime> latest_opened_at(store::Store& store, const std::string& till_id) {
  std::optional<ledger::LedgerRow> row;
  {
    // The lock lasts for this block only, so the row is moved out and its times are parsed after
    // release.
    auto locked = store.store_lock();
    auto got = ledger::ledger_get(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kTill, till_id);
    // A failed read and a missing row look the same to the caller: no opening is known, and the
    // close time is left unclamped.
    if (!got || !*got) return std::nullopt;
    row = std::move(**got);
  }
  std::optional<DateTime> best;
  auto consider = [&](const json::Value& v) {
    const json::Value* m = v.find("opened_at");
    const std::string* text = m ? m->as_string() : nullptr;
    if (!text) return;
    auto t = DateTime::parse_rfc3339(*text);
    // Compares instants, not text, so differing offsets order correctly: 09:00+03:00 equals
    // 06:00Z.
    if (t && (!best || std::tie(t->unix_seconds, t->nanos) > std::tie(best->unix_seconds, best->nanos))) best = *t;
  };
  consider(row->raw);
  if (row->srv_raw) consider(*row->srv_raw);
  return best;
}

}  // namespace

std::expected<json::Value, std::string> open_till_replay_body(const TillReplayEnv& env, std::string_view payload) {
  auto cmd = api::decode_open_till_payload(payload);
  if (!cmd) return payload_refusal(cmd.error());
  const std::string device_id = cmd->device_id.empty() ? std::string(env.lan_device_id) : cmd->device_id;
  const std::string device_code = cmd->device_code.empty() ? std::string(env.device_code) : cmd->device_code;
  const std::string verification = cmd->verification.empty() ? std::string("unverified") : cmd->verification;
  api::OpenTillRequest request = std::move(cmd->request);
  if (!request.device_id.has_value()) {
    // `device_id` may already be the terminal's fallback. Text that is no UUID still goes into the
    // body's own device_id.
    if (auto uuid = Uuid::parse(device_id)) {
      request.device_id = *uuid;
    } else {
      request.device_id = json::Maybe<Uuid>::absent();
    }
  }
  if (!request.verification.has_value()) {
    // Only the request is narrowed to a known word; the body's verification keeps the command's
    // text.
    request.verification =
        json::enum_from_word<api::TillVerification>(verification).value_or(api::TillVerification::unverified);
  }
  shift_maybe(request.opened_at, env.delta_ms);
  json::Value body = base_body(store::op::open_till, env.teller_id);
  body.set("branch_id", json::Value(cmd->branch_id));
  body.set("device_id", json::Value(device_id));
  body.set("device_code", json::Value(device_code));
  body.set("verification", json::Value(verification));
  body.set("request", json::to_value(request));
  return body;
}

std::expected<json::Value, std::string> close_till_replay_body(const TillReplayEnv& env, std::string_view payload) {
  auto cmd = api::decode_close_till_payload(payload);
  if (!cmd) return payload_refusal(cmd.error());
  api::CloseTillRequest& request = cmd->request;
  // Shift first, then clamp: opened 08:00:00Z, closed 08:00:05Z, delta -10000 gives 07:59:55Z,
  // which is raised to 08:00:00Z.
  shift_maybe(request.closed_at, env.delta_ms);
  if (request.closed_at.has_value()) {
    if (auto opened = latest_opened_at(env.store, cmd->till_id)) {
      const DateTime& closed = request.closed_at.value();
      if (std::tie(closed.unix_seconds, closed.nanos) < std::tie(opened->unix_seconds, opened->nanos)) {
        request.closed_at = *opened;
      }
    }
  }
  if (!request.reconciliation.has_value()) request.reconciliation = std::vector<api::ReconciliationInput>{};
  json::Value body = base_body(store::op::close_till, env.teller_id);
  body.set("till_id", json::Value(cmd->till_id));
  body.set("device_id", json::Value(cmd->device_id ? *cmd->device_id : std::string(env.lan_device_id)));
  body.set("request", json::to_value(request));
  return body;
}

}  // namespace velto::till
