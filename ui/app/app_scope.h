// The app's ready scope, joined to the watchers and the core: the one place that knows every
// module of the frame (the shell's scope, the watchers' armer and connectivity service, the core's
// `can`), so none of them includes one above it.
//
// `start` takes the boot's data (its core and its vault) and starts the scope over that core with:
//   - the roles' capability test: the core's `can` (a failed call counts as not held);
//   - the realtime armer of each container, re-armed through its `call`, on the host's DNS-SD;
//   - the connectivity service, started over the core on the host's connectivity changes, its
//     refresh an unforced probe and its probes, network events and coming back online told to the
//     scope;
//   - the desktop notifications of each shown role shell: the watchers' notification service on
//     the host's desktop notifications;
//   - the printer of each container's settings and of its checkout's receipts: one watchers'
//     printer service on the host's Bluetooth printing (the checkout's links keep the transport
//     they were opened on, their jobs in its queue).
// The scope, the watchers' timer source and the vault live as long as this object; the scope is a
// member declared after the timers, so every container and watcher goes before the timers do.
// GUI thread only.
#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "frame/boot.h"
#include "frame/host_vault.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"

namespace velto::ui::app {

class AppScope : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The shell's ready scope this app drives; the same object for the app's whole life.
  Q_PROPERTY(velto::ui::shell::ReadyScope* scope READ scope CONSTANT)
  // False until the first valid boot result starts the scope; true from then on (a restart keeps it).
  Q_PROPERTY(bool started READ started NOTIFY startedChanged)
 public:
  explicit AppScope(QObject* parent = nullptr);
  ~AppScope() override;

  // Starts (or, on a new boot result, restarts) the scope over the boot's core; data that is not a
  // valid boot result changes nothing and answers false.
  Q_INVOKABLE bool start(const QVariant& boot_data);
  bool start(const frame::BootData& data);

  shell::ReadyScope* scope() { return &scope_; }
  bool started() const { return vault_ != nullptr; }
  const std::shared_ptr<frame::HostVault>& vault() const { return vault_; }

 signals:
  void startedChanged();

 private:
  std::shared_ptr<frame::HostVault> vault_;
  frame::QtTimerSource timers_;
  shell::ReadyScope scope_;
};

}  // namespace velto::ui::app
