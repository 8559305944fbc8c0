#include "watch/pull.h"

#include <QPointer>
#include <QPromise>
#include <memory>

#include "core_bridge/gen/stubs.h"
#include "frame/calls.h"

namespace velto::ui::watch {

namespace api = core_bridge::api;

QFuture<void> pull_from_server(const core_bridge::CoreHandle& core, frame::TickNotifier& pulse) {
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> out = promise->future();
  QPointer<frame::TickNotifier> tick(&pulse);
  auto finish = [promise, tick] {
    if (tick) tick->bump();
    promise->finish();
  };
  // The bridge finishes every call's future (a failure is a reply), so each step follows.
  frame::when(api::refresh_connectivity(core), [core, finish](const core_bridge::Reply<bool>&) {
    frame::when(api::sync_now(core), [finish](const core_bridge::Reply<core_bridge::SyncStatusView>&) { finish(); });
  });
  return out;
}

}  // namespace velto::ui::watch
