/*
 * Ties the realtime stream to the core: a start checks the session, links the UI's sinks into one
 * chain and gives that chain, with a LAN relay, to a supervisor on a task the core spawns. The
 * core's realtime state is shared by these calls; it keeps the chain's head and the supervisor's
 * task, so a restart needs nothing from the UI. The chain holds the core weakly because the core
 * keeps the chain, and a strong hold would be a cycle that never frees either.
 */
#include "core/wiring/realtime_wiring.h"

#include "core/core.h"
#include "core/net/alert_sink.h"
#include "core/net/net_state.h"
#include "core/net/realtime_state.h"
#include "core/net/realtime_supervisor.h"
#include "core/net/realtime_topics.h"
#include "core/print/time_format.h"
#include "core/store/store.h"
#include "core/sync/cloud_relay.h"
#include "core/sync/realtime_events.h"
#include "core/session/session.h"
#include "core/store/names.h"
#include "core/sync/event_views.h"
#include "core/sync/scheduler.h"

namespace velto {

// The core is told first, while event_type is still whole; the last call moves both strings away.
// The locked core lives only for the if statement, so it is not held while the rest of the chain
// runs.
void CoreRealtimeSink::on_event(std::string event_type, std::string data) {
  if (const auto core = core_.lock()) sync::note_realtime_event(core->scheduler(), core->store(), core->clock(), event_type);
  next_->on_event(std::move(event_type), std::move(data));
}

void CoreRealtimeSink::on_connection(bool connected) {
  if (const auto core = core_.lock()) {
    sync::note_realtime_connection(core->scheduler(), core->store(), core->clock(), connected);
  }
  next_->on_connection(connected);
}

Result<void> start_realtime(Core& core, std::shared_ptr<net::RealtimeSink> messages,
                            std::shared_ptr<net::AlertSink> alerts) {
  // Checked before the session, so a repeated start succeeds without reading it, and the sinks
  // passed to that call are dropped.
  if (core.realtime().running_or_release_ended()) return {};
  const auto session = core.session_snapshot();
  if (!session) return fail(VeltoError::unauthenticated("sign in before starting realtime"));
  if (!session->branch_id) return fail(VeltoError::validation("branch", "no branch bound"));
  const std::string role = session->role;
  auto sink = build_realtime_sinks(core, std::move(messages), std::move(alerts), role);
  start_realtime_stream(core, *session->branch_id, net::realtime_topic_names(role), std::move(sink));
  return {};
}

std::shared_ptr<net::RealtimeSink> build_realtime_sinks(Core& core, std::shared_ptr<net::RealtimeSink> messages,
                                                        std::shared_ptr<net::AlertSink> alerts, std::string role) {
  // Role and time zone are fixed when the chain is built, while the locale is asked for through
  // the weak reference on each call, so a later change of language is picked up without a new
  // chain.
  std::weak_ptr<Core> weak = core.self_ref();
  auto alert_sink = std::make_shared<net::AlertRealtimeSink>(net::AlertRealtimeSink::Parts{
      .role = std::move(role),
      .time_zone = std::string(print::branch_tz(core.store()).name()),
      .device_id = core.lan_device_id(),
      .messages = std::move(messages),
      .alerts = std::move(alerts),
      .locale = [weak]() -> std::string {
        const auto alive = weak.lock();
        return alive ? alive->current_locale() : std::string();
      },
      .recent_tags = core.realtime().recent_alert_tags(),
  });
  auto sink = std::make_shared<CoreRealtimeSink>(weak, std::move(alert_sink));
  core.realtime().set_sink(sink);
  return sink;
}

void start_realtime_stream(Core& core, std::string branch_id, const std::vector<std::string_view>& topics,
                           std::shared_ptr<net::RealtimeSink> sink) {
  auto relay = std::make_shared<sync::CloudEventRelay>(branch_id, core.lan_device_id(), core.lan(), core.clock());
  net::SupervisorInputs inputs{
      .parts = core.net().realtime_connection_parts(),
      .branch_id = branch_id,
      .topics = net::join_topics(topics),
      .sink = std::move(sink),
      .relay = std::move(relay),
      .jitter_seed = net::realtime_jitter_seed(branch_id),
      .ended = nullptr,
      .sleeper = &core.sleeper(),
      .report = {},
  };
  auto task = net::spawn_realtime_supervisor(
      [&core](std::string name, obs::BackgroundThreads::Body body) {
        return core.spawn_task(std::move(name), std::move(body));
      },
      std::move(inputs));
  core.realtime().install(std::move(task));
}

void realtime_unsubscribe(Core& core) { core.realtime().unsubscribe(); }

void restart_realtime_if_needed(Core& core) {
  // Held from the check to the install: two pulls that finish together could otherwise both find
  // the supervisor ended and start one each.
  std::lock_guard lock(core.realtime().restart_mutex());
  // The subscribed check must come first, because the second call releases an ended supervisor and
  // an emptied slot means not subscribed.
  if (!core.realtime().is_subscribed() || core.realtime().running_or_release_ended()) return;
  auto sink = core.realtime().sink();
  const auto session = core.session_snapshot();
  if (!sink || !session || !session->branch_id) return;
  start_realtime_stream(core, *session->branch_id, net::realtime_topic_names(session->role), std::move(sink));
}

bool is_realtime_subscribed(const Core& core) { return core.realtime().is_subscribed(); }

}  // namespace velto
