// Starting and stopping the realtime stream of the signed-in session.
//
// start_realtime (the bridge call): succeeds at once while a supervisor runs; releases one that
// stopped for good; fails with unauthenticated "sign in before starting realtime" when nobody is
// signed in and validation branch "no branch bound" when the session has no branch; otherwise
// takes the topics of the session's role (net/realtime_topics.h), builds the sink chain and
// starts the stream. The chain: CoreRealtimeSink -> AlertRealtimeSink -> the UI's message sink,
// with the UI's alert sink beside the alert link.
//
// CoreRealtimeSink hands every event and connection change to the core's scheduler and store
// (sync::note_realtime_event, sync::note_realtime_connection), only while the core still exists (it holds the core weakly); the event or change always goes on down
// the chain, so the UI keeps hearing the stream after the core is gone.
//
// The UI's stream sinks come as RealtimeSink and AlertSink objects: the bridge's call wraps the
// UI's ports in them (core/bridge/port_sinks.h), tests hand in recorders.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "core/net/realtime_sink.h"

namespace velto {

class Core;

class CoreRealtimeSink final : public net::RealtimeSink {
 public:
  CoreRealtimeSink(std::weak_ptr<Core> core, std::shared_ptr<net::RealtimeSink> next)
      : core_(std::move(core)), next_(std::move(next)) {}

  void on_event(std::string event_type, std::string data) override;
  void on_connection(bool connected) override;

 private:
  const std::weak_ptr<Core> core_;
  const std::shared_ptr<net::RealtimeSink> next_;
};

Result<void> start_realtime(Core& core, std::shared_ptr<net::RealtimeSink> messages,
                            std::shared_ptr<net::AlertSink> alerts);

// The chain for `role`, kept as the core's current sink (releasing the one before).
std::shared_ptr<net::RealtimeSink> build_realtime_sinks(Core& core, std::shared_ptr<net::RealtimeSink> messages,
                                                        std::shared_ptr<net::AlertSink> alerts, std::string role);

// Starts a supervisor for the branch and topics and makes it the core's one supervisor (the one
// it replaces is aborted once the new one runs).
void start_realtime_stream(Core& core, std::string branch_id, const std::vector<std::string_view>& topics,
                           std::shared_ptr<net::RealtimeSink> sink);

// The bridge's unsubscribe: empties the slot and aborts the task; the sink and the scheduler's
// connected flag stay as they are.
void realtime_unsubscribe(Core& core);

// After a successful pull: a supervisor that stopped for good (the service refused it) while the
// session still has a branch is started again with the kept sink and the session's topics. An
// empty slot (never started, or unsubscribed) stays empty.
void restart_realtime_if_needed(Core& core);
bool is_realtime_subscribed(const Core& core);

}  // namespace velto
