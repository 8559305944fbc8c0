// What the till screens need of the shell state, which sits above them: the user's own open till on
// this device and the server refresh of it. The shell's notifier implements it; the till models are
// handed the shell as a QObject (from QML) and reach this through a cast.
#pragma once

#include <QFuture>
#include <QObject>

#include <optional>

#include "core_bridge/gen/records.h"

namespace velto::ui::till {

class TillShell {
 public:
  virtual ~TillShell() = default;
  // Asks the core to refresh the open till from the server, then re-reads the shell state. The
  // future finishes once that re-read is done, also when the server's refresh failed.
  virtual QFuture<void> reconcile_till() = 0;
  // Re-reads the shell state (the own till an opening made) and re-arms the realtime watchers.
  virtual void refresh() = 0;
  // The user's own open till on this device, as last read.
  virtual std::optional<core_bridge::TillView> own_till() const = 0;
};

}  // namespace velto::ui::till
