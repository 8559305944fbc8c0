/*
 * Connects the LAN node's callbacks to the store and its LAN log. A tick mirrors the outbox,
 * prunes the log and returns a digest; a received body is answered in one transaction, and what it
 * logged is applied after the commit, with the store lock released. The host's weak references are
 * locked afresh per call, so a call that finds the session gone skips mirroring, and one that
 * finds the realtime state gone applies without a sink.
 */
#include "core/lansync/sync_hooks.h"

#include <algorithm>

#include "base/sqlite/transaction.h"
#include "core/lansync/catchup.h"
#include "core/lansync/lan_log.h"
#include "core/net/net_state.h"
#include "core/obs/report.h"
#include "core/session/op_stamp.h"
#include "core/store/lan_keys.h"

namespace velto::lansync {

ProtocolHooks::ProtocolHooks(Host host, const Clock& clock) : host_(std::move(host)), clock_(clock) {}

ApplyEnv ProtocolHooks::apply_env() const {
  const auto realtime = host_.realtime.lock();
  return ApplyEnv{*host_.store, host_.branch_id, realtime ? realtime->sink() : nullptr};
}

void ProtocolHooks::on_message(const lan::LanMessage& message) {
  (void)apply_relayed(apply_env(), entry_of_message(message), system_ms());
}

std::int64_t ProtocolHooks::now_ms() { return system_ms() + session::skew_ms(skew_secs()); }

void ProtocolHooks::report_clock_skew(std::string_view from, std::int64_t skew_ms) {
  // The division truncates toward zero: 119'999 ms reads as 1m and -90'000 ms as -1m.
  obs::report_background_error("lan.peer_clock_skew", obs::ReportLevel::warning,
                               "peer " + std::string(from) + " catch-up stamp is " +
                                   std::to_string(skew_ms / 60'000) + "m out of step");
  host_.store->publish_view_change("sync");
}

void ProtocolHooks::peer_tills_changed() { host_.store->publish_view_change("tills"); }

void ProtocolHooks::mirror_outbox() {
  std::optional<std::string> branch;  // the session is not held during the pass
  if (const auto session = host_.session.lock()) {
    if (auto b = session->branch_id()) branch = std::move(*b);
  }
  if (!branch) return;
  // Read once, since the atomic may change meanwhile: the pass's skew and its corrected time must
  // come from the same value.
  const std::int64_t skew = skew_secs();
  mirror_.run(MirrorPassEnv{*host_.store, std::move(*branch), host_.device_id, skew,
                            net::now_with_clock_skew(clock_, skew), system_ms()});
}

std::optional<json::Value> ProtocolHooks::lan_sync_tick() {
  mirror_outbox();
  const std::int64_t now = system_ms();
  {
    auto locked = host_.store->store_lock();
    (void)lan_log_prune(locked.conn(), now);
  }
  auto locked = host_.store->store_lock();
  auto digest = lan_log_digest(locked.conn(), host_.branch_id);
  if (!digest) return std::nullopt;
  return encode_sync_body(std::move(*digest));
}

std::vector<json::Value> ProtocolHooks::handle_sync(const json::Value& body_value) {
  auto body = decode_sync_body(body_value);
  if (!body) return {};
  if (std::holds_alternative<Digest>(*body)) mirror_outbox();
  const std::int64_t now = system_ms();
  const bool writes = std::holds_alternative<Offer>(*body) || std::holds_alternative<Rows>(*body);
  std::vector<std::string> views;
  Answered answered;
  {
    auto locked = host_.store->store_lock();
    // Offers and rows take the write lock at the start, because a deferred transaction that reads
    // first and writes later can fail the upgrade as busy.
    auto tx = sqlite::Transaction::begin(
        locked.conn(), writes ? sqlite::Transaction::Kind::immediate : sqlite::Transaction::Kind::deferred);
    if (!tx) return {};
    const AnswerContext ctx{host_.branch_id, now, host_.store->now_stamp()};
    auto r = lan_sync_answer(locked.conn(), ctx, *body, views);
    if (!r) return {};  // the guard rolls back
    if (!tx->commit()) return {};
    answered = std::move(*r);
  }
  // std::unique drops adjacent repeats, so the sort must come first: tills, sync, tills becomes
  // sync, tills.
  std::sort(views.begin(), views.end());
  views.erase(std::unique(views.begin(), views.end()), views.end());
  host_.store->publish_view_changes(views);
  std::stable_partition(answered.accepted.begin(), answered.accepted.end(),
                        [](const LogEntry& e) { return !store::is_line_toggle(e.key); });
  for (const LogEntry& e : answered.accepted) (void)apply_offered(apply_env(), e);
  std::vector<json::Value> out;
  out.reserve(answered.answers.size());
  for (const SyncBody& a : answered.answers) out.push_back(encode_sync_body(a));
  return out;
}

void ProtocolHooks::record_own(lan::LanMessage& message) {
  LogEntry entry{store::lan_dedup_key(message.msg_id, message.replay_op), message.topic, message.event_type,
                 message.data, message.replay_op, host_.device_id, message.sent_at_ms};
  // Held over both the read of the logged version and the record, so two toggles of one key cannot
  // start from the same version. The raised time goes back into message, so that the caller's copy
  // matches the log.
  auto locked = host_.store->store_lock();
  if (store::is_line_toggle(entry.key)) {
    entry.sent_at_ms = lan_log_ver_of(locked.conn(), entry.key, message.sent_at_ms);
    message.sent_at_ms = entry.sent_at_ms;
  }
  (void)lan_log_record(locked.conn(), host_.branch_id, entry, system_ms());
}

}  // namespace velto::lansync
