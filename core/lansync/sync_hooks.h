// ProtocolHooks: the LAN node's way into the sync protocol (lan::LanSyncHooks), for one branch.
//
//   hook               what it does
//   on_message         a relayed message: logged and applied in one transaction (apply.h)
//   now_ms             the skew-corrected clock
//   report_clock_skew  "peer <id> catch-up stamp is <m>m out of step" as "lan.peer_clock_skew"
//                      (warning), then the view "sync" announced
//   lan_sync_tick      the mirroring pass, retention, then this terminal's digest to push
//   handle_sync        one received catch-up body in one store transaction (catchup.h); the
//                      offered entries it logged are applied after the commit, plain events
//                      before line toggles; the answers' JSON bodies
//   record_own         a message this terminal sends: logged under its key, a toggle's tap time
//                      raised above the logged one
//   peer_tills_changed a peer's beacon announced other open tills: the view "tills" announced,
//                      so the branch's open tills are read again
//
// What belongs to the core (the signed-in session and the realtime sink chain) is held weakly:
// once the core is gone the hooks do only the store's part. The session's branch runs the
// mirroring pass; the realtime sink hears each applied entry. Thread-safe: the node's tasks call
// the hooks at once; the store's lock serialises their store work.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/lan/lan_node.h"
#include "core/lansync/peer_apply.h"
#include "core/lansync/mirror_pass.h"
#include "core/net/realtime_state.h"
#include "core/session/session.h"

namespace velto::lansync {

class ProtocolHooks final : public lan::LanSyncHooks {
 public:
  struct Host {
    std::shared_ptr<store::Store> store;
    std::string branch_id;
    std::string device_id;
    // The server clock skew in seconds, kept current by the network state; null: none.
    std::shared_ptr<const std::atomic<std::int64_t>> clock_skew;
    // Null once the core is gone (or, in tests, when there is none): no pass, nobody hears.
    std::weak_ptr<const session::SessionSlot> session;
    std::weak_ptr<const net::RealtimeState> realtime;
  };

  // `clock` is the terminal's system clock (tests: manual); it outlives the hooks.
  ProtocolHooks(Host host, const Clock& clock);

  void on_message(const lan::LanMessage& message) override;
  std::int64_t now_ms() override;
  void report_clock_skew(std::string_view from, std::int64_t skew_ms) override;
  std::optional<json::Value> lan_sync_tick() override;
  std::vector<json::Value> handle_sync(const json::Value& body) override;
  void record_own(lan::LanMessage& message) override;
  void peer_tills_changed() override;

  // The mirroring pass alone (what the tick and a received digest run first).
  void mirror_outbox();

 private:
  std::int64_t system_ms() const { return clock_.now_unix_millis(); }
  std::int64_t skew_secs() const { return host_.clock_skew ? host_.clock_skew->load() : 0; }
  ApplyEnv apply_env() const;

  const Host host_;
  const Clock& clock_;
  MirrorPass mirror_;  // provides its own synchronisation
};

}  // namespace velto::lansync
