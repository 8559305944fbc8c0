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
//
// What needs the core (the session's branch, the replay bodies, the menu, the listener, reports)
// comes through the Host's functions, which the root binds to the core through a weak reference:
// once the core is gone they answer none and the hooks do only the store's part. Thread-safe: the
// node's tasks call the hooks at once; the store's lock serialises their store work.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/lan/lan_node.h"
#include "core/lansync/apply.h"
#include "core/lansync/mirror_pass.h"
#include "core/obs/report_event.h"

namespace velto::lansync {

class ProtocolHooks final : public lan::LanSyncHooks {
 public:
  struct Host {
    std::shared_ptr<store::Store> store;
    std::string branch_id;
    std::string device_id;
    const Clock* clock = nullptr;                  // the system clock of the terminal (tests: manual)
    std::function<std::int64_t()> now_ms;          // skew-corrected; empty: the clock
    // The signed-in session's branch; none when nobody is signed in or the core is gone.
    std::function<std::optional<std::string>()> session_branch;
    std::function<sync::ReplayBodyEnv()> replay_env;
    std::function<tables::KitchenNames()> kitchen_names;
    EventListener listener;
    std::function<void(std::string_view code, obs::ReportLevel level, std::string detail)> report;
  };

  explicit ProtocolHooks(Host host);

  void on_message(const lan::LanMessage& message) override;
  std::int64_t now_ms() override;
  void report_clock_skew(std::string_view from, std::int64_t skew_ms) override;
  std::optional<json::Value> lan_sync_tick() override;
  std::vector<json::Value> handle_sync(const json::Value& body) override;
  void record_own(lan::LanMessage& message) override;

  // The mirroring pass alone (what the tick and a received digest run first).
  void mirror_outbox();

 private:
  std::int64_t system_ms() const { return host_.clock->now_unix_millis(); }
  ApplyEnv apply_env() const { return ApplyEnv{*host_.store, host_.branch_id, host_.listener}; }

  const Host host_;
  MirrorPass mirror_;  // provides its own synchronisation
};

}  // namespace velto::lansync
