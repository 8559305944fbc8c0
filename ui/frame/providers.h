// The shared state of the signed-in program that several parts of the frame move or watch: the
// view ticks, the alert slot, the realtime flag, the connectivity pulse and refresh action, the
// device reset action, the re-authentication request, the shell's re-read request, the scope's
// facts (`ScopeFacts`), its timer source and wall clock, and the order family's desk. One
// `SharedState` per ready scope owns them all (a device reset makes a new one); QML reads them as
// properties and binds to them.
//
// Everything here changes on the GUI thread, synchronously.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/records.h"
#include "core_bridge/velto_error.h"
#include "frame/order_desk.h"
#include "frame/timer_source.h"

namespace velto::ui::frame {

class ScopeFacts;

// A counter that screens watch: every bump is a change, even to a value seen before.
class TickNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // How many times the tick was bumped, from 0; watchers act on each change, not on the number.
  Q_PROPERTY(int value READ value NOTIFY changed)
 public:
  using QObject::QObject;
  int value() const { return value_; }
  // Adds one; returns the value before.
  Q_INVOKABLE int bump();

 signals:
  void changed();

 private:
  int value_ = 0;
};

// The ticks that move screens' re-reads (which view names move which tick is the realtime
// armer's table).
class ViewTicks : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // Moves when the kitchen's tickets changed (the core's "kitchen" view, or all views).
  Q_PROPERTY(velto::ui::frame::TickNotifier* kitchen READ kitchen CONSTANT)
  // Moves when the outbox or the sync status changed ("outbox", "sync").
  Q_PROPERTY(velto::ui::frame::TickNotifier* sync READ sync CONSTANT)
  // Moves when the catalog or the payment methods changed, or a sync brought a new catalog.
  Q_PROPERTY(velto::ui::frame::TickNotifier* catalog READ catalog CONSTANT)
  // Moves when the core stored a built menu ("menu"): its quick reads answer from it now.
  Q_PROPERTY(velto::ui::frame::TickNotifier* menu READ menu CONSTANT)
  // Moves when the branch's open bills changed ("open_tickets").
  Q_PROPERTY(velto::ui::frame::TickNotifier* ticket READ ticket CONSTANT)
  // Moves when the online orders changed ("delivery").
  Q_PROPERTY(velto::ui::frame::TickNotifier* delivery READ delivery CONSTANT)
  // Moves when the floor or its bookings changed.
  Q_PROPERTY(velto::ui::frame::TickNotifier* floor READ floor CONSTANT)
  // Moves when the bookings changed.
  Q_PROPERTY(velto::ui::frame::TickNotifier* booking READ booking CONSTANT)
  // Moves when the till's cash may have changed: tills, orders, cash movements, refunds, or a cash act here.
  Q_PROPERTY(velto::ui::frame::TickNotifier* drawer READ drawer CONSTANT)
  // Moves when a till was closed (its open carts cleared), so the carts are built again.
  Q_PROPERTY(velto::ui::frame::TickNotifier* cartsCleared READ carts_cleared CONSTANT)
  // Moves when an opening found the till already open; the shell says so in a toast.
  Q_PROPERTY(velto::ui::frame::TickNotifier* tillAlreadyOpen READ till_already_open CONSTANT)
 public:
  explicit ViewTicks(QObject* parent = nullptr);
  TickNotifier* kitchen() { return &kitchen_; }
  TickNotifier* sync() { return &sync_; }
  TickNotifier* catalog() { return &catalog_; }
  TickNotifier* menu() { return &menu_; }
  TickNotifier* ticket() { return &ticket_; }
  TickNotifier* delivery() { return &delivery_; }
  TickNotifier* floor() { return &floor_; }
  TickNotifier* booking() { return &booking_; }
  TickNotifier* drawer() { return &drawer_; }
  TickNotifier* carts_cleared() { return &carts_cleared_; }
  TickNotifier* till_already_open() { return &till_already_open_; }

 private:
  TickNotifier kitchen_, sync_, catalog_, menu_, ticket_, delivery_, floor_, booking_, drawer_, carts_cleared_,
      till_already_open_;
};

// The last realtime alert command with its own sequence number, so two equal commands in a row are
// two changes (the first command gets 1).
class AlertNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The number of the last alert command, from 1 for the first; 0 before any, so two equal ones differ.
  Q_PROPERTY(int sequence READ sequence NOTIFY changed)
 public:
  using QObject::QObject;
  // ("emit" is a Qt keyword.)
  void emit_alert(core_bridge::AlertCommand command);
  int sequence() const { return sequence_; }
  // None until the first command.
  const std::optional<std::pair<int, core_bridge::AlertCommand>>& state() const { return state_; }

 signals:
  void changed();

 private:
  int sequence_ = 0;
  std::optional<std::pair<int, core_bridge::AlertCommand>> state_;
};

// A flag (the realtime connection: true at first).
class FlagNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // The flag's value now; for the realtime connection, true at first and moved by its connection changes.
  Q_PROPERTY(bool value READ value NOTIFY changed)
 public:
  explicit FlagNotifier(bool start, QObject* parent = nullptr) : QObject(parent), value_(start) {}
  bool value() const { return value_; }
  // Signals only on a change.
  void set(bool value);

 signals:
  void changed();

 private:
  bool value_;
};

// An action that the ready scope installs once it is armed, or none before that.
class ActionNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  // True once the ready scope has installed the action; false before it is armed.
  Q_PROPERTY(bool isSet READ is_set NOTIFY changed)
 public:
  using QObject::QObject;
  bool is_set() const { return static_cast<bool>(action_); }
  void set(std::function<void()> action);
  // Runs the action when one is set; false when none is.
  bool run() const;

 signals:
  void changed();

 private:
  std::function<void()> action_;
};

// The connectivity refresh of the running connectivity service. Every screen's notifier hands it
// the failures of its core calls; only offline and transient ones start a refresh.
class ConnectivityRefreshNotifier : public ActionNotifier {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
 public:
  using ActionNotifier::ActionNotifier;
  void report_error(const core_bridge::VeltoError& error) const;
};

// The device reset of the ready scope; before the scope is armed, a reset refreshes the shell
// (the fallback the scope sets at once).
class DeviceResetNotifier : public ActionNotifier {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
 public:
  using ActionNotifier::ActionNotifier;
  void set_fallback(std::function<void()> fallback) { fallback_ = std::move(fallback); }
  Q_INVOKABLE void reset() const;

 private:
  std::function<void()> fallback_;
};

// The shared state of one ready scope, with the scope's core handle: what a notifier made from QML
// (the sign-in area's) calls the core through.
class SharedState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the ready scope")
  Q_MOC_INCLUDE("frame/scope_facts.h")
  // The scope's view ticks, one per family of views; fixed for the scope.
  Q_PROPERTY(velto::ui::frame::ViewTicks* ticks READ ticks CONSTANT)
  // The scope's last realtime alert command; fixed for the scope.
  Q_PROPERTY(velto::ui::frame::AlertNotifier* alert READ alert CONSTANT)
  // Whether the realtime connection stands (true at first); fixed for the scope.
  Q_PROPERTY(velto::ui::frame::FlagNotifier* realtimeConnected READ realtime_connected CONSTANT)
  // Moves after every connectivity probe, so screens re-read what depends on being online.
  Q_PROPERTY(velto::ui::frame::TickNotifier* connectivityPulse READ connectivity_pulse CONSTANT)
  // The connectivity service's refresh, where failures of core calls are reported.
  Q_PROPERTY(velto::ui::frame::ConnectivityRefreshNotifier* connectivityRefresh READ connectivity_refresh CONSTANT)
  // The scope's device reset (before the scope is armed, a shell refresh).
  Q_PROPERTY(velto::ui::frame::DeviceResetNotifier* deviceReset READ device_reset CONSTANT)
  // Moves when a call found the session expired or sending paused for a sign-in: the shell asks for the PIN.
  Q_PROPERTY(velto::ui::frame::TickNotifier* reauthRequest READ reauth_request CONSTANT)
  // The session, connectivity and till facts every family reads.
  Q_PROPERTY(velto::ui::frame::ScopeFacts* facts READ facts CONSTANT)
 public:
  explicit SharedState(QObject* parent = nullptr);
  // The core of the scope (a disposed handle until the scope sets it: its calls fail disposed).
  const core_bridge::CoreHandle& core() const { return core_; }
  void set_core(core_bridge::CoreHandle core) { core_ = std::move(core); }
  ViewTicks* ticks() { return &ticks_; }
  AlertNotifier* alert() { return &alert_; }
  FlagNotifier* realtime_connected() { return &realtime_connected_; }
  TickNotifier* connectivity_pulse() { return &connectivity_pulse_; }
  ConnectivityRefreshNotifier* connectivity_refresh() { return &connectivity_refresh_; }
  DeviceResetNotifier* device_reset() { return &device_reset_; }
  TickNotifier* reauth_request() { return &reauth_request_; }
  ScopeFacts* facts() const { return facts_; }
  // Bumped when an act on tables, bills or held orders wants the shell's state read again (the
  // shell follows it).
  TickNotifier* shell_refresh_request() { return &shell_refresh_request_; }
  // The scope's timer source (none handed: one of this state's own, on Qt's timers).
  TimerSource* timers();
  void set_timers(TimerSource* timers) { timers_ = timers; }
  // The scope's wall clock in UTC (none handed: the system's, set right by the core's measured
  // clock skew, terminal minus server).
  QDateTime now_utc() const;
  void set_wall_clock(std::function<QDateTime()> now_utc) { now_utc_ = std::move(now_utc); }
  // The order family's acts for the families after it (none until the order family installs one).
  OrderDesk* order_desk() const { return order_desk_; }
  void set_order_desk(OrderDesk* desk) { order_desk_ = desk; }

 private:
  ViewTicks ticks_;
  AlertNotifier alert_;
  FlagNotifier realtime_connected_{true};
  TickNotifier connectivity_pulse_;
  ConnectivityRefreshNotifier connectivity_refresh_;
  DeviceResetNotifier device_reset_;
  TickNotifier reauth_request_;
  TickNotifier shell_refresh_request_;
  core_bridge::CoreHandle core_;
  ScopeFacts* facts_;
  QPointer<TimerSource> timers_;
  TimerSource* own_timers_ = nullptr;
  std::function<QDateTime()> now_utc_;
  QPointer<OrderDesk> order_desk_;
};

}  // namespace velto::ui::frame
