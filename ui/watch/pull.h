// The action of pull-to-refresh: refresh_connectivity, then sync_now (each awaited, a failure
// ignored), then one bump of the connectivity pulse so the link and outbox summaries re-read. The
// caller re-reads its own screen after the returned future. GUI thread only; the pulse must
// outlive the future.
#pragma once

#include <QFuture>

#include "core_bridge/core_bridge.h"
#include "frame/providers.h"

namespace velto::ui::watch {

QFuture<void> pull_from_server(const core_bridge::CoreHandle& core, frame::TickNotifier& pulse);

}  // namespace velto::ui::watch
