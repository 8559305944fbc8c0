// The state of the reconfiguration panel: the readiness last read from the core (re-read every
// 2 s while not busy), the push of pending data ("push now") and the start of the
// reconfiguration, which ends in the ready scope's device reset.
//
// Guarantees:
//   - The readiness is read once the shared state (the scope's core) is set, then every 2 s while
//     the model lives and is not busy (also while a push runs; the push's answer then replaces what
//     the tick read). Without a shared state every read and act fails and nothing is shown.
//   - `push` and `start` do nothing while either runs; `start` does nothing unless ready.
//   - A reply that arrives after the model is gone is dropped: closing the panel during a push
//     leaves nothing behind.
//   - A refused start shows its error, clears busy and re-reads the readiness. A started one asks
//     the sheet to close (`started`), then runs the device reset (its shell-refresh fallback when
//     no reset is installed).
//   - GUI thread only; the readiness read is a sync call.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "core_bridge/gen/records.h"
#include "core_bridge/ui_text.h"
#include "frame/providers.h"
#include "frame/timer_source.h"

namespace velto::ui::auth {

class ReconfigureNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The ready scope's shared state (its core); setting it starts the readiness reads.
  Q_PROPERTY(velto::ui::frame::SharedState* shared READ shared WRITE set_shared NOTIFY sharedChanged)
  // True when the core says the terminal may be reconfigured now (nothing blocks it).
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  // What stops the reconfiguration (open tills, unsent or refused data), as last read; empty when ready.
  Q_PROPERTY(QList<velto::ui::core_bridge::ReconfigureBlockerView> blockers READ blockers NOTIFY changed)
  // True while a push of pending data runs.
  Q_PROPERTY(bool pushing READ pushing NOTIFY changed)
  // True once the reconfiguration's start is asked, until the core refuses it.
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // Why the core refused the start (a UiText); undefined otherwise, and a push or a new start clears it.
  Q_PROPERTY(QVariant error READ qml_error NOTIFY changed)

 public:
  static constexpr std::chrono::milliseconds kPoll{2000};

  // Without `timers` the model runs on its own QTimer source.
  explicit ReconfigureNotifier(QObject* parent = nullptr) : ReconfigureNotifier(nullptr, parent) {}
  ReconfigureNotifier(frame::TimerSource* timers, QObject* parent);

  frame::SharedState* shared() const { return shared_; }
  void set_shared(frame::SharedState* shared);
  bool ready() const { return readiness_.ready; }
  const QList<core_bridge::ReconfigureBlockerView>& blockers() const { return readiness_.blockers; }
  bool pushing() const { return pushing_; }
  bool busy() const { return busy_; }
  const std::optional<core_bridge::UiText>& error() const { return error_; }
  QVariant qml_error() const { return error_ ? QVariant::fromValue(*error_) : QVariant(); }

  // A blocker's stable identity: "blocker-" + kind + "-" + its till (nothing when none).
  Q_INVOKABLE static QString blockerKey(const velto::ui::core_bridge::ReconfigureBlockerView& blocker);
  // The notice tone: "danger" for dead items, else "warning"; the glyph: "lock" for an open till.
  Q_INVOKABLE static QString blockerTone(const velto::ui::core_bridge::ReconfigureBlockerView& blocker);
  Q_INVOKABLE static QString blockerGlyph(const velto::ui::core_bridge::ReconfigureBlockerView& blocker);

  Q_INVOKABLE void push();
  // Call after the confirmation was answered yes.
  Q_INVOKABLE void start();

 signals:
  void changed();
  void sharedChanged();
  // The reconfiguration started: the panel closes its sheet (the device reset follows).
  void started();

 private:
  void read();
  void schedule();
  void set_readiness(core_bridge::ReconfigureReadinessView readiness);
  // The core of the shared state (disposed without one: every read and act fails).
  core_bridge::CoreHandle core() const { return shared_ ? shared_->core() : core_bridge::CoreHandle(); }

  QPointer<frame::TimerSource> timers_;
  QPointer<frame::SharedState> shared_;
  core_bridge::ReconfigureReadinessView readiness_;
  bool pushing_ = false;
  bool busy_ = false;
  std::optional<core_bridge::UiText> error_;
};

}  // namespace velto::ui::auth
